// SPDX-License-Identifier: Apache-2.0
#include "ClienteRed.h"

#include "CodecRed.h"

#include "servidor_aplicacion.grpc.pb.h"

#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "suite/data/Configuration.h"
#include "suite/data/Interrupcion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <grpc/support/log.h>
#include <grpcpp/grpcpp.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <unordered_map>

namespace red = zelmor::red;

namespace {

// Carries out a session's opens and method calls as gRPC requests to the application server. The
// constructor settles the address and encryption, opens the channel and logs in; the token it gets
// back goes with each later call. Those calls also register their context with a watcher thread
// that cancels it once a stop is asked. Opens sent ahead in batches are kept by their request's
// bytes, and a matching GetRecords takes them without another round trip. The anticipated results
// and the watcher's single context slot belong to the connection, so one thread at a time may use
// it.
const QString Seccion = QStringLiteral("ServidorAplicacion");
// 64 << 20 is 67,108,864 bytes, applied to messages in both directions; gRPC's own default limit
// for received messages is 4 MB.
constexpr int MaxMensaje = 64 << 20;
constexpr size_t ConsultasPorLote = 500;   // the server takes up to 1000 in one AbrirVarios

// Both GetRecords and Anticipar build their requests here, which is what makes an anticipated
// result's key match the later open. Parameters are written in list order, so the same ones in
// another order make a different key and miss.
red::SolicitudDatos Solicitud(const QString& proveedor, const QString& texto,
                              const TParams& params)
{
    red::SolicitudDatos req;
    req.set_proveedor(proveedor.toStdString());
    req.set_texto(texto.toStdString());
    for (int i = 0; i < params.Count(); ++i)
        CodecRed::EscribirParametro(params[i], *req.add_parametros());
    return req;
}

// Cancels the running call when a stop is asked. One thread per connection, started once:
// a thread per call would cost more than a name lookup's whole round trip. While no call runs
// it sleeps; while one runs it looks at the stop every 50 ms.
class TVigia {
public:
    TVigia()
    {
        hilo_ = std::thread([this] {
            // The lock is held except while waiting, so a turn can only begin or end while this
            // thread sleeps, and TryCancel never meets a context that is being destroyed.
            std::unique_lock<std::mutex> lock(mutex_);
            while (!fin_) {
                if (!ctx_) {
                    cambio_.wait(lock);
                } else if (Interrupcion::Solicitada(bandera_)) {
                    ctx_->TryCancel();
                    // Forgetting the context makes the cancel happen once; the thread then sleeps
                    // until the next turn instead of cancelling again on each pass.
                    ctx_ = nullptr;
                } else {
                    // Bounds the delay between a stop and its cancel to about 50 ms. A turn that
                    // ends does not notify: the next wake-up finds no context and goes on to the
                    // unbounded wait.
                    cambio_.wait_for(lock, std::chrono::milliseconds(50));
                }
            }
        });
    }
    ~TVigia()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            // Set under the lock so that the change cannot fall between the watcher's test of fin_
            // and its wait, where the notification would be lost and join would block forever.
            fin_ = true;
        }
        cambio_.notify_all();
        hilo_.join();
    }

    // Watches `ctx` for the calling thread's stop while it lives.
    class TTurno {
    public:
        TTurno(TVigia& vigia, grpc::ClientContext& ctx) : vigia_(vigia)
        {
            {
                const std::lock_guard<std::mutex> lock(vigia_.mutex_);
                vigia_.ctx_ = &ctx;
                // Read here, on the calling thread, because the flag belongs to the thread that
                // asks; the watcher runs on another one and must be handed it.
                vigia_.bandera_ = Interrupcion::BanderaHilo();
            }
            vigia_.cambio_.notify_one();
        }
        ~TTurno()
        {
            // Under the lock: once this returns the watcher no longer touches the context.
            const std::lock_guard<std::mutex> lock(vigia_.mutex_);
            // Also right after a cancel, when the watcher has already cleared the slot.
            vigia_.ctx_ = nullptr;
        }
        TTurno(const TTurno&) = delete;
        TTurno& operator=(const TTurno&) = delete;

    private:
        TVigia& vigia_;
    };

private:
    std::mutex mutex_;
    std::condition_variable cambio_;
    grpc::ClientContext* ctx_ = nullptr;
    const std::atomic<bool>* bandera_ = nullptr;
    bool fin_ = false;
    std::thread hilo_;
};

QString Texto(const std::string& s) { return QString::fromStdString(s); }

// gRPC's own log lines (an English line per failed handshake) would stand before the program's
// Spanish message, which carries the same detail; GRPC_VERBOSITY still brings them back.
void SilenciarRegistroGrpc()
{
    // One flag for the process: gRPC's log function is global, so connections after the first
    // leave it as it is.
    static std::once_flag una;
    std::call_once(una, [] {
        if (qEnvironmentVariableIsEmpty("GRPC_VERBOSITY"))
            gpr_set_log_function([](gpr_log_func_args*) {});
    });
}

}   // namespace

class TClienteRed::Impl {
public:
    QString servidor;
    std::unique_ptr<red::ServidorAplicacion::Stub> stub;
    std::string token;
    TVigia vigia;
    // Anticipated results by their request's bytes: the same provider, text and parameters
    // make the same bytes.
    std::unordered_map<std::string, TRecordSet> anticipadas;

    // The "-bin" suffix tells gRPC that the value is binary, so a token may hold any bytes;
    // without it only printable ASCII is allowed.
    void Preparar(grpc::ClientContext& ctx) const { ctx.AddMetadata("zelmor-token-bin", token); }

    // A one-answer call of the session, cancelled on a stop.
    template <class TPide, class TResponde>
    grpc::Status Llamar(grpc::Status (red::ServidorAplicacion::Stub::*metodo)(
                            grpc::ClientContext*, const TPide&, TResponde*),
                        const TPide& req, TResponde& resp)
    {
        grpc::ClientContext ctx;
        Preparar(ctx);
        // Declared after the context so that it is destroyed first: the watcher lets go of the
        // context before the context dies.
        const TVigia::TTurno turno(vigia, ctx);
        return (stub.get()->*metodo)(&ctx, req, &resp);
    }

    // A cancelled call becomes EAbort only when this thread's stop was asked; a cancel from
    // elsewhere counts as a lost connection, like the transport failures below it. Any other code
    // carries the server's own message, shown unchanged.
    [[noreturn]] void Fallo(const grpc::Status& st) const
    {
        const QString detalle = Texto(st.error_message());
        switch (st.error_code()) {
        case grpc::StatusCode::CANCELLED:
            if (Interrupcion::Solicitada())
                throw EAbort(Interrupcion::SMsgInterrumpida);
            [[fallthrough]];
        case grpc::StatusCode::UNAVAILABLE:
        case grpc::StatusCode::INTERNAL:
        case grpc::StatusCode::UNKNOWN:
            throw EDatabaseError(QStringLiteral("Se perdió la conexión con el servidor de "
                                                "aplicaciones %1: %2")
                                     .arg(servidor, detalle));
        default:
            throw EDatabaseError(detalle);
        }
    }
};

TClienteRed::TClienteRed(const TServerSession& session, const QString& serverName)
    : d_(std::make_unique<Impl>())
{
    SilenciarRegistroGrpc();
    QString host = session.Servidor.trimmed();
    if (host.isEmpty())
        throw EDatabaseError(QStringLiteral("La sesión no nombra el servidor de aplicaciones "
                                            "(HOST[:PUERTO]) del protocolo TCP."));
    const qsizetype dosPuntos = host.lastIndexOf(QLatin1Char(':'));
    // "srv" becomes "srv:7443" and "srv:9000" stays. "[::1]" has colons but ends in a bracket, so
    // it has no port and becomes "[::1]:7443".
    if (dosPuntos < 0 || host.endsWith(QLatin1Char(']')))
        host += QStringLiteral(":%1").arg(ZAppServerRed::PuertoPredeterminado);
    d_->servidor = host;

    // The workstation's settings of the road, when it has a zelmor.ini.
    QString ca;
    bool textoPlano = false;
    const QString config = TConfiguration::Locate(session.ConfigPath);
    if (!config.isEmpty()) {
        const TIniFile ini(config);
        const QString v = ini.ReadString(Seccion, QStringLiteral("CertificadoCA"), {}).trimmed();
        if (!v.isEmpty()) {
            // A relative path counts from the folder of the configuration file, not from the
            // working directory; an absolute one is kept.
            const QString path = QFileInfo(config).absoluteDir().absoluteFilePath(v);
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                throw EInOutError(QStringLiteral("No se puede leer el certificado %1: %2")
                                      .arg(path, f.errorString()));
            ca = QString::fromUtf8(f.readAll());
        }
        textoPlano = ini.ReadBool(Seccion, QStringLiteral("TextoPlano"), false);
    }
    // The address has a port by now, so cutting at the last colon leaves the bare name:
    // "[::1]:7443" gives "[::1]".
    const QString nombreHost = host.left(host.lastIndexOf(QLatin1Char(':')));
    const bool local = nombreHost == QLatin1String("localhost") ||
                       nombreHost.startsWith(QLatin1String("127.")) ||
                       nombreHost == QLatin1String("[::1]");
    if (textoPlano && !local)
        throw EDatabaseError(QStringLiteral("TextoPlano=1 solo vale para un servidor de esta "
                                            "máquina; %1 necesita TLS.")
                                 .arg(host));
    grpc::SslCredentialsOptions tls;
    // Left empty when no certificate was configured, which makes gRPC use its default roots.
    tls.pem_root_certs = ca.toStdString();
    grpc::ChannelArguments args;
    args.SetMaxReceiveMessageSize(MaxMensaje);
    args.SetMaxSendMessageSize(MaxMensaje);
    // Creating the channel does not connect yet; an unreachable server or a failed handshake shows
    // up in the login call below.
    const auto canal = grpc::CreateCustomChannel(
        host.toStdString(),
        textoPlano ? grpc::InsecureChannelCredentials() : grpc::SslCredentials(tls), args);
    d_->stub = red::ServidorAplicacion::NewStub(canal);

    red::SolicitudIngreso req;
    req.set_alias(session.AliasCnx.toStdString());
    req.set_usuario(session.Usuario.toStdString());
    req.set_password(session.Password.toStdString());
    req.set_servidor_objeto(serverName.toStdString());
    red::RespuestaIngreso resp;
    grpc::ClientContext ctx;
    // The login does not go through the watcher, so this deadline is what bounds it, connecting
    // included.
    ctx.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(30));
    const grpc::Status st = d_->stub->Ingresar(&ctx, req, &resp);
    // The password leaves this process's copies of the request as soon as it is sent.
    req.mutable_password()->assign(req.password().size(), '\0');
    if (!st.ok()) {
        if (st.error_code() == grpc::StatusCode::UNAUTHENTICATED)
            throw EDatabaseError(Texto(st.error_message()));
        throw EDatabaseError(QStringLiteral("No se puede conectar con el servidor de "
                                            "aplicaciones %1: %2")
                                 .arg(host, Texto(st.error_message())));
    }
    d_->token = resp.token();
}

TClienteRed::~TClienteRed() = default;

TRecordSet TClienteRed::GetRecords(const QString& providerName, const QString& commandText,
                                   const TParams& params)
{
    const red::SolicitudDatos req = Solicitud(providerName, commandText, params);
    if (!d_->anticipadas.empty()) {
        const auto hit = d_->anticipadas.find(req.SerializeAsString());
        if (hit != d_->anticipadas.end()) {
            // As the call would: a stop asked before it ends it.
            if (Interrupcion::Solicitada())
                throw EAbort(Interrupcion::SMsgInterrumpida);
            TRecordSet rows = std::move(hit->second);
            // Each result is handed out once: a second identical open finds nothing here and asks
            // the server.
            d_->anticipadas.erase(hit);
            return rows;
        }
    }
    grpc::ClientContext ctx;
    d_->Preparar(ctx);
    CodecRed::TLectorTrozos lector;
    grpc::Status st;
    {
        const TVigia::TTurno turno(d_->vigia, ctx);
        auto reader = d_->stub->AbrirDatos(&ctx, req);
        red::Trozo trozo;
        // The exchange gives the chunk away and leaves a fresh message for the next Read.
        while (reader->Read(&trozo))
            lector.Agregar(std::exchange(trozo, red::Trozo()));
        // Read returns false both at the end of the rows and on a failure; only the status from
        // Finish tells them apart, so the rows are not taken before it is checked.
        st = reader->Finish();
    }
    if (!st.ok())
        d_->Fallo(st);
    return lector.Tomar();
}

void TClienteRed::Anticipar(const std::vector<TConsulta>& consultas)
{
    // Results of an earlier round that nobody opened are dropped, even when the new list is empty.
    d_->anticipadas.clear();
    // 1200 queries travel as 500, 500 and 200. A round that fails ends the loop, but the results
    // of the rounds before it stay available.
    for (size_t desde = 0; desde < consultas.size(); desde += ConsultasPorLote) {
        const size_t hasta = std::min(consultas.size(), desde + ConsultasPorLote);
        red::SolicitudVarios req;
        std::vector<std::string> claves;
        for (size_t i = desde; i < hasta; ++i) {
            const TConsulta& c = consultas[i];
            *req.add_solicitudes() = Solicitud(c.Proveedor, c.Texto, c.Parametros);
            // Taken from the request just added, so claves[i] belongs to the answer at position i;
            // the size check below protects that pairing.
            claves.push_back(req.solicitudes().rbegin()->SerializeAsString());
        }
        red::RespuestaVarios resp;
        const grpc::Status st = d_->Llamar(&red::ServidorAplicacion::Stub::AbrirVarios, req, resp);
        // Whatever failed is asked by its own open, which reports it.
        if (!st.ok() || resp.resultados_size() != req.solicitudes_size())
            return;
        for (int i = 0; i < resp.resultados_size(); ++i) {
            red::ResultadoDatos& r = *resp.mutable_resultados(i);
            if (r.codigo() != 0)
                continue;
            try {
                CodecRed::TLectorTrozos lector;
                lector.Agregar(std::move(*r.mutable_filas()));
                // Two equal queries in the list share one key, and the later result replaces the
                // earlier.
                d_->anticipadas.insert_or_assign(claves[size_t(i)], lector.Tomar());
            } catch (const Exception&) {
            }
        }
    }
}

int TClienteRed::CallMethod(const QString& methodName, QVector<Variant>& args)
{
    // Done before the call, so that even a failed method leaves no rows read ahead of it: the
    // method may have changed what they show.
    d_->anticipadas.clear();
    red::SolicitudMetodo req;
    req.set_metodo(methodName.toStdString());
    for (const Variant& v : args)
        CodecRed::EscribirValor(v, *req.add_argumentos());
    red::RespuestaMetodo resp;
    const grpc::Status st = d_->Llamar(&red::ServidorAplicacion::Stub::LlamarMetodo, req, resp);
    if (!st.ok())
        d_->Fallo(st);
    // By reference: the arguments come back as the server left them.
    QVector<Variant> vuelta;
    for (const red::Valor& v : resp.argumentos())
        vuelta.push_back(CodecRed::LeerValor(v));
    // Replaced only once the call has succeeded and all the values are decoded; when either
    // raises, the caller's arguments are as they were.
    args = std::move(vuelta);
    return resp.estado();
}

TClienteRed::TInformacion TClienteRed::Informacion()
{
    red::RespuestaInformacion resp;
    const grpc::Status st = d_->Llamar(&red::ServidorAplicacion::Stub::Informacion,
                                       red::SolicitudInformacion(), resp);
    if (!st.ok())
        d_->Fallo(st);
    return {resp.fecha(), Texto(resp.version())};
}

namespace ZAppServerRed {

std::shared_ptr<IAppServer> ConnectTcp(const TServerSession& session, const QString& serverName)
{
    // The constructor logs in, so a returned server already has its session; a failed login raises
    // and nothing is returned.
    return std::make_shared<TClienteRed>(session, serverName);
}

void RegisterTcpProtocol()
{
    TAppServerProtocols::Register(QStringLiteral("TCP"), &ConnectTcp);
}

}   // namespace ZAppServerRed

// What ZAppServer::RegisterTcpProtocolOnDemand looks up once it has loaded this library.
extern "C" __attribute__((visibility("default"))) void zelmor_red_registrar()
{
    ZAppServerRed::RegisterTcpProtocol();
}

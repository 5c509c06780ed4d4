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

namespace red = zelmor::red;

namespace {

const QString Seccion = QStringLiteral("ServidorAplicacion");
constexpr int MaxMensaje = 64 << 20;

// Cancels the running call when a stop is asked. One thread per connection, started once:
// a thread per call would cost more than a name lookup's whole round trip. While no call runs
// it sleeps; while one runs it looks at the stop every 50 ms.
class TVigia {
public:
    TVigia()
    {
        hilo_ = std::thread([this] {
            std::unique_lock<std::mutex> lock(mutex_);
            while (!fin_) {
                if (!ctx_) {
                    cambio_.wait(lock);
                } else if (Interrupcion::Solicitada(bandera_)) {
                    ctx_->TryCancel();
                    ctx_ = nullptr;
                } else {
                    cambio_.wait_for(lock, std::chrono::milliseconds(50));
                }
            }
        });
    }
    ~TVigia()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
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
                vigia_.bandera_ = Interrupcion::BanderaHilo();
            }
            vigia_.cambio_.notify_one();
        }
        ~TTurno()
        {
            // Under the lock: once this returns the watcher no longer touches the context.
            const std::lock_guard<std::mutex> lock(vigia_.mutex_);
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

    void Preparar(grpc::ClientContext& ctx) const { ctx.AddMetadata("zelmor-token-bin", token); }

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
            const QString path = QFileInfo(config).absoluteDir().absoluteFilePath(v);
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                throw EInOutError(QStringLiteral("No se puede leer el certificado %1: %2")
                                      .arg(path, f.errorString()));
            ca = QString::fromUtf8(f.readAll());
        }
        textoPlano = ini.ReadBool(Seccion, QStringLiteral("TextoPlano"), false);
    }
    const QString nombreHost = host.left(host.lastIndexOf(QLatin1Char(':')));
    const bool local = nombreHost == QLatin1String("localhost") ||
                       nombreHost.startsWith(QLatin1String("127.")) ||
                       nombreHost == QLatin1String("[::1]");
    if (textoPlano && !local)
        throw EDatabaseError(QStringLiteral("TextoPlano=1 solo vale para un servidor de esta "
                                            "máquina; %1 necesita TLS.")
                                 .arg(host));
    grpc::SslCredentialsOptions tls;
    tls.pem_root_certs = ca.toStdString();
    grpc::ChannelArguments args;
    args.SetMaxReceiveMessageSize(MaxMensaje);
    args.SetMaxSendMessageSize(MaxMensaje);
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
    red::SolicitudDatos req;
    req.set_proveedor(providerName.toStdString());
    req.set_texto(commandText.toStdString());
    for (int i = 0; i < params.Count(); ++i)
        CodecRed::EscribirParametro(params[i], *req.add_parametros());
    grpc::ClientContext ctx;
    d_->Preparar(ctx);
    CodecRed::TLectorTrozos lector;
    grpc::Status st;
    {
        const TVigia::TTurno turno(d_->vigia, ctx);
        auto reader = d_->stub->AbrirDatos(&ctx, req);
        red::Trozo trozo;
        while (reader->Read(&trozo))
            lector.Agregar(std::exchange(trozo, red::Trozo()));
        st = reader->Finish();
    }
    if (!st.ok())
        d_->Fallo(st);
    return lector.Tomar();
}

int TClienteRed::CallMethod(const QString& methodName, QVector<Variant>& args)
{
    red::SolicitudMetodo req;
    req.set_metodo(methodName.toStdString());
    for (const Variant& v : args)
        CodecRed::EscribirValor(v, *req.add_argumentos());
    red::RespuestaMetodo resp;
    grpc::ClientContext ctx;
    d_->Preparar(ctx);
    grpc::Status st;
    {
        const TVigia::TTurno turno(d_->vigia, ctx);
        st = d_->stub->LlamarMetodo(&ctx, req, &resp);
    }
    if (!st.ok())
        d_->Fallo(st);
    // By reference: the arguments come back as the server left them.
    QVector<Variant> vuelta;
    for (const red::Valor& v : resp.argumentos())
        vuelta.push_back(CodecRed::LeerValor(v));
    args = std::move(vuelta);
    return resp.estado();
}

TClienteRed::TInformacion TClienteRed::Informacion()
{
    grpc::ClientContext ctx;
    d_->Preparar(ctx);
    red::RespuestaInformacion resp;
    const grpc::Status st = d_->stub->Informacion(&ctx, red::SolicitudInformacion(), &resp);
    if (!st.ok())
        d_->Fallo(st);
    return {resp.fecha(), Texto(resp.version())};
}

namespace ZAppServerRed {

std::shared_ptr<IAppServer> ConnectTcp(const TServerSession& session, const QString& serverName)
{
    return std::make_shared<TClienteRed>(session, serverName);
}

void RegisterTcpProtocol()
{
    TAppServerProtocols::Register(QStringLiteral("TCP"), &ConnectTcp);
}

}   // namespace ZAppServerRed

// SPDX-License-Identifier: Apache-2.0
#include "ServidorRed.h"

#include "CodecRed.h"
#include "SentenciasRed.h"
#include "SesionesRed.h"
#include "TrabajadorRed.h"
#include "UsuariosServidor.h"

#include "servidor_aplicacion.grpc.pb.h"

#include "appserver/ServerObject.h"
#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "platform/IniFile.h"
#include "suite/data/Configuration.h"
#include "suite/data/DirectDatabase.h"
#include "suite/data/Interrupcion.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <grpcpp/grpcpp.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <mutex>
#include <semaphore>
#include <thread>

namespace red = zelmor::red;
using Reloj = std::chrono::steady_clock;

namespace {

// Turns each network call into work on a user's pool of database workers and answers with a gRPC
// status. Ingresar checks the login, gets or builds the pool and stores it in a session; the data
// and method calls find that session by its token and go through Ejecutar, which applies the
// server-wide slot, the pool and the time limit. Handlers run on gRPC's threads at the same time,
// sharing the session table, the slot counter and the table of wrong logins. Iniciar has to
// succeed before Esperar or Detener have an effect, and the Impl must outlive the running gRPC
// server.
const QString Seccion = QStringLiteral("ServidorAplicacion");
// AbrirDatos splits its rows by this number, while AbrirVarios takes it as a ceiling: an entry of
// 4097 rows cannot be one chunk and is answered as failed.
constexpr int FilasPorTrozo = 4096;
constexpr int MaxConsultasLote = 1000;   // entries of one AbrirVarios

// Names from the network go into the log as one line of printable text.
QString Limpio(const QString& s)
{
    // The cut comes first, so a long name costs no more than 80 characters of work and of log. A
    // line break inside a name turns into a question mark: "ana", a line feed and "x" give
    // "ana?x", still one log line.
    QString out = s.left(80);
    for (QChar& c : out)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char('?');
    return out;
}

bool EsLoopback(const QString& direccion)
{
    const QString host = direccion.left(direccion.lastIndexOf(QLatin1Char(':')));
    return host == QLatin1String("localhost") || host.startsWith(QLatin1String("127.")) ||
           host == QLatin1String("[::1]");
}

QString Leer(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("No se puede leer %1: %2").arg(path, f.errorString()));
    return QString::fromUtf8(f.readAll());
}

grpc::Status Error(grpc::StatusCode code, const QString& mensaje)
{
    return grpc::Status(code, mensaje.toStdString());
}

}   // namespace

// Starts from the defaults of the struct and passes each current value as the fallback of its own
// key, so the defaults are written in one place, the header.
TConfigServidorRed TConfigServidorRed::Leer(const QString& path)
{
    const TIniFile ini(path);
    const QDir carpeta = QFileInfo(path).absoluteDir();
    // An empty value stays empty instead of becoming the folder's own path, because Iniciar and
    // Verificar take an empty path as "not configured". With the ini in /etc/z, "tls/../a.pem"
    // becomes /etc/z/a.pem, and an absolute path keeps its place.
    const auto archivo = [&](const QString& clave) {
        const QString v = ini.ReadString(Seccion, clave, QString()).trimmed();
        return v.isEmpty() ? v : QDir::cleanPath(carpeta.absoluteFilePath(v));
    };
    TConfigServidorRed c;
    c.ConfigPath = QFileInfo(path).absoluteFilePath();
    c.Direccion = ini.ReadString(Seccion, QStringLiteral("Direccion"), c.Direccion).trimmed();
    c.Certificado = archivo(QStringLiteral("Certificado"));
    c.Clave = archivo(QStringLiteral("Clave"));
    c.TextoPlano = ini.ReadBool(Seccion, QStringLiteral("TextoPlano"), false);
    c.ArchivoUsuarios = archivo(QStringLiteral("ArchivoUsuarios"));
    // A chunk of rows takes up to a few MB: a smaller limit would refuse every large result.
    c.MaxMensaje = std::max(4 << 20, ini.ReadInteger(Seccion, QStringLiteral("MaxMensaje"),
                                                     c.MaxMensaje));
    c.MaxPorUsuario = ini.ReadInteger(Seccion, QStringLiteral("MaxPorUsuario"), c.MaxPorUsuario);
    c.MaxTotal = ini.ReadInteger(Seccion, QStringLiteral("MaxTotal"), c.MaxTotal);
    c.SegundosSentencia =
        ini.ReadInteger(Seccion, QStringLiteral("SegundosSentencia"), c.SegundosSentencia);
    c.SegundosInactividad =
        ini.ReadInteger(Seccion, QStringLiteral("SegundosInactividad"), c.SegundosInactividad);
    c.MilisegundosFallo =
        ini.ReadInteger(Seccion, QStringLiteral("MilisegundosFallo"), c.MilisegundosFallo);
    return c;
}

class TServidorRed::Impl final : public red::ServidorAplicacion::Service {
public:
    // Members are initialised in the order of their declaration, so config must stay declared
    // first: the others read it, and the parameter has already been moved from. Zero or negative
    // limits count as 1, since with no slots at all no statement could ever start.
    explicit Impl(TConfigServidorRed c)
        : config(std::move(c)), aliases(TConfiguration::Load(config.ConfigPath)),
          sesiones(std::chrono::seconds(std::max(1, config.SegundosInactividad))),
          enCurso(std::max(1, config.MaxTotal))
    {
    }

    TConfigServidorRed config;
    TConfiguration aliases;
    TSesionesRed sesiones;
    // One permit per statement running in the whole server. The template argument is only the
    // ceiling of the counter, 65536; the real number of permits comes from MaxTotal.
    std::counting_semaphore<1 << 16> enCurso;
    // Null until Iniciar has built it, which is how the destructor, Esperar and Detener tell
    // whether there is a server to act on.
    std::unique_ptr<grpc::Server> servidor;
    int puerto = 0;
    // Guards fallos, which logins on several threads read and change.
    std::mutex mutexFallos;
    QHash<QString, int> fallos;   // wrong logins per user since the last good one
    // Kept as a member because the future of std::async waits for its task when destroyed: as a
    // temporary in Iniciar it would hold up the start until the preparation had ended.
    std::future<void> preparacion;   // TUsuariosServidor::Preparar

    // One line per call.
    void Registrar(const QString& usuario, const QString& llamada, const QString& objeto,
                   qint64 filas, Reloj::time_point desde, const QString& resultado)
    {
        // Static, so it is one lock for the process, as stderr is one stream for the process.
        static std::mutex mutex;
        const qint64 ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(Reloj::now() - desde).count();
        // The line is put together before the lock is taken, so threads wait for each other only
        // during the write and the flush.
        const QByteArray linea =
            QStringLiteral("%1 usuario=%2 llamada=%3 objeto=%4 filas=%5 ms=%6 resultado=%7\n")
                .arg(QDateTime::currentDateTime().toString(Qt::ISODateWithMs), Limpio(usuario),
                     llamada, Limpio(objeto))
                .arg(filas)
                .arg(ms)
                .arg(resultado)
                .toUtf8();
        const std::lock_guard<std::mutex> lock(mutex);
        std::fwrite(linea.constData(), 1, size_t(linea.size()), stderr);
        std::fflush(stderr);
    }

    // Null means that the call carries no usable session, and the handlers then answer with
    // SinSesion. The shared pointer keeps the session alive for the length of the call, even if
    // the table drops it meanwhile.
    std::shared_ptr<const TSesionRed> Sesion(grpc::ServerContext* ctx)
    {
        const auto& md = ctx->client_metadata();
        // gRPC carries keys ending in "-bin" as raw bytes, so the token may contain zeros; the
        // value is therefore copied with its length and not read as a C string.
        const auto it = md.find("zelmor-token-bin");
        if (it == md.end())
            return nullptr;
        return sesiones.Buscar(QByteArray(it->second.data(), qsizetype(it->second.size())));
    }

    static grpc::Status SinSesion()
    {
        return Error(grpc::StatusCode::UNAUTHENTICATED,
                     QStringLiteral("La sesión con el servidor de aplicaciones venció o no es "
                                    "válida: vuelva a ingresar."));
    }

    // Returns the function that opens one worker's server object; nothing is opened here. A null
    // password means that the alias's own settings are used, which the flag conUsuario records,
    // since an empty password is still a password. The captures are copies except for this, so the
    // function must not be called after the Impl is gone.
    TTrabajadorRed::TCrear Fabrica(const QString& alias, const TServerObject& objeto,
                                   const QString& usuario, const QString* password)
    {
        // The password is copied into the factory only for the login's own openings.
        return [this, alias, objeto, usuario, password = password ? *password : QString(),
                conUsuario = password != nullptr] {
            auto db = std::make_unique<TDirectDatabase>();
            db->setObjectName(QStringLiteral("DB") + alias);
            aliases.ApplyAlias(alias, *db, password);
            if (conUsuario) {
                // Set after ApplyAlias, so that the login's user and password stand over those the
                // alias may bring.
                db->SetParamValue(QStringLiteral("USER_NAME"), usuario);
                db->SetParamValue(QStringLiteral("PASSWORD"), password);
            }
            // A server engine refuses a wrong user or password here, and the exception is what
            // Verificar turns into a rejected login.
            db->Open();
            auto srv = std::make_unique<TLocalAppServer>(objeto, std::move(db));
            if (conUsuario) {
                // The read-only providers' connection opens now, while the password is at hand;
                // afterwards the connection's parameters no longer hold it.
                for (const QString& p : objeto.ReadOnlyProviders)
                    srv->GetRecords(p, QStringLiteral("SELECT 1"), {});
                srv->OlvidarContrasena();
            }
            return srv;
        };
    }

    // The user's pool, or null with `motivo` when the login is wrong.
    std::shared_ptr<TPoolUsuario> Verificar(const red::SolicitudIngreso& req, QString& motivo)
    {
        const QString usuario = QString::fromStdString(req.usuario());
        const QString alias = QString::fromStdString(req.alias());
        QString password = QString::fromStdString(req.password());
        const std::optional<TServerObject> objeto =
            TServerObjects::Find(QString::fromStdString(req.servidor_objeto()));
        // Unknown objects, aliases and malformed names stop here, before a password is checked or
        // a database is touched.
        if (!objeto || !aliases.HasAlias(alias) || !TUsuariosServidor::NombreValido(usuario)) {
            motivo = QStringLiteral("alias, usuario u objeto desconocido");
            return nullptr;
        }
        const TConnectionAlias a = aliases.Alias(alias);
        if (a.DriverID.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0) {
            // Without a users file nobody can log in to an SQLite alias. The password is checked
            // before the pool is looked up, so an open pool does not spare a user the check.
            if (config.ArchivoUsuarios.isEmpty() ||
                !TUsuariosServidor(config.ArchivoUsuarios).Verificar(usuario, password)) {
                motivo = QStringLiteral("contraseña");
                return nullptr;
            }
            if (auto pool = sesiones.PoolDe(usuario, alias))
                return pool;
            // This pool gets a factory, as opening an SQLite alias needs no user password. The
            // pool of a server engine below gets none, and its workers are those that logins add.
            return std::make_shared<TPoolUsuario>(config.MaxPorUsuario,
                                                  Fabrica(alias, *objeto, usuario, nullptr));
        }
        // A server engine checks the login itself: the user's connections open now.
        auto pool = sesiones.PoolDe(usuario, alias);
        // Noted before the pool is created, as it decides below whether the pool is filled or gets
        // a single worker.
        const bool nuevo = !pool;
        if (nuevo)
            pool = std::make_shared<TPoolUsuario>(config.MaxPorUsuario, nullptr);
        // Every login opens a connection of its own: one that fails is a wrong login, also
        // for a user whose pool is already open.
        bool abierta = true;
        try {
            const TTrabajadorRed::TCrear crear = Fabrica(alias, *objeto, usuario, &password);
            pool->Agregar(std::make_unique<TTrabajadorRed>(crear));
            // With MaxPorUsuario at 4, a new pool gets the worker above and then three more here,
            // while the password is still known; a pool that existed already gets just the one
            // that proved the login. If one opening fails the whole login fails, and a new pool is
            // dropped with the workers it had.
            while (nuevo && pool->Cantidad() < config.MaxPorUsuario)
                pool->Agregar(std::make_unique<TTrabajadorRed>(crear));
        } catch (const Exception& e) {
            // The engine's message reaches the log alone; the client gets the one fixed text of
            // Ingresar whatever the cause, so the answer does not tell an unknown user from a
            // wrong password.
            motivo = e.Message();
            abierta = false;
        }
        password.fill(QChar(0));
        return abierta ? pool : nullptr;
    }

    // An exception from Verificar and a null pool end the same way: counted, delayed, logged and
    // refused. The count is written to the log and blocks nobody.
    grpc::Status Ingresar(grpc::ServerContext*, const red::SolicitudIngreso* req,
                          red::RespuestaIngreso* resp) override
    {
        const auto desde = Reloj::now();
        const QString usuario = QString::fromStdString(req->usuario());
        QString motivo;
        std::shared_ptr<TPoolUsuario> pool;
        try {
            pool = Verificar(*req, motivo);
        } catch (const Exception& e) {
            motivo = e.Message();
        }
        if (!pool) {
            int intentos = 0;
            {
                // The block releases the lock before the delay, so one waiting login does not hold
                // up the others.
                const std::lock_guard<std::mutex> lock(mutexFallos);
                // Names made up by a guesser must not grow the table without end.
                if (fallos.size() >= 10000)
                    fallos.clear();
                // A name not yet in the table starts at 0, so its first failure gives 1. Lower
                // case makes "Ana" and "ANA" share one count, and the removal after a good login
                // has to use the same form.
                intentos = ++fallos[usuario.toLower()];
            }
            // A guesser waits on every try.
            std::this_thread::sleep_for(std::chrono::milliseconds(config.MilisegundosFallo));
            Registrar(usuario, QStringLiteral("Ingresar"), QString::fromStdString(req->alias()), 0,
                      desde, QStringLiteral("rechazado intentos=%1 (%2)").arg(intentos)
                                 .arg(Limpio(motivo)));
            return Error(grpc::StatusCode::UNAUTHENTICATED,
                         QStringLiteral("Usuario o contraseña incorrectos."));
        }
        {
            const std::lock_guard<std::mutex> lock(mutexFallos);
            fallos.remove(usuario.toLower());
        }
        const QByteArray token =
            sesiones.Crear(usuario, QString::fromStdString(req->alias()), std::move(pool));
        resp->set_token(token.toStdString());
        // Read from the session table, which was built with at least one second, so the client
        // hears the limit in force even when the ini says 0.
        resp->set_segundos_inactividad(int(sesiones.Inactividad().count()));
        Registrar(usuario, QStringLiteral("Ingresar"), QString::fromStdString(req->alias()), 0,
                  desde, QStringLiteral("ok"));
        return grpc::Status::OK;
    }

    // Runs one statement of the session under the limits; an error status when it did not run.
    grpc::Status Ejecutar(grpc::ServerContext* ctx, const TSesionRed& s,
                          const std::function<void(TLocalAppServer&)>& llamada)
    {
        const auto espera = std::chrono::seconds(std::max(1, config.SegundosSentencia));
        // Fixed before any waiting, so the time spent queuing counts: with a limit of 300 seconds,
        // a call that waits 40 for a slot has 260 left for its worker and its statement.
        const auto limite = Reloj::now() + espera;
        // The server-wide slot is taken first and the user's worker second. When this wait fails
        // no slot is held, so this return has nothing to give back.
        if (!enCurso.try_acquire_for(espera))
            return Error(grpc::StatusCode::RESOURCE_EXHAUSTED,
                         QStringLiteral("El servidor de aplicaciones atiende ya %1 consultas: "
                                        "intente de nuevo más tarde.")
                             .arg(config.MaxTotal));
        bool vencida = false;
        // The pool gets this as its question whether to stop. It leaves in vencida whether the
        // time had run out when it was last asked, which the handler below needs to tell a late
        // statement from a cancelled one.
        const auto detener = [&] {
            vencida = Reloj::now() > limite;
            return ctx->IsCancelled() || vencida;
        };
        try {
            const bool corrio = s.Pool->Ejecutar(espera, llamada, detener);
            // The slot goes back here in the normal flow and in each handler below, once per call;
            // a second release would let more than MaxTotal statements run.
            enCurso.release();
            if (!corrio)
                return Error(grpc::StatusCode::RESOURCE_EXHAUSTED,
                             QStringLiteral("El usuario %1 tiene ya %2 consultas en curso: "
                                            "intente de nuevo más tarde.")
                                 .arg(s.Usuario)
                                 .arg(config.MaxPorUsuario));
        } catch (const EAbort&) {
            enCurso.release();
            // If the client has cancelled too, the cancel wins and the answer is CANCELLED. This
            // handler stands before the general one, so that a stop is not reported as an invalid
            // argument.
            if (vencida && !ctx->IsCancelled())
                return Error(grpc::StatusCode::DEADLINE_EXCEEDED,
                             QStringLiteral("La consulta superó el tiempo máximo de %1 segundos "
                                            "y se detuvo.")
                                 .arg(config.SegundosSentencia));
            return Error(grpc::StatusCode::CANCELLED, QStringLiteral("Consulta interrumpida."));
        } catch (const Exception& e) {
            enCurso.release();
            return Error(grpc::StatusCode::INVALID_ARGUMENT, e.Message());
        }
        return grpc::Status::OK;
    }

    // The number is gRPC's own status code: a statement past its time limit is logged as "error4".
    static QString Resultado(const grpc::Status& st)
    {
        return st.ok() ? QStringLiteral("ok")
                       : QStringLiteral("error%1").arg(int(st.error_code()));
    }

    grpc::Status AbrirDatos(grpc::ServerContext* ctx, const red::SolicitudDatos* req,
                            grpc::ServerWriter<red::Trozo>* writer) override
    {
        const auto desde = Reloj::now();
        const auto s = Sesion(ctx);
        const QString proveedor = QString::fromStdString(req->proveedor());
        if (!s) {
            Registrar({}, QStringLiteral("AbrirDatos"), proveedor, 0, desde,
                      QStringLiteral("sin sesión"));
            return SinSesion();
        }
        // Outside the lambda, because the rows are sent after Ejecutar has returned: by then the
        // slot and the worker are free again, and a slow client holds neither while it reads.
        TRecordSet filas;
        grpc::Status st;
        try {
            TParams params;
            for (const red::Parametro& p : req->parametros())
                CodecRed::AgregarParametro(p, params);
            const QString texto = QString::fromStdString(req->texto());
            st = Ejecutar(ctx, *s, [&](TLocalAppServer& srv) {
                filas = srv.GetRecords(proveedor, texto, params);
            });
        } catch (const Exception& e) {
            st = Error(grpc::StatusCode::INVALID_ARGUMENT, e.Message());
        }
        // The last chunk goes out with the call's end: a name lookup's row, its status and
        // trailers in one write.
        if (st.ok() && !CodecRed::EnviarTrozos(filas, FilasPorTrozo,
                                               [&](const red::Trozo& t, bool ultimo) {
                                                   grpc::WriteOptions o;
                                                   if (ultimo)
                                                       o.set_last_message();
                                                   return writer->Write(t, o);
                                               }))
            st = Error(grpc::StatusCode::CANCELLED, QStringLiteral("El cliente se fue."));
        // Counts the rows read, not those delivered: when the client leaves in the middle of the
        // stream, the line has the full number beside the error.
        Registrar(s->Usuario, QStringLiteral("AbrirDatos"), proveedor, filas.RowCount(), desde,
                  Resultado(st));
        return st;
    }

    // Several small opens in one round trip, on one worker and under one statement's limits;
    // each entry runs as AbrirDatos would run it. An entry that fails, or whose rows need more
    // than one chunk, or that comes after the answer has reached half the message limit, is
    // answered with why, and the others still run; a stop ends the whole call.
    grpc::Status AbrirVarios(grpc::ServerContext* ctx, const red::SolicitudVarios* req,
                             red::RespuestaVarios* resp) override
    {
        const auto desde = Reloj::now();
        const auto s = Sesion(ctx);
        const QString objeto = QStringLiteral("%1 consultas").arg(req->solicitudes_size());
        if (!s) {
            Registrar({}, QStringLiteral("AbrirVarios"), objeto, 0, desde,
                      QStringLiteral("sin sesión"));
            return SinSesion();
        }
        qint64 filas = 0;
        int fallidas = 0;
        grpc::Status st;
        // A batch of 1000 entries passes and one of 1001 is refused whole, before it takes a slot
        // or a worker.
        if (req->solicitudes_size() > MaxConsultasLote)
            st = Error(grpc::StatusCode::INVALID_ARGUMENT,
                       QStringLiteral("Un lote de %1 consultas pasa del máximo de %2.")
                           .arg(req->solicitudes_size())
                           .arg(MaxConsultasLote));
        else
            st = Ejecutar(ctx, *s, [&](TLocalAppServer& srv) {
                // With MaxMensaje at 16 MB the mark is 8 MB. It is tested before an entry runs, so
                // the entry that crosses it is still sent, and the other half is the room for it
                // and for the messages of the entries refused afterwards.
                const size_t maxBytes = size_t(config.MaxMensaje) / 2;
                size_t bytes = 0;
                for (const red::SolicitudDatos& d : req->solicitudes()) {
                    // Asked between entries too, so that a stop arriving when no statement is
                    // running still ends the batch.
                    if (Interrupcion::Solicitada())
                        throw EAbort(Interrupcion::SMsgInterrumpida);
                    // Added before anything can fail, so there is one result per request in the
                    // same order and the client can match them by position.
                    red::ResultadoDatos& r = *resp->add_resultados();
                    const auto fallo = [&](grpc::StatusCode code, const QString& mensaje) {
                        // Needed because mutable_filas creates the rows field even when UnTrozo
                        // then answers false; without it a failed entry would carry an empty chunk
                        // beside its code.
                        r.Clear();
                        r.set_codigo(int(code));
                        r.set_mensaje(mensaje.toStdString());
                        ++fallidas;
                    };
                    if (bytes >= maxBytes) {
                        fallo(grpc::StatusCode::RESOURCE_EXHAUSTED,
                              QStringLiteral("La respuesta del lote llegó a su tamaño máximo."));
                        continue;
                    }
                    try {
                        TParams params;
                        for (const red::Parametro& p : d.parametros())
                            CodecRed::AgregarParametro(p, params);
                        const TRecordSet rs =
                            srv.GetRecords(QString::fromStdString(d.proveedor()),
                                           QString::fromStdString(d.texto()), params);
                        if (!CodecRed::UnTrozo(rs, FilasPorTrozo, *r.mutable_filas())) {
                            fallo(grpc::StatusCode::RESOURCE_EXHAUSTED,
                                  QStringLiteral("El resultado pasa de un trozo."));
                            continue;
                        }
                        filas += rs.RowCount();
                        bytes += r.ByteSizeLong();
                    } catch (const EAbort&) {
                        // Passed on to Ejecutar, which chooses between cancelled and out of time;
                        // taken as an ordinary failure, the loop would go on to the next entry.
                        throw;
                    } catch (const Exception& e) {
                        fallo(grpc::StatusCode::INVALID_ARGUMENT, e.Message());
                    }
                }
            });
        // A batch stopped half way leaves results in the answer, which must not go with an error.
        // The rows already read still count in the log line.
        if (!st.ok())
            resp->Clear();
        Registrar(s->Usuario, QStringLiteral("AbrirVarios"), objeto, filas, desde,
                  st.ok() && fallidas ? QStringLiteral("ok fallidas=%1").arg(fallidas)
                                      : Resultado(st));
        return st;
    }

    grpc::Status LlamarMetodo(grpc::ServerContext* ctx, const red::SolicitudMetodo* req,
                              red::RespuestaMetodo* resp) override
    {
        const auto desde = Reloj::now();
        const auto s = Sesion(ctx);
        const QString metodo = QString::fromStdString(req->metodo());
        if (!s) {
            Registrar({}, QStringLiteral("LlamarMetodo"), metodo, 0, desde,
                      QStringLiteral("sin sesión"));
            return SinSesion();
        }
        QVector<Variant> args;
        grpc::Status st;
        int estado = 0;
        try {
            for (const red::Valor& v : req->argumentos())
                args.push_back(CodecRed::LeerValor(v));
            // The name is compared without case, so "ejecutarsql" meets the same check. The tests
            // depend on their order: each makes sure that the next may look at the first argument,
            // its array and its first element.
            if (metodo.compare(QLatin1String("EjecutarSQL"), Qt::CaseInsensitive) == 0 &&
                (args.isEmpty() || !args[0].isArray() || args[0].arrayCount() < 1 ||
                 !args[0].element(0).isString() ||
                 !SentenciasRed::Permitida(args[0].element(0).toString()))) {
                // A refusal is an ordinary answer, with status OK, estado 1 and the text in the
                // third argument. A call with one argument gets two empty ones first, so that
                // index 2 exists. No slot or worker is used.
                while (args.size() < 3)
                    args.push_back(Variant());
                args[2] = Variant(SentenciasRed::SMsgSentenciaRechazada);
                estado = 1;
            } else {
                st = Ejecutar(ctx, *s,
                              [&](TLocalAppServer& srv) { estado = srv.CallMethod(metodo, args); });
            }
        } catch (const Exception& e) {
            st = Error(grpc::StatusCode::INVALID_ARGUMENT, e.Message());
        }
        if (st.ok()) {
            // The arguments go back whole because CallMethod receives the list itself and may have
            // changed it; that is how a method returns values beside estado.
            resp->set_estado(estado);
            for (const Variant& v : args)
                CodecRed::EscribirValor(v, *resp->add_argumentos());
        }
        Registrar(s->Usuario, QStringLiteral("LlamarMetodo"), metodo, 0, desde,
                  st.ok() ? QStringLiteral("estado=%1").arg(estado) : Resultado(st));
        return st;
    }

    // Needs a session but no slot or worker, so it answers even while all of them are busy.
    grpc::Status Informacion(grpc::ServerContext* ctx, const red::SolicitudInformacion*,
                             red::RespuestaInformacion* resp) override
    {
        const auto desde = Reloj::now();
        const auto s = Sesion(ctx);
        if (!s)
            return SinSesion();
        resp->set_fecha(Now());
        resp->set_version(ZELMOR_VERSION);
        Registrar(s->Usuario, QStringLiteral("Informacion"), {}, 0, desde, QStringLiteral("ok"));
        return grpc::Status::OK;
    }
};

TServidorRed::TServidorRed(TConfigServidorRed config)
    : d_(std::make_unique<Impl>(std::move(config)))
{
}

// A grace of zero cancels the calls still running, so that they end before the sessions and pools
// they use are destroyed.
TServidorRed::~TServidorRed()
{
    if (d_->servidor)
        Detener(0);
}

// Credentials are settled first, so a bad configuration raises before a port is opened.
void TServidorRed::Iniciar()
{
    const TConfigServidorRed& c = d_->config;
    std::shared_ptr<grpc::ServerCredentials> credenciales;
    if (c.TextoPlano) {
        if (!EsLoopback(c.Direccion))
            throw EInOutError(QStringLiteral("TextoPlano=1 solo se admite en una dirección local "
                                             "(127.0.0.1, localhost o [::1]), no en %1: use "
                                             "Certificado y Clave.")
                                  .arg(c.Direccion));
        credenciales = grpc::InsecureServerCredentials();
    } else {
        if (c.Certificado.isEmpty() || c.Clave.isEmpty())
            throw EInOutError(QStringLiteral("La sección [ServidorAplicacion] debe nombrar "
                                             "Certificado y Clave (archivos PEM)."));
        grpc::SslServerCredentialsOptions tls;
        // gRPC's pair takes the private key first and the certificate chain second.
        tls.pem_key_cert_pairs.push_back(
            {Leer(c.Clave).toStdString(), Leer(c.Certificado).toStdString()});
        credenciales = grpc::SslServerCredentials(tls);
    }
    // Beside the start: the first login waits for it only if it comes that soon.
    if (!c.ArchivoUsuarios.isEmpty())
        d_->preparacion = std::async(std::launch::async, &TUsuariosServidor::Preparar);
    grpc::ServerBuilder builder;
    // gRPC writes the bound port into puerto during BuildAndStart. Port 0 in Direccion lets the
    // system choose one, and a puerto still 0 afterwards means that the address could not be
    // bound.
    builder.AddListeningPort(c.Direccion.toStdString(), credenciales, &d_->puerto);
    builder.SetMaxReceiveMessageSize(c.MaxMensaje);
    builder.SetMaxSendMessageSize(c.MaxMensaje);
    // The builder takes no ownership: the service remains d_'s and has to live as long as the
    // server.
    builder.RegisterService(d_.get());
    d_->servidor = builder.BuildAndStart();
    if (!d_->servidor || d_->puerto == 0)
        throw EInOutError(QStringLiteral("No se pudo escuchar en %1").arg(c.Direccion));
}

// 0 until Iniciar has bound the address.
int TServidorRed::Puerto() const { return d_->puerto; }

// Blocks until another thread calls Detener, and returns at once when no server was started.
void TServidorRed::Esperar()
{
    if (d_->servidor)
        d_->servidor->Wait();
}

void TServidorRed::Detener(int graciaMs)
{
    if (!d_->servidor)
        return;
    // gRPC wants a point in time on the system clock, not a duration, so the grace is added to the
    // present: 5000 means five seconds from now. The server object stays in place, so the
    // destructor still finds it and calls Detener again.
    d_->servidor->Shutdown(std::chrono::system_clock::now() +
                           std::chrono::milliseconds(graciaMs));
}

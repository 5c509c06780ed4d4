// zelmor-interfaz: the accounting interface's main job without a screen. It runs the same
// generator core as the selection form's accept button, reports progress on a terminal, and
// prints control totals per document code at the end.
#include "OpcionesInterfaz.h"
#include "ProgresoTerminal.h"
#include "RutasInterfaz.h"

#include "appserver/LocalAppServer.h"
#include "appserver/ZAppServer.h"
#include "appserver/red/ClienteRed.h"
#include "interface/DNmIbrax.h"
#include "interface/ErroresCorrida.h"
#include "interface/GeneradorInterfaz.h"
#include "library/UGnLibre.h"
#include "platform/Exceptions.h"
#include "platform/Memoria.h"
#include "platform/SysUtils.h"
#include "platform/TraduccionesQt.h"
#include "suite/data/Configuration.h"
#include "suite/data/DirectDatabase.h"
#include "suite/data/Interrupcion.h"
#include "suite/data/RemoteConnection.h"
#include "suite/data/RemoteDataSet.h"
#include "suite/data/WallClock.h"
#include "suite/session/SessionGlobals.h"

#include <QFileInfo>
#include <QGuiApplication>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <pwd.h>
#include <unistd.h>

namespace {

constexpr int ExitDone = 0;
constexpr int ExitError = 1;
constexpr int ExitUsage = 2;
constexpr int ExitNoRows = 3;
constexpr int ExitStopped = 130;
const QString ServerName = QStringLiteral("ZNmIbrax.ZNmIbraxDmr");

void Imprimir(std::FILE* f, const QString& texto)
{
    std::fprintf(f, "%s\n", texto.toLocal8Bit().constData());
}

// Standard output may be a closed pipe or a full disk: a summary that did not arrive is a failure.
bool SalidaEstandarEscrita()
{
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return true;
    Imprimir(stderr, QStringLiteral("No se pudo escribir en la salida estándar."));
    return false;
}

// Raised for a command line that names a combination the run must refuse (exit 2).
class EUsoInterfaz : public Exception {
public:
    using Exception::Exception;
};

// The configuration, read once, when the run needs it (an alias or its code page).
struct TEntradas {
    std::optional<TConfiguration> Config;
    QString AliasElegido;
};

TEntradas LeerEntradas(const TOpcionesInterfaz& o)
{
    TEntradas e;
    if (!o.BaseDatos.isEmpty())
        return e;   // a database file on the command line needs no configuration
    // A workstation that reaches a server may have no configuration: the alias is the server's.
    if (!o.Servidor.isEmpty() && TConfiguration::Locate(o.Config).isEmpty()) {
        e.AliasElegido = o.Alias;
        return e;
    }
    e.Config = TConfiguration::LoadDefault(o.Config);
    e.AliasElegido = o.Alias.isEmpty() && !e.Config->AliasNames().isEmpty()
                         ? e.Config->AliasNames().first() : o.Alias;
    return e;
}

// Every file the run reads: the output must be none of them.
QStringList ArchivosLeidos(const TOpcionesInterfaz& o, const TEntradas& e)
{
    QStringList leidos;
    if (!o.BaseDatos.isEmpty())
        leidos << ArchivosSqlite(o.BaseDatos);
    if (e.Config) {
        leidos << e.Config->FilePath();
        if (o.BaseDatos.isEmpty() && e.Config->HasAlias(e.AliasElegido)) {
            const TConnectionAlias a = e.Config->Alias(e.AliasElegido);
            if (a.DriverID.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0)
                leidos << ArchivosSqlite(a.Database);
        }
        if (!e.Config->TextsFile().isEmpty())
            leidos << e.Config->TextsFile();
    }
    return leidos;
}

// Neither the interface file, nor its partial file, nor the error report may be a file the run
// reads, and the report may not be one of the two others.
void RevisarSalida(const TOpcionesInterfaz& o, const TEntradas& e)
{
    const QStringList leidos = ArchivosLeidos(o, e);
    const QStringList interfaz = {o.Archivo, ArchivoParcial(o.Archivo)};
    const auto revisar = [&](const QString& opcion, const QString& nombre, const QString& escrito) {
        for (const QString& leido : leidos)
            if (MismoArchivo(escrito, leido))
                throw EUsoInterfaz(QStringLiteral("%1 %2 es el archivo %3, que el proceso "
                                                  "lee: se destruiría.")
                                       .arg(opcion, nombre, leido));
    };
    for (const QString& escrito : interfaz)
        revisar(QStringLiteral("--output"), o.Archivo, escrito);
    if (o.ReporteErrores.isEmpty()) return;
    revisar(QStringLiteral("--error-report"), o.ReporteErrores, o.ReporteErrores);
    for (const QString& escrito : interfaz)
        if (MismoArchivo(o.ReporteErrores, escrito))
            throw EUsoInterfaz(QStringLiteral("--error-report %1 es el archivo %2, que el proceso "
                                              "escribe: se destruiría.")
                                   .arg(o.ReporteErrores, escrito));
}

// The connection: a SQLite file named on the command line, or an alias of the configuration.
void Conectar(TRemoteConnection& conexion, const TOpcionesInterfaz& o, const TEntradas& e)
{
    if (!o.BaseDatos.isEmpty()) {
        if (!QFileInfo(o.BaseDatos).isFile())
            throw EInOutError(QStringLiteral("No existe la base de datos %1").arg(o.BaseDatos));
        auto db = std::make_unique<TDirectDatabase>();
        db->SetParams({QStringLiteral("DriverID=SQLite"),
                       QStringLiteral("DATABASE=") + QFileInfo(o.BaseDatos).absoluteFilePath()});
        const auto objeto = TServerObjects::Find(ServerName);
        if (!objeto)
            throw EDatabaseError(QStringLiteral("Servidor desconocido: %1").arg(ServerName));
        conexion.SetServer(std::make_shared<TLocalAppServer>(*objeto, std::move(db)));
        return;
    }
    TServerSession sesion;
    sesion.Protocolo = o.Servidor.isEmpty() ? QStringLiteral("LOCAL") : QStringLiteral("TCP");
    sesion.Servidor = o.Servidor;
    sesion.Usuario = o.Usuario;
    sesion.ConfigPath = e.Config ? e.Config->FilePath() : QString();
    sesion.AliasCnx = e.AliasElegido;
    if (sesion.AliasCnx.isEmpty())
        throw EDatabaseError(e.Config ? QStringLiteral("El archivo de configuración %1 no nombra "
                                                       "ningún alias de conexión.")
                                            .arg(sesion.ConfigPath)
                                      : QStringLiteral("Sin zelmor.ini, --server necesita "
                                                       "--alias (el alias del servidor)."));
    sesion.Password = qEnvironmentVariable("ZELMOR_PASSWORD");
    conexion.ServerName = ServerName;
    conexion.SetSession(sesion);
    conexion.Open();
}

QString CodePageDe(const TOpcionesInterfaz& o, const TEntradas& e)
{
    if (!o.CodePage.isEmpty())
        return o.CodePage;
    return e.Config ? e.Config->CodePage() : QStringLiteral("windows-1252");
}

// A company that GN_EMPRE does not know writes lines without names: worth a word, not a refusal.
void AvisarEmpresa(TRemoteConnection& conexion, std::int32_t empresa)
{
    TRemoteDataSet q;
    q.SetProviderName(QStringLiteral("DtsPTemporal"));
    q.SetRemoteServer(&conexion);
    q.SetCommandText(QStringLiteral("SELECT COD_EMPR FROM GN_EMPRE WHERE COD_EMPR = :P_COD_EMPR"));
    q.ParamByName(QStringLiteral("P_COD_EMPR")).SetAsSmallInt(empresa);
    q.Open();   // the run's first statement: a connection that fails, fails here
    if (q.IsEmpty())
        Imprimir(stderr, QStringLiteral("Aviso: la empresa %1 no existe en GN_EMPRE.").arg(empresa));
}

void ImprimirResumen(const TOpcionesInterfaz& o, const TResultadoInterfaz& r)
{
    Imprimir(stdout, QStringLiteral("Archivo: %1").arg(o.Archivo));
    Imprimir(stdout, QStringLiteral("%1 %2 %3 %4")
                         .arg(QStringLiteral("Código"), -8)
                         .arg(QStringLiteral("Líneas"), 10)
                         .arg(QStringLiteral("Débitos"), 22)
                         .arg(QStringLiteral("Créditos"), 22));
    for (auto it = r.PorCodigo.cbegin(); it != r.PorCodigo.cend(); ++it)
        Imprimir(stdout, QStringLiteral("%1 %2 %3 %4")
                             .arg(it.key(), -8)
                             .arg(it->Lineas, 10)
                             .arg(FormatFloat(QStringLiteral("#,##0.00"), it->Debitos), 22)
                             .arg(FormatFloat(QStringLiteral("#,##0.00"), it->Creditos), 22));
    Imprimir(stdout, QStringLiteral("Total: %1 líneas").arg(r.Lineas));
    if (r.ValoresConControl > 0)
        Imprimir(stdout, QStringLiteral("Valores con caracteres de control (escritos como "
                                        "blancos): %1")
                             .arg(r.ValoresConControl));
    if (r.ValoresFueraDePagina > 0)
        Imprimir(stdout, QStringLiteral("Valores con caracteres que la página de códigos no "
                                        "tiene (escritos como \"?\"): %1")
                             .arg(r.ValoresFueraDePagina));
    if (r.ValoresConTerminador > 0)
        Imprimir(stdout, QStringLiteral("Aviso: valores que contienen \"%\": %1 (un importador "
                                        "que separe los campos en \"%\" leería mal esas líneas)")
                             .arg(r.ValoresConTerminador));
}

const QString SMsgDetenidoAntes = QStringLiteral("Proceso detenido antes de escribir líneas: "
                                                 "no se tocó el archivo.");

// The run's error report as a PDF, when asked for: the rows left out and the error, if any.
void EscribirReporte(const TOpcionesInterfaz& o, TDtmGnLibre& libre, TRemoteConnection& conexion)
{
    if (o.ReporteErrores.isEmpty()) return;
    TRemoteDataSet empresa;
    AbrirEmpresaReporte(empresa, &conexion, o.Empresa);
    libre.GenerarRptErrorPdf(0, &empresa, o.ReporteErrores);
    Imprimir(stderr, QStringLiteral("Reporte de errores: %1 (%2 error(es))")
                         .arg(o.ReporteErrores)
                         .arg(ErroresCorrida(libre)));
}

int Ejecutar(const TOpcionesInterfaz& o)
{
    if (o.Hasta < o.Desde) {
        Imprimir(stderr, QStringLiteral("La fecha final %1 es anterior a la inicial %2: no hay "
                                        "movimientos en el rango; no se escribió ningún archivo.")
                             .arg(DateToStr(o.Hasta), DateToStr(o.Desde)));
        return ExitNoRows;
    }
    const TEntradas entradas = LeerEntradas(o);
    RevisarSalida(o, entradas);
    const QString codePage = CodePageDe(o, entradas);

    ZAppServer::RegisterLocalProtocol();
    ZAppServerRed::RegisterTcpProtocol();
    TRemoteConnection conexion;
    Conectar(conexion, o, entradas);
    AvisarEmpresa(conexion, o.Empresa);
    TDtmNmIbrax dtm;
    dtm.SetConexion(&conexion);
    PrepararQryNmIbrax(*dtm.QryNmIbrax, o.Desde, o.Hasta, o.Empresa);

    // Ctrl-C (its handler is in place since the start): during the grouped query it ends the
    // statement; afterwards it is the stop button.
    TGeneradorInterfaz generador(dtm, o.Empresa);
    int filas = 0;
    TProgresoTerminal::InterrumpirConsultas(true);
    try {
        filas = generador.AbrirAgrupado(dtm.QryNmIbrax->CommandText(), o.Desde, o.Hasta);
    } catch (const EAbort&) {
        TProgresoTerminal::InterrumpirConsultas(false);
        Imprimir(stderr, SMsgDetenidoAntes);
        return ExitStopped;
    }
    TProgresoTerminal::InterrumpirConsultas(false);
    Interrupcion::Reiniciar();
    if (TProgresoTerminal::CtrlCPulsado()) {
        Imprimir(stderr, SMsgDetenidoAntes);
        return ExitStopped;
    }
    if (filas == 0) {
        Imprimir(stderr, QStringLiteral("No hay movimientos de la empresa %1 entre %2 y %3: no "
                                        "se escribió ningún archivo.")
                             .arg(o.Empresa)
                             .arg(DateToStr(o.Desde), DateToStr(o.Hasta)));
        return ExitNoRows;
    }
    const bool barra = !o.Silencioso && isatty(STDERR_FILENO);
    TDtmGnLibre libre;
    IniciarErroresCorrida(libre);
    // The report's footer names the program and the user who ran it.
    gStNombProg = QStringLiteral("ZNmIbrax");
    if (gStParUsu.isEmpty()) gStParUsu = qEnvironmentVariable("USER");
    if (gStParUsu.isEmpty())
        if (const passwd* cuenta = getpwuid(geteuid()))
            gStParUsu = QString::fromLocal8Bit(cuenta->pw_name);
    TResultadoInterfaz r;
    try {
        r = generador.Generar(o.Archivo, codePage, [barra, &libre] {
            return std::make_unique<TInfoConErrores>(
                std::make_unique<TProgresoTerminal>(stderr, barra), libre);
        });
    } catch (const Exception& e) {
        RegistrarErrorCorrida(libre, e.Message());
        // The run's error is the one the user needs; a report that fails too only adds a line.
        try {
            EscribirReporte(o, libre, conexion);
        } catch (const Exception& fallo) {
            Imprimir(stderr, fallo.Message());
        }
        throw;
    }
    EscribirReporte(o, libre, conexion);
    if (!o.Silencioso)
        ImprimirResumen(o, r);
    const bool resumenEscrito = SalidaEstandarEscrita();
    if (r.Omitidas > 0)
        Imprimir(stderr, QStringLiteral("%1 registro(s) omitido(s) por tipo de documento "
                                        "desconocido o datos no válidos.")
                             .arg(r.Omitidas));
    if (r.Detenido) {
        Imprimir(stderr, QStringLiteral("Proceso detenido: se escribieron %1 líneas.").arg(r.Lineas));
        return ExitStopped;
    }
    return r.Omitidas > 0 || !resumenEscrito ? ExitError : ExitDone;
}

}  // namespace

int main(int argc, char** argv)
{
    AjustarAsignador();
    WallClock::FijarZonaLocal();
    // A write limit (ulimit -f) then fails the write with EFBIG, and the error path reports it.
    std::signal(SIGXFSZ, SIG_IGN);
    // Fonts for the PDF report need a GUI application (it never shows a window); without the
    // report the command stays a plain console application.
    const bool conReporte = std::any_of(argv + 1, argv + argc, [](const char* arg) {
        return std::strncmp(arg, "--error-report", 14) == 0;
    });
    if (conReporte && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QCoreApplication> aplicacion =
        conReporte ? std::make_unique<QGuiApplication>(argc, argv)
                   : std::make_unique<QCoreApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zelmor-interfaz"));
    // Qt's own texts (the parser's "Unknown option", "Usage:") come from its Spanish translation.
    InstalarTraduccionesQt();
    const TResultadoOpciones leidas = LeerOpciones(QCoreApplication::arguments());
    if (!leidas.Opciones) {
        Imprimir(stderr, leidas.Error);
        Imprimir(stderr, QStringLiteral("Pruebe '--help'."));
        return ExitUsage;
    }
    if (leidas.Opciones->Ayuda) {
        Imprimir(stdout, leidas.Ayuda);
        return SalidaEstandarEscrita() ? ExitDone : ExitError;
    }
    Interrupcion::Reiniciar();
    TProgresoTerminal::InstalarCtrlC();
    try {
        return Ejecutar(*leidas.Opciones);
    } catch (const EUsoInterfaz& e) {
        Imprimir(stderr, e.Message());
        return ExitUsage;
    } catch (const Exception& e) {
        Imprimir(stderr, e.Message());
    } catch (const std::exception& e) {
        Imprimir(stderr, QString::fromLocal8Bit(e.what()));
    }
    return ExitError;
}

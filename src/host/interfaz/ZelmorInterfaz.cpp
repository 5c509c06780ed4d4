// SPDX-License-Identifier: Apache-2.0
// zelmor-interfaz: the accounting interface's main job without a screen. It runs the same
// generator core as the selection form's accept button, reports progress on a terminal, and
// prints control totals per document code at the end. Every run goes into the export history;
// --verificar and --historial read it.
#include "OpcionesInterfaz.h"
#include "ProgresoTerminal.h"
#include "RutasInterfaz.h"

#include "appserver/LocalAppServer.h"
#include "appserver/ZAppServer.h"
#include "historial/HistorialInterfaz.h"
#include "interface/DNmIbrax.h"
#include "interface/ErroresCorrida.h"
#include "interface/GeneradorInterfaz.h"
#include "library/UGnLibre.h"
#include "library/report/DatosRptErrores.h"
#include "library/report/RenderRptErrores.h"
#include "platform/Exceptions.h"
#include "platform/FormatSettings.h"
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
#include <sys/prctl.h>
#include <unistd.h>

namespace {

constexpr int ExitDone = 0;
constexpr int ExitError = 1;
constexpr int ExitUsage = 2;
constexpr int ExitNoRows = 3;
constexpr int ExitChanged = 4;
constexpr int ExitStopped = 130;
const QString ServerName = QStringLiteral("ZNmIbrax.ZNmIbraxDmr");

const QString Programa = QStringLiteral("zelmor-interfaz");

void Imprimir(std::FILE* f, const QString& texto)
{
    std::fprintf(f, "%s\n", texto.toLocal8Bit().constData());
}

// Errors and warnings on standard error, in one style: "zelmor-interfaz: <mensaje>".
void ImprimirError(const QString& texto)
{
    Imprimir(stderr, Programa + QStringLiteral(": ") + texto);
}

// A warning in the same style; the history's own warnings come as "Aviso: ...".
void ImprimirAviso(QString texto)
{
    if (texto.startsWith(QLatin1String("Aviso: "))) texto.remove(0, 7);
    ImprimirError(QStringLiteral("aviso: ") + texto);
}

QString Iso(TDateTime fecha)
{
    return FormatDateTime(QStringLiteral("yyyy-mm-dd"), fecha);
}

// Standard output may be a closed pipe or a full disk: a summary that did not arrive is a failure.
bool SalidaEstandarEscrita()
{
    if (std::fflush(stdout) == 0 && !std::ferror(stdout))
        return true;
    ImprimirError(QStringLiteral("No se pudo escribir en la salida estándar."));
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

    QString Leida() const
    {
        return Config ? Config->FilePath() : QStringLiteral("ninguna (--database)");
    }
};

// Reads the configuration and fixes the process regional settings from it (else from the
// environment) before anything reads a date or writes a number; its warnings are printed here,
// once.
TEntradas LeerEntradas(const TOpcionesInterfaz& o)
{
    TEntradas e;
    // A database file on the command line needs no configuration, and a workstation that
    // reaches a server may have none: the alias is then the server's.
    const bool sinConfiguracion =
        !o.BaseDatos.isEmpty() || (!o.Servidor.isEmpty() && TConfiguration::Locate(o.Config).isEmpty());
    if (!sinConfiguracion) {
        e.Config = TConfiguration::LoadDefault(o.Config);
        e.AliasElegido = o.Alias.isEmpty() && !e.Config->AliasNames().isEmpty()
                             ? e.Config->AliasNames().first() : o.Alias;
        for (const QString& aviso : e.Config->Avisos())
            ImprimirError(QStringLiteral("aviso: ") + aviso);
    } else if (!o.Servidor.isEmpty()) {
        e.AliasElegido = o.Alias;
    }
    const std::optional<QLocale> regional = e.Config ? e.Config->Regional() : std::nullopt;
    FijarRegional(regional.value_or(LocaleDelEntorno()));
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
// reads, and the report may not be one of the two others. Both must be names the run can put a
// new file at (the interface file may also be a stream), so that no run replaces the file and
// then fails on its report.
void RevisarSalida(const TOpcionesInterfaz& o, const TEntradas& e)
{
    const bool flujo = EsFlujo(o.Archivo);
    if (!flujo)
        if (const QString motivo = MotivoNoReemplazable(o.Archivo); !motivo.isEmpty())
            throw EUsoInterfaz(QStringLiteral("--output %1: %2.").arg(o.Archivo, motivo));
    const QStringList leidos = ArchivosLeidos(o, e);
    QStringList interfaz = {o.Archivo == SalidaEstandar ? QStringLiteral("/dev/stdout")
                                                        : o.Archivo};
    if (!flujo) interfaz << ArchivoParcial(o.Archivo);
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
    if (const QString motivo = MotivoNoReemplazable(o.ReporteErrores); !motivo.isEmpty())
        throw EUsoInterfaz(QStringLiteral("--error-report %1: %2.").arg(o.ReporteErrores, motivo));
    revisar(QStringLiteral("--error-report"), o.ReporteErrores, o.ReporteErrores);
    for (const QString& escrito : interfaz)
        if (MismoArchivo(o.ReporteErrores, escrito))
            throw EUsoInterfaz(QStringLiteral("--error-report %1 es el archivo %2, que el proceso "
                                              "escribe: se destruiría.")
                                   .arg(o.ReporteErrores, escrito));
}

// The environment's copy of a variable, wiped and removed: a core dump or /proc/<pid>/environ
// no longer shows it.
void BorrarDelEntorno(const char* nombre)
{
    if (char* valor = std::getenv(nombre))
        std::memset(valor, 0, std::strlen(valor));
    unsetenv(nombre);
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
    BorrarDelEntorno("ZELMOR_PASSWORD");   // an alias's PASSWORD_ENV may have named it too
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
        ImprimirError(QStringLiteral("aviso: la empresa %1 no existe en GN_EMPRE.").arg(empresa));
}

QString Separador()
{
    return QStringLiteral("«%1» (%2)").arg(FormatSettings().DecimalSeparator).arg(RegionalDelProceso().name());
}

// Standard output, unless it carries the lines.
std::FILE* SalidaResumen(const TOpcionesInterfaz& o)
{
    return o.Archivo == SalidaEstandar ? stderr : stdout;
}

void ImprimirResumen(const TOpcionesInterfaz& o, const TEntradas& e, const TResultadoInterfaz& r)
{
    std::FILE* const f = SalidaResumen(o);
    Imprimir(f, QStringLiteral("Configuración: %1").arg(e.Leida()));
    Imprimir(f, QStringLiteral("Archivo: %1")
                    .arg(o.Archivo == SalidaEstandar ? QStringLiteral("salida estándar") : o.Archivo));
    Imprimir(f, QStringLiteral("Rango: %1 a %2").arg(Iso(o.Desde), Iso(o.Hasta)));
    Imprimir(f, QStringLiteral("Separador decimal: %1").arg(Separador()));
    Imprimir(f, QStringLiteral("%1 %2 %3 %4")
                    .arg(QStringLiteral("Código"), -8)
                    .arg(QStringLiteral("Líneas"), 10)
                    .arg(QStringLiteral("Débitos"), 22)
                    .arg(QStringLiteral("Créditos"), 22));
    for (auto it = r.PorCodigo.cbegin(); it != r.PorCodigo.cend(); ++it)
        Imprimir(f, QStringLiteral("%1 %2 %3 %4")
                        .arg(it.key(), -8)
                        .arg(it->Lineas, 10)
                        .arg(FormatFloat(QStringLiteral("#,##0.00"), it->Debitos), 22)
                        .arg(FormatFloat(QStringLiteral("#,##0.00"), it->Creditos), 22));
    Imprimir(f, QStringLiteral("Total: %1 líneas").arg(r.Lineas));
    if (r.ValoresConControl > 0)
        Imprimir(f, QStringLiteral("Valores con caracteres de control (escritos como "
                                        "blancos): %1")
                             .arg(r.ValoresConControl));
    if (r.ValoresFueraDePagina > 0)
        Imprimir(f, QStringLiteral("Valores con caracteres que la página de códigos no "
                                        "tiene (escritos como \"?\"): %1")
                             .arg(r.ValoresFueraDePagina));
    if (r.ValoresConTerminador > 0)
        Imprimir(f, QStringLiteral("Aviso: valores que contienen \"%\": %1 (un importador "
                                        "que separe los campos en \"%\" leería mal esas líneas)")
                             .arg(r.ValoresConTerminador));
}

void ImprimirAvisos(THistorial& historial)
{
    for (const QString& aviso : historial.Avisos)
        ImprimirAviso(aviso);
    historial.Avisos.clear();
}

// The history's stores: the user's, and the suite's table through the library's connection on
// the run's alias when the configuration asks for it.
THistorial AbrirHistorial(const TEntradas& e, TDtmGnLibre& libre)
{
    const TAjustesHistorial ajustes = LeerAjustesHistorial(e.Config ? e.Config->FilePath() : QString());
    if (ajustes.EnBase && e.Config) {
        if (gStAliasCnx.isEmpty()) gStAliasCnx = e.AliasElegido;
        libre.AsignarConfiguracion(*e.Config, qEnvironmentVariable("ZELMOR_PASSWORD"));
    }
    THistorial h = THistorial::Abrir(ajustes, ajustes.EnBase ? libre.DBGnLibre : nullptr);
    ImprimirAvisos(h);
    return h;
}

int ListarHistorial(const TOpcionesInterfaz& o)
{
    // The user's own history needs no configuration; the shared one is named in it.
    const bool sinConfiguracion = o.BaseDatos.isEmpty() && TConfiguration::Locate(o.Config).isEmpty();
    const TEntradas entradas = sinConfiguracion ? TEntradas{} : LeerEntradas(o);
    TDtmGnLibre libre;
    THistorial historial = AbrirHistorial(entradas, libre);
    const auto corridas = historial.Corridas(o.ConEmpresa ? std::optional<std::int16_t>(
                                                                std::int16_t(o.Empresa))
                                                          : std::nullopt);
    ImprimirAvisos(historial);
    if (corridas.empty())
        Imprimir(stdout, QStringLiteral("No hay corridas registradas."));
    else
        for (const QString& linea : TextoCorridas(corridas))
            Imprimir(stdout, linea);
    return SalidaEstandarEscrita() ? ExitDone : ExitError;
}

int VerificarArchivo(const TOpcionesInterfaz& o)
{
    const TEntradas entradas = LeerEntradas(o);
    TDtmGnLibre libre;
    THistorial historial = AbrirHistorial(entradas, libre);
    const auto hallada = BuscarCorrida(o.Verificar, historial);
    ImprimirAvisos(historial);
    if (!hallada) {
        ImprimirError(QStringLiteral("Ninguna corrida registrada escribió el archivo %1 "
                                     "(SHA-256 %2): no se puede verificar.")
                          .arg(o.Verificar, QString::fromLatin1(ShaArchivo(o.Verificar))));
        return ExitError;
    }
    ZAppServer::RegisterLocalProtocol();
    ZAppServer::RegisterTcpProtocolOnDemand();
    TRemoteConnection conexion;
    Conectar(conexion, o, entradas);
    TDtmNmIbrax dtm;
    dtm.SetConexion(&conexion);
    const bool barra = !o.Silencioso && isatty(STDERR_FILENO);
    const TVerificacion v = Verificar(dtm, hallada->first, hallada->second, [barra] {
        return std::make_unique<TProgresoTerminal>(stderr, barra);
    });
    if (v.Ahora.Resultado == TResultadoCorrida::Detenida) {
        ImprimirError(QStringLiteral("Verificación detenida."));
        return ExitStopped;
    }
    for (const QString& linea : TextoVerificacion(v))
        Imprimir(stdout, linea);
    if (!SalidaEstandarEscrita()) return ExitError;
    return v.Igual() ? ExitDone : ExitChanged;
}

const QString SMsgDetenidoAntes = QStringLiteral("Proceso detenido antes de escribir líneas: "
                                                 "no se tocó el archivo.");

// The run's error report as a PDF, when asked for: the rows left out and the error, if any.
void EscribirReporte(const TOpcionesInterfaz& o, TDtmGnLibre& libre, TRemoteConnection& conexion)
{
    if (o.ReporteErrores.isEmpty()) return;
    TRemoteDataSet empresa;
    AbrirEmpresaReporte(empresa, &conexion, o.Empresa);
    // The run's own entries only: its list, never the log table's rows, which are other runs'.
    TRenderRptErrores reporte(DatosRptErrores(libre, &empresa, Now()));
    EscribirPdfRptErrores(reporte, o.ReporteErrores);
    Imprimir(stderr, QStringLiteral("Reporte de errores: %1 (%2 error(es))")
                         .arg(o.ReporteErrores)
                         .arg(ErroresCorrida(libre)));
}

int Ejecutar(TOpcionesInterfaz& o)
{
    if (o.Archivo.isEmpty())
        throw EUsoInterfaz(QStringLiteral("--output no puede ser un nombre vacío (\"-\" es la "
                                          "salida estándar)."));
    const TEntradas entradas = LeerEntradas(o);
    const QString rango = LeerRango(o, FormatSettings(), QDate::currentDate());
    if (!rango.isEmpty())
        throw EUsoInterfaz(rango);
    if (o.Detallado) {
        ImprimirError(QStringLiteral("configuración: %1").arg(entradas.Leida()));
        ImprimirError(QStringLiteral("configuración regional: %1, separador decimal %2")
                          .arg(RegionalDelProceso().name(), Separador()));
        ImprimirError(QStringLiteral("rango: %1 a %2").arg(Iso(o.Desde), Iso(o.Hasta)));
    }
    if (o.Hasta < o.Desde) {
        ImprimirError(QStringLiteral("La fecha final %1 es anterior a la inicial %2: no hay "
                                     "movimientos en el rango; no se escribió ningún archivo.")
                          .arg(Iso(o.Hasta), Iso(o.Desde)));
        return ExitNoRows;
    }
    RevisarSalida(o, entradas);
    const QString codePage = CodePageDe(o, entradas);
    TRegistroCorrida registro = NuevoRegistro(EmpresaDeSesion(o.Empresa), o.Desde, o.Hasta,
                                              codePage, o.Archivo, gStParUsu);

    ZAppServer::RegisterLocalProtocol();
    ZAppServer::RegisterTcpProtocolOnDemand();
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
        ImprimirError(SMsgDetenidoAntes);
        return ExitStopped;
    }
    TProgresoTerminal::InterrumpirConsultas(false);
    Interrupcion::Reiniciar();
    if (TProgresoTerminal::CtrlCPulsado()) {
        ImprimirError(SMsgDetenidoAntes);
        return ExitStopped;
    }
    if (filas == 0) {
        ImprimirError(QStringLiteral("No hay movimientos de la empresa %1 entre %2 y %3: no "
                                     "se escribió ningún archivo.")
                          .arg(o.Empresa)
                          .arg(Iso(o.Desde), Iso(o.Hasta)));
        return ExitNoRows;
    }
    const bool barra = !o.Silencioso && isatty(STDERR_FILENO);
    TDtmGnLibre libre;
    IniciarErroresCorrida(libre);
    THistorial historial = AbrirHistorial(entradas, libre);
    const QString solapadas = TextoSolapadas(historial.Solapadas(registro.Empresa, o.Desde, o.Hasta));
    ImprimirAvisos(historial);
    if (!solapadas.isEmpty())
        ImprimirAviso(solapadas);
    // The report's footer names the program and the user who ran it.
    gStNombProg = QStringLiteral("ZNmIbrax");
    if (gStParUsu.isEmpty()) gStParUsu = qEnvironmentVariable("USER");
    if (gStParUsu.isEmpty())
        if (const passwd* cuenta = getpwuid(geteuid()))
            gStParUsu = QString::fromLocal8Bit(cuenta->pw_name);
    TCorridaHistorial corrida(*dtm.QryNmIbraxAgru, std::move(registro),
                              historial.Ajustes.Manifiesto);
    const auto guardar = [&] {
        // The grouped rows' blocks go before the record is written: a year's record is the
        // run's largest single value.
        dtm.QryNmIbraxAgru->Close();
        DevolverMemoriaLibre();
        for (const QString& aviso : corrida.Avisos + historial.Guardar(corrida.Registro()))
            ImprimirAviso(aviso);
    };
    TResultadoInterfaz r;
    try {
        r = corrida.Generar(generador, codePage, [barra, &libre] {
            return std::make_unique<TInfoConErrores>(
                std::make_unique<TProgresoTerminal>(stderr, barra), libre);
        });
    } catch (const Exception& e) {
        guardar();
        RegistrarErrorCorrida(libre, e.Message());
        // The run's error is the one the user needs; a report that fails too only adds a line.
        try {
            EscribirReporte(o, libre, conexion);
        } catch (const Exception& fallo) {
            ImprimirError(fallo.Message());
        }
        throw;
    }
    guardar();
    // The file is in place now: a report that fails says so, and the run still ends in error.
    bool reporteEscrito = true;
    try {
        EscribirReporte(o, libre, conexion);
    } catch (const Exception& fallo) {
        reporteEscrito = false;
        ImprimirError(QStringLiteral("%1 No se escribió el reporte de errores: %2")
                          .arg(r.Detenido ? QString()
                                          : QStringLiteral("El archivo %1 ya tiene las líneas "
                                                           "nuevas.").arg(o.Archivo),
                               fallo.Message())
                          .trimmed());
    }
    if (!o.Silencioso)
        ImprimirResumen(o, entradas, r);
    const bool resumenEscrito = SalidaResumen(o) != stdout || SalidaEstandarEscrita();
    if (!r.ParcialAnterior.isEmpty())
        ImprimirError(QStringLiteral("aviso: %1, que quedó de una corrida anterior, fue "
                                     "reemplazado.")
                          .arg(r.ParcialAnterior));
    if (r.Omitidas > 0)
        ImprimirError(QStringLiteral("%1 registro(s) omitido(s) por tipo de documento "
                                     "desconocido o datos no válidos.")
                          .arg(r.Omitidas));
    if (r.Detenido) {
        if (r.Parcial.isEmpty())
            ImprimirError(QStringLiteral("Proceso detenido: se escribieron %1 líneas.").arg(r.Lineas));
        else
            ImprimirError(QStringLiteral("Proceso detenido: %1 líneas quedaron en %2; el archivo "
                                         "%3 no se tocó.")
                              .arg(r.Lineas)
                              .arg(r.Parcial, o.Archivo));
        return ExitStopped;
    }
    return r.Omitidas > 0 || !resumenEscrito || !reporteEscrito ? ExitError : ExitDone;
}

}  // namespace

int main(int argc, char** argv)
{
    AjustarAsignador();
    WallClock::FijarZonaLocal();
    SilenciarAvisoRuntimeDir();
    // The password must not reach a core dump or another process of the user.
    prctl(PR_SET_DUMPABLE, 0);
    // A write limit (ulimit -f) then fails the write with EFBIG, and a reader that went away
    // (a closed pipe) with EPIPE: the error path reports either.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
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
    TResultadoOpciones leidas = LeerOpciones(QCoreApplication::arguments());
    if (!leidas.Opciones) {
        Imprimir(stderr, MensajeDeUso(Programa, leidas.Error));
        return ExitUsage;
    }
    if (leidas.Opciones->Ayuda || leidas.Opciones->Version) {
        const QString texto = leidas.Opciones->Ayuda
                                  ? leidas.Ayuda
                                  : QStringLiteral("zelmor-interfaz %1").arg(QStringLiteral(ZELMOR_VERSION));
        if (EscribirCompleto(stdout, texto))
            return ExitDone;
        ImprimirError(QStringLiteral("No se pudo escribir en la salida estándar."));
        return ExitError;
    }
    Interrupcion::Reiniciar();
    TProgresoTerminal::InstalarCtrlC();
    try {
        if (!leidas.Opciones->Verificar.isEmpty())
            return VerificarArchivo(*leidas.Opciones);
        if (leidas.Opciones->Historial)
            return ListarHistorial(*leidas.Opciones);
        return Ejecutar(*leidas.Opciones);
    } catch (const EUsoInterfaz& e) {
        Imprimir(stderr, MensajeDeUso(Programa, e.Message()));
        return ExitUsage;
    } catch (const Exception& e) {
        ImprimirError(e.Message());
    } catch (const std::exception& e) {
        ImprimirError(QString::fromLocal8Bit(e.what()));
    }
    return ExitError;
}

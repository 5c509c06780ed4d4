// zelmor-interfaz: the accounting interface's main job without a screen. It runs the same
// generator core as the selection form's accept button, reports progress on a terminal, and
// prints control totals per document code at the end.
#include "OpcionesInterfaz.h"
#include "ProgresoTerminal.h"

#include "appserver/LocalAppServer.h"
#include "appserver/ZAppServer.h"
#include "interface/DNmIbrax.h"
#include "interface/ErroresCorrida.h"
#include "library/UGnLibre.h"
#include "interface/GeneradorInterfaz.h"
#include "platform/Exceptions.h"
#include "platform/SysUtils.h"
#include "suite/data/Configuration.h"
#include "suite/data/DirectDatabase.h"
#include "suite/data/RemoteConnection.h"
#include "suite/data/RemoteDataSet.h"
#include "suite/session/SessionGlobals.h"

#include <QGuiApplication>
#include <QFileInfo>

#include <cstdio>
#include <pwd.h>
#include <unistd.h>

namespace {

constexpr int ExitDone = 0;
constexpr int ExitError = 1;
constexpr int ExitUsage = 2;
constexpr int ExitStopped = 130;
const QString ServerName = QStringLiteral("ZNmIbrax.ZNmIbraxDmr");

void Imprimir(std::FILE* f, const QString& texto)
{
    std::fprintf(f, "%s\n", texto.toLocal8Bit().constData());
}

// The connection: a SQLite file named on the command line, or an alias of the configuration.
void Conectar(TRemoteConnection& conexion, const TOpcionesInterfaz& o)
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
    const TConfiguration config = TConfiguration::LoadDefault(o.Config);
    TServerSession sesion;
    sesion.Protocolo = QStringLiteral("LOCAL");
    sesion.ConfigPath = config.FilePath();
    sesion.AliasCnx = o.Alias.isEmpty() && !config.AliasNames().isEmpty()
                          ? config.AliasNames().first() : o.Alias;
    sesion.Password = qEnvironmentVariable("ZELMOR_PASSWORD");
    conexion.ServerName = ServerName;
    conexion.SetSession(sesion);
    conexion.Open();
}

QString CodePageDe(const TOpcionesInterfaz& o)
{
    if (!o.CodePage.isEmpty() || !o.BaseDatos.isEmpty())
        return o.CodePage.isEmpty() ? QStringLiteral("windows-1252") : o.CodePage;
    return TConfiguration::LoadDefault(o.Config).CodePage();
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
}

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
    ZAppServer::RegisterLocalProtocol();
    TRemoteConnection conexion;
    Conectar(conexion, o);
    TDtmNmIbrax dtm;
    dtm.SetConexion(&conexion);

    TGeneradorInterfaz generador(dtm, o.Empresa);
    if (generador.AbrirAgrupado(dtm.QryNmIbrax->CommandText(), o.Desde, o.Hasta) == 0) {
        Imprimir(stderr, QStringLiteral("No hay movimientos entre %1 y %2: no se escribió "
                                        "ningún archivo.")
                             .arg(DateToStr(o.Desde), DateToStr(o.Hasta)));
        return ExitDone;
    }
    TProgresoTerminal::InstalarCtrlC();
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
        r = generador.Generar(o.Archivo, CodePageDe(o), [barra, &libre] {
            return std::make_unique<TInfoConErrores>(
                std::make_unique<TProgresoTerminal>(stderr, barra), libre);
        });
    } catch (const Exception& e) {
        RegistrarErrorCorrida(libre, e.Message());
        EscribirReporte(o, libre, conexion);
        throw;
    }
    EscribirReporte(o, libre, conexion);
    if (!o.Silencioso)
        ImprimirResumen(o, r);
    if (r.Omitidas > 0)
        Imprimir(stderr, QStringLiteral("%1 registro(s) omitido(s) por tipo de documento "
                                        "desconocido.")
                             .arg(r.Omitidas));
    if (r.Detenido) {
        Imprimir(stderr, QStringLiteral("Proceso detenido: se escribieron %1 líneas.").arg(r.Lineas));
        return ExitStopped;
    }
    return r.Omitidas > 0 ? ExitError : ExitDone;
}

}  // namespace

int main(int argc, char** argv)
{
    // Fonts for the PDF report need a GUI application; the command never shows a window.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zelmor-interfaz"));
    const TResultadoOpciones leidas = LeerOpciones(QCoreApplication::arguments());
    if (!leidas.Opciones) {
        Imprimir(stderr, leidas.Error);
        Imprimir(stderr, QStringLiteral("Try '--help'."));
        return ExitUsage;
    }
    if (leidas.Opciones->Ayuda) {
        Imprimir(stdout, leidas.Ayuda);
        return ExitDone;
    }
    try {
        return Ejecutar(*leidas.Opciones);
    } catch (const Exception& e) {
        Imprimir(stderr, e.Message());
    } catch (const std::exception& e) {
        Imprimir(stderr, QString::fromLocal8Bit(e.what()));
    }
    return ExitError;
}

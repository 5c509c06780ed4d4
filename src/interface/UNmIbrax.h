// TFrmNmIbrax: the interface selection form the plug-in hands to the host. The user types or
// picks a start and an end processing date, queries the movements through the query-by-example
// panel, sees them and their count in the grid, and presses accept to write the interface file
// (GenerarInterfaz, which runs the shared generator core). The form only gathers input and shows
// state; every handler runs inside the suite's event guard. During a run the form's controls
// are disabled, the grouped query runs on a worker thread while the status band says so and
// offers its stop button, and the end message tells a stopped run from a complete one. Does not
// own the data module. User-interface thread only.
#pragma once

#include "suite/ui/FrmFormaProcesos.h"

#include <QString>

class QLabel;
class QLineEdit;
class TDBGrid;
class TDtmGnLibre;
class TDtmNmIbrax;
class TGeneradorInterfaz;
class TRemoteConnection;
struct TResultadoInterfaz;
class TSaveDialog;
class TZrFecha;

extern const QString SMsgSinRegistros;      // "Debe seleccionar registros para procesar..."
extern const QString SMsgFechaInicial;      // "Fecha inicial no válida."
extern const QString SMsgFechaFinal;        // "Fecha final no válida."
extern const QString SMsgTerminado;         // "Proceso Terminado Exitosamente..."
extern const QString SMsgDetenido;          // after a stop: lines kept of the rows, both files
extern const QString SMsgOmitidas;          // rows left out for an unknown document type
extern const QString SMsgConsultando;       // "Consultando movimientos..."
extern const QString SMsgConsultaDetenida;  // the grouped query stopped: no file
extern const QString SMsgSinMovimientos;    // "Sin movimientos en el rango: no se escribió archivo"
extern const QString SMsgInicial;           // the status band's hint before the first query
extern const QString SMsgRevisar;           // the hint once the grid holds movements
extern const QString SFormatoValor;         // the grid's amounts: "#,##0.00"
extern const QString SMsgVerReporte;        // "¿Desea ver el reporte de errores?"

class TFrmNmIbrax : public TFrmFormaProcesos {
    Q_OBJECT
public:
    TFrmNmIbrax(QObject* owner, TDtmNmIbrax* dtm);

    void FormCreate(QObject* Sender) override;

    QLabel* Label2;
    QLabel* Label3;
    QLineEdit* EdtFecInic;
    TZrFecha* ZrFecInic;
    QLineEdit* EdtFecFina;
    TZrFecha* ZrFecFina;
    QLabel* LblNroRegistro;
    TDBGrid* DBGrid1;
    TSaveDialog* SaveDialog;
    // The grouped query's connection: each query on a worker thread with its own connection.
    TRemoteConnection* ConexionConsultas = nullptr;

    // The key filter of both date edits: true when the typed character may pass. TFiltroFecha
    // applies it to whatever is typed, by any road.
    static bool EdtFecInicKeyPress(QChar key);

    void ZrFecInicMouseDown();
    void ZrFecInicClick();
    void ZrFecFinaMouseDown();
    void ZrFecFinaClick();
    void ZRDBQbe1SetupParametros();
    void BitBtnAceptaClick();

    // The output code page of the interface file (the configuration's, windows-1252 default).
    QString CodePage = QStringLiteral("windows-1252");

private:
    void CrearControles();
    void CrearFechas();
    void CrearGrilla();
    void AjustarHeredados();
    void DisenarArea();
    void ConectarManejadores();
    void PrepararTeclado();
    void ConectarConsultaLarga();
    void GenerarInterfaz();
    int AbrirAgrupado(TGeneradorInterfaz& generador);
    void MostrarFin(const TResultadoInterfaz& r, int filas, TDtmGnLibre* libre);
    // The error report of the last run (the library's list) in its preview window.
    void MostrarReporteErrores(TDtmGnLibre& libre);
    static void FechaAlCalendario(QLineEdit* edit, TZrFecha* boton);
    static void CalendarioAFecha(TZrFecha* boton, QLineEdit* edit);

    TDtmNmIbrax* dtm_;
};

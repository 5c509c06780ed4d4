// SPDX-License-Identifier: Apache-2.0
// TFrmNmIbrax: the interface selection form the plug-in hands to the host. The user types or
// picks a start and an end processing date, queries the movements through the query-by-example
// panel, sees them and their count in the grid, and presses accept to write the interface file
// (GenerarInterfaz, which runs the shared generator core). The form only gathers input and shows
// state; every handler runs inside the suite's event guard. During a run the form's controls
// are disabled, the grouped query runs on a worker thread while the status band says so and
// offers its stop button, and the end message tells a stopped run from a complete one. Consultar
// runs on a worker thread too, under the same busy sign and stop. Aceptar writes the range the
// grid shows: when the dates changed after the grid's query it queries again and asks first;
// before the file is written it shows its summary (lines, debits and credits per document
// code, rows left out) with "Generar" and "Cancelar".
// The last range, the window's size, the grid's column widths and the file's folder are kept
// per user (QSettings; ZELMOR_PREFERENCIAS names another file). Does not own the data module.
// User-interface thread only.
#pragma once

#include "suite/ui/FrmFormaProcesos.h"

#include "SeleccionInterfaz.h"

#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class TDBGrid;
class TDtmGnLibre;
class TDtmNmIbrax;
class TFrmInfoP50;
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
extern const QString SMsgMovimientosDetenida;   // Consultar stopped: the grid is empty
extern const QString SMsgPreparandoResumen;     // the summary's pass
extern const QString SMsgResumen;               // the summary's question
extern const QString SMsgGenerarCancelado;      // the summary cancelled or its pass stopped

class TFrmNmIbrax : public TFrmFormaProcesos {
    Q_OBJECT
public:
    TFrmNmIbrax(QObject* owner, TDtmNmIbrax* dtm);
    ~TFrmNmIbrax() override;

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

    // Stops the wait's statements and the progress window's loop.
    void DetenerProceso() override;
    // The range of the movements the grid shows (none before a query or after Limpiar).
    const std::optional<TRangoFechas>& RangoGrilla() const { return rangoGrilla_; }
    // Where the preferences are kept: $ZELMOR_PREFERENCIAS, else the user's configuration.
    static QString ArchivoPreferencias();
    void GuardarPreferencias() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CrearControles();
    void CrearFechas();
    void CrearGrilla();
    void AjustarHeredados();
    void DisenarArea();
    void ConectarManejadores();
    void PrepararTeclado();
    void ConectarConsultaLarga();
    void AbrirMovimientos(const std::function<void()>& abrir);
    // Both date edits read; a bad one gets the focus before the error is raised.
    TRangoFechas LeerFechas();
    // The grid's range is the one in the edits, queried again and confirmed when it was not.
    bool RangoConfirmado(const TRangoFechas& rango);
    void AbrirCalendario(QLineEdit* edit, TZrFecha* boton);
    void CargarPreferencias();
    bool ElegirArchivo(const TRangoFechas& rango);
    void GenerarInterfaz();
    int AbrirAgrupado(TGeneradorInterfaz& generador);
    TFrmInfoP50& NuevaVentana(std::unique_ptr<TFrmInfoP50>& ventana);
    bool ResumenAceptado(TGeneradorInterfaz& generador, std::unique_ptr<TFrmInfoP50>& ventana);
    void MostrarFin(const TResultadoInterfaz& r, int filas, TDtmGnLibre* libre);
    void MostrarTerminado(const TResultadoInterfaz& r, const QString& archivo);
    // The error report of the last run (the library's list) in its preview window.
    void MostrarReporteErrores(TDtmGnLibre& libre);
    static void FechaAlCalendario(QLineEdit* edit, TZrFecha* boton);
    static void CalendarioAFecha(TZrFecha* boton, QLineEdit* edit);

    TDtmNmIbrax* dtm_;
    std::optional<TRangoFechas> rangoGrilla_;
    std::optional<TRangoFechas> rangoPedido_;   // set up for the query being opened
    QPointer<TFrmInfoP50> ventana_;              // the run's progress window
    bool primerFoco_ = true;
};

// TFrmNmIbrax: the interface selection form the plug-in hands to the host. The user types or
// picks a start and an end processing date, queries the movements through the query-by-example
// panel, sees them and their count in the grid, and presses accept to write the interface file
// (GenerarInterfaz, which runs the shared generator core). The form only gathers input and shows
// state; every handler runs inside the suite's event guard. Does not own the data module.
// User-interface thread only.
#pragma once

#include "suite/ui/FrmFormaProcesos.h"

#include <QKeyEvent>
#include <QString>

class QLabel;
class QLineEdit;
class TDBGrid;
class TDataSource;
class TDtmGnLibre;
class TDtmNmIbrax;
class TSaveDialog;
class TZrFecha;

extern const QString SMsgSinRegistros;      // "Debe seleccionar registros para procesar..."
extern const QString SMsgFechaInicial;      // "Fecha inicial no válida."
extern const QString SMsgFechaFinal;        // "Fecha final no válida."
extern const QString SMsgTerminado;         // "Proceso Terminado Exitosamente..."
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
    TDataSource* DtsNmIbrax;
    TSaveDialog* SaveDialog;

    // The key filter of both date edits: true when the typed character may pass.
    static bool EdtFecInicKeyPress(QChar key);

    void ZrFecInicMouseDown();
    void ZrFecInicClick();
    void ZrFecFinaMouseDown();
    void ZrFecFinaClick();
    void ZRDBQbe1SetupParametros();
    void BitBtnAceptaClick();

    // The output code page of the interface file (the configuration's, windows-1252 default).
    QString CodePage = QStringLiteral("windows-1252");

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CrearControles();
    void CrearFechas();
    void CrearGrilla();
    void AjustarHeredados();
    void ConectarManejadores();
    void GenerarInterfaz();
    // The error report of the last run (the library's list) in its preview window.
    void MostrarReporteErrores(TDtmGnLibre& libre);
    static void FechaAlCalendario(QLineEdit* edit, TZrFecha* boton);
    static void CalendarioAFecha(TZrFecha* boton, QLineEdit* edit);

    TDtmNmIbrax* dtm_;
    bool generando_ = false;
};

#include "UNmIbrax.h"

#include "DNmIbrax.h"
#include "ErroresCorrida.h"
#include "GeneradorInterfaz.h"
#include "library/UGnLibre.h"
#include "suite/data/RemoteDataSet.h"
#include "platform/SysUtils.h"
#include "progress/UINFOP50.h"
#include "suite/session/Application.h"
#include "suite/session/SessionGlobals.h"
#include "suite/ui/DBGrid.h"
#include "suite/ui/DataSource.h"
#include "suite/ui/EventGuard.h"
#include "suite/ui/FormComponents.h"
#include "suite/ui/MessageBox.h"
#include "suite/ui/SaveDialog.h"
#include "suite/ui/ZNotas.h"
#include "suite/ui/ZRDBQbe.h"
#include "suite/ui/ZrFecha.h"

#include <QApplication>
#include <QFont>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>

const QString SMsgSinRegistros = QStringLiteral("Debe seleccionar registros para procesar...");
const QString SMsgFechaInicial = QStringLiteral("Fecha inicial no válida.");
const QString SMsgFechaFinal = QStringLiteral("Fecha final no válida.");
const QString SMsgTerminado = QStringLiteral("Proceso Terminado Exitosamente...");
const QString SMsgVerReporte = QStringLiteral("¿Desea ver el reporte de errores?");

namespace {

QLabel* Etiqueta(QWidget* parent, const char* nombre, const QString& texto, int x, int y)
{
    auto* label = new QLabel(texto, parent);
    label->setObjectName(QLatin1String(nombre));
    label->move(x, y);
    label->adjustSize();
    return label;
}

QLineEdit* Edicion(QWidget* parent, const char* nombre, int x, int y)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(nombre));
    edit->setGeometry(x, y, 73, 22);
    return edit;
}

TZrFecha* BotonCalendario(QWidget* parent, const char* nombre, int x, int y)
{
    auto* boton = new TZrFecha(parent);
    boton->setObjectName(QLatin1String(nombre));
    boton->setGeometry(x, y, 22, 22);
    return boton;
}

// The wait cursor for as long as the object lives.
struct TCursorEspera {
    TCursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TCursorEspera() { QApplication::restoreOverrideCursor(); }
    TCursorEspera(const TCursorEspera&) = delete;
    TCursorEspera& operator=(const TCursorEspera&) = delete;
};

// Reads a date edit, moving the focus to it before the error is raised.
TDateTime FechaDe(QLineEdit* edit, const QString& mensaje)
{
    TDateTime fecha = 0;
    if (!TryStrToDate(edit->text(), fecha)) {
        edit->setFocus();
        throw Exception(mensaje);
    }
    return fecha;
}

}  // namespace

TFrmNmIbrax::TFrmNmIbrax(QObject* owner, TDtmNmIbrax* dtm) : TFrmFormaProcesos(owner), dtm_(dtm)
{
    setObjectName(QStringLiteral("FrmNmIbrax"));
    SetCaption(QStringLiteral(
        "GESTIÓN Y ADMÓN. DE REC. HUMANOS - Nómina - Interfaz Contable Vendralita"));
    CrearControles();
    FormCreate(this);
}

void TFrmNmIbrax::CrearControles()
{
    CrearFechas();
    CrearGrilla();
    SaveDialog = new TSaveDialog(this);
    SaveDialog->setObjectName(QStringLiteral("SaveDialog"));
    SaveDialog->DefaultExt = QStringLiteral(".txt");
    SaveDialog->Filter = QStringLiteral("Archivos de Texto (*.txt)|*.txt");
    AjustarHeredados();
    ConectarManejadores();
}

void TFrmNmIbrax::CrearFechas()
{
    QWidget* c = Cliente();
    Label2 = Etiqueta(c, "Label2", QStringLiteral("Fecha Inicial"), 16, 16);
    Label3 = Etiqueta(c, "Label3", QStringLiteral("Fecha Final"), 128, 16);
    EdtFecInic = Edicion(c, "EdtFecInic", 16, 32);
    ZrFecInic = BotonCalendario(c, "ZrFecInic", 89, 32);
    EdtFecFina = Edicion(c, "EdtFecFina", 128, 32);
    ZrFecFina = BotonCalendario(c, "ZrFecFina", 201, 32);
    EdtFecInic->installEventFilter(this);
    EdtFecFina->installEventFilter(this);
}

void TFrmNmIbrax::CrearGrilla()
{
    QWidget* c = Cliente();
    LblNroRegistro = new QLabel(QStringLiteral("Nro. de Registros: 0"), c);
    LblNroRegistro->setObjectName(QStringLiteral("LblNroRegistro"));
    // 96 x 14 in the description, sized there by its font; ours grows with the count.
    LblNroRegistro->setGeometry(15, 64, 160, 14);

    DtsNmIbrax = new TDataSource(this);
    DtsNmIbrax->setObjectName(QStringLiteral("DtsNmIbrax"));
    DtsNmIbrax->SetDataSet(dtm_->QryNmIbrax);
    DBGrid1 = new TDBGrid(c);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setGeometry(15, 80, 706, 169);
    QPalette paleta = DBGrid1->palette();
    paleta.setColor(QPalette::Base, paleta.color(QPalette::ToolTipBase));
    DBGrid1->setPalette(paleta);
    QFont titulo(QStringLiteral("Arial"));
    titulo.setPixelSize(11);
    DBGrid1->horizontalHeader()->setFont(titulo);
    DBGrid1->SetDataSource(DtsNmIbrax);
    DBGrid1->SetColumns({{QStringLiteral("TIP_CONT")},
                         {QStringLiteral("CCO_RELA"), 64},
                         {QStringLiteral("COD_CUEN"), 64},
                         {QStringLiteral("SUB_CUE1"), 64},
                         {QStringLiteral("VAL_TRAN")},
                         {QStringLiteral("COD_TREL"), 64},
                         {QStringLiteral("FEC_PROC"), 64},
                         {QStringLiteral("COD_CONC")},
                         {QStringLiteral("OBS_ERVA"), 64}});
    setTabOrder(DBGrid1, EdtFecInic);
    setTabOrder(EdtFecInic, EdtFecFina);
}

// The inherited components as this form's description changes them.
void TFrmNmIbrax::AjustarHeredados()
{
    PnlOkCancel->move(237, 271);
    PnlOkCancel->setFixedHeight(50);
    ZRDBQbe1->SetTag(1);
    ZRDBQbe1->move(124, ZRDBQbe1->y());
    ZRDBQbe1->setFixedHeight(31);
    BitBtnAcepta->move(29, BitBtnAcepta->y());
    BitBtnAcepta->setFixedHeight(31);
    NotasZelmor->TituloForma = QStringLiteral("Interfaz Contable Vendralita");
    NotasZelmor->Forma = QStringLiteral("FrmNmIbrax");
    DCOMCnction->ServerGUID = gStServerGUID;
    DCOMCnction->ServerName = QStringLiteral("ZNmIbrax.ZNmIbraxDmr");
    resize(747, height());
}

void TFrmNmIbrax::ConectarManejadores()
{
    ZrFecInic->OnMouseDown = [this](auto&&...) { ZrFecInicMouseDown(); };
    ZrFecInic->OnClick = [this](auto&&...) { ZrFecInicClick(); };
    ZrFecFina->OnMouseDown = [this](auto&&...) { ZrFecFinaMouseDown(); };
    ZrFecFina->OnClick = [this](auto&&...) { ZrFecFinaClick(); };
    ZRDBQbe1->OnSetupParametros = [this](auto&&...) { ZRDBQbe1SetupParametros(); };
    connect(BitBtnAcepta, &QPushButton::clicked, this,
            [this] { Guard(this, [this] { BitBtnAceptaClick(); }); });
    dtm_->MostrarNroRegistros = [this](const QString& texto) { LblNroRegistro->setText(texto); };
}

void TFrmNmIbrax::FormCreate(QObject* Sender)
{
    gStNombProg = QStringLiteral("ZNmIbrax");
    ZRDBQbe1->SetDataset(dtm_->QryNmIbrax);
    TFrmFormaProcesos::FormCreate(Sender);
    dtm_->SetConexion(DCOMCnction);
    const QString hoy = DateToStr(Date());
    EdtFecFina->setText(hoy);
    EdtFecInic->setText(hoy);
}

bool TFrmNmIbrax::EdtFecInicKeyPress(QChar key)
{
    const ushort c = key.unicode();
    return (c >= '0' && c <= '9') || c == '/' || c == 7 || c == 8 || c == 9 || c == 13;
}

bool TFrmNmIbrax::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == EdtFecInic || watched == EdtFecFina) && event->type() == QEvent::KeyPress) {
        const QString texto = static_cast<QKeyEvent*>(event)->text();
        // Keys without a character (arrows, Delete, Home) never reach the platform's key filter.
        const bool caracter = !texto.isEmpty() && texto.at(0) != QChar(0x7f);
        if (caracter && !EdtFecInicKeyPress(texto.at(0)))
            return true;
    }
    return TFrmFormaProcesos::eventFilter(watched, event);
}

void TFrmNmIbrax::FechaAlCalendario(QLineEdit* edit, TZrFecha* boton)
{
    TDateTime fecha = 0;
    if (TryStrToDate(edit->text(), fecha))
        boton->SetFecha(edit->text());
}

void TFrmNmIbrax::CalendarioAFecha(TZrFecha* boton, QLineEdit* edit)
{
    if (boton->Fecha() != TZrFecha::SinFecha)
        edit->setText(boton->Fecha());
}

void TFrmNmIbrax::ZrFecInicMouseDown() { FechaAlCalendario(EdtFecInic, ZrFecInic); }
void TFrmNmIbrax::ZrFecInicClick() { CalendarioAFecha(ZrFecInic, EdtFecInic); }
void TFrmNmIbrax::ZrFecFinaMouseDown() { FechaAlCalendario(EdtFecFina, ZrFecFina); }
void TFrmNmIbrax::ZrFecFinaClick() { CalendarioAFecha(ZrFecFina, EdtFecFina); }

void TFrmNmIbrax::ZRDBQbe1SetupParametros()
{
    for (QLineEdit* edit : {EdtFecInic, EdtFecFina})
        if (edit->text().isEmpty())
            edit->setText(DateToStr(Date()));
    dtm_->QryNmIbrax->ParamByName(QStringLiteral("P_FEC_INIC"))
        .SetAsDateTime(StrToDate(EdtFecInic->text()));
    dtm_->QryNmIbrax->ParamByName(QStringLiteral("P_FEC_FINA"))
        .SetAsDateTime(StrToDate(EdtFecFina->text()));
}

void TFrmNmIbrax::BitBtnAceptaClick()
{
    // The progress window lets events through, so accept can be pressed again during a run.
    if (generando_)
        return;
    generando_ = true;
    struct Fin {
        bool& f;
        ~Fin() { f = false; }
    } fin{generando_};
    GenerarInterfaz();
}

void TFrmNmIbrax::GenerarInterfaz()
{
    if (dtm_->QryNmIbrax->IsEmpty())
        throw Exception(SMsgSinRegistros);
    FechaDe(EdtFecInic, SMsgFechaInicial);
    FechaDe(EdtFecFina, SMsgFechaFinal);
    if (!SaveDialog->Execute())
        return;

    TGeneradorInterfaz generador(*dtm_, Application.Tag());
    int filas = 0;
    {
        // The grouped query of a long range takes seconds before the progress window shows.
        const TCursorEspera espera;
        // The dates are read again at this moment, as the grid may show another range.
        filas = generador.AbrirAgrupado(dtm_->QryNmIbrax->CommandText(),
                                        StrToDate(EdtFecInic->text()),
                                        StrToDate(EdtFecFina->text()));
    }
    if (filas == 0)
        return;
    // The run's errors go to the library's list, for the error report (with the plug-in's
    // library module; a form without one only says how many rows were left out).
    TDtmGnLibre* libre = TDtmGnLibre::Instancia();
    if (libre) IniciarErroresCorrida(*libre);
    TResultadoInterfaz r;
    try {
        r = generador.Generar(SaveDialog->FileName, CodePage, [this, libre] {
            auto* ventana = new TFrmInfoP50(this);
            ventana->SetIntervaloRefresco(40);
            std::unique_ptr<IInfoProceso> info(ventana);
            if (libre) info = std::make_unique<TInfoConErrores>(std::move(info), *libre);
            return info;
        });
    } catch (const EAbort&) {
        throw;
    } catch (const Exception& e) {
        if (!libre) throw;
        RegistrarErrorCorrida(*libre, e.Message());
        if (MessageBoxes().Confirm(this, e.Message() + QStringLiteral("\n\n") + SMsgVerReporte))
            MostrarReporteErrores(*libre);
        return;
    }
    if (r.Omitidas == 0) {
        MessageBoxes().Information(this, SMsgTerminado);
        return;
    }
    const QString aviso = QStringLiteral("Proceso terminado con %1 registro(s) omitido(s) por "
                                         "tipo de documento desconocido.")
                              .arg(r.Omitidas);
    if (!libre)
        MessageBoxes().Warning(this, aviso);
    else if (MessageBoxes().Confirm(this, aviso + QStringLiteral("\n") + SMsgVerReporte))
        MostrarReporteErrores(*libre);
}

void TFrmNmIbrax::MostrarReporteErrores(TDtmGnLibre& libre)
{
    AbrirEmpresaReporte(*CdsGnEmpre, DCOMCnction, Application.Tag());
    libre.GenerarRptError(0, CdsGnEmpre, true);
}

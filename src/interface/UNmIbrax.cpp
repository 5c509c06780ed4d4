#include "UNmIbrax.h"

#include "DNmIbrax.h"
#include "FiltroFecha.h"
#include "ErroresCorrida.h"
#include "GeneradorInterfaz.h"
#include "historial/ui/VentanaHistorial.h"
#include "library/UGnLibre.h"
#include "suite/data/RemoteDataSet.h"
#include "platform/SysUtils.h"
#include "progress/InfoProcesoPrestado.h"
#include "progress/UINFOP50.h"
#include "suite/session/Application.h"
#include "suite/session/SessionGlobals.h"
#include "suite/data/AppServer.h"
#include "suite/data/Interrupcion.h"
#include "suite/data/RemoteConnection.h"
#include "suite/ui/DBGrid.h"
#include "suite/ui/Escala.h"
#include "suite/ui/EventGuard.h"
#include "suite/ui/FormComponents.h"
#include "suite/ui/MessageBox.h"
#include "suite/ui/SaveDialog.h"
#include "suite/ui/ServidorEnHilo.h"
#include "suite/ui/ZNotas.h"
#include "suite/ui/ZRDBQbe.h"
#include "suite/ui/ZrFecha.h"

#include <QApplication>
#include <QDir>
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
const QString SMsgDetenido = QStringLiteral(
    "Proceso detenido por el usuario. %1 de %2 líneas quedaron en %3; el archivo %4 no se tocó.");
const QString SMsgOmitidas = QStringLiteral(
    "Proceso terminado con %1 registro(s) omitido(s) por tipo de documento desconocido o "
    "datos no válidos.");
const QString SMsgConsultando = QStringLiteral("Consultando movimientos...");
const QString SMsgConsultaDetenida = QStringLiteral("Consulta detenida: no se escribió archivo");
const QString SMsgSinMovimientos =
    QStringLiteral("Sin movimientos en el rango: no se escribió archivo");
const QString SMsgInicial = QStringLiteral("Escriba el rango de fechas y pulse Consultar.");
const QString SMsgRevisar =
    QStringLiteral("Revise los movimientos y pulse Aceptar para generar el archivo de interfaz.");
const QString SFormatoValor = QStringLiteral("#,##0.00");
const QString SMsgVerReporte = QStringLiteral("¿Desea ver el reporte de errores?");

namespace {

QLabel* Etiqueta(QWidget* parent, const char* nombre, const QString& texto, QPoint posicion)
{
    auto* label = new QLabel(texto, parent);
    label->setObjectName(QLatin1String(nombre));
    label->move(posicion);
    label->adjustSize();
    return label;
}

QLineEdit* Edicion(QWidget* parent, const char* nombre, const QRect& area)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(nombre));
    edit->setGeometry(area);
    return edit;
}

TZrFecha* BotonCalendario(QWidget* parent, const char* nombre, const QRect& area)
{
    auto* boton = new TZrFecha(parent);
    boton->setObjectName(QLatin1String(nombre));
    boton->setGeometry(area);
    return boton;
}

// The form's controls disabled for as long as the object lives.
struct TEnProceso {
    explicit TEnProceso(TFrmFormaProcesos& f) : forma(f) { forma.SetEnProceso(true); }
    ~TEnProceso() { forma.SetEnProceso(false); }
    TEnProceso(const TEnProceso&) = delete;
    TEnProceso& operator=(const TEnProceso&) = delete;
    TFrmFormaProcesos& forma;
};

// Ends the status band's wait for as long as the object lives.
struct TEspera {
    TEspera(TFrmFormaProcesos& f, const QString& texto) : forma(f) { forma.IniciarEspera(texto); }
    ~TEspera() { forma.TerminarEspera(); }
    TEspera(const TEspera&) = delete;
    TEspera& operator=(const TEspera&) = delete;
    TFrmFormaProcesos& forma;
};

QString Cantidad(int n)
{
    return FormatFloat(QStringLiteral("#,##0"), n);
}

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
    DisenarArea();
    ConectarManejadores();
    PrepararTeclado();
    AgregarMenuHistorial(*this);
}

void TFrmNmIbrax::CrearFechas()
{
    QWidget* c = Cliente();
    Label2 = Etiqueta(c, "Label2", QStringLiteral("Fecha Inicial"), QPoint(Px(16), Px(16)));
    Label3 = Etiqueta(c, "Label3", QStringLiteral("Fecha Final"), QPoint(Px(128), Px(16)));
    EdtFecInic = Edicion(c, "EdtFecInic", Px(16, 32, 73, 22));
    ZrFecInic = BotonCalendario(c, "ZrFecInic", Px(89, 32, 22, 22));
    EdtFecFina = Edicion(c, "EdtFecFina", Px(128, 32, 73, 22));
    ZrFecFina = BotonCalendario(c, "ZrFecFina", Px(201, 32, 22, 22));
}

void TFrmNmIbrax::CrearGrilla()
{
    QWidget* c = Cliente();
    LblNroRegistro = new QLabel(QStringLiteral("Nro. de Registros: 0"), c);
    LblNroRegistro->setObjectName(QStringLiteral("LblNroRegistro"));
    // 96 x 14 in the description, sized there by its font; ours grows with the count.
    LblNroRegistro->setGeometry(Px(15, 64, 160, 14));

    DBGrid1 = new TDBGrid(c);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setGeometry(Px(15, 80, 706, 169));
    QPalette paleta = DBGrid1->palette();
    paleta.setColor(QPalette::Base, paleta.color(QPalette::ToolTipBase));
    DBGrid1->setPalette(paleta);
    DBGrid1->horizontalHeader()->setFont(Escala::FuentePixeles(11, FactorEscala()));
    DBGrid1->SetDataSource(dtm_->DtsNmIbrax);   // the data module's
    DBGrid1->SetColumns({{QStringLiteral("TIP_CONT")},
                         {QStringLiteral("CCO_RELA"), 64},
                         {QStringLiteral("COD_CUEN"), 64},
                         {QStringLiteral("SUB_CUE1"), 64},
                         {QStringLiteral("VAL_TRAN"), -1, SFormatoValor},
                         {QStringLiteral("COD_TREL"), 64},
                         {QStringLiteral("FEC_PROC"), 64},
                         {QStringLiteral("COD_CONC")},
                         {QStringLiteral("OBS_ERVA"), 64}});
}

// The inherited components as this form's description changes them.
void TFrmNmIbrax::AjustarHeredados()
{
    // The band's layout centres the panel; its top and left follow from it.
    PnlOkCancel->setFixedHeight(Px(50));
    ZRDBQbe1->SetTag(1);
    ZRDBQbe1->move(Px(124), ZRDBQbe1->y());
    ZRDBQbe1->setFixedHeight(Px(31));
    BitBtnAcepta->move(Px(29), BitBtnAcepta->y());
    BitBtnAcepta->setFixedHeight(Px(31));
    NotasZelmor->TituloForma = QStringLiteral("Interfaz Contable Vendralita");
    NotasZelmor->Forma = QStringLiteral("FrmNmIbrax");
    DCOMCnction->ServerGUID = gStServerGUID;
    DCOMCnction->ServerName = QStringLiteral("ZNmIbrax.ZNmIbraxDmr");
    resize(Px(747), height());
}

// The client area as the description lays it out; the grid follows the window on every side,
// so a larger window shows more rows and columns, and a smaller one scrolls.
void TFrmNmIbrax::DisenarArea()
{
    DisenarCliente(QSize(733, 257));
    Anclar(DBGrid1, Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge);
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
    dtm_->MostrarNroRegistros = [this](const QString& texto) {
        LblNroRegistro->setText(texto);
        if (!EnProceso())
            MostrarEstado(dtm_->QryNmIbrax->Active() && !dtm_->QryNmIbrax->IsEmpty()
                              ? SMsgRevisar
                              : SMsgInicial);
    };
}

void TFrmNmIbrax::FormCreate(QObject* Sender)
{
    gStNombProg = QStringLiteral("ZNmIbrax");
    ZRDBQbe1->SetDataset(dtm_->QryNmIbrax);
    TFrmFormaProcesos::FormCreate(Sender);
    dtm_->SetConexion(DCOMCnction);
    ConectarConsultaLarga();
    const QString hoy = DateToStr(Date());
    EdtFecFina->setText(hoy);
    EdtFecInic->setText(hoy);
}

bool TFrmNmIbrax::EdtFecInicKeyPress(QChar key)
{
    const ushort c = key.unicode();
    return (c >= '0' && c <= '9') || c == '/' || c == 7 || c == 8 || c == 9 || c == 13;
}

// Enter in a date edit runs the query and Enter on a focused button presses it; Tab runs grid,
// start date, end date, then the panel's buttons, with no stop on the scroll box, and leaves
// the grid instead of moving between its cells.
void TFrmNmIbrax::PrepararTeclado()
{
    for (QLineEdit* edit : {EdtFecInic, EdtFecFina}) {
        new TFiltroFecha(edit, &EdtFecInicKeyPress);
        connect(edit, &QLineEdit::returnPressed, ZRDBQbe1->BotonConsultar(), &QPushButton::click);
    }
    for (QPushButton* boton : findChildren<QPushButton*>())
        boton->setAutoDefault(true);
    ScBFrm->setFocusPolicy(Qt::NoFocus);
    DBGrid1->setTabKeyNavigation(false);
    setTabOrder(DBGrid1, EdtFecInic);
    setTabOrder(EdtFecInic, EdtFecFina);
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
    PrepararQryNmIbrax(*dtm_->QryNmIbrax, StrToDate(EdtFecInic->text()),
                       StrToDate(EdtFecFina->text()), Application.Tag());
}

void TFrmNmIbrax::BitBtnAceptaClick()
{
    // The progress window lets events through; the form's controls are disabled meanwhile,
    // and a second press that still arrives is ignored.
    if (EnProceso())
        return;
    GenerarInterfaz();
}

// The grouped query runs on a worker thread with a connection of its own (TServidorEnHilo):
// the form keeps repainting and its stop button can end the query on any engine.
void TFrmNmIbrax::ConectarConsultaLarga()
{
    ConexionConsultas = new TRemoteConnection(this);
    ConexionConsultas->setObjectName(QStringLiteral("ConexionConsultas"));
    ConexionConsultas->SetServer(std::make_shared<TServidorEnHilo>(
        [sesion = DCOMCnction->Session(), servidor = DCOMCnction->ServerName] {
            return TAppServerProtocols::Connect(sesion, servidor);
        }));
    dtm_->QryNmIbraxAgru->SetRemoteServer(ConexionConsultas);
    MostrarEstado(SMsgInicial);
}

int TFrmNmIbrax::AbrirAgrupado(TGeneradorInterfaz& generador)
{
    Interrupcion::Reiniciar();
    const TEspera espera(*this, SMsgConsultando);
    try {
        // The dates are read again at this moment, as the grid may show another range.
        return generador.AbrirAgrupado(dtm_->QryNmIbrax->CommandText(),
                                       StrToDate(EdtFecInic->text()),
                                       StrToDate(EdtFecFina->text()));
    } catch (const EAbort&) {
        MostrarEstado(SMsgConsultaDetenida);
        throw;
    } catch (...) {
        MostrarEstado(QString());
        throw;
    }
}

void TFrmNmIbrax::GenerarInterfaz()
{
    if (dtm_->QryNmIbrax->IsEmpty())
        throw Exception(SMsgSinRegistros);
    FechaDe(EdtFecInic, SMsgFechaInicial);
    FechaDe(EdtFecFina, SMsgFechaFinal);
    // The run's record: its start, and the question when the range was already exported.
    const std::int16_t empresa = EmpresaDeSesion(Application.Tag());
    THistorial historial = THistorial::DeLaSesion(TDtmGnLibre::Instancia());
    if (!ConfirmarSolapadas(this, historial, empresa, StrToDate(EdtFecInic->text()),
                            StrToDate(EdtFecFina->text())))
        return;
    if (!SaveDialog->Execute())
        return;
    TRegistroCorrida registro = NuevoRegistro(empresa, StrToDate(EdtFecInic->text()),
                                              StrToDate(EdtFecFina->text()), CodePage,
                                              SaveDialog->FileName, gStParUsu);

    TResultadoInterfaz r;
    int filas = 0;
    QString errorCorrida;
    // The run's errors go to the library's list, for the error report (with the plug-in's
    // library module; a form without one only says how many rows were left out).
    TDtmGnLibre* libre = TDtmGnLibre::Instancia();
    if (libre) IniciarErroresCorrida(*libre);
    // The window outlives the run, so that its final state stays on screen under the end
    // message (a short run only flashed it); it goes when this function returns.
    std::unique_ptr<TFrmInfoP50> ventana;
    {
        const TEnProceso enProceso(*this);
        TGeneradorInterfaz generador(*dtm_, Application.Tag());
        filas = AbrirAgrupado(generador);
        if (filas == 0) {
            MostrarEstado(SMsgSinMovimientos);
            return;
        }
        MostrarEstado(SMsgGenerandoInterfaz);
        TCorridaHistorial corrida(*dtm_->QryNmIbraxAgru, std::move(registro),
                                  historial.Ajustes.Manifiesto);
        // Kept in the history however the run ends.
        struct TGuardar {
            QWidget* forma; THistorial& historial; TCorridaHistorial& corrida;
            ~TGuardar() { GuardarCorrida(forma, historial, corrida); }
        } guardar{this, historial, corrida};
        try {
            r = corrida.Generar(generador, CodePage, [this, &ventana, libre] {
                ventana = std::make_unique<TFrmInfoP50>(this);
                ventana->SetIntervaloRefresco(40);
                std::unique_ptr<IInfoProceso> info(new TInfoProcesoPrestado(*ventana));
                if (libre) info = std::make_unique<TInfoConErrores>(std::move(info), *libre);
                return info;
            });
        } catch (const Exception& e) {
            MostrarEstado(QString());
            if (!libre || dynamic_cast<const EAbort*>(&e)) throw;
            RegistrarErrorCorrida(*libre, e.Message());
            errorCorrida = e.Message();
        } catch (...) {
            MostrarEstado(QString());
            throw;
        }
    }
    // The form is live again under the end message.
    if (!errorCorrida.isEmpty()) {
        if (MessageBoxes().Confirm(this, errorCorrida + QStringLiteral("\n\n") + SMsgVerReporte))
            MostrarReporteErrores(*libre);
        return;
    }
    MostrarFin(r, filas, libre);
}

void TFrmNmIbrax::MostrarFin(const TResultadoInterfaz& r, int filas, TDtmGnLibre* libre)
{
    const QString archivo = QDir::toNativeSeparators(SaveDialog->FileName);
    if (r.Detenido) {
        // The last good file stays; the lines so far are beside it, under their own name.
        const QString parcial = QDir::toNativeSeparators(r.Parcial);
        MostrarEstado(QStringLiteral("Proceso detenido: %1 de %2 líneas en %3")
                          .arg(Cantidad(r.Lineas), Cantidad(filas), parcial));
        QString mensaje = SMsgDetenido.arg(Cantidad(r.Lineas), Cantidad(filas), parcial, archivo);
        if (r.Omitidas > 0)
            mensaje += QLatin1Char('\n') + SMsgOmitidas.arg(r.Omitidas);
        MessageBoxes().Warning(this, mensaje);
        return;
    }
    MostrarEstado(QStringLiteral("Interfaz generada: %1 líneas en %2").arg(Cantidad(r.Lineas), archivo));
    if (r.Omitidas == 0)
        MessageBoxes().Information(this, SMsgTerminado);
    else if (!libre)
        MessageBoxes().Warning(this, SMsgOmitidas.arg(r.Omitidas));
    else if (MessageBoxes().Confirm(this, SMsgOmitidas.arg(r.Omitidas) + QLatin1Char('\n') +
                                              SMsgVerReporte))
        MostrarReporteErrores(*libre);
}

void TFrmNmIbrax::MostrarReporteErrores(TDtmGnLibre& libre)
{
    AbrirEmpresaReporte(*CdsGnEmpre, DCOMCnction, Application.Tag());
    libre.GenerarRptError(0, CdsGnEmpre, true);
}

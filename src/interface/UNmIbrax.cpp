// SPDX-License-Identifier: Apache-2.0
#include "UNmIbrax.h"

#include "DNmIbrax.h"
#include "FiltroFecha.h"
#include "ErroresCorrida.h"
#include "SeleccionInterfaz.h"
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
#include "suite/ui/MensajeUsuario.h"
#include "suite/ui/MessageBox.h"
#include "suite/ui/SaveDialog.h"
#include "suite/ui/ServidorEnHilo.h"
#include "suite/ui/ZNotas.h"
#include "suite/ui/ZRDBQbe.h"
#include "suite/ui/ZrFecha.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QShortcut>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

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
const QString SMsgPreparandoResumen = QStringLiteral("Preparando el resumen...");
const QString SMsgResumen =
    QStringLiteral("El archivo %1 tendrá estas líneas y totales. ¿Desea generarlo?");
const QString SMsgGenerarCancelado =
    QStringLiteral("Generación cancelada: no se escribió archivo");
const QString SMsgArchivoFin = QStringLiteral("Archivo: %1");
const QString SMsgMovimientosDetenida =
    QStringLiteral("Consulta detenida: la grilla quedó vacía. Pulse Consultar para repetirla.");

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

// The form's controls disabled for as long as the object lives; the keyboard focus, which the
// disabling takes away, goes back where it was.
struct TEnProceso {
    explicit TEnProceso(TFrmFormaProcesos& f)
        : forma(f), antes(f.EnProceso()), foco(QApplication::focusWidget())
    {
        forma.SetEnProceso(true);
    }
    ~TEnProceso()
    {
        forma.SetEnProceso(antes);
        if (!antes && foco && foco->isEnabled() && foco->isVisible())
            foco->setFocus(Qt::OtherFocusReason);
    }
    TEnProceso(const TEnProceso&) = delete;
    TEnProceso& operator=(const TEnProceso&) = delete;
    TFrmFormaProcesos& forma;
    bool antes;
    QPointer<QWidget> foco;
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
    return TextoCantidad(n);
}

QString TextoRango(const TRangoFechas& r)
{
    return DateToStr(r.Inicial) + QLatin1Char('|') + DateToStr(r.Final);
}

std::optional<TRangoFechas> RangoDeTexto(const QString& texto)
{
    const QStringList partes = texto.split(QLatin1Char('|'));
    TRangoFechas r;
    if (partes.size() != 2 || !TryStrToDate(partes[0], r.Inicial) || !TryStrToDate(partes[1], r.Final)
        || r.Final < r.Inicial)
        return std::nullopt;
    return r;
}

// The summary's pass: its heading and the reasons of the first rows left out, for the summary.
class TInfoResumen final : public TInfoProcesoPrestado {
public:
    TInfoResumen(IInfoProceso& destino, QStringList& razones)
        : TInfoProcesoPrestado(destino), razones_(razones) {}
    void MensajeDelProceso(const QString& Value) override
    {
        TInfoProcesoPrestado::MensajeDelProceso(Value == SMsgGenerandoInterfaz ? SMsgPreparandoResumen
                                                                                : Value);
    }
    void UltimoError(const QString& Value) override
    {
        if (!Value.isEmpty() && razones_.size() < 5 && !razones_.contains(Value))
            razones_ << Value;
        TInfoProcesoPrestado::UltimoError(Value);
    }

private:
    QStringList& razones_;
};

std::unique_ptr<QSettings> Preferencias()
{
    return std::make_unique<QSettings>(TFrmNmIbrax::ArchivoPreferencias(), QSettings::IniFormat);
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

TFrmNmIbrax::~TFrmNmIbrax()
{
    GuardarPreferencias();
}

QString TFrmNmIbrax::ArchivoPreferencias()
{
    const QString elegido = qEnvironmentVariable("ZELMOR_PREFERENCIAS");
    if (!elegido.isEmpty())
        return elegido;
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/zelmor/interfaz-contable.ini");
}

// The range queried last, the window's size, the grid's column widths; the folder is kept when
// a file is chosen.
void TFrmNmIbrax::GuardarPreferencias() const
{
    const auto p = Preferencias();
    if (rangoGrilla_)
        p->setValue(QStringLiteral("rango"), TextoRango(*rangoGrilla_));
    p->setValue(QStringLiteral("tamano"), size());
    QVariantList anchos;
    for (int ancho : DBGrid1->AnchosUsuario())
        anchos << ancho;
    p->setValue(QStringLiteral("columnas"), anchos);
}

void TFrmNmIbrax::CargarPreferencias()
{
    const auto p = Preferencias();
    const TRangoFechas rango = RangoDeTexto(p->value(QStringLiteral("rango")).toString())
                                   .value_or(MesAnterior(Date()));
    EdtFecFina->setText(DateToStr(rango.Final));
    EdtFecInic->setText(DateToStr(rango.Inicial));
    const QSize tamano = p->value(QStringLiteral("tamano")).toSize();
    if (tamano.isValid())
        resize(tamano.expandedTo(minimumSizeHint()));
    QVector<int> anchos;
    for (const QVariant& ancho : p->value(QStringLiteral("columnas")).toList())
        anchos << std::clamp(ancho.toInt(), 0, Px(2000));
    DBGrid1->SetAnchosUsuario(anchos);
    SaveDialog->InitialDir = p->value(QStringLiteral("carpeta")).toString();
}

void TFrmNmIbrax::showEvent(QShowEvent* event)
{
    TFrmFormaProcesos::showEvent(event);
    if (!primerFoco_)
        return;
    primerFoco_ = false;
    // The dates are the first thing to type; the host may still be placing the window.
    QTimer::singleShot(0, EdtFecInic, [this] { EdtFecInic->setFocus(Qt::OtherFocusReason); });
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
    // The widths are the description's for its font; each column is also as wide as what it
    // holds at this font: a date, a 10-digit third party, an amount in the millions.
    const QString fecha = DateToStr(EncodeDate(2026, 12, 31));
    const QString importe = FormatFloat(SFormatoValor, -999999999.99L);
    DBGrid1->SetColumns({{QStringLiteral("TIP_CONT"), -1, {}, QStringLiteral("N")},
                         {QStringLiteral("CCO_RELA"), 64, {}, QStringLiteral("9999999999")},
                         {QStringLiteral("COD_CUEN"), 64, {}, QStringLiteral("999999")},
                         {QStringLiteral("SUB_CUE1"), 64, {}, QStringLiteral("99999999")},
                         {QStringLiteral("VAL_TRAN"), -1, SFormatoValor, importe},
                         {QStringLiteral("COD_TREL"), 64, {}, QStringLiteral("9999999999")},
                         {QStringLiteral("FEC_PROC"), 64, {}, fecha},
                         {QStringLiteral("COD_CONC"), -1, {}, QStringLiteral("99999")},
                         {QStringLiteral("OBS_ERVA"), 64}});
    // A maximised window gives the observations the room left.
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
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
    ZRDBQbe1->OnAbrir = [this](const std::function<void()>& abrir) { AbrirMovimientos(abrir); };
    connect(ZRDBQbe1->BotonLimpiar(), &QPushButton::clicked, this, [this] { rangoGrilla_.reset(); });
    connect(BitBtnAcepta, &QPushButton::clicked, this,
            [this] { Guard(this, [this] { BitBtnAceptaClick(); }); });
    dtm_->MostrarNroRegistros = [this](const QString& texto) {
        LblNroRegistro->setText(texto);
        LblNroRegistro->adjustSize();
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
    CargarPreferencias();
}

bool TFrmNmIbrax::EdtFecInicKeyPress(QChar key)
{
    const ushort c = key.unicode();
    return (c >= '0' && c <= '9') || c == '/' || c == 7 || c == 8 || c == 9 || c == 13;
}

// Enter in a date edit runs the query and Enter on a focused button presses it; F4 or Alt+Down
// opens the edit's calendar. Tab follows the window from top left: start date, end date, grid,
// then the command buttons left to right, with no stop on the scroll box or the calendar
// buttons (the keys open them), and leaves the grid instead of moving between its cells.
void TFrmNmIbrax::PrepararTeclado()
{
    for (const auto& par : {std::pair{EdtFecInic, ZrFecInic}, std::pair{EdtFecFina, ZrFecFina}}) {
        // Named copies: clang does not let a lambda capture a structured binding.
        auto* const edit = par.first;
        auto* const boton = par.second;
        new TFiltroFecha(edit, &EdtFecInicKeyPress);
        connect(edit, &QLineEdit::returnPressed, ZRDBQbe1->BotonConsultar(), &QPushButton::click);
        for (const QKeySequence& tecla : {QKeySequence(Qt::Key_F4), QKeySequence(Qt::ALT | Qt::Key_Down)}) {
            auto* atajo = new QShortcut(tecla, edit, nullptr, nullptr, Qt::WidgetShortcut);
            connect(atajo, &QShortcut::activated, this,
                    [this, edit, boton] { Guard(this, [&] { AbrirCalendario(edit, boton); }); });
        }
        boton->setFocusPolicy(Qt::NoFocus);
    }
    for (QPushButton* boton : findChildren<QPushButton*>())
        boton->setAutoDefault(true);
    ScBFrm->setFocusPolicy(Qt::NoFocus);
    DBGrid1->setTabKeyNavigation(false);
    setTabOrder(EdtFecInic, EdtFecFina);
    setTabOrder(EdtFecFina, DBGrid1);
    setTabOrder(DBGrid1, BitBtnAcepta);
    setTabOrder(BitBtnAcepta, ZRDBQbe1->BotonConsultar());
    setTabOrder(ZRDBQbe1->BotonConsultar(), ZRDBQbe1->BotonLimpiar());
}

void TFrmNmIbrax::AbrirCalendario(QLineEdit* edit, TZrFecha* boton)
{
    FechaAlCalendario(edit, boton);
    boton->MostrarCalendario();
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
    const TRangoFechas rango = LeerFechas();
    PrepararQryNmIbrax(*dtm_->QryNmIbrax, rango.Inicial, rango.Final, Application.Tag());
    rangoPedido_ = rango;
}

TRangoFechas TFrmNmIbrax::LeerFechas()
{
    try {
        return LeerRango(EdtFecInic->text(), EdtFecFina->text());
    } catch (const EFechaNoValida& e) {
        QLineEdit* edit = e.Campo == TCampoFecha::Inicial ? EdtFecInic : EdtFecFina;
        edit->setFocus();
        edit->selectAll();
        throw;
    }
}

// The movement query on its worker thread: the window repaints, the status band's stop button
// ends it, and the form's controls wait meanwhile.
void TFrmNmIbrax::AbrirMovimientos(const std::function<void()>& abrir)
{
    rangoGrilla_.reset();
    const TEnProceso enProceso(*this);
    const TEspera espera(*this, SMsgConsultando);
    try {
        abrir();
    } catch (const EAbort&) {
        MostrarEstado(SMsgMovimientosDetenida);
        throw;
    } catch (...) {
        MostrarEstado(SMsgInicial);
        throw;
    }
    rangoGrilla_ = rangoPedido_;
    MostrarEstado(dtm_->QryNmIbrax->IsEmpty() ? SMsgInicial : SMsgRevisar);
}

void TFrmNmIbrax::DetenerProceso()
{
    TFrmFormaProcesos::DetenerProceso();
    if (ventana_ && ventana_->ContinuarProceso())
        ventana_->Detener();
}

void TFrmNmIbrax::BitBtnAceptaClick()
{
    // The progress window lets events through; the form's controls are disabled meanwhile,
    // and a second press that still arrives is ignored.
    if (EnProceso())
        return;
    GenerarInterfaz();
}

// The movement and grouped queries run on a worker thread with a connection of their own
// (TServidorEnHilo): the form keeps repainting and its stop button can end them on any engine.
void TFrmNmIbrax::ConectarConsultaLarga()
{
    ConexionConsultas = new TRemoteConnection(this);
    ConexionConsultas->setObjectName(QStringLiteral("ConexionConsultas"));
    ConexionConsultas->SetServer(std::make_shared<TServidorEnHilo>(
        [sesion = DCOMCnction->Session(), servidor = DCOMCnction->ServerName] {
            return TAppServerProtocols::Connect(sesion, servidor);
        }));
    dtm_->QryNmIbraxAgru->SetRemoteServer(ConexionConsultas);
    dtm_->QryNmIbrax->SetRemoteServer(ConexionConsultas);
    MostrarEstado(SMsgInicial);
}

int TFrmNmIbrax::AbrirAgrupado(TGeneradorInterfaz& generador)
{
    Interrupcion::Reiniciar();
    const TEspera espera(*this, SMsgConsultando);
    try {
        // The grid's range, which is the edits' (RangoConfirmado).
        return generador.AbrirAgrupado(dtm_->QryNmIbrax->CommandText(), rangoGrilla_->Inicial,
                                       rangoGrilla_->Final);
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
    const TRangoFechas rango = LeerFechas();
    // The run's record: its start, and the question when the range was already exported.
    const std::int16_t empresa = EmpresaDeSesion(Application.Tag());
    THistorial historial = THistorial::DeLaSesion(TDtmGnLibre::Instancia());
    if (!RangoConfirmado(rango)
        || !ConfirmarSolapadas(this, historial, empresa, rango.Inicial, rango.Final)
        || !ElegirArchivo(rango))
        return;
    TRegistroCorrida registro = NuevoRegistro(empresa, rango.Inicial, rango.Final, CodePage,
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
        if (!ResumenAceptado(generador, ventana))
            return;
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
                std::unique_ptr<IInfoProceso> info(new TInfoProcesoPrestado(NuevaVentana(ventana)));
                if (libre) info = std::make_unique<TInfoConErrores>(std::move(info), *libre);
                return info;
            });
        } catch (const Exception& e) {
            MostrarEstado(QString());
            if (dynamic_cast<const EAbort*>(&e)) throw;
            const QString mensaje =
                MensajeErrorArchivo(e.Message(), ArchivoParcial(SaveDialog->FileName),
                                    SaveDialog->FileName);
            if (!libre) throw Exception(mensaje);
            RegistrarErrorCorrida(*libre, mensaje);
            errorCorrida = mensaje;
        } catch (...) {
            MostrarEstado(QString());
            throw;
        }
    }
    // The form is live again under the end message.
    if (!errorCorrida.isEmpty()) {
        const QString texto = MensajeUsuario(errorCorrida).Texto;
        if (MessageBoxes().Confirm(this, texto + QStringLiteral("\n\n") + SMsgVerReporte))
            MostrarReporteErrores(*libre);
        return;
    }
    MostrarFin(r, filas, libre);
}

// A run's progress window, kept by the caller past the run; a million short items refresh it
// every 40 ms.
TFrmInfoP50& TFrmNmIbrax::NuevaVentana(std::unique_ptr<TFrmInfoP50>& ventana)
{
    ventana = std::make_unique<TFrmInfoP50>(this);
    ventana_ = ventana.get();
    ventana->SetIntervaloRefresco(40);
    return *ventana;
}

// The file's summary before it exists: the run made once with its lines streamed into
// /dev/null (a device is written as a stream: no copy on disk, nothing to sync), then shown
// with "Generar" and "Cancelar". A failure of that pass is left to the real run, which meets
// it with the real file's names; a stop there ends the whole run with nothing written.
bool TFrmNmIbrax::ResumenAceptado(TGeneradorInterfaz& generador, std::unique_ptr<TFrmInfoP50>& ventana)
{
    TResultadoInterfaz previo;
    QStringList razones;
    MostrarEstado(SMsgPreparandoResumen);
    try {
        previo = generador.Generar(QStringLiteral("/dev/null"), CodePage, [this, &ventana, &razones] {
            return std::make_unique<TInfoResumen>(NuevaVentana(ventana), razones);
        });
    } catch (const EAbort&) {
        throw;
    } catch (...) {
        return true;
    }
    if (ventana)
        ventana->hide();
    if (previo.Detenido) {
        MostrarEstado(SMsgGenerarCancelado);
        return false;
    }
    QString detalle = TextoResumen(previo);
    for (const QString& razon : razones)
        detalle += QStringLiteral("\n  ") + razon;
    const bool generar =
        MessageBoxes().Elegir(this, IMessageBox::TTipo::Pregunta,
                              SMsgResumen.arg(QDir::toNativeSeparators(SaveDialog->FileName)),
                              {QStringLiteral("&Generar"), QStringLiteral("&Cancelar")}, detalle) == 0;
    if (!generar)
        MostrarEstado(SMsgGenerarCancelado);
    return generar;
}

// Aceptar writes what the grid shows. Dates changed after its query would give a file of other
// movements than those on screen: the grid is queried again with them and the user asked.
bool TFrmNmIbrax::RangoConfirmado(const TRangoFechas& rango)
{
    if (rangoGrilla_ == rango)
        return true;
    const std::optional<TRangoFechas> anterior = rangoGrilla_;
    ZRDBQbe1->Consultar();
    if (dtm_->QryNmIbrax->IsEmpty())
        throw Exception(SMsgSinRegistros);
    if (!anterior)
        return true;
    return MessageBoxes().Confirm(
        this, PreguntaFechasCambiadas(*anterior, rango, dtm_->QryNmIbrax->RecordCount()));
}

bool TFrmNmIbrax::ElegirArchivo(const TRangoFechas& rango)
{
    // In the folder of the last file (InitialDir, kept per user).
    SaveDialog->FileName = ArchivoSugerido(Application.Tag(), rango.Inicial);
    if (!SaveDialog->Execute())
        return false;
    SaveDialog->InitialDir = QFileInfo(SaveDialog->FileName).absolutePath();
    Preferencias()->setValue(QStringLiteral("carpeta"), SaveDialog->InitialDir);
    return true;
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
    if (r.Omitidas == 0) {
        MostrarTerminado(r, archivo);
        return;
    }
    if (!libre)
        MessageBoxes().Warning(this, SMsgOmitidas.arg(r.Omitidas));
    else if (MessageBoxes().Confirm(this, SMsgOmitidas.arg(r.Omitidas) + QLatin1Char('\n') +
                                              SMsgVerReporte))
        MostrarReporteErrores(*libre);
}

// "Proceso Terminado Exitosamente..." with the file, its lines and totals, and the two things an
// accountant does next with it.
void TFrmNmIbrax::MostrarTerminado(const TResultadoInterfaz& r, const QString& archivo)
{
    const int boton = MessageBoxes().Elegir(
        this, IMessageBox::TTipo::Informacion,
        SMsgTerminado + QStringLiteral("\n\n") + SMsgArchivoFin.arg(archivo),
        {QStringLiteral("Abrir &carpeta"), QStringLiteral("Copiar &ruta"), QStringLiteral("&Aceptar")},
        TextoResumen(r), 2, 2);
    if (boton == 0)
        QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(SaveDialog->FileName).absolutePath()));
    else if (boton == 1)
        QGuiApplication::clipboard()->setText(archivo);
}

void TFrmNmIbrax::MostrarReporteErrores(TDtmGnLibre& libre)
{
    AbrirEmpresaReporte(*CdsGnEmpre, DCOMCnction, Application.Tag());
    libre.GenerarRptError(0, CdsGnEmpre, true);
}

// SPDX-License-Identifier: Apache-2.0
#include "suite/ui/FrmFormaProcesos.h"

#include "platform/TraduccionesQt.h"
#include "suite/data/RemoteConnection.h"
#include "suite/data/RemoteDataSet.h"
#include "suite/session/Application.h"
#include "suite/session/SessionGlobals.h"
#include "suite/data/DataSource.h"
#include "suite/data/Interrupcion.h"
#include "suite/ui/Anclaje.h"
#include "suite/ui/Escala.h"
#include "suite/ui/EventGuard.h"
#include "suite/ui/FormComponents.h"
#include "suite/ui/MessageBox.h"
#include "suite/ui/SaveDialog.h"
#include "suite/ui/ZNotas.h"
#include "suite/ui/ZRDBQbe.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMenuBar>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A null owner or one that is not a widget gives null, which makes the form a top-level window.
// isWidgetType is what makes the static_cast valid.
QWidget* ParentWidget(QObject* owner)
{
    return owner && owner->isWidgetType() ? static_cast<QWidget*>(owner) : nullptr;
}

// Returns the pointer with its own type, so that creating, naming and storing a component fit in
// one expression.
template <class T>
T* Named(T* object, const char* name)
{
    object->setObjectName(QString::fromLatin1(name));
    return object;
}

QFrame* Panel(QWidget* parent, const char* name)
{
    auto* panel = Named(new QFrame(parent), name);
    panel->setFrameShape(QFrame::StyledPanel);
    return panel;
}

// Drawn at run time for the size asked for, so it needs no scaling. The gradient fills the whole
// pixmap first, because a new QPixmap starts with undefined contents; the letters take half the
// height, 28 pixels for a height of 57.
QPixmap Logo(QSize size)
{
    QPixmap pixmap(size);
    QPainter p(&pixmap);
    QLinearGradient gradient(0, 0, size.width(), 0);
    gradient.setColorAt(0, QColor(0, 51, 102));
    gradient.setColorAt(1, QColor(0, 102, 153));
    p.fillRect(pixmap.rect(), gradient);
    p.setPen(Qt::white);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(size.height() / 2);
    p.setFont(font);
    p.drawText(pixmap.rect(), Qt::AlignCenter, QStringLiteral("ZelmoR"));
    return pixmap;
}

// The platform's scroll box: its natural size is its client's design (minimum) size, so a form
// opens large enough to show the whole design; smaller, it scrolls.
class TScrollBox : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    QSize sizeHint() const override
    {
        // The frame counts on both sides: a client minimum of 700 x 300 with a frame of 1 gives
        // 702 x 302. ScBFrm is set to NoFrame, so there the hint is the bare minimum size.
        const int marco = 2 * frameWidth();
        return widget() ? widget()->minimumSize() + QSize(marco, marco) : QScrollArea::sizeHint();
    }
};

} // namespace

const QString TFrmFormaProcesos::SMsgDeteniendo = QStringLiteral("Deteniendo...");
const QString TFrmFormaProcesos::SMsgProcesoEnCurso =
    QStringLiteral("Hay un proceso en curso. ¿Desea detenerlo y salir?");

// The order matters: factor_ comes first because Px() and the font depend on it, and the font is
// set before CrearMarco because the title label derives its font from it. VigilarCierre is called
// here because events sent while the QWidget base is being built do not reach this class's
// event().
TFrmFormaProcesos::TFrmFormaProcesos(QObject* owner)
    : QWidget(ParentWidget(owner)), factor_(Escala::Factor(this))
{
    if (auto* application = qobject_cast<TApplication*>(owner))
        application->InsertComponent(this);
    InstalarTraduccionesQt();
    setFont(Escala::FuenteFormulario(factor_));
    CrearMarco();
    CrearComponentes();
    // Only a starting size; DisenarCliente enlarges it when the design needs more.
    resize(Px(747), Px(360));
    VigilarCierre();
}

TFrmFormaProcesos::~TFrmFormaProcesos() = default;

// factor_ is read once, in the constructor, so sizes computed at different moments agree with each
// other.
int TFrmFormaProcesos::Px(int pixeles) const
{
    return Escala::Px(pixeles, factor_);
}

QRect TFrmFormaProcesos::Px(int x, int y, int ancho, int alto) const
{
    return Escala::Px(QRect(x, y, ancho, alto), factor_);
}

// Builds from the outside in. The two CrearBanda methods only create their band; the addWidget
// calls here decide the order from top to bottom, and only Panel2 has a stretch, so it takes the
// spare height.
void TFrmFormaProcesos::CrearMarco()
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    PnlFrmPrncpal = Panel(this, "PnlFrmPrncpal");
    outer->addWidget(PnlFrmPrncpal);
    auto* main = new QVBoxLayout(PnlFrmPrncpal);
    main->setContentsMargins(1, 1, 1, 1);
    main->setSpacing(1);
    CrearBandaSuperior(PnlFrmPrncpal);
    main->addWidget(Panel3);

    // Body: the derived form's controls in the scroll box, the commands below.
    Panel2 = Panel(PnlFrmPrncpal, "Panel2");
    auto* body = new QVBoxLayout(Panel2);
    body->setContentsMargins(2, 2, 2, 2);
    ScBFrm = Named(new TScrollBox(Panel2), "ScBFrm");
    ScBFrm->setFrameShape(QFrame::NoFrame);
    // The client grows with the box, which gives anchored controls room to stretch, and scrolls
    // once the box is smaller than the client's minimum size.
    ScBFrm->setWidgetResizable(true);
    // Created without a parent because setWidget makes the scroll area its owner.
    cliente_ = Named(new QWidget, "ScBFrmCliente");
    ScBFrm->setWidget(cliente_);
    body->addWidget(ScBFrm, 1);

    GridPanel1 = Named(new QWidget(Panel2), "GridPanel1");
    auto* grid = new QGridLayout(GridPanel1);
    grid->setContentsMargins(0, 0, 0, 0);
    PnlOkCancel = Panel(GridPanel1, "PnlOkCancel");
    // This panel has no layout: its children sit at fixed positions, so its size is fixed too. The
    // button spans 29 to 119 and ZRDBQbe1 124 to 304, inside the width of 310.
    PnlOkCancel->setFixedSize(Px(310), Px(50));
    ZRDBQbe1 = Named(new TZRDBQbe(PnlOkCancel), "ZRDBQbe1");
    ZRDBQbe1->setGeometry(Px(124, 9, 180, 31));
    BitBtnAcepta = Named(new QPushButton(PnlOkCancel), "BitBtnAcepta");
    BitBtnAcepta->setText(QStringLiteral("&Aceptar"));
    BitBtnAcepta->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
    BitBtnAcepta->setGeometry(Px(29, 9, 90, 31));
    grid->addWidget(PnlOkCancel, 0, 0, Qt::AlignHCenter);
    body->addWidget(GridPanel1);
    main->addWidget(Panel2, 1);
    CrearBandaEstado(PnlFrmPrncpal);
    main->addWidget(PnlStatus);
}

// The menu (shown only with entries) and the form's title on the left, the logo on the right.
void TFrmFormaProcesos::CrearBandaSuperior(QWidget* padre)
{
    Panel3 = Panel(padre, "Panel3");
    auto* top = new QHBoxLayout(Panel3);
    top->setContentsMargins(0, 0, 0, 0);
    PnlMenu = Panel(Panel3, "PnlMenu");
    auto* menuLayout = new QVBoxLayout(PnlMenu);
    menuLayout->setContentsMargins(Px(8), 0, Px(8), 0);
    MnMnuPrincipal = Named(new QMenuBar(PnlMenu), "MnMnuPrincipal");
    // Stays hidden until FormCreate finds entries in it.
    MnMnuPrincipal->hide();
    menuLayout->addWidget(MnMnuPrincipal);
    LblTitulo = Named(new QLabel(PnlMenu), "LblTitulo");
    QFont titulo = font();
    titulo.setBold(true);
    titulo.setPixelSize(Px(16));
    LblTitulo->setFont(titulo);
    LblTitulo->setStyleSheet(QStringLiteral("color: #003366;"));
    menuLayout->addWidget(LblTitulo, 1, Qt::AlignVCenter | Qt::AlignLeft);
    PnlZelmoR = Panel(Panel3, "PnlZelmoR");
    auto* logoLayout = new QVBoxLayout(PnlZelmoR);
    logoLayout->setContentsMargins(0, 0, 0, 0);
    ImgZelmoR = Named(new QLabel(PnlZelmoR), "ImgZelmoR");
    // One size serves both the pixmap and the label, so the logo is neither cut nor padded.
    const QSize logo = Escala::Px(QSize(181, 57), factor_);
    ImgZelmoR->setPixmap(Logo(logo));
    ImgZelmoR->setFixedSize(logo);
    logoLayout->addWidget(ImgZelmoR);
    top->addWidget(PnlMenu, 1);
    top->addWidget(PnlZelmoR);
}

// What the form is doing, the busy bar and the stop button of a wait; the bar and the button
// show only while there is something to wait for.
void TFrmFormaProcesos::CrearBandaEstado(QWidget* padre)
{
    PnlStatus = Panel(padre, "PnlStatus");
    auto* status = new QHBoxLayout(PnlStatus);
    status->setContentsMargins(Px(6), 2, 2, 2);
    LblEstado = Named(new QLabel(PnlStatus), "LblEstado");
    // Status texts can carry file names or server messages; as plain text, anything that looks
    // like markup shows literally.
    LblEstado->setTextFormat(Qt::PlainText);
    status->addWidget(LblEstado, 1);
    ProgressBar1 = Named(new QProgressBar(PnlStatus), "ProgressBar1");
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setFixedSize(Px(160), Px(16));
    ProgressBar1->hide();
    status->addWidget(ProgressBar1);
    BtnDetener = Named(new QPushButton(QStringLiteral("&Detener"), PnlStatus), "BtnDetener");
    BtnDetener->setIcon(style()->standardIcon(QStyle::SP_BrowserStop));
    BtnDetener->hide();
    status->addWidget(BtnDetener);
    // The band keeps its height when the button shows, so the scroll box above never shrinks.
    LblEstado->setMinimumHeight(std::max(Px(22), BtnDetener->sizeHint().height()));
    // Detener runs inside the guard, so an exception becomes a message box. With the form as
    // context object, the connection ends when the form is destroyed.
    connect(BtnDetener, &QPushButton::clicked, this, [this] { Guard(this, [this] { Detener(); }); });
}

// Only creates and names the components; server, session and dataset bindings wait for FormCreate,
// so a derived form can change them in between.
void TFrmFormaProcesos::CrearComponentes()
{
    NotasZelmor = Named(new TZNotas(this), "NotasZelmor");
    PBJustOne1 = Named(new TPBJustOne(this), "PBJustOne1");
    DCOMCnction = Named(new TRemoteConnection(this), "DCOMCnction");
    CdsTemporal = Named(new TRemoteDataSet(this), "CdsTemporal");
    QryGnUempr = Named(new TRemoteDataSet(this), "QryGnUempr");
    CdsGnEmpre = Named(new TRemoteDataSet(this), "CdsGnEmpre");
    DtsFrm = Named(new TDataSource(this), "DtsFrm");
    Exportar = Named(new TSaveDialog(this), "Exportar");
    ApplicationEvents = Named(new TApplicationEvents(this), "ApplicationEvents");
}

// Title and menu are read at this moment, so a derived form sets NotasZelmor and adds its menu
// entries before the call. Entries added to an empty menu afterwards do not make it appear by
// themselves.
void TFrmFormaProcesos::FormCreate(QObject* /*Sender*/)
{
    LblTitulo->setText(NotasZelmor->TituloForma);
    MnMnuPrincipal->setVisible(!MnMnuPrincipal->actions().isEmpty());
    // Each id is filled separately: a form that sets only ServerName keeps it and takes the GUID
    // from the session.
    if (DCOMCnction->ServerGUID.isEmpty())
        DCOMCnction->ServerGUID = gStServerGUID;
    if (DCOMCnction->ServerName.isEmpty())
        DCOMCnction->ServerName = gStServerName;
    TServerSession session;
    session.Protocolo = gStProtocolo;
    session.AliasCnx = gStAliasCnx;
    session.Servidor = gStParSrv;
    session.Usuario = gStParUsu;
    session.Password = gStParPas;
    DCOMCnction->SetSession(session);
    for (TRemoteDataSet* dataSet : {CdsTemporal, QryGnUempr, CdsGnEmpre})
        dataSet->SetRemoteServer(DCOMCnction);
    // Last, once ids, session and datasets are in place. An exception leaves FormCreate from here
    // with the title and menu already set.
    DCOMCnction->Open();
}

// The height is in real screen pixels and does not go through Px(); the width stays as it is.
void TFrmFormaProcesos::CambiarAltura(int pInAlto)
{
    resize(width(), pInAlto);
}

void TFrmFormaProcesos::CambiarTamano(int pInAncho, int pInAlto)
{
    resize(pInAncho, pInAlto);
}

// Can be called again: the old anchors are deleted and later Anclar calls go to a new object, so
// controls are anchored after the last call.
void TFrmFormaProcesos::DisenarCliente(QSize diseno)
{
    delete anclaje_;
    anclaje_ = new TAnclaje(cliente_, Escala::Px(diseno, factor_));
    // The box's size hint comes from the client's minimum, which has just changed; without this
    // the layouts could answer sizeHint() below with the old value.
    ScBFrm->updateGeometry();
    const QSize natural = sizeHint();
    // Only ever grows the form: at 747 x 360 with a natural size of 900 x 300 it becomes 900 x
    // 360.
    resize(std::max(width(), natural.width()), std::max(height(), natural.height()));
}

void TFrmFormaProcesos::Anclar(QWidget* control, Qt::Edges bordes)
{
    if (!anclaje_)
        throw Exception(QStringLiteral("Anclar sin DisenarCliente"));
    anclaje_->Anclar(control, bordes);
}

void TFrmFormaProcesos::MostrarEstado(const QString& texto)
{
    LblEstado->setText(texto);
}

QString TFrmFormaProcesos::Estado() const
{
    return LblEstado->text();
}

void TFrmFormaProcesos::IniciarEspera(const QString& texto)
{
    // Before the button can be pressed, so that a stop asked for in this wait is not withdrawn.
    Interrupcion::Reiniciar();
    enEspera_ = true;
    MostrarEstado(texto);
    ProgressBar1->setRange(0, 0);   // busy: the length of the wait is unknown
    ProgressBar1->show();
    // A stop in an earlier wait left the button disabled.
    BtnDetener->setEnabled(true);
    BtnDetener->show();
}

// The status text is left as it was; the caller replaces it with MostrarEstado.
void TFrmFormaProcesos::TerminarEspera()
{
    // A stop asked for this wait must not end the next statement (a later query of the panel).
    Interrupcion::Reiniciar();
    enEspera_ = false;
    ProgressBar1->hide();
    // An ordinary range takes the bar out of its busy mode.
    ProgressBar1->setRange(0, 100);
    BtnDetener->hide();
}

// Only asks and returns at once; the wait goes on until its owner calls TerminarEspera. The
// disabled button also records that the stop was already asked for, which DetenerProceso checks.
void TFrmFormaProcesos::Detener()
{
    Interrupcion::Solicitar();
    BtnDetener->setEnabled(false);
    MostrarEstado(SMsgDeteniendo);
}

// The status band is left out of the list, so the stop button can still be pressed during a run.
void TFrmFormaProcesos::SetEnProceso(bool enProceso)
{
    enProceso_ = enProceso;
    for (QWidget* w : {static_cast<QWidget*>(ScBFrm), static_cast<QWidget*>(PnlOkCancel),
                       static_cast<QWidget*>(MnMnuPrincipal)})
        w->setEnabled(!enProceso);
    // Deferred to the event loop, so the window does not close underneath the code that is still
    // finishing the run. The timer is dropped if the form is destroyed first.
    if (!enProceso && cierrePendiente_)
        QTimer::singleShot(0, this, &TFrmFormaProcesos::CerrarSiPendiente);
}

// Does nothing outside a wait or when its stop was already requested.
void TFrmFormaProcesos::DetenerProceso()
{
    if (enEspera_ && BtnDetener->isEnabled())
        Detener();
}

// The close of the window the form sits in (its own, or the host's once embedded) goes through
// eventFilter; a new parent means a new window to watch.
void TFrmFormaProcesos::VigilarCierre()
{
    QWidget* ventana = window();
    if (ventana == ventanaVigilada_)
        return;
    // The QPointer is null when the old window was destroyed. A living one loses the filter, so
    // closing it no longer asks about this form's run.
    if (ventanaVigilada_)
        ventanaVigilada_->removeEventFilter(this);
    ventanaVigilada_ = ventana;
    ventana->installEventFilter(this);
}

bool TFrmFormaProcesos::event(QEvent* event)
{
    // Qt sends ParentChange after the move, so window() already gives the new window.
    if (event->type() == QEvent::ParentChange)
        VigilarCierre();
    return QWidget::event(event);
}

bool TFrmFormaProcesos::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != ventanaVigilada_ || event->type() != QEvent::Close || !enProceso_)
        return QWidget::eventFilter(watched, event);
    // Finishing the run silently, or quitting in the middle of it, would both leave the user
    // with a file they did not ask for.
    event->ignore();
    // While a close is pending, further attempts are swallowed without asking again.
    if (!cierrePendiente_ && MessageBoxes().Confirm(this, SMsgProcesoEnCurso)) {
        // Set before the stop, because a run that ended inside DetenerProceso would reach
        // SetEnProceso(false), which looks at this flag.
        cierrePendiente_ = true;
        DetenerProceso();
    }
    // True keeps the event from the window, whose own close handling could accept it.
    return true;
}

// Waits for the end messages of the stopped run before the window goes.
void TFrmFormaProcesos::CerrarSiPendiente()
{
    // Checked again because a new run may have started since the timer was set; the request then
    // waits for that run's end.
    if (!cierrePendiente_ || enProceso_)
        return;
    if (QApplication::activeModalWidget()) {
        // Polls every 50 ms until no modal window is open.
        QTimer::singleShot(50, this, &TFrmFormaProcesos::CerrarSiPendiente);
        return;
    }
    // Cleared first, so one request closes once. With enProceso_ false, eventFilter lets this
    // close through without a question.
    cierrePendiente_ = false;
    if (ventanaVigilada_)
        ventanaVigilada_->close();
}

// SPDX-License-Identifier: Apache-2.0
#include "progress/UINFOP50.h"

#include "suite/ui/EventGuard.h"
#include "suite/ui/FrmFormaProcesos.h"
#include "suite/ui/MessageBox.h"
#include "progress/Gauge.h"
#include "progress/TextosInfoP50.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionFocusRect>

#include <algorithm>
#include <utility>

namespace {

const QString SDeteniendoProceso = QStringLiteral("DETENIENDO EL PROCESO...");
const QString SProcesoTerminado = QStringLiteral("PROCESO TERMINADO");
const char* const kAutoSize = "AutoSize";

constexpr int kAnchoFormulario = 507;
constexpr int kAltoFormulario = 181;
constexpr int kTopeInternoGrupo = 15;   // first band inside GBTiempos, below its caption
constexpr int kMargenGrupo = 2;
constexpr int kSeparacion = 4;           // least gap between a caption and its value

QFrame* CrearPanel(QWidget* pPadre, const char* pNombre, const QRect& pArea)
{
    auto* panel = new QFrame(pPadre);
    panel->setObjectName(QLatin1String(pNombre));
    panel->setFrameShape(QFrame::NoFrame);
    panel->setGeometry(pArea);
    return panel;
}

// A group box with its caption on the frame's top line, as the form was drawn. The style's own
// frame runs below the caption, right across the first line of times at the form's positions.
class TGrupoTitulado : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        const QFontMetrics medidas(font());
        // An etched line: dark, then light one pixel inside.
        const QRect marco = rect().adjusted(0, medidas.height() / 2, -2, -2);
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawRect(marco);
        painter.setPen(palette().color(QPalette::Light));
        painter.drawRect(marco.translated(1, 1));
        const QRect titulo(6, 0, medidas.horizontalAdvance(title()), medidas.height());
        painter.fillRect(titulo, palette().window());
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(titulo, Qt::AlignLeft | Qt::AlignVCenter, title());
    }
};

// Keeps a value label clear of its caption where the font is wider than the form's: the value
// moves right (a fixed-size one keeps its right edge), never left of its own place.
void SepararDeSuTitulo(const QLabel* pTitulo, QLabel* pValor)
{
    const int izquierda = pTitulo->geometry().right() + 1 + kSeparacion;
    if (pValor->x() >= izquierda)
        return;
    if (pValor->minimumWidth() == pValor->maximumWidth()) {
        const int derecha = pValor->geometry().right();
        pValor->setFixedWidth(std::max(1, derecha + 1 - izquierda));
    }
    pValor->move(izquierda, pValor->y());
}

// A flat button of the form that shows the keyboard focus: the style draws none on flat
// buttons, so Tab between them was invisible.
class TBotonPlano : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPushButton::paintEvent(event);
        if (!hasFocus())
            return;
        QPainter painter(this);
        QStyleOptionFocusRect opcion;
        opcion.initFrom(this);
        opcion.rect = rect().adjusted(2, 2, -2, -2);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &opcion, &painter, this);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        painter.drawRect(rect().adjusted(1, 1, -2, -2));
    }
};

}  // namespace

TFrmInfoP50::TFrmInfoP50(QWidget* AOwner, TReloj pReloj)
    : QDialog(AOwner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), FReloj(std::move(pReloj))
{
    setObjectName(QStringLiteral("FrmInfoP50"));
    setWindowTitle(QStringLiteral("Información del Proceso"));
    QFont fuente(QStringLiteral("MS Sans Serif"));
    // Where the form's font is missing, narrow faces keep the labels within their fixed places.
    fuente.setFamilies({QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans Narrow"),
                        QStringLiteral("DejaVu Sans Condensed")});
    fuente.setPixelSize(11);
    setFont(fuente);
    setFixedSize(kAnchoFormulario, kAltoFormulario);
    CrearBandaSuperior();
    CrearBandaTiempos();
    CrearBandaBotones();
    FormCreate();
}

TFrmInfoP50::~TFrmInfoP50() = default;

// --- construction of the form ---------------------------------------------------------------

QLabel* TFrmInfoP50::CrearEtiqueta(QWidget* pPadre, const char* pNombre, const QRect& pArea,
                                   const QString& pTexto)
{
    auto* etiqueta = new QLabel(pTexto.isEmpty() ? QLatin1String(pNombre) : pTexto, pPadre);
    etiqueta->setObjectName(QLatin1String(pNombre));
    etiqueta->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    etiqueta->setGeometry(pArea);
    if (pArea.isEmpty()) {
        etiqueta->setProperty(kAutoSize, true);
        etiqueta->adjustSize();
    } else {
        // Fixed as in the form description; a new text then asks for no new layout.
        etiqueta->setFixedSize(pArea.size());
    }
    return etiqueta;
}

void TFrmInfoP50::CrearBandaSuperior()
{
    PSuperior = CrearPanel(this, "PSuperior", {0, 0, kAnchoFormulario, 89});
    LNombreItemActual = CrearEtiqueta(PSuperior, "LNombreItemActual", {8, 8, 331, 13});
    LItemActual = CrearEtiqueta(PSuperior, "LItemActual", {352, 8, 137, 13});
    LItemActual->setAlignment(Qt::AlignRight | Qt::AlignTop);
    QFont negrita = LItemActual->font();
    negrita.setBold(true);
    LItemActual->setFont(negrita);
    QPalette paleta = LItemActual->palette();
    paleta.setColor(QPalette::WindowText, QColor(0, 0, 128));   // navy
    LItemActual->setPalette(paleta);
    QLabel* mensaje = CrearEtiqueta(PSuperior, "LMensaje", {8, 24, 0, 0},
                                    QStringLiteral("Mensaje del Proceso:"));
    LMensajeDelProceso = CrearEtiqueta(PSuperior, "LMensajeDelProceso", {120, 24, 377, 13});
    SepararDeSuTitulo(mensaje, LMensajeDelProceso);
    QLabel* ultimo =
        CrearEtiqueta(PSuperior, "LUltimo", {8, 40, 0, 0}, QStringLiteral("Ultimo Error:"));
    LUltimoError = CrearEtiqueta(PSuperior, "LUltimoError", {72, 40, 417, 25});
    LUltimoError->setWordWrap(true);
    SepararDeSuTitulo(ultimo, LUltimoError);
    QLabel* errores = CrearEtiqueta(PSuperior, "LErrores", {8, 72, 0, 0},
                                    QStringLiteral("Número de errores producidos:"));
    LNumeroDeErroresProducidos =
        CrearEtiqueta(PSuperior, "LNumeroDeErroresProducidos", {160, 72, 0, 0});
    SepararDeSuTitulo(errores, LNumeroDeErroresProducidos);
}

void TFrmInfoP50::CrearBandaTiempos()
{
    GBTiempos = new TGrupoTitulado(QStringLiteral(" Estadísticas "), this);
    GBTiempos->setObjectName(QStringLiteral("GBTiempos"));
    GBTiempos->setGeometry(0, 89, kAnchoFormulario, 60);
    PSuperior1 = CrearPanel(GBTiempos, "PSuperior1", {2, 15, 503, 26});
    QLabel* ultimoT = CrearEtiqueta(PSuperior1, "LUltimoT", {5, -1, 0, 0},
                                    QStringLiteral("Ultimo tiempo Registrado:"));
    QLabel* transcurrido = CrearEtiqueta(PSuperior1, "LTmpTrn", {7, 12, 0, 0},
                                         QStringLiteral("Tiempo Transcurrido:"));
    LUltimoTiempo = CrearEtiqueta(PSuperior1, "LUltimoTiempo", {144, 0, 129, 13});
    LTiempoTranscurrido = CrearEtiqueta(PSuperior1, "LTiempoTranscurrido", {144, 12, 137, 13});
    SepararDeSuTitulo(ultimoT, LUltimoTiempo);
    SepararDeSuTitulo(transcurrido, LTiempoTranscurrido);
    PInferior1 = CrearPanel(GBTiempos, "PInferior1", {2, 41, 503, 17});
    GBarraDeAvance = new TGauge(PInferior1);
    GBarraDeAvance->setObjectName(QStringLiteral("GBarraDeAvance"));
    GBarraDeAvance->setGeometry(4, 2, 493, 11);
    // The percentage as tall as the bar and bold: at the form description's 8 pixels its digits
    // were some 6 pixels high.
    QFont fuente = font();
    fuente.setBold(true);
    fuente.setPixelSize(GBarraDeAvance->height());
    GBarraDeAvance->setFont(fuente);
    GBarraDeAvance->SetForeColor(clVerdeInicial);
}

QPushButton* TFrmInfoP50::CrearBoton(const char* pNombre, const QString& pTexto,
                                     const QRect& pArea, const QIcon& pIcono,
                                     void (TFrmInfoP50::*pManejador)())
{
    auto* boton = new TBotonPlano(pIcono, pTexto, PInferior);
    boton->setObjectName(QLatin1String(pNombre));
    boton->setFlat(true);
    boton->setAutoDefault(false);
    boton->setIconSize(QSize(16, 16));
    boton->setGeometry(pArea);
    connect(boton, &QPushButton::clicked, this, [this, pManejador] {
        Guard(this, [this, pManejador] { (this->*pManejador)(); });
    });
    return boton;
}

void TFrmInfoP50::CrearBandaBotones()
{
    PInferior = CrearPanel(this, "PInferior", {0, 149, kAnchoFormulario, 31});
    SBVerDetalles = CrearBoton("SBVerDetalles", QStringLiteral("&Ver Detalles"), {194, 5, 95, 25},
                               style()->standardIcon(QStyle::SP_FileDialogDetailedView),
                               &TFrmInfoP50::SBVerDetallesClick);
    BDetenerProceso = CrearBoton("BDetenerProceso", QStringLiteral("Detener Proceso"),
                                 {294, 5, 131, 25}, style()->standardIcon(QStyle::SP_BrowserStop),
                                 &TFrmInfoP50::BDetenerProcesoClick);
    BSalir = CrearBoton("BSalir", QStringLiteral("&Salir"), {430, 5, 75, 25},
                        style()->standardIcon(QStyle::SP_DialogCloseButton),
                        &TFrmInfoP50::BSalirClick);
}

void TFrmInfoP50::Realinear()
{
    int tope = 0;
    for (QWidget* banda : {static_cast<QWidget*>(PSuperior), static_cast<QWidget*>(GBTiempos),
                           static_cast<QWidget*>(PInferior)}) {
        if (banda->isHidden())
            continue;
        banda->move(0, tope);
        tope += banda->height();
    }
    int topeGrupo = kTopeInternoGrupo;
    for (QWidget* banda : {static_cast<QWidget*>(PSuperior1), static_cast<QWidget*>(PInferior1)}) {
        if (banda->isHidden())
            continue;
        banda->move(kMargenGrupo, topeGrupo);
        topeGrupo += banda->height();
    }
}

void TFrmInfoP50::CentrarEnPantalla()
{
    if (const QScreen* pantalla = screen()) {
        const QRect area = pantalla->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

// --- event handlers ---------------------------------------------------------------------------

void TFrmInfoP50::FormCreate()
{
    FVerDetalles = true;
}

void TFrmInfoP50::BDetenerProcesoClick()
{
    MensajeDelProceso(SDeteniendoProceso);
    FContinuarProceso = false;
}

void TFrmInfoP50::Detener()
{
    BDetenerProcesoClick();
}

void TFrmInfoP50::closeEvent(QCloseEvent* event)
{
    if (!BDetenerProceso->isEnabled()) {
        QDialog::closeEvent(event);
        return;
    }
    // Hidden, the run would go on with its stop button out of reach.
    event->ignore();
    if (!FContinuarProceso) {
        FOcultarAlFinalizar = true;
        return;
    }
    if (MessageBoxes().Confirm(this, TFrmFormaProcesos::SMsgProcesoEnCurso)) {
        FOcultarAlFinalizar = true;
        Detener();
    }
}

void TFrmInfoP50::BSalirClick()
{
    close();
}

void TFrmInfoP50::keyPressEvent(QKeyEvent* event)
{
    // Esc of a dialog would hide the window with the run going on and its stop button out of
    // reach: during a run it asks to stop, once the run is over it is the exit button.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (BSalir->isEnabled())
            BSalirClick();
        else
            close();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFrmInfoP50::SBVerDetallesClick()
{
    FVerDetalles = !FVerDetalles;
    const int signo = FVerDetalles ? 1 : -1;
    PSuperior->setVisible(FVerDetalles);
    PSuperior1->setVisible(FVerDetalles);
    setFixedHeight(height() + signo * (PSuperior->height() + PSuperior1->height()));
    GBTiempos->resize(GBTiempos->width(), GBTiempos->height() + signo * PSuperior1->height());
    Realinear();
}

// --- operations of a run ----------------------------------------------------------------------

TDateTime TFrmInfoP50::Ahora() const
{
    return FReloj ? FReloj() : Now();
}

void TFrmInfoP50::Mostrar(QLabel* pEtiqueta, const QString& pTexto)
{
    pEtiqueta->setText(pTexto);
    if (pEtiqueta->property(kAutoSize).toBool())
        pEtiqueta->adjustSize();
    pEtiqueta->repaint();   // fresh even between two event-processing points
}

void TFrmInfoP50::Inicializar(std::int32_t pCantidadDeRegistros, bool pResetAll)
{
    FUltimoRefresco.invalidate();   // a new stage is shown at once
    NombreItemActual(QString());
    FItemsAProcesar = pCantidadDeRegistros;
    AsignarItemActual(0);
    if (pResetAll) {
        AsignarNumeroDeErrores(0);
        UltimoError(QString());
        Mostrar(LUltimoTiempo, STextoUltimoTiempoInicial);
        Mostrar(LTiempoTranscurrido, STextoTiempoTranscurridoInicial);
        BSalir->setEnabled(false);
        BDetenerProceso->setEnabled(true);
        FHoraDeInicioTransAsignada = false;
        FContinuarProceso = true;
    }
    MensajeDelProceso(QString());
    GBarraDeAvance->SetMaxValue(pCantidadDeRegistros);   // a negative count is refused here
    GBarraDeAvance->SetProgress(0);
    FRampa.Iniciar(pCantidadDeRegistros);
    GBarraDeAvance->SetForeColor(FRampa.Color());
    if (!isVisible())
        CentrarEnPantalla();
    show();
    QCoreApplication::processEvents();
    FUltimoRefresco.invalidate();   // the first item of a stage is always shown
}

void TFrmInfoP50::MensajeDelProceso(const QString& Value)
{
    if (FContinuarProceso)
        Mostrar(LMensajeDelProceso, Value);
}

void TFrmInfoP50::UltimoError(const QString& Value)
{
    if (Value.isEmpty()) {
        Mostrar(LUltimoError, QString());
        return;
    }
    // The item named is the last one announced, shown or not; its label catches up with it.
    const QString nombre = FItemPendiente.Texto();
    if (LNombreItemActual->text() != nombre)
        Mostrar(LNombreItemActual, nombre);
    Mostrar(LUltimoError, nombre + QStringLiteral(": ") + Value);
    AsignarNumeroDeErrores(FNumeroDeErroresProducidos + 1);
}

bool TFrmInfoP50::RefrescoDebido()
{
    if (FIntervaloRefresco <= 0)
        return true;
    if (FUltimoRefresco.isValid() && FUltimoRefresco.elapsed() < FIntervaloRefresco)
        return false;
    FUltimoRefresco.start();
    return true;
}

void TFrmInfoP50::SetIntervaloRefresco(int pMilisegundos)
{
    FIntervaloRefresco = pMilisegundos;
    FUltimoRefresco.invalidate();
}

QString TFrmInfoP50::TItemPendiente::Texto() const
{
    return EsEmpleado ? TextoEmpleado(Identificacion, Nombre) : Nombre;
}

// Throttles the painting, never the state: every announcement records its item, counter and
// the process start; only the labels, the item's start time and the event processing wait for
// the next refresh.
void TFrmInfoP50::Anunciar(const TItemPendiente& pItem, std::int32_t pNumero)
{
    FItemPendiente = pItem;
    FItemActual = pNumero;
    if (!FHoraDeInicioTransAsignada) {
        FHoraDeInicioTrans = Ahora();
        FHoraDeInicioTransAsignada = true;
    }
    FRefrescar = RefrescoDebido();
    if (!FRefrescar)
        return;
    Mostrar(LNombreItemActual, pItem.Texto());
    AsignarItemActual(pNumero);
    FHoraDeInicioItem = Ahora();
    // The one point in a run where a click on the stop button reaches the window.
    QCoreApplication::processEvents();
}

void TFrmInfoP50::NombreItemActual(const QString& Value)
{
    Anunciar({Value}, FItemActual + 1);
}

void TFrmInfoP50::NombreItemActual(const QString& Value, std::int32_t pInRegActu)
{
    Anunciar({Value}, pInRegActu);
}

void TFrmInfoP50::EmpleadoActual(long double pIdentificacion, const QString& pNombre)
{
    Anunciar({pNombre, true, pIdentificacion}, FItemActual + 1);
}

void TFrmInfoP50::EmpleadoActual(long double pIdentificacion, const QString& pNombre,
                                 std::int32_t pInRegActu)
{
    Anunciar({pNombre, true, pIdentificacion}, pInRegActu);
}

void TFrmInfoP50::CompletarItem(int pProgreso)
{
    if (!FRefrescar) {
        // Between refreshes only the bar moves, repainting by whole percents; the counter beside
        // it moves with it, so the two never tell different stories.
        const int antes = GBarraDeAvance->PercentDone();
        GBarraDeAvance->SetProgress(pProgreso);
        if (GBarraDeAvance->PercentDone() != antes) AsignarItemActual(FItemActual);
        AvanzarColor();
        return;
    }
    MostrarUltimoTiempo();
    MostrarTiempoTranscurrido();
    GBarraDeAvance->SetProgress(pProgreso);   // the gauge clamps it to its maximum
    AvanzarColor();
}

void TFrmInfoP50::ItemActualTerminado()
{
    // Computed in 64 bits so a full bar at the largest count does not overflow.
    CompletarItem(int(std::min<qint64>(qint64(GBarraDeAvance->Progress()) + 1,
                                       GBarraDeAvance->MaxValue())));
}

void TFrmInfoP50::EmpleadoActualTerminado()
{
    ItemActualTerminado();
}

void TFrmInfoP50::EmpleadoActualTerminado(std::int32_t pInRegActu)
{
    CompletarItem(pInRegActu);
}

void TFrmInfoP50::Finalizar()
{
    // What a throttled run announced last.
    if (LNombreItemActual->text() != FItemPendiente.Texto())
        Mostrar(LNombreItemActual, FItemPendiente.Texto());
    AsignarItemActual(FItemActual);
    MostrarTiempoTranscurrido();
    MensajeDelProceso(SProcesoTerminado);
    BSalir->setEnabled(true);
    BDetenerProceso->setEnabled(false);
    GBarraDeAvance->SetForeColor(clAzulFinal);
    if (FOcultarAlFinalizar) {
        FOcultarAlFinalizar = false;
        hide();
    }
}

void TFrmInfoP50::AsignarItemActual(std::int32_t n)
{
    FItemActual = n;
    Mostrar(LItemActual, TextoItemActual(FItemActual, FItemsAProcesar));
}

void TFrmInfoP50::AsignarNumeroDeErrores(std::int32_t n)
{
    FNumeroDeErroresProducidos = n;
    Mostrar(LNumeroDeErroresProducidos, QString::number(n));
}

void TFrmInfoP50::MostrarUltimoTiempo()
{
    Mostrar(LUltimoTiempo, TextoUltimoTiempo(Ahora() - FHoraDeInicioItem));
}

void TFrmInfoP50::MostrarTiempoTranscurrido()
{
    Mostrar(LTiempoTranscurrido, TextoTiempoTranscurrido(Ahora() - FHoraDeInicioTrans));
}

void TFrmInfoP50::AvanzarColor()
{
    FRampa.Avanzar(GBarraDeAvance->Progress(), GBarraDeAvance->MaxValue());
    GBarraDeAvance->SetForeColor(FRampa.Color());
}

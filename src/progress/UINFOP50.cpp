#include "progress/UINFOP50.h"

#include "suite/ui/EventGuard.h"
#include "progress/Gauge.h"
#include "progress/TextosInfoP50.h"

#include <QCoreApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <utility>

namespace {

const QString SDeteniendoProceso = QStringLiteral("DETENIENDO EL PROCESO...");
const QString SProcesoTerminado = QStringLiteral("PROCESO TERMINADO");
const char* const kAutoSize = "AutoSize";

constexpr int kAnchoFormulario = 507;
constexpr int kAltoFormulario = 181;
constexpr int kTopeInternoGrupo = 15;   // first band inside GBTiempos, below its caption
constexpr int kMargenGrupo = 2;

QFrame* CrearPanel(QWidget* pPadre, const char* pNombre, const QRect& pArea)
{
    auto* panel = new QFrame(pPadre);
    panel->setObjectName(QLatin1String(pNombre));
    panel->setFrameShape(QFrame::NoFrame);
    panel->setGeometry(pArea);
    return panel;
}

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
    CrearEtiqueta(PSuperior, "LMensaje", {8, 24, 0, 0}, QStringLiteral("Mensaje del Proceso:"));
    LMensajeDelProceso = CrearEtiqueta(PSuperior, "LMensajeDelProceso", {120, 24, 377, 13});
    CrearEtiqueta(PSuperior, "LUltimo", {8, 40, 0, 0}, QStringLiteral("Ultimo Error:"));
    LUltimoError = CrearEtiqueta(PSuperior, "LUltimoError", {72, 40, 417, 25});
    LUltimoError->setWordWrap(true);
    CrearEtiqueta(PSuperior, "LErrores", {8, 72, 0, 0},
                  QStringLiteral("Número de errores producidos:"));
    LNumeroDeErroresProducidos =
        CrearEtiqueta(PSuperior, "LNumeroDeErroresProducidos", {160, 72, 0, 0});
}

void TFrmInfoP50::CrearBandaTiempos()
{
    GBTiempos = new QGroupBox(QStringLiteral(" Estadísticas "), this);
    GBTiempos->setObjectName(QStringLiteral("GBTiempos"));
    GBTiempos->setGeometry(0, 89, kAnchoFormulario, 60);
    PSuperior1 = CrearPanel(GBTiempos, "PSuperior1", {2, 15, 503, 26});
    CrearEtiqueta(PSuperior1, "LUltimoT", {5, -1, 0, 0}, QStringLiteral("Ultimo tiempo Registrado:"));
    CrearEtiqueta(PSuperior1, "LTmpTrn", {7, 12, 0, 0}, QStringLiteral("Tiempo Transcurrido:"));
    LUltimoTiempo = CrearEtiqueta(PSuperior1, "LUltimoTiempo", {144, 0, 129, 13});
    LTiempoTranscurrido = CrearEtiqueta(PSuperior1, "LTiempoTranscurrido", {144, 12, 137, 13});
    PInferior1 = CrearPanel(GBTiempos, "PInferior1", {2, 41, 503, 17});
    GBarraDeAvance = new TGauge(PInferior1);
    GBarraDeAvance->setObjectName(QStringLiteral("GBarraDeAvance"));
    GBarraDeAvance->setGeometry(4, 2, 493, 11);
    QFont fuente(QStringLiteral("MS Serif"));
    fuente.setPixelSize(8);
    GBarraDeAvance->setFont(fuente);
    GBarraDeAvance->SetForeColor(clVerdeInicial);
}

QPushButton* TFrmInfoP50::CrearBoton(const char* pNombre, const QString& pTexto,
                                     const QRect& pArea, const QIcon& pIcono,
                                     void (TFrmInfoP50::*pManejador)())
{
    auto* boton = new QPushButton(pIcono, pTexto, PInferior);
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

void TFrmInfoP50::BSalirClick()
{
    close();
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
    Mostrar(LUltimoError, LNombreItemActual->text() + QStringLiteral(": ") + Value);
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

bool TFrmInfoP50::SaltarAnuncio(std::int32_t pItem)
{
    FRefrescar = RefrescoDebido();
    if (!FRefrescar)
        FItemActual = pItem;   // the labels catch up at the next refresh
    return !FRefrescar;
}

void TFrmInfoP50::AnunciarItem(const QString& pNombre, std::int32_t pItem)
{
    Mostrar(LNombreItemActual, pNombre);
    AsignarItemActual(pItem);
    const TDateTime ahora = Ahora();
    if (!FHoraDeInicioTransAsignada) {
        FHoraDeInicioTrans = ahora;
        FHoraDeInicioTransAsignada = true;
    }
    FHoraDeInicioItem = ahora;
    // The one point in a run where a click on the stop button reaches the window.
    QCoreApplication::processEvents();
}

void TFrmInfoP50::NombreItemActual(const QString& Value)
{
    if (!SaltarAnuncio(FItemActual + 1))
        AnunciarItem(Value, FItemActual + 1);
}

void TFrmInfoP50::NombreItemActual(const QString& Value, std::int32_t pInRegActu)
{
    if (!SaltarAnuncio(pInRegActu))
        AnunciarItem(Value, pInRegActu);
}

void TFrmInfoP50::EmpleadoActual(long double pIdentificacion, const QString& pNombre)
{
    if (!SaltarAnuncio(FItemActual + 1))
        AnunciarItem(TextoEmpleado(pIdentificacion, pNombre), FItemActual + 1);
}

void TFrmInfoP50::EmpleadoActual(long double pIdentificacion, const QString& pNombre,
                                 std::int32_t pInRegActu)
{
    if (!SaltarAnuncio(pInRegActu))
        AnunciarItem(TextoEmpleado(pIdentificacion, pNombre), pInRegActu);
}

void TFrmInfoP50::CompletarItem(int pProgreso)
{
    if (!FRefrescar) {
        // Between refreshes only the bar's value moves; it repaints by whole percents.
        GBarraDeAvance->SetProgress(pProgreso);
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
    AsignarItemActual(FItemActual);   // the count a throttled run last skipped
    MostrarTiempoTranscurrido();
    MensajeDelProceso(SProcesoTerminado);
    BSalir->setEnabled(true);
    BDetenerProceso->setEnabled(false);
    GBarraDeAvance->SetForeColor(clAzulFinal);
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

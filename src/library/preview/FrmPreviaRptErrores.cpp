// SPDX-License-Identifier: Apache-2.0
#include "FrmPreviaRptErrores.h"

#include "DlgHojaRptErrores.h"

#include "suite/ui/EventGuard.h"
#include "suite/ui/SaveDialog.h"

#include <QComboBox>
#include <QIcon>
#include <QImage>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPageLayout>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

using R = TRenderRptErrores;

// The zoom list; the buttons step through it, so the list always names the zoom shown.
constexpr int PorcentajesZoom[] = {50, 75, 100, 125, 150, 200, 300};

// A tool button with its text, and the theme's icon beside it where the desktop has one.
QToolButton* Boton(QToolBar* barra, const char* nombre, const QString& texto, const QString& ayuda,
                   const char* icono = nullptr)
{
    // The toolbar is the button's parent and deletes it. An icon name the theme lacks leaves the
    // button with its text alone, instead of an empty space beside it.
    auto* b = new QToolButton(barra);
    b->setObjectName(QString::fromLatin1(nombre));
    b->setText(texto);
    b->setToolTip(ayuda);
    if (icono && QIcon::hasThemeIcon(QString::fromLatin1(icono))) {
        b->setIcon(QIcon::fromTheme(QString::fromLatin1(icono)));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    }
    barra->addWidget(b);
    return b;
}

}  // namespace

// The order matters: Paginar() comes first because CrearControles() needs the page count for the
// spin box and the label; AjustarAPantalla() measures the layout and the scroll area made there;
// Mostrar() paints into the finished controls.
TFrmPreviaRptErrores::TFrmPreviaRptErrores(TDatosRptErrores pDatos, QWidget* pOwner)
    : QDialog(pOwner), reporte_(std::make_unique<TRenderRptErrores>(std::move(pDatos)))
{
    setObjectName(QStringLiteral("FrmPreviaRptErrores"));
    setWindowTitle(QStringLiteral("Vista previa: ") + reporte_->Titulo());
    reporte_->Paginar();
    CrearControles();
    AjustarAPantalla();
    Mostrar();
}

// Defined here, where QPrinter is a complete type, as the smart pointer needs in order to delete
// it.
TFrmPreviaRptErrores::~TFrmPreviaRptErrores() = default;

// The window's width that shows the sheet whole at the zoom shown: the sheet, the layout's
// margins, the scroll area's frame and a vertical scroll bar, and a little room on each side.
int TFrmPreviaRptErrores::AnchoParaLaHoja() const
{
    const QMargins margenes = layout() ? layout()->contentsMargins() : QMargins();
    const int barra = area_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Millimetres to pixels at 96 dpi: Letter is 215.9 mm wide, so 215.9 / 25.4 * 96 = 816 at zoom
    // 1, and 1056 when turned to landscape.
    const double hoja = reporte_->TamanoMm().width() / 25.4 * 96 * zoom_;
    return int(std::ceil(hoja)) + margenes.left() + margenes.right() + 2 * area_->frameWidth() +
           barra + 16;
}

// 900 x 760, or wider for a wider sheet (a landscape page at zoom 1), where it fits; on a
// smaller screen (1366 x 768, or any at 144 dpi) the screen's available area less the frame the
// window manager adds, so the buttons stay in reach.
void TFrmPreviaRptErrores::AjustarAPantalla()
{
    // The parent's screen wins over the window's own, so on a desktop with several screens the
    // preview opens where the user is working.
    const QScreen* pantalla = screen();
    if (parentWidget() && parentWidget()->screen())
        pantalla = parentWidget()->screen();
    QSize tamano(std::max(900, AnchoParaLaHoja()), 760);
    if (pantalla) {
        const QRect area = pantalla->availableGeometry();
        // An estimate of the frame's height: the window has not been shown yet, so its real frame
        // can't be measured.
        const int marco = style()->pixelMetric(QStyle::PM_TitleBarHeight) + 8;
        // Each side is limited by itself. With an available area of 1366 x 728 and a marco of 32,
        // the limit is 1350 x 696 and 900 x 760 becomes 900 x 696.
        tamano = tamano.boundedTo(area.size() - QSize(16, marco));
        resize(tamano);
        move(area.center() - QPoint(tamano.width() / 2, (tamano.height() + marco) / 2)
             + QPoint(0, marco - 8));
        return;
    }
    resize(tamano);
}

void TFrmPreviaRptErrores::CrearControles()
{
    auto* barra = new QToolBar(this);
    barra->setObjectName(QStringLiteral("BarPrevia"));
    // Turns a method into a slot that runs it inside Guard; printing, page set-up and export go
    // through it. The method pointer f is captured by value, since the parameter is gone by the
    // time of the click.
    const auto guardado = [this](auto f) {
        return [this, f] { Guard(this, [&] { (this->*f)(); }); };
    };
    // The toolbar's buttons take no focus: their keys reach them from the keyboard.
    QToolButton* imprimir = Boton(barra, "BtnImprimir", QStringLiteral("Imprimir"),
                                  QStringLiteral("Imprimir en la impresora predeterminada (Ctrl+P)"),
                                  "document-print");
    imprimir->setShortcut(QKeySequence::Print);
    connect(imprimir, &QToolButton::clicked, this, guardado(&TFrmPreviaRptErrores::Imprimir));
    QToolButton* configurar =
        Boton(barra, "BtnConfigurar", QStringLiteral("Configurar página"),
              QStringLiteral("Papel, orientación y márgenes de la impresión (Ctrl+Mayús+P)"),
              "document-page-setup");
    configurar->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    connect(configurar, &QToolButton::clicked, this,
            guardado(&TFrmPreviaRptErrores::ConfigurarPagina));
    connect(Boton(barra, "BtnExportarPdf", QStringLiteral("Exportar PDF"),
                  QStringLiteral("Exportar a PDF"), "document-save-as"),
            &QToolButton::clicked, this, guardado(&TFrmPreviaRptErrores::Exportar));
    barra->addSeparator();

    // The four navigation buttons pass their target without checking it. On the first page "<"
    // asks for page -1; IrAPagina turns that into 0, sees no change and returns.
    connect(Boton(barra, "BtnPrimera", QStringLiteral("|<"), QStringLiteral("Primera página")),
            &QToolButton::clicked, this, [this] { IrAPagina(0); });
    connect(Boton(barra, "BtnAnterior", QStringLiteral("<"), QStringLiteral("Página anterior")),
            &QToolButton::clicked, this, [this] { IrAPagina(pagina_ - 1); });
    numero_ = new QSpinBox(barra);
    numero_->setObjectName(QStringLiteral("SpnPagina"));
    // The box counts from 1 while pagina_ counts from 0. The range is set before the signal is
    // connected, so this change triggers no page change while hoja_ does not exist yet.
    numero_->setRange(1, std::max(1, Paginas()));
    barra->addWidget(numero_);
    connect(numero_, &QSpinBox::valueChanged, this, [this](int n) { IrAPagina(n - 1); });
    total_ = new QLabel(QStringLiteral(" de %1 ").arg(Paginas()), barra);
    total_->setObjectName(QStringLiteral("LblPaginas"));
    barra->addWidget(total_);
    connect(Boton(barra, "BtnSiguiente", QStringLiteral(">"), QStringLiteral("Página siguiente")),
            &QToolButton::clicked, this, [this] { IrAPagina(pagina_ + 1); });
    connect(Boton(barra, "BtnUltima", QStringLiteral(">|"), QStringLiteral("Última página")),
            &QToolButton::clicked, this, [this] { IrAPagina(Paginas() - 1); });
    barra->addSeparator();

    connect(Boton(barra, "BtnAlejar", QStringLiteral("-"), QStringLiteral("Alejar")),
            &QToolButton::clicked, this, [this] { PasoDeZoom(-1); });
    zoomCombo_ = new QComboBox(barra);
    zoomCombo_->setObjectName(QStringLiteral("CmbZoom"));
    for (int porcentaje : PorcentajesZoom)
        zoomCombo_->addItem(QStringLiteral("%1%").arg(porcentaje), porcentaje / 100.0);
    // Negative: a fit, never equal to a zoom's factor.
    zoomCombo_->addItem(QStringLiteral("Ancho de página"), -int(TAjuste::Ancho));
    zoomCombo_->addItem(QStringLiteral("Página completa"), -int(TAjuste::Pagina));
    barra->addWidget(zoomCombo_);
    // The activated signal comes from the user's choice and not from setCurrentIndex, so Mostrar()
    // can move the list without ending up here again. A negative value is turned back into its
    // TAjuste; a positive one is the zoom factor.
    connect(zoomCombo_, &QComboBox::activated, this, [this](int i) {
        const double dato = zoomCombo_->itemData(i).toDouble();
        if (dato < 0)
            Ajustar(TAjuste(-qRound(dato)));
        else
            AsignarZoom(dato);
    });
    connect(Boton(barra, "BtnAcercar", QStringLiteral("+"), QStringLiteral("Acercar")),
            &QToolButton::clicked, this, [this] { PasoDeZoom(+1); });
    barra->addSeparator();

    buscar_ = new QLineEdit(barra);
    buscar_->setObjectName(QStringLiteral("EdtBuscar"));
    buscar_->setPlaceholderText(QStringLiteral("Buscar texto"));
    buscar_->setClearButtonEnabled(true);
    buscar_->setMaximumWidth(180);
    barra->addWidget(buscar_);
    connect(buscar_, &QLineEdit::returnPressed, this, [this] { BuscarSiguiente(); });
    connect(Boton(barra, "BtnBuscar", QStringLiteral("Buscar"), QStringLiteral("Buscar siguiente")),
            &QToolButton::clicked, this, [this] { BuscarSiguiente(); });
    barra->addSeparator();
    connect(Boton(barra, "BtnCerrar", QStringLiteral("Cerrar"),
                  QStringLiteral("Cerrar la vista previa"), "window-close"),
            &QToolButton::clicked, this, &QDialog::accept);

    area_ = new QScrollArea(this);
    area_->setObjectName(QStringLiteral("ScrPagina"));
    area_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    area_->setBackgroundRole(QPalette::Dark);
    // Created without a parent because setWidget() below takes ownership. The scroll area is not
    // set to resize its widget, so the label keeps the size Mostrar() gives it and the bars appear
    // when it doesn't fit.
    hoja_ = new QLabel;
    hoja_->setObjectName(QStringLiteral("LblHoja"));
    area_->setWidget(hoja_);

    estado_ = new QLabel(this);
    estado_->setObjectName(QStringLiteral("LblEstado"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->addWidget(barra);
    // The stretch factor gives the height left over to the page; the toolbar and the status line
    // keep theirs.
    layout->addWidget(area_, 1);
    layout->addWidget(estado_);
}

// Page units are scaled to 96 dpi times the zoom, and the image holds ratio times as many pixels
// for dense screens. Letter at zoom 1 with a ratio of 2 is an image of 1632 x 2112 pixels shown as
// 816 x 1056. The page and zoom are arguments, so the window's own state plays no part.
QImage TFrmPreviaRptErrores::ImagenPagina(int pPagina, double pZoom) const
{
    const double escala = pZoom * 96 / R::UnidadesPorPulgada;
    const qreal ratio = devicePixelRatioF();
    const QSizeF hoja = reporte_->TamanoMm();
    QImage imagen(QSize(qRound(R::Mm(hoja.width()) * escala * ratio),
                        qRound(R::Mm(hoja.height()) * escala * ratio)),
                  QImage::Format_RGB32);
    // Set before the painter is opened, so that drawing is done in logical pixels and escala needs
    // no ratio of its own.
    imagen.setDevicePixelRatio(ratio);
    // A new QImage has undefined contents, so without this the blank parts of the sheet would show
    // noise.
    imagen.fill(Qt::white);
    QPainter p(&imagen);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.scale(escala, escala);
    reporte_->DibujarPagina(p, pPagina);
    return imagen;
}

// The one place that brings the sheet, the page box, the zoom list and the status line into step
// with pagina_, zoom_ and ajuste_. Callers change those fields first and call this last.
void TFrmPreviaRptErrores::Mostrar()
{
    hoja_->setPixmap(QPixmap::fromImage(ImagenPagina(pagina_, zoom_)));
    hoja_->adjustSize();
    // Keeps setValue() from calling back into IrAPagina() through valueChanged.
    const QSignalBlocker bloqueo(numero_);
    numero_->setValue(pagina_ + 1);
    // findData() compares doubles for equality. It finds the entry because the list and
    // PasoDeZoom() both get their factor by dividing the same percentage by 100.0; a zoom computed
    // in another way could leave the list blank.
    zoomCombo_->setCurrentIndex(ajuste_ == TAjuste::Ninguno ? zoomCombo_->findData(zoom_)
                                                            : zoomCombo_->findData(-int(ajuste_)));
    estado_->setText(QStringLiteral("Página %1 de %2 · Zoom %3%")
                         .arg(pagina_ + 1)
                         .arg(Paginas())
                         .arg(qRound(zoom_ * 100)));
}

// Requires at least one page, since std::clamp needs its upper bound not to be below the lower. Of
// 5 pages, a request for 5 gives 4; a request for the page already shown does not repaint.
void TFrmPreviaRptErrores::IrAPagina(int pPagina)
{
    const int nueva = std::clamp(pPagina, 0, Paginas() - 1);
    if (nueva == pagina_) return;
    pagina_ = nueva;
    Mostrar();
}

void TFrmPreviaRptErrores::Ajustar(TAjuste pAjuste)
{
    // Stored before ZoomDeAjuste() is called, because that method reads it. It stays set, so later
    // changes of window size or paper compute the zoom again.
    ajuste_ = pAjuste;
    if (ajuste_ == TAjuste::Ninguno)
        return;
    zoom_ = ZoomDeAjuste();
    Mostrar();
}

double TFrmPreviaRptErrores::ZoomDeAjuste() const
{
    // The page at zoom 1 is the paper's size at 96 dpi; the scroll bar may take its width.
    const double ancho = reporte_->TamanoMm().width() / 25.4 * 96;
    const double alto = reporte_->TamanoMm().height() / 25.4 * 96;
    const QSize vista = area_->viewport()->size();
    const int barra = area_->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // With a viewport of 900 x 680 and a scroll bar of 16, Letter gives (900 - 16 - 8) / 816 =
    // 1.07 by width and (680 - 8) / 1056 = 0.64 by height; the whole page takes the smaller.
    const double porAncho = (vista.width() - barra - 8) / ancho;
    const double porPagina = std::min(porAncho, (vista.height() - 8) / alto);
    // The lower limit also catches a viewport so small that the subtractions above leave zero or
    // less.
    return std::clamp(ajuste_ == TAjuste::Ancho ? porAncho : porPagina, 0.1, 3.0);
}

// While a fit is active the zoom follows the window. A resize can arrive before the controls
// exist, hence the test of area_.
void TFrmPreviaRptErrores::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (ajuste_ != TAjuste::Ninguno && area_) {
        const double zoom = ZoomDeAjuste();
        // Rendering a page is costly, so changes up to half a percent are skipped: 1.070 to 1.073
        // keeps the image, 1.070 to 1.080 draws it again.
        if (std::abs(zoom - zoom_) > 0.005) {
            zoom_ = zoom;
            Mostrar();
        }
    }
}

// Choosing a zoom ends any fit, so resizing the window no longer changes it. The limits are the
// ends of the list, 0.5 and 3.0.
void TFrmPreviaRptErrores::AsignarZoom(double pZoom)
{
    ajuste_ = TAjuste::Ninguno;
    zoom_ = std::clamp(pZoom, PorcentajesZoom[0] / 100.0, std::end(PorcentajesZoom)[-1] / 100.0);
    Mostrar();
}

void TFrmPreviaRptErrores::PasoDeZoom(int pSentido)
{
    // The nearest entry beyond the current zoom, in the direction asked.
    const int actual = qRound(zoom_ * 100);
    // Relies on PorcentajesZoom being in ascending order. From a fitted 87%, going up stops at the
    // first larger entry, 100; going down keeps overwriting destino and ends with the last smaller
    // one, 75. With no entry beyond, destino stays at the current zoom and AsignarZoom() limits
    // it: 40 going down becomes 50.
    int destino = actual;
    for (int porcentaje : PorcentajesZoom) {
        if (pSentido > 0 && porcentaje > actual) {
            destino = porcentaje;
            break;
        }
        if (pSentido < 0 && porcentaje < actual) destino = porcentaje;
    }
    AsignarZoom(destino / 100.0);
}

// Looks from the page after the current one, wraps round and tries the current page last: of 4
// pages, from index 2 the order is 3, 0, 1, 2. Repeating a search therefore moves on to the next
// page with a match. Pages are searched one at a time, so text split by a page break is not found.
bool TFrmPreviaRptErrores::Buscar(const QString& pStTexto)
{
    reporte_->Resaltar(pStTexto);
    // An empty text is contained in any string and would match the next page, so it stops here. No
    // repaint is done; BuscarSiguiente() handles that case itself.
    if (pStTexto.isEmpty()) return false;
    for (int i = 1; i <= Paginas(); ++i) {
        const int pagina = (pagina_ + i) % Paginas();
        if (reporte_->TextoPagina(pagina).contains(pStTexto, Qt::CaseInsensitive)) {
            pagina_ = pagina;
            Mostrar();
            return true;
        }
    }
    // Draws again even without a match, so that highlights of the previous search leave the sheet.
    Mostrar();
    return false;
}

void TFrmPreviaRptErrores::BuscarSiguiente()
{
    const QString texto = buscar_->text();
    if (texto.isEmpty()) {
        reporte_->Resaltar({});
        Mostrar();
        return;
    }
    // Buscar() comes before the message because its Mostrar() writes the page and zoom to the same
    // label and would overwrite it.
    if (Buscar(texto))
        estado_->setText(QStringLiteral("«%1» en la página %2").arg(texto).arg(pagina_ + 1));
    else
        estado_->setText(QStringLiteral("No se encontró «%1».").arg(texto));
}

// Uses the path as given and asks nothing; the dialog and the extension are handled in Exportar().
void TFrmPreviaRptErrores::ExportarPdf(const QString& pStArchivo)
{
    EscribirPdfRptErrores(*reporte_, pStArchivo);
}

void TFrmPreviaRptErrores::Exportar()
{
    const std::optional<QString> archivo = FileDialogs().GetSaveFileName(
        this, QStringLiteral("Exportar a PDF"), QStringLiteral("ReporteErrores.pdf"),
        QStringLiteral("Archivos PDF (*.pdf)"));
    if (!archivo) return;
    // The comparison ignores case: "informe" becomes "informe.pdf", while "informe.PDF" stays as
    // it is.
    const QString pdf = archivo->endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive)
                            ? *archivo
                            : *archivo + QStringLiteral(".pdf");
    ExportarPdf(pdf);
    // Not reached if the export throws, so the label does not announce a file that failed.
    estado_->setText(QStringLiteral("Exportado a %1").arg(pdf));
}

// If the printer's paper or orientation differs from the report's, the report is paginated again
// for it first, which also changes the preview. isEquivalentTo() compares the dimensions, so the
// same size under another name does not count as a difference.
void TFrmPreviaRptErrores::ImprimirEn(QPrinter& pImpresora)
{
    const QPageLayout hoja = pImpresora.pageLayout();
    if (!hoja.pageSize().isEquivalentTo(reporte_->Pagina().pageSize()) ||
        hoja.orientation() != reporte_->Pagina().orientation())
        AsignarPagina(hoja);
    reporte_->Imprimir(pImpresora);
}

// The printer starts as the system's default printer, on Letter paper.
static std::unique_ptr<QPrinter> NuevaImpresora()
{
    auto impresora = std::make_unique<QPrinter>(QPrinter::HighResolution);
    impresora->setPageSize(QPageSize(QPageSize::Letter));
    // Puts the origin at the paper's corner instead of the printable area's, so positions on the
    // printed page match those on the sheet in the preview.
    impresora->setFullPage(true);
    return impresora;
}

void TFrmPreviaRptErrores::Imprimir()
{
    // Created on first use and then kept, so that choices made in the page set-up are there when
    // printing, and the other way round.
    if (!impresora_) impresora_ = NuevaImpresora();
    QPrintDialog dialogo(impresora_.get(), this);
    // ImprimirEn() passes no page range to the report, so the dialog does not offer one.
    dialogo.setOption(QAbstractPrintDialog::PrintPageRange, false);
    if (dialogo.exec() != QDialog::Accepted) return;
    ImprimirEn(*impresora_);
}

void TFrmPreviaRptErrores::ConfigurarPagina()
{
    if (!impresora_) impresora_ = NuevaImpresora();
    // Without a printer installed the system's page set-up refuses to open: the report's own
    // asks for the paper and the orientation, and the printer (a PDF file) takes them.
    if (impresora_->outputFormat() != QPrinter::NativeFormat) {
        TDlgHojaRptErrores dialogo(impresora_->pageLayout(), this);
        if (dialogo.exec() != QDialog::Accepted) return;
        // This dialog returns its choice and has to be copied into the printer; QPageSetupDialog
        // in the other branch changes the printer directly. Both then meet at AsignarPagina().
        impresora_->setPageLayout(dialogo.Pagina());
    } else {
        QPageSetupDialog dialogo(impresora_.get(), this);
        if (dialogo.exec() != QDialog::Accepted) return;
    }
    AsignarPagina(impresora_->pageLayout());
}

// Changes the paper, breaks the report into pages again and refreshes the controls that depend on
// the count. With a single page avance is 0, which avoids dividing by zero.
void TFrmPreviaRptErrores::AsignarPagina(const QPageLayout& pPagina)
{
    // Where the current page stands in the report, kept across the new page breaks.
    const double avance = Paginas() > 1 ? double(pagina_) / (Paginas() - 1) : 0;
    reporte_->AsignarPagina(pPagina);
    reporte_->Paginar();
    // Index 4 of 9 pages is 4 / 8 = 0.5, which among 13 pages gives index 6. The first page stays
    // first and the last stays last.
    pagina_ = qRound(avance * (Paginas() - 1));
    {
        // A smaller range can change the box's value by itself, and the signal would move the
        // preview off the page just computed. The range must be set before Mostrar(), or the new
        // number would be cut to the old maximum.
        const QSignalBlocker bloqueo(numero_);
        numero_->setRange(1, Paginas());
    }
    total_->setText(QStringLiteral(" de %1 ").arg(Paginas()));
    if (ajuste_ != TAjuste::Ninguno) zoom_ = ZoomDeAjuste();
    Mostrar();
    // A sheet now wider than the window (portrait to landscape) widens it, as far as the screen
    // allows, instead of hiding the page's right side.
    if (ajuste_ == TAjuste::Ninguno) Ensanchar();
}

// Wider for the sheet where it is wider than the window, as far as the screen allows, centred
// across it again; the height and the window's top stay as they are.
void TFrmPreviaRptErrores::Ensanchar()
{
    const QRect area = screen()->availableGeometry();
    // Leaves 16 pixels of the screen's width free; a sheet wider than that is reached with the
    // scroll bar.
    const int ancho = std::min(AnchoParaLaHoja(), area.width() - 16);
    // Returns when there is nothing to gain, so a window the user has made wider is not narrowed.
    if (ancho <= width()) return;
    // The window's real side borders, taken from its frame geometry. In an area 1920 wide, a width
    // of 1090 with a marco of 2 puts the left edge at (1920 - 1090 - 2) / 2 = 414.
    const int marco = frameGeometry().width() - width();
    resize(ancho, height());
    move(area.left() + (area.width() - ancho - marco) / 2, y());
}

// SPDX-License-Identifier: Apache-2.0
#include "RenderRptErrores.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <utility>

namespace {

using R = TRenderRptErrores;

// Sizes are given in pixels at 96 per inch: ten report units each.
constexpr double UnidadesPorPixel = R::UnidadesPorPulgada / 96;

const double MargenMm = 10;
const double AnchoUtilCartaMm = R::AnchoPaginaMm - 2 * MargenMm;  // 195.9
// A4's: the narrowest width the header and the footer fit in side by side.
const double AnchoUtilMinimoMm = 190;
const double AltoCabeceraMm = 25;
const double AltoBandaMm = 6;
const double TextoArribaMm = 1;
const double AltoTextoMm = 5;
const double AltoPieMm = 4;
const QColor Relleno(233, 233, 233);  // 15329769
// The gap a text frame keeps between its border and its text.
const double HolguraX = 2 * UnidadesPorPixel;

QFont Arial(int pixeles, bool negrita = false, bool cursiva = false)
{
    QFont f(QStringLiteral("Arial"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(static_cast<int>(pixeles * UnidadesPorPixel));
    f.setBold(negrita);
    f.setItalic(cursiva);
    // Layout in design metrics, so that every device breaks lines at the same places.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

const int PixelesDatos = 13;  // Arial 10 pt, the report's default text

// Positions are in millimetres from the left margin, but baseY is in report units from the top of
// the sheet. An xMm of 40 lands 50 mm from the sheet's edge, at about 1890 units.
QRectF Marco(double xMm, double yMm, double anchoMm, double altoMm, double baseY = 0)
{
    return {R::Mm(MargenMm + xMm), baseY + R::Mm(yMm), R::Mm(anchoMm), R::Mm(altoMm)};
}

// Height a text needs in a frame of the given width, at least the frame's own height.
double AltoQueCrece(const QString& texto, const QFont& fuente, const QRectF& marco)
{
    const QFontMetricsF fm(fuente);
    const QRectF r =
        fm.boundingRect(QRectF(0, 0, marco.width(), 1e9), Qt::TextWordWrap | Qt::AlignLeft, texto);
    return std::max(marco.height(), r.height());
}

void Texto(QPainter* p, const QRectF& marco, const QFont& fuente, const QString& texto,
           int alineacion = Qt::AlignLeft | Qt::AlignTop)
{
    if (!p) return;
    p->setFont(fuente);
    p->setPen(Qt::black);
    p->drawText(marco, alineacion | Qt::TextWordWrap, texto);
}

}  // namespace

TRenderRptErrores::TRenderRptErrores(TDatosRptErrores datos)
    : datos_(std::move(datos)), logo_(QImage::fromData(datos_.Logo)),
      doc_(std::make_unique<QTextDocument>())
{
    doc_->setDocumentMargin(0);
    doc_->setDefaultFont(Arial(PixelesDatos));
    doc_->setUndoRedoEnabled(false);
    AsignarPagina(
        QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
}

void TRenderRptErrores::AsignarPagina(const QPageLayout& pagina)
{
    pagina_ = QPageLayout(pagina.pageSize(), pagina.orientation(), QMarginsF(0, 0, 0, 0));
    tamanoMm_ = pagina_.fullRect(QPageLayout::Millimeter).size();
    // Letter's own figures, so that its pages come out exactly as they always did.
    if (pagina_.pageSize().id() == QPageSize::Letter)
        tamanoMm_ = pagina_.orientation() == QPageLayout::Portrait
                        ? QSizeF(AnchoPaginaMm, AltoPaginaMm)
                        : QSizeF(AltoPaginaMm, AnchoPaginaMm);
    const double util = tamanoMm_.width() - 2 * MargenMm;
    reduccion_ = util < AnchoUtilMinimoMm && util > 0 ? util / AnchoUtilMinimoMm : 1;
    doc_->setTextWidth(Mm(AnchoUtilMm()) - 2 * HolguraX);
    docDe_ = {-1, -1, 0};  // the entry laid out last was for the old width
    inicios_.clear();
}

double TRenderRptErrores::AnchoUtilMm() const
{
    return tamanoMm_.width() / reduccion_ - 2 * MargenMm;
}

double TRenderRptErrores::CorrimientoMm() const { return AnchoUtilMm() - AnchoUtilCartaMm; }

void TRenderRptErrores::ReducirPintor(QPainter& painter) const
{
    if (reduccion_ != 1) painter.scale(reduccion_, reduccion_);
}

TRenderRptErrores::~TRenderRptErrores() = default;

QString TRenderRptErrores::HtmlDeEntrada(const QString& texto)
{
    // Everything is escaped first and then just the bare b, i and u tags are turned back, so other
    // markup prints as written. An entity typed in the text has its ampersand escaped again and
    // does not match.
    QString html = texto.toHtmlEscaped();
    static const QRegularExpression etiqueta(QStringLiteral("&lt;(/?)([biuBIU])&gt;"));
    html.replace(etiqueta, QStringLiteral("<\\1\\2>"));
    // The pair goes first, or a CRLF would become two line breaks.
    html.replace(QLatin1String("\r\n"), QLatin1String("\n"))
        .replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return QStringLiteral("<p style=\"white-space: pre-wrap\">") + html + QStringLiteral("</p>");
}

TRenderRptErrores::TPosicion TRenderRptErrores::Normalizar(TPosicion p) const
{
    // Steps over finished and empty bands: with 3 rows in the first band, row 3 becomes row 0 of
    // the second. Past the last band the result is exactly Fin, which the loops compare with.
    while (p.Banda < 2 && p.Fila >= datos_.Bandas[static_cast<size_t>(p.Banda)].Cantidad())
        p = {p.Banda + 1, 0, 0};
    return p.Banda >= 2 ? Fin() : p;
}

void TRenderRptErrores::PrepararEntrada(const TPosicion& p)
{
    // Linea is left out of the test, so an entry that continues on the next page keeps its layout.
    // A row whose text changed would not be reloaded, hence the need for unchanged datasets.
    if (docDe_.Banda == p.Banda && docDe_.Fila == p.Fila) return;
    const QString texto = datos_.Bandas[static_cast<size_t>(p.Banda)].Texto(p.Fila);
    // Most entries carry no tag: plain text lays out the same, without parsing HTML.
    if (texto.contains(QLatin1Char('<')))
        doc_->setHtml(HtmlDeEntrada(texto));
    else
        doc_->setPlainText(QString(texto)
                               .replace(QLatin1String("\r\n"), QLatin1String("\n"))
                               .replace(QLatin1Char('\r'), QLatin1Char('\n')));
    lineas_.clear();
    QAbstractTextDocumentLayout* layout = doc_->documentLayout();
    for (QTextBlock b = doc_->begin(); b.isValid(); b = b.next()) {
        const QPointF origen = layout->blockBoundingRect(b).topLeft();
        const QTextLayout* l = b.layout();
        for (int i = 0; i < l->lineCount(); ++i) {
            const QRectF r = l->lineAt(i).rect().translated(origen);
            lineas_.push_back({r.top(), r.bottom()});
        }
    }
    // LlenarPagina reads the line at pos.Linea without a check, so an entry must have at least
    // one.
    if (lineas_.isEmpty()) lineas_.push_back({0, QFontMetricsF(doc_->defaultFont()).height()});
    docDe_ = {p.Banda, p.Fila, 0};
}

double TRenderRptErrores::DibujarCabecera(QPainter* p, int pagina)
{
    const double y0 = Mm(MargenMm);
    if (p && !logo_.isNull()) {
        // A millimetre of air keeps the picture off the company name beside it.
        const QRectF marco = Marco(0, 0, 40, AltoCabeceraMm, y0).adjusted(0, 0, -Mm(1), -Mm(1));
        QSizeF tam = QSizeF(logo_.size()).scaled(marco.size(), Qt::KeepAspectRatio);
        QRectF destino(QPointF(), tam);
        destino.moveCenter(marco.center());
        p->drawImage(destino, logo_);
    }
    const QFont f13 = Arial(13, true);
    const QFont f11 = Arial(11, true);
    // What sits on the right keeps to the right margin; the texts between grow with the sheet.
    const double c = CorrimientoMm();
    const QRectF empresa = Marco(40, 3, 120 + c, 5, y0);
    const double alto = AltoQueCrece(datos_.Empresa, f13, empresa);
    Texto(p, QRectF(empresa.topLeft(), QSizeF(empresa.width(), alto)), f13, datos_.Empresa);
    // What lies below the company name moves down as far as the name grew.
    const double crece = alto - empresa.height();
    Texto(p, Marco(110 + c, 8, 50, 4, y0 + crece), f11, QStringLiteral("NIT: ") + datos_.Nit);
    Texto(p, Marco(40, 12, 120 + c, 4, y0 + crece), f11, datos_.Titulo);
    Texto(p, Marco(40, 16, 120 + c, 4, y0 + crece), f11, datos_.Definicion);
    const QFont f8 = Arial(8, true);
    const int centro = Qt::AlignLeft | Qt::AlignVCenter;
    Texto(p, Marco(170 + c, 8, 26, 4, y0), f8, QStringLiteral("Página: %1").arg(pagina + 1),
          centro);
    Texto(p, Marco(170 + c, 12, 26, 4, y0), f8, QStringLiteral("Fecha: ") + datos_.Fecha, centro);
    Texto(p, Marco(170 + c, 16, 26, 4, y0), f8, QStringLiteral("Hora: ") + datos_.Hora, centro);
    return y0 + std::max(Mm(AltoCabeceraMm), Mm(20) + crece);
}

void TRenderRptErrores::DibujarPie(QPainter& p)
{
    const double y = Mm(AltoHojaMm() - MargenMm - AltoPieMm);
    const double c = CorrimientoMm();
    const QFont f = Arial(11);
    const int centro = Qt::AlignVCenter;
    Texto(&p, Marco(0, 0, 40, AltoPieMm, y), f, QStringLiteral("ZelmoR: ") + datos_.Programa,
          Qt::AlignRight | centro);
    Texto(&p, Marco(60, 0, 50, AltoPieMm, y), f, QStringLiteral("Usuario: ") + datos_.Usuario,
          Qt::AlignLeft | centro);
    Texto(&p, Marco(110 + c, 0, 50, AltoPieMm, y), f, QStringLiteral("Zelmor by Quenta"),
          Qt::AlignLeft | centro);
    Texto(&p, Marco(160 + c, 0, 36, AltoPieMm, y), Arial(11, false, true),
          QStringLiteral("Norvanta"), Qt::AlignLeft | centro);
}

TRenderRptErrores::TPosicion TRenderRptErrores::LlenarPagina(TPosicion desde, int pagina,
                                                             QPainter* p)
{
    double y = DibujarCabecera(p, pagina);
    const double limite = Mm(AltoHojaMm() - MargenMm - AltoPieMm);
    if (p) DibujarPie(*p);
    TPosicion pos = Normalizar(desde);
    bool algoEnPagina = false;
    while (!(pos == Fin())) {
        PrepararEntrada(pos);
        const bool primera = pos.Linea == 0;
        const double arriba = primera ? Mm(TextoArribaMm) : 0;
        const double base = lineas_[pos.Linea].first;
        // The lines that fit between here and the footer.
        int hasta = pos.Linea;
        while (hasta < lineas_.size() && y + arriba + lineas_[hasta].second - base <= limite)
            ++hasta;
        if (hasta == pos.Linea) {
            if (algoEnPagina) break;  // the entry starts on the next page
            hasta = pos.Linea + 1;    // a line taller than a page: print it anyway
        }
        const bool ultima = hasta == lineas_.size();
        double alto = arriba + lineas_[hasta - 1].second - base;
        if (ultima && primera) {
            // A whole entry: the band's 6 mm at least (its text frame of 5 mm grows).
            alto = std::max(Mm(AltoBandaMm), alto + Mm(AltoBandaMm - AltoTextoMm - TextoArribaMm));
            if (y + alto > limite && algoEnPagina) break;
        }
        if (p) {
            const QRectF banda(Mm(MargenMm), y, Mm(AnchoUtilMm()), alto);
            // Line numbers of a band count from 1: odd lines are the first, third, ...
            if (pos.Fila % 2 == 0) p->fillRect(banda, Relleno);
            p->save();
            p->translate(Mm(MargenMm) + HolguraX, y + arriba - base);
            const QRectF recorte(0, base, doc_->textWidth(), lineas_[hasta - 1].second - base);
            DibujarEntrada(*p, recorte, pos.Linea);
            p->restore();
        }
        y += alto;
        algoEnPagina = true;
        if (!ultima) {
            pos.Linea = hasta;
            break;
        }
        pos = Normalizar({pos.Banda, pos.Fila + 1, 0});
    }
    return pos;
}

void TRenderRptErrores::DibujarEntrada(QPainter& p, const QRectF& recorte, int desde)
{
    QAbstractTextDocumentLayout::PaintContext contexto;
    // The layout draws every line that touches its clip, and a line clipped out of sight would
    // still be text in a PDF (found twice by a search): the clip it is given stops a hair
    // inside the first and the last line, which their neighbours only touch.
    const double pelo = std::min(1.0, (lineas_[desde].second - lineas_[desde].first) / 4);
    contexto.clip = recorte.adjusted(0, pelo, 0, -pelo);
    contexto.palette.setColor(QPalette::Text, Qt::black);
    if (!resaltado_.isEmpty()) {
        QTextCharFormat marca;
        marca.setBackground(QColor(255, 220, 80));
        for (QTextCursor c = doc_->find(resaltado_); !c.isNull(); c = doc_->find(resaltado_, c))
            contexto.selections.push_back({c, marca});
    }
    p.setClipRect(recorte, Qt::IntersectClip);
    doc_->documentLayout()->draw(&p, contexto);
}

int TRenderRptErrores::Paginar()
{
    inicios_.clear();
    TPosicion pos = Normalizar({});
    // The test comes last so that an empty report still gets one page, with header and footer.
    do {
        inicios_.push_back(pos);
        pos = LlenarPagina(pos, static_cast<int>(inicios_.size()) - 1, nullptr);
    } while (!(pos == Fin()));
    return Paginas();
}

void TRenderRptErrores::DibujarPagina(QPainter& painter, int pagina)
{
    if (pagina < 0 || pagina >= inicios_.size()) return;
    painter.save();
    ReducirPintor(painter);
    LlenarPagina(inicios_[pagina], pagina, &painter);
    painter.restore();
}

void TRenderRptErrores::Imprimir(QPagedPaintDevice& dispositivo)
{
    // What is printed or exported carries no search marks.
    const QString resaltado = std::exchange(resaltado_, QString());
    const auto restaurar = qScopeGuard([&] { resaltado_ = resaltado; });
    QPainter painter(&dispositivo);
    const double escala = dispositivo.logicalDpiX() / UnidadesPorPulgada;
    // The device's origin is its printable area: the report draws on the whole sheet.
    const QPageLayout pagina = dispositivo.pageLayout();
    const QRectF util = pagina.paintRectPixels(dispositivo.logicalDpiX());
    TPosicion pos = Normalizar({});
    for (int n = 0;; ++n) {
        if (n > 0) dispositivo.newPage();
        painter.save();
        painter.translate(-util.left(), -util.top());
        painter.scale(escala, escala);
        ReducirPintor(painter);
        pos = LlenarPagina(pos, n, &painter);
        painter.restore();
        if (pos == Fin()) break;
    }
}

QString TRenderRptErrores::TextoPagina(int pagina)
{
    if (pagina < 0 || pagina >= inicios_.size()) return {};
    QStringList partes{datos_.Empresa, datos_.Nit, datos_.Titulo, datos_.Definicion};
    const TPosicion fin = pagina + 1 < inicios_.size() ? inicios_[pagina + 1] : Fin();
    for (TPosicion p = inicios_[pagina]; !(p == Fin());) {
        if (p.Banda == fin.Banda && p.Fila == fin.Fila && fin.Linea == 0) break;
        PrepararEntrada(p);
        partes << doc_->toPlainText();
        if (p.Banda == fin.Banda && p.Fila == fin.Fila) break;
        p = Normalizar({p.Banda, p.Fila + 1, 0});
    }
    return partes.join(QLatin1Char('\n'));
}

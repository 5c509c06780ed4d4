// SPDX-License-Identifier: Apache-2.0
// TRenderRptErrores: the error report laid out on Qt's painting classes, without a report
// engine: Letter portrait unless another sheet is given (any size, either orientation), 10 mm
// margins, the page header (logo, company, NIT, title, definition,
// page, date, time), two data bands of simple-HTML entries (the process's own list, then the
// log rows) with a light grey fill on odd lines, and the page footer. Entries break across
// pages at line boundaries. On a wider sheet the widths grow and what sits on the right keeps
// to the right margin; the footer sits at the foot of the sheet, and its height sets the lines
// a page holds. A sheet narrower than A4 gets the report reduced to fit, never cut or overlaid.
// Layout runs in fixed units of 1/960 inch whatever the device, so the screen, the printer and
// the PDF break pages at the same places. The renderer holds no page: it remembers where each
// page starts (a few integers a page) and lays a page out again when it is drawn, so memory
// does not grow with the rows printed. The entries are read through functions, never copied.
// Needs a QGuiApplication (fonts). One thread; does not own what the functions read.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QPageLayout>
#include <QString>
#include <QVector>

#include <array>
#include <functional>
#include <memory>

class QPagedPaintDevice;
class QPainter;
class QRectF;
class QTextDocument;

// One data band: how many entries it has and the text of each (0-based).
struct TBandaRptErrores {
    std::function<int()> Cantidad;
    std::function<QString(int)> Texto;
};

struct TDatosRptErrores {
    QByteArray Logo;     // BMP_REPO: any picture format Qt reads; empty: none
    QString Empresa;     // NOM_EMPR
    QString Nit;         // NIT_EMPR
    QString Titulo;      // gStTituloReporte
    QString Definicion;  // gStRptDefinicion
    QString Programa;    // gStNomProg
    QString Usuario;     // gStCodUsua
    QString Fecha;       // print date and time as the report shows them
    QString Hora;
    std::array<TBandaRptErrores, 2> Bandas;  // the in-memory list, then the log rows
};

class TRenderRptErrores {
public:
    static constexpr double UnidadesPorPulgada = 960;
    static constexpr double AnchoPaginaMm = 215.9;
    static constexpr double AltoPaginaMm = 279.4;
    static double Mm(double mm) { return mm * UnidadesPorPulgada / 25.4; }

    explicit TRenderRptErrores(TDatosRptErrores datos);
    ~TRenderRptErrores();

    // The sheet to lay the report out on: its paper and orientation (its margins are the
    // report's own). Paginar again afterwards.
    void AsignarPagina(const QPageLayout& pagina);
    // The sheet, without margins, and its size in millimetres as it lies.
    const QPageLayout& Pagina() const { return pagina_; }
    QSizeF TamanoMm() const { return tamanoMm_; }

    // Lays the whole report out once to find where its pages start; at least one page.
    int Paginar();
    int Paginas() const { return static_cast<int>(inicios_.size()); }
    const QString& Titulo() const { return datos_.Titulo; }

    // Draws page pagina (0-based, after Paginar) with the painter in report units (the caller
    // scales it from 1/960 inch of the sheet to its device).
    void DibujarPagina(QPainter& painter, int pagina);

    // Renders every page to the device, one page at a time, without paginating first. The
    // device's sheet must be the one given to AsignarPagina.
    void Imprimir(QPagedPaintDevice& dispositivo);

    // The plain text of the entries on page pagina and of its header, for a search.
    QString TextoPagina(int pagina);
    // Text marked (without case) wherever an entry shows it on screen; empty: none.
    void Resaltar(const QString& texto) { resaltado_ = texto; }

    // An entry's stored text as the simple HTML the report prints: <b>, <i> and <u> act as
    // tags, everything else is shown as written, line ends break lines, blanks are kept.
    static QString HtmlDeEntrada(const QString& texto);

private:
    struct TPosicion {
        int Banda = 0;
        int Fila = 0;
        int Linea = 0;  // first line of the entry still to print
        bool operator==(const TPosicion&) const = default;
    };
    TPosicion Fin() const { return {2, 0, 0}; }
    TPosicion Normalizar(TPosicion p) const;
    // Fills one page from `desde`; draws when painter is given. Returns where the next starts.
    TPosicion LlenarPagina(TPosicion desde, int pagina, QPainter* painter);
    double DibujarCabecera(QPainter* painter, int pagina);
    void DibujarPie(QPainter& painter);
    void PrepararEntrada(const TPosicion& p);
    // The prepared entry's lines within recorte, the first of them line desde.
    void DibujarEntrada(QPainter& painter, const QRectF& recorte, int desde);

    // Geometry of the layout, in millimetres of the layout (the sheet's over reduccion_).
    double AnchoUtilMm() const;
    double AltoHojaMm() const { return tamanoMm_.height() / reduccion_; }
    // How far what keeps to the right margin moves from where Letter portrait has it.
    double CorrimientoMm() const;
    void ReducirPintor(QPainter& painter) const;

    TDatosRptErrores datos_;
    QPageLayout pagina_;
    QSizeF tamanoMm_;
    double reduccion_ = 1;  // below 1 on a sheet narrower than A4
    QImage logo_;   // decoded once: every page draws it
    QString resaltado_;
    QVector<TPosicion> inicios_;
    // The entry laid out last, reused while a page walks its lines.
    std::unique_ptr<QTextDocument> doc_;
    TPosicion docDe_{-1, -1, 0};
    QVector<QPair<double, double>> lineas_;  // top and bottom of each line of doc_
};

// Writes the report as a PDF on the renderer's sheet, page by page, beside the file and renamed over it when
// complete. Raises EInOutError when the file cannot be written; the old file then stays.
void EscribirPdfRptErrores(TRenderRptErrores& pReporte, const QString& pStArchivo);

// SPDX-License-Identifier: Apache-2.0
// TRenderRptErrores: the error report laid out on Qt's painting classes, without a report
// engine: Letter paper, 10 mm margins, the page header (logo, company, NIT, title, definition,
// page, date, time), two data bands of simple-HTML entries (the process's own list, then the
// log rows) with a light grey fill on odd lines, and the page footer. Entries break across
// pages at line boundaries.
// Layout runs in fixed units of 1/960 inch whatever the device, so the screen, the printer and
// the PDF break pages at the same places. The renderer holds no page: it remembers where each
// page starts (a few integers a page) and lays a page out again when it is drawn, so memory
// does not grow with the rows printed. The entries are read through functions, never copied.
// Needs a QGuiApplication (fonts). One thread; does not own what the functions read.
#pragma once

#include <QByteArray>
#include <QImage>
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

    // Lays the whole report out once to find where its pages start; at least one page.
    int Paginar();
    int Paginas() const { return static_cast<int>(inicios_.size()); }
    const QString& Titulo() const { return datos_.Titulo; }

    // Draws page pagina (0-based, after Paginar) with the painter in report units (the caller
    // scales it from 1/960 inch to its device).
    void DibujarPagina(QPainter& painter, int pagina);

    // Renders every page to the device, one page at a time, without paginating first.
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

    TDatosRptErrores datos_;
    QImage logo_;   // decoded once: every page draws it
    QString resaltado_;
    QVector<TPosicion> inicios_;
    // The entry laid out last, reused while a page walks its lines.
    std::unique_ptr<QTextDocument> doc_;
    TPosicion docDe_{-1, -1, 0};
    QVector<QPair<double, double>> lineas_;  // top and bottom of each line of doc_
};

// Writes the report as a Letter PDF, page by page, beside the file and renamed over it when
// complete. Raises EInOutError when the file cannot be written; the old file then stays.
void EscribirPdfRptErrores(TRenderRptErrores& pReporte, const QString& pStArchivo);

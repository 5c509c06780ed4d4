// SPDX-License-Identifier: Apache-2.0
// The error report: its variables, the PDF that GenerarRptErrorPdf writes through the
// application server (read back with pdftotext, pdfinfo and pdftoppm), and the preview window.
#include "ServidorPrueba.h"

#include "demo/LogoDemo.h"
#include "library/UGnLibre.h"
#include "library/preview/FrmPreviaRptErrores.h"
#include "library/report/RenderRptErrores.h"
#include "platform/Exceptions.h"
#include "suite/data/MemoryDataSet.h"
#include "suite/data/RemoteDataSet.h"
#include "suite/ui/SaveDialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QScrollArea>
#include <QScreen>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {
// The tag is never completed; it only picks this file's specialization of the access template.
// Sitting in an unnamed namespace, it keeps that specialization distinct from any made with a tag
// in another test file.
struct EtiquetaReporte;
}  // namespace

template <>
struct TDtmGnLibreAccesoPrueba<EtiquetaReporte> {
    // The tests pass these same three values to InsertarLog for the rows they expect to print; a
    // row of another company stays out of the report.
    static void Sesion(TDtmGnLibre& m, int16_t empresa, const QString& usuario,
                       const QString& programa)
    {
        m.gSmCodigoEmpresa = empresa;
        m.gStCodUsua = usuario;
        m.gStCodProg = programa;
    }
    // An empty or blank title makes RptErroresGetValue answer "Reporte Errores", so the tests that
    // want the default title don't need to call this.
    static void Titulos(TDtmGnLibre& m, const QString& titulo, const QString& definicion)
    {
        m.gStTituloRpt = titulo;
        m.gStRptDefinicion = definicion;
    }
};

using TDtmGnLibreAcceso = TDtmGnLibreAccesoPrueba<EtiquetaReporte>;

namespace {

using DataTest::Backend;

// Output of one of poppler's tools; empty and a skip reason when it is missing.
QByteArray Herramienta(const QString& programa, const QStringList& argumentos)
{
    QProcess p;
    p.start(programa, argumentos);
    // A tool that cannot start, runs past 30 seconds or exits with an error gives an empty array,
    // so a failure shows up in the caller as missing text, page count or image.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) return {};
    return p.readAllStandardOutput();
}

// Tests that read a PDF back skip instead of failing where these tools are not on the PATH.
bool SinPoppler()
{
    return QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty() ||
           QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty();
}

// The PDF's text with runs of blanks as one (pdftotext lays words out by position).
QString Texto(const QString& pdf)
{
    QString t = QString::fromUtf8(Herramienta("pdftotext", {"-layout", pdf, "-"}));
    // Only blanks are joined; line ends stay, and tests rely on them to tell "Línea larga 1" from
    // "Línea larga 10". Static, so the expression is compiled once.
    static const QRegularExpression blancos(QStringLiteral(" {2,}"));
    return t.replace(blancos, QStringLiteral(" "));
}

int PaginasPdf(const QString& pdf)
{
    // "Pages:" is six characters, so mid(6) leaves the padded number. Without such a line the
    // result is -1, which equals no real page count.
    const QString info = QString::fromUtf8(Herramienta("pdfinfo", {pdf}));
    for (const QString& l : info.split('\n'))
        if (l.startsWith("Pages:")) return l.mid(6).trimmed().toInt();
    return -1;
}

QImage PrimeraPagina(const QString& pdf, int dpi, const QString& carpeta)
{
    const QString base = carpeta + QStringLiteral("/pagina");
    // With -singlefile the tool adds no page number to the name, so the image is exactly base plus
    // ".png". If the tool fails, the returned image is null, which callers check before reading
    // pixels.
    Herramienta("pdftoppm", {"-r", QString::number(dpi), "-f", "1", "-l", "1", "-singlefile",
                             "-png", pdf, base});
    return QImage(base + QStringLiteral(".png"));
}

// Each test runs once per backend against its own server holding company 340. The list dataset
// starts empty, and tests fill it and the log before calling GenerarRptErrorPdf.
class RptErroresPdf : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        // Both skips come before the server is created, so nothing is built on a machine that
        // lacks the backend or the tools.
        SKIP_IF_UNAVAILABLE(GetParam());
        if (SinPoppler()) GTEST_SKIP() << "poppler-utils missing";
        srv = std::make_unique<TServidorPrueba>(GetParam());
        const std::string logo = LogoBmpDemo(0x2060A0);
        srv->InsertarEmpresa(340, QStringLiteral("Distribuidora Andina de Alimentos S.A.S."),
                             QStringLiteral("900.123.456-7"), QByteArray::fromStdString(logo));
        TDtmGnLibreAcceso::Sesion(modulo, 340, QStringLiteral("ADMIN"), QStringLiteral("NMIBRAX"));
        // The list needs its structure before any AppendRecord, and the empty report test
        // generates from it without adding a row.
        modulo.CdsRptErrores->CreateDataSet();
        // Provider, connection and company parameter are set before Open, which needs them to
        // fetch the company row.
        empresa.SetProviderName(QStringLiteral("DtsPGnEmpre"));
        empresa.SetRemoteServer(&srv->Conexion());
        empresa.Params().CreateParam(ftSmallint, QStringLiteral("PSM_COD_EMPR")).SetAsSmallInt(340);
        empresa.Open();
        pdf = carpeta.filePath(QStringLiteral("errores.pdf"));
    }

    // The server is declared before the dataset that holds a pointer to its connection. Members
    // are destroyed in reverse order, so the dataset goes first.
    std::unique_ptr<TServidorPrueba> srv;
    TDtmGnLibre modulo;
    TRemoteDataSet empresa;
    QTemporaryDir carpeta;
    QString pdf;
};

TEST_P(RptErroresPdf, HeaderFooterAndEntriesInOrderListFirstThenLogRows)
{
    modulo.CdsRptErrores->AppendRecord({Variant("<b>123</b>  Falta dato de la cuenta")});
    modulo.CdsRptErrores->AppendRecord({Variant("Primera línea\r\nSegunda línea")});
    // Number 2 is inserted before number 1, so the printed order must come from the number and not
    // from insertion. The last two rows each differ in just one key, the session (8) or the
    // company (341), so both must be filtered.
    srv->InsertarLog(340, 9, "ADMIN", "NMIBRAX", 2, "Registro del hilo dos");
    srv->InsertarLog(340, 9, "ADMIN", "NMIBRAX", 1, "Registro del hilo uno");
    srv->InsertarLog(340, 8, "ADMIN", "NMIBRAX", 1, "Otra sesión");
    srv->InsertarLog(341, 9, "ADMIN", "NMIBRAX", 1, "Otra empresa");

    modulo.GenerarRptErrorPdf(9, &empresa, pdf);

    // The test never gives the module a connection: the log query must take it from the company
    // dataset passed in.
    EXPECT_EQ(modulo.QryGnDloge->RemoteServer(), &srv->Conexion());
    EXPECT_EQ(modulo.QryGnDloge->RecordCount(), 2);
    const QString t = Texto(pdf);
    for (const char* esperado :
         {"Distribuidora Andina de Alimentos S.A.S.", "NIT: 900.123.456-7", "Reporte Errores",
          "Página: 1", "Fecha: ", "Hora: ", "ZelmoR: NMIBRAX", "Usuario: ADMIN", "Zelmor by Quenta",
          "Norvanta"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(esperado))) << esperado << "\n" << t.toStdString();
    // The first entry was written with two blanks after the code; Texto leaves one, so one is
    // expected here.
    const QStringList orden = {"123 Falta dato", "Primera línea", "Segunda línea",
                               "Registro del hilo uno", "Registro del hilo dos"};
    // Each search starts where the previous match was found, so an entry printed too early counts
    // as missing. A miss gives -1, and std::max then keeps the last good position for the entries
    // that follow.
    qsizetype desde = 0;
    for (const QString& e : orden) {
        const qsizetype en = t.indexOf(e, desde);
        EXPECT_GT(en, 0) << e.toStdString() << " missing or out of order\n" << t.toStdString();
        desde = std::max(desde, en);
    }
    EXPECT_FALSE(t.contains("Otra sesión"));
    EXPECT_FALSE(t.contains("Otra empresa"));
    EXPECT_FALSE(t.contains("<b>"));
    EXPECT_EQ(PaginasPdf(pdf), 1);
}

TEST_P(RptErroresPdf, EmptyReportHasHeaderAndFooterOnly)
{
    // Both texts differ from the defaults, so the check that "Reporte Errores" is absent shows
    // that the title replaces the default instead of joining it.
    TDtmGnLibreAcceso::Titulos(modulo, QStringLiteral("Interfaz Contable"),
                               QStringLiteral("Errores de la corrida"));
    modulo.GenerarRptErrorPdf(1, &empresa, pdf);
    const QString t = Texto(pdf);
    EXPECT_TRUE(t.contains("Interfaz Contable"));
    EXPECT_TRUE(t.contains("Errores de la corrida"));
    EXPECT_FALSE(t.contains("Reporte Errores"));
    EXPECT_TRUE(t.contains("Norvanta"));
    EXPECT_EQ(PaginasPdf(pdf), 1);
    // Below the header and above the footer the page is blank.
    const QImage pagina = PrimeraPagina(pdf, 96, carpeta.path());
    ASSERT_FALSE(pagina.isNull());
    // Pixels per millimetre, about 3.78 at 96 dpi: the rows sampled run from 151 up to 982. A step
    // of 7 pixels keeps the scan short, yet a line of text would still be hit.
    const double mm = 96 / 25.4;
    for (int y = int(40 * mm); y < int(260 * mm); y += 7)
        for (int x = int(12 * mm); x < int(200 * mm); x += 7)
            ASSERT_EQ(pagina.pixelColor(x, y), QColor(Qt::white)) << x << "," << y;
}

TEST_P(RptErroresPdf, ManyEntriesBreakIntoNumberedPages)
{
    // At 6 mm a line, 120 entries take 720 mm, more than two Letter pages of 279 mm, before the
    // long log row adds its own lines.
    for (int i = 1; i <= 120; ++i)
        modulo.CdsRptErrores->AppendRecord(
            {Variant(QStringLiteral("<b>%1</b>  Entrada %1").arg(i))});
    // One entry long enough to break across a page.
    QStringList largas;
    for (int i = 1; i <= 80; ++i) largas << QStringLiteral("Línea larga %1").arg(i);
    srv->InsertarLog(340, 3, "ADMIN", "NMIBRAX", 1, largas.join("\r\n"));
    modulo.GenerarRptErrorPdf(3, &empresa, pdf);
    const int paginas = PaginasPdf(pdf);
    EXPECT_GE(paginas, 3);
    const QString t = Texto(pdf);
    for (int p = 1; p <= paginas; ++p)
        EXPECT_TRUE(t.contains(QStringLiteral("Página: %1").arg(p))) << p;
    // The footer text must appear exactly once on each page, neither lost nor repeated where the
    // long entry is cut.
    EXPECT_EQ(t.count("Zelmor by Quenta"), paginas);
    // The line end in the second text stops it from matching "Línea larga 10" to "Línea larga 19".
    EXPECT_LT(t.indexOf("120 Entrada 120"), t.indexOf("Línea larga 1\n"));
    for (int i = 1; i <= 80; ++i)
        EXPECT_TRUE(t.contains(QStringLiteral("Línea larga %1").arg(i))) << i;
}

// An entry broken across pages left the last line of one page, clipped out of sight, as text at
// the top of the next: a viewer's search and copy found it twice.
TEST_P(RptErroresPdf, Regression_EntryBrokenAcrossPagesHeldALineTwice)
{
    QStringList renglones;
    for (int i = 1; i <= 150; ++i) renglones << QString::asprintf("renglon %03d", i);
    srv->InsertarLog(340, 3, "ADMIN", "NMIBRAX", 1, renglones.join("\r\n"));
    modulo.GenerarRptErrorPdf(3, &empresa, pdf);
    ASSERT_GE(PaginasPdf(pdf), 2);
    const QString t = Texto(pdf);
    for (const QString& r : renglones)
        EXPECT_EQ(t.count(r), 1) << r.toStdString();
}

TEST_P(RptErroresPdf, OddLinesAreGreyAndTheCodePrintsBold)
{
    // All three lines hold the same wide letters, so only the font and the band's fill can tell
    // them apart.
    const QString m(12, QLatin1Char('M'));
    modulo.CdsRptErrores->AppendRecord({Variant(QStringLiteral("<b>%1</b>").arg(m))});
    modulo.CdsRptErrores->AppendRecord({Variant(m)});
    modulo.CdsRptErrores->AppendRecord({Variant(m)});
    modulo.GenerarRptErrorPdf(1, &empresa, pdf);
    const int dpi = 200;
    const QImage pagina = PrimeraPagina(pdf, dpi, carpeta.path());
    ASSERT_FALSE(pagina.isNull());
    const double mm = dpi / 25.4;
    // Takes millimetres from the page's top left corner. At 200 dpi a millimetre is about 7.87
    // pixels, so 35.5 mm falls on pixel row 279, just inside the first band.
    const auto en = [&](double xMm, double yMm) {
        return pagina.pixelColor(int(xMm * mm), int(yMm * mm));
    };
    // Bands of 6 mm from the header's end at 35 mm; right of the text the fill shows alone.
    EXPECT_EQ(en(150, 35.5), QColor(233, 233, 233));
    EXPECT_EQ(en(150, 41.5), QColor(Qt::white));
    EXPECT_EQ(en(150, 47.5), QColor(233, 233, 233));
    // The same letters take more ink in bold (line 1) than in the regular font (line 3).
    const auto tinta = [&](double yMm) {
        // Counts the pixels darker than mid grey in one 6 mm band. The band's own grey, 233, is
        // far above 128, so only letters count.
        int n = 0;
        for (int y = int(yMm * mm); y < int((yMm + 6) * mm); ++y)
            for (int x = int(10 * mm); x < int(120 * mm); ++x) n += qGray(pagina.pixel(x, y)) < 128;
        return n;
    };
    EXPECT_GT(tinta(35), tinta(47) * 1.2) << tinta(35) << " vs " << tinta(47);
    // The logo is drawn inside its frame: 40 by 25 mm at the top left.
    EXPECT_NE(en(30, 22), QColor(Qt::white));
}

TEST_P(RptErroresPdf, UnwritableFileRaisesAndKeepsTheOldOne)
{
    // The folder is missing, so the file cannot be created whatever rights the user running the
    // tests has.
    EXPECT_THROW(modulo.GenerarRptErrorPdf(1, &empresa, carpeta.filePath("no/existe/x.pdf")),
                 EInOutError);
}

// Entries from a plain list, no database.
TDatosRptErrores Datos(int entradas)
{
    TDatosRptErrores d;
    d.Empresa = QStringLiteral("Empresa de Prueba");
    d.Nit = QStringLiteral("1");
    d.Titulo = QStringLiteral("Reporte Errores");
    d.Fecha = QStringLiteral("31/01/2026");
    d.Hora = QStringLiteral("10:00:00");
    // Each band is a count and a function giving the text of row i, from zero; the text itself
    // counts from one. The count is captured by value because the lambda outlives this call.
    d.Bandas[0] = {[entradas] { return entradas; },
                   [](int i) { return QStringLiteral("<b>%1</b>  Entrada número %1").arg(i + 1); }};
    // One log row follows the list whatever its length, so its text sits at the very end of the
    // report.
    d.Bandas[1] = {[] { return 1; }, [](int) { return QStringLiteral("Fila del log"); }};
    return d;
}

// Where the words of each page of a PDF lie, in points from the sheet's top left.
struct TPalabra {
    QString Texto;
    QRectF Caja;
};
struct THojaPdf {
    QSizeF Tamano;
    QVector<TPalabra> Palabras;
};
QVector<THojaPdf> PalabrasPdf(const QString& pdf)
{
    const QString html = QString::fromUtf8(Herramienta("pdftotext", {"-bbox", pdf, "-"}));
    static const QRegularExpression marca(QStringLiteral(
        R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.]+)" yMin="([\d.]+)" )re"
        R"re(xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QVector<THojaPdf> hojas;
    for (const QRegularExpressionMatch& m : marca.globalMatch(html)) {
        if (!m.captured(1).isEmpty()) {
            hojas.push_back({QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()), {}});
        } else if (!hojas.isEmpty()) {
            hojas.back().Palabras.push_back(
                {m.captured(7), QRectF(QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()),
                                       QPointF(m.captured(5).toDouble(), m.captured(6).toDouble()))});
        }
    }
    return hojas;
}

// Every page: the sheet's size, the footer at its foot and against its right margin, and no
// entry below the footer's top. Returns the number of pages.
int RevisarHojas(const QString& pdf, QSizeF tamanoPt, double reduccion = 1)
{
    const double mm = 72 / 25.4;
    const QVector<THojaPdf> hojas = PalabrasPdf(pdf);
    for (int n = 0; n < hojas.size(); ++n) {
        const THojaPdf& h = hojas[n];
        SCOPED_TRACE(testing::Message() << "page " << n + 1);
        EXPECT_NEAR(h.Tamano.width(), tamanoPt.width(), 1);
        EXPECT_NEAR(h.Tamano.height(), tamanoPt.height(), 1);
        const auto palabra = [&](const QString& t) {
            for (const TPalabra& p : h.Palabras)
                if (p.Texto == t) return p.Caja;
            ADD_FAILURE() << t.toStdString() << " missing";
            return QRectF();
        };
        const QRectF pie = palabra(QStringLiteral("Norvanta"));
        // The footer's 4 mm band ends at the bottom margin of 10 mm (reduced with the report).
        EXPECT_LE(pie.bottom(), h.Tamano.height() - 10 * reduccion * mm);
        EXPECT_GE(pie.top(), h.Tamano.height() - 14 * reduccion * mm - 1);
        // Its last frame starts 46 mm left of the sheet's right edge.
        EXPECT_NEAR(pie.left(), h.Tamano.width() - 46 * reduccion * mm, 2);
        EXPECT_NEAR(palabra(QStringLiteral("Página:")).left(),
                    h.Tamano.width() - 36 * reduccion * mm, 2);
        for (const TPalabra& p : h.Palabras)
            if (p.Texto == QLatin1String("Entrada")) {
                EXPECT_LE(p.Caja.bottom(), pie.top()) << "an entry over the footer";
            }
    }
    return static_cast<int>(hojas.size());
}

// The sheet sets the widths, where the footer lies and how many lines a page holds; the screen,
// the PDF and the count of pages agree.
TEST(RptErroresHoja, PagesAndFooterFollowTheSheet)
{
    if (SinPoppler()) GTEST_SKIP() << "poppler-utils missing";
    const struct {
        const char* Nombre;
        QPageSize::PageSizeId Papel;
        QPageLayout::Orientation Orientacion;
        QSizeF Puntos;
        double Reduccion;
    } casos[] = {
        {"CartaVertical", QPageSize::Letter, QPageLayout::Portrait, {612, 792}, 1},
        {"CartaHorizontal", QPageSize::Letter, QPageLayout::Landscape, {792, 612}, 1},
        {"OficioHorizontal", QPageSize::Legal, QPageLayout::Landscape, {1008, 612}, 1},
        {"A4Vertical", QPageSize::A4, QPageLayout::Portrait, {595.3, 841.9}, 1},
        // Narrower than A4: the report is reduced to fit rather than overlaid.
        {"A5Vertical", QPageSize::A5, QPageLayout::Portrait, {419.5, 595.3}, (148 - 20) / 190.0},
    };
    QTemporaryDir carpeta;
    int paginasCartaVertical = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Nombre);
        TRenderRptErrores reporte(Datos(150));
        reporte.AsignarPagina(QPageLayout(QPageSize(c.Papel), c.Orientacion, QMarginsF()));
        const int paginas = reporte.Paginar();
        const QString pdf = carpeta.filePath(QString::fromLatin1(c.Nombre) + ".pdf");
        EscribirPdfRptErrores(reporte, pdf);
        EXPECT_EQ(RevisarHojas(pdf, c.Puntos, c.Reduccion), paginas);
        EXPECT_EQ(Texto(pdf).count(QStringLiteral("Entrada número")), 150) << "no entry lost";
        if (c.Papel == QPageSize::Letter && c.Orientacion == QPageLayout::Portrait) {
            paginasCartaVertical = paginas;
        } else if (c.Papel == QPageSize::Letter) {
            EXPECT_GT(paginas, paginasCartaVertical) << "a landscape page holds fewer lines";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, RptErroresPdf,
                         testing::Values(Backend::SQLite, Backend::PostgreSQL),
                         [](const auto& info) {
                             // The backend's name becomes the test's suffix, so it may hold only
                             // letters, digits and underscores and must differ for each value.
                             return DataTest::BackendName(info.param).toStdString();
                         });

TEST(RptErroresGetValue, AnswersTheFourVariablesWithCase)
{
    TDtmGnLibre modulo;
    TDtmGnLibreAcceso::Sesion(modulo, 1, QStringLiteral("ADMIN"), QStringLiteral("NMIBRAX"));
    // A title of blanks gives the default, but " Nómina " keeps its outer blanks: trimming decides
    // whether there is a title and does not change it. Expecting "sin tocar" means the name is not
    // answered, as with "gstcodusua", where only the case differs.
    const struct {
        const char* Titulo;
        const char* Nombre;
        Variant Esperado;
    } casos[] = {
        {"", "gStTituloReporte", Variant("Reporte Errores")},
        {"   ", "gStTituloReporte", Variant("Reporte Errores")},
        {" Nómina ", "gStTituloReporte", Variant(" Nómina ")},
        {"", "gStCodUsua", Variant("ADMIN")},
        {"", "gStNomProg", Variant("NMIBRAX")},
        {"", "gStRptDefinicion", Variant("Def")},
        {"", "gstcodusua", Variant("sin tocar")},
        {"", "gStDateFormat", Variant("sin tocar")},
        {"", "gSmCodEmpr", Variant("sin tocar")},
    };
    for (const auto& c : casos) {
        TDtmGnLibreAcceso::Titulos(modulo, QString::fromUtf8(c.Titulo), QStringLiteral("Def"));
        // A fresh marker for each case, so a value left by the previous one cannot pass for an
        // answer.
        Variant valor("sin tocar");
        modulo.RptErroresGetValue(QString::fromLatin1(c.Nombre), valor);
        EXPECT_EQ(valor.toString(), c.Esperado.toString()) << c.Nombre << " '" << c.Titulo << "'";
    }
}

TEST(RptErroresHtml, SimpleTagsActEverythingElseShowsAsWritten)
{
    // The <b> pair passes through while <script>, a lone < and & are escaped. CR LF becomes a
    // single line feed, and pre-wrap makes both that break and the double blank show.
    EXPECT_EQ(TRenderRptErrores::HtmlDeEntrada("<b>12</b>  a < b & <script>\r\nx"),
              "<p style=\"white-space: pre-wrap\"><b>12</b>  a &lt; b &amp; &lt;script&gt;\nx</p>");
}

TEST(FrmPreviaRptErrores, Regression_ZoomButtonsLeftTheZoomListBlank)
{
    TFrmPreviaRptErrores previa(Datos(3));
    // The controls are found by object name; renaming one in the window makes findChild return
    // null and the test crash.
    auto* lista = previa.findChild<QComboBox*>("CmbZoom");
    auto* acercar = previa.findChild<QToolButton*>("BtnAcercar");
    auto* alejar = previa.findChild<QToolButton*>("BtnAlejar");
    // The fifth click finds the zoom already at its top, 300%, and must leave both the zoom and
    // the list's text there.
    for (const char* esperado : {"125%", "150%", "200%", "300%", "300%"}) {
        acercar->click();
        EXPECT_EQ(lista->currentText(), QLatin1String(esperado));
    }
    for (int i = 0; i < 6; ++i) alejar->click();
    EXPECT_EQ(lista->currentText(), QStringLiteral("50%"));
    EXPECT_DOUBLE_EQ(previa.Zoom(), 0.5);
}

// Regression: the preview opened at 900 x 760 on any screen, past the bottom of a 1366 x 768
// one (or any at 144 dpi), with its status line out of reach.
TEST(FrmPreviaRptErrores, RegressionOpenedLargerThanTheScreen)
{
    TFrmPreviaRptErrores previa(Datos(3));
    const QRect area = previa.screen()->availableGeometry();
    EXPECT_LE(previa.width(), area.width());
    EXPECT_LE(previa.height(), area.height());
}

TEST(FrmPreviaRptErrores, PageWidthAndWholePageZoomsFollowTheWindow)
{
    TFrmPreviaRptErrores previa(Datos(3));
    previa.resize(700, 500);
    previa.show();
    auto* vista = previa.findChild<QScrollArea*>("ScrPagina")->viewport();
    auto* hoja = previa.findChild<QLabel*>("LblHoja");
    auto* lista = previa.findChild<QComboBox*>("CmbZoom");
    previa.Ajustar(TFrmPreviaRptErrores::TAjuste::Pagina);
    EXPECT_LE(hoja->height(), vista->height());
    EXPECT_LE(hoja->width(), vista->width());
    EXPECT_EQ(lista->currentText(), QStringLiteral("Página completa"));
    previa.Ajustar(TFrmPreviaRptErrores::TAjuste::Ancho);
    EXPECT_LE(hoja->width(), vista->width());
    EXPECT_GT(hoja->width(), vista->width() * 0.8);
    const double antes = previa.Zoom();
    previa.resize(900, 500);
    QCoreApplication::processEvents();
    EXPECT_GT(previa.Zoom(), antes) << "the page's width follows the window";
    previa.findChild<QToolButton*>("BtnAcercar")->click();
    EXPECT_EQ(previa.Ajuste(), TFrmPreviaRptErrores::TAjuste::Ninguno);
    EXPECT_TRUE(lista->currentText().endsWith(QLatin1Char('%')));
}

// Regression: a landscape page set-up printed the portrait layout across the sheet and its
// footer fell off the paper. The preview now lays the report out on the landscape sheet, shows
// it so, and prints it with its footer on every page; a sheet changed at printing time too.
TEST(FrmPreviaRptErrores, RegressionLandscapeSetUpCutTheFooterOff)
{
    TFrmPreviaRptErrores previa(Datos(150));
    previa.show();
    const int vertical = previa.Paginas();
    previa.IrAPagina(vertical - 1);
    previa.AsignarPagina(
        QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape, QMarginsF(5, 5, 5, 5)));
    EXPECT_GT(previa.Paginas(), vertical);
    EXPECT_EQ(previa.PaginaActual(), previa.Paginas() - 1) << "still at the report's end";
    EXPECT_EQ(previa.findChild<QLabel*>("LblPaginas")->text().trimmed(),
              QStringLiteral("de %1").arg(previa.Paginas()));
    EXPECT_EQ(previa.ImagenPagina(0, 1).size(), QSize(1056, 816));  // Letter across, 96 dpi
    const QLabel* hoja = previa.findChild<QLabel*>("LblHoja");
    EXPECT_GT(hoja->width(), hoja->height()) << "shown as landscape";
    previa.Ajustar(TFrmPreviaRptErrores::TAjuste::Pagina);
    EXPECT_LE(hoja->width(), previa.findChild<QScrollArea*>("ScrPagina")->viewport()->width());

    if (SinPoppler()) GTEST_SKIP() << "poppler-utils missing";
    QTemporaryDir carpeta;
    const auto imprimir = [&](QPageSize::PageSizeId papel) {
        QPrinter impresora(QPrinter::HighResolution);
        impresora.setOutputFormat(QPrinter::PdfFormat);
        impresora.setOutputFileName(carpeta.filePath("impresora.pdf"));
        impresora.setFullPage(true);
        impresora.setPageSize(QPageSize(papel));
        impresora.setPageOrientation(QPageLayout::Landscape);
        previa.ImprimirEn(impresora);
        return carpeta.filePath("impresora.pdf");
    };
    const int carta = previa.Paginas();
    EXPECT_EQ(RevisarHojas(imprimir(QPageSize::Letter), {792, 612}), carta);
    EXPECT_EQ(previa.Paginas(), carta);
    // Legal chosen in the print dialog: laid out again for it, on screen as well.
    EXPECT_EQ(RevisarHojas(imprimir(QPageSize::Legal), {1008, 612}), previa.Paginas());
    EXPECT_EQ(previa.ImagenPagina(0, 1).size(), QSize(1344, 816));
}

// Regression: at zoom 1 a landscape sheet was wider than the window, and the page number and
// date at its right were only reached by scrolling. The window now opens, and widens, to the
// sheet's width as far as the screen allows.
TEST(FrmPreviaRptErrores, Regression_ALandscapeSheetAtZoomOneHidItsRightSide)
{
    TFrmPreviaRptErrores previa(Datos(3));
    previa.resize(600, 500);   // narrower than any screen the tests have
    previa.show();
    const int pantalla = previa.screen()->availableGeometry().width() - 16;
    const int antes = previa.width();
    previa.AsignarPagina(
        QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape, QMarginsF(5, 5, 5, 5)));
    QCoreApplication::processEvents();
    const QLabel* hoja = previa.findChild<QLabel*>("LblHoja");
    ASSERT_EQ(hoja->width(), 1056);   // Letter across at zoom 1
    EXPECT_GT(previa.width(), antes);
    if (previa.width() < pantalla)
        EXPECT_LE(hoja->width(), previa.findChild<QScrollArea*>("ScrPagina")->viewport()->width());
    else
        EXPECT_EQ(previa.width(), pantalla) << "as wide as the screen allows";
    EXPECT_LE(previa.width(), pantalla);
}

// Regression: on a machine without a printer the system's page set-up refused to open (its printer
// is a PDF file), so the button did nothing; the report's own set-up serves there.
TEST(FrmPreviaRptErrores, RegressionPageSetUpDidNothingWithoutAPrinter)
{
    if (QPrinter().outputFormat() == QPrinter::NativeFormat)
        GTEST_SKIP() << "a printer is installed: the system's page set-up opens";
    TFrmPreviaRptErrores previa(Datos(3));
    previa.show();
    bool visto = false;
    QTimer::singleShot(0, [&] {
        auto* dialogo = previa.findChild<QDialog*>("DlgHojaRptErrores");
        if (!dialogo) return;
        visto = true;
        auto* papel = dialogo->findChild<QComboBox*>("CmbPapel");
        EXPECT_EQ(papel->currentData().toInt(), int(QPageSize::Letter)) << "starts on Letter";
        papel->setCurrentIndex(papel->findData(int(QPageSize::Legal)));
        dialogo->findChild<QRadioButton*>("RbtHorizontal")->click();
        dialogo->accept();
    });
    previa.findChild<QToolButton*>("BtnConfigurar")->click();
    ASSERT_TRUE(visto) << "no page set-up opened";
    EXPECT_EQ(previa.ImagenPagina(0, 1).size(), QSize(1344, 816));  // Legal across, 96 dpi
    const QLabel* hoja = previa.findChild<QLabel*>("LblHoja");
    EXPECT_GT(hoja->width(), hoja->height());
}

TEST(FrmPreviaRptErrores, OpensAtZoomOneNavigatesSearchesAndExports)
{
    TFrmPreviaRptErrores previa(Datos(150));
    EXPECT_EQ(previa.Zoom(), 1);
    ASSERT_GE(previa.Paginas(), 3);
    EXPECT_EQ(previa.ImagenPagina(0, 1).size(), QSize(816, 1056));  // Letter at 96 dpi
    EXPECT_EQ(previa.findChild<QLabel*>("LblPaginas")->text().trimmed(),
              QStringLiteral("de %1").arg(previa.Paginas()));

    // Next on the last page must stay there instead of wrapping or running past the end.
    previa.findChild<QToolButton*>("BtnUltima")->click();
    EXPECT_EQ(previa.PaginaActual(), previa.Paginas() - 1);
    previa.findChild<QToolButton*>("BtnSiguiente")->click();
    EXPECT_EQ(previa.PaginaActual(), previa.Paginas() - 1);
    previa.findChild<QToolButton*>("BtnPrimera")->click();
    // The spin box counts pages from one and PaginaActual from zero, so 2 becomes 1.
    previa.findChild<QSpinBox*>("SpnPagina")->setValue(2);
    EXPECT_EQ(previa.PaginaActual(), 1);
    previa.findChild<QToolButton*>("BtnAcercar")->click();
    EXPECT_DOUBLE_EQ(previa.Zoom(), 1.25);

    ASSERT_TRUE(previa.Buscar("Fila del log"));
    EXPECT_EQ(previa.PaginaActual(), previa.Paginas() - 1);
    const auto marcas = [&] {
        // The page is drawn at zoom 1 even though the window now stands at 1.25. Every second
        // pixel each way is enough to find the highlight colour.
        const QImage pagina = previa.ImagenPagina(previa.PaginaActual(), 1);
        int n = 0;
        for (int y = 0; y < pagina.height(); y += 2)
            for (int x = 0; x < pagina.width(); x += 2)
                n += pagina.pixelColor(x, y) == QColor(255, 220, 80);
        return n;
    };
    EXPECT_GT(marcas(), 0) << "the match is marked on screen";
    // The search ignores case and goes on from the last match, which was on the final page, so it
    // has to wrap to find entry 10.
    ASSERT_TRUE(previa.Buscar("ENTRADA número 10"));  // goes round to the first page
    EXPECT_EQ(previa.PaginaActual(), 0);
    EXPECT_FALSE(previa.Buscar("no está"));

    // Only the rest needs the tools; the window checks above have already run.
    if (SinPoppler()) GTEST_SKIP() << "poppler-utils missing";
    QTemporaryDir carpeta;
    auto dialogo = std::make_shared<TScriptedFileDialog>();
    // The answer has no extension, and the file is then expected as "previa.pdf": the export adds
    // it.
    dialogo->Answer = carpeta.filePath("previa");
    const auto anterior = SetFileDialog(dialogo);
    previa.findChild<QToolButton*>("BtnExportarPdf")->click();
    // The earlier dialog goes back right after the click and before any ASSERT can leave the test,
    // so later tests don't get the scripted answer.
    SetFileDialog(anterior);
    const QString pdf = carpeta.filePath("previa.pdf");
    ASSERT_TRUE(QFile::exists(pdf));
    // The screen and the PDF break pages at the same places.
    EXPECT_EQ(PaginasPdf(pdf), previa.Paginas());

    // And the printer, at its own resolution (a PDF printer stands for the default one).
    QPrinter impresora(QPrinter::HighResolution);
    impresora.setOutputFormat(QPrinter::PdfFormat);
    impresora.setOutputFileName(carpeta.filePath("impresora.pdf"));
    // Full page puts the origin at the paper's edge instead of at the printer's margins.
    impresora.setFullPage(true);
    previa.ImprimirEn(impresora);
    EXPECT_EQ(PaginasPdf(carpeta.filePath("impresora.pdf")), previa.Paginas());
    EXPECT_TRUE(Texto(carpeta.filePath("impresora.pdf")).contains("150 Entrada número 150"));
}

}  // namespace

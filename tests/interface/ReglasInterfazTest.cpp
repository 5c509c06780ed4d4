// SPDX-License-Identifier: Apache-2.0
#include "interface/ReglasInterfaz.h"

#include "platform/SysUtils.h"

#include <gtest/gtest.h>

namespace {

using namespace interfaz;

// Checks the rules that turn grouped payroll rows into lines of 19 fields, each closed by "%", 272
// characters in total. The tests cover the choice of document code, the grouped query text, the
// numbering of lines per code, the cleaning of values and the layout of each line. Most line tests
// start from FilaDeEjemplo and NombresDeEjemplo, change a few values and split the result at "%",
// so field 10 is found at index 9. The last tests compare LineaAscii, which writes bytes directly,
// with Linea, whose encoded text is the reference.
struct CodigoCase {
    const char* name;
    const char* tipCont;
    int empresa;
    int codIpro;
    const char* obsErva;
    // nullopt means the row has no code at all, which differs from a code that is present but
    // empty, as with empty observations.
    std::optional<QString> esperado;
};

void PrintTo(const CodigoCase& c, std::ostream* os) { *os << c.name; }

class CodigoDocumentoTest : public testing::TestWithParam<CodigoCase> {};

TEST_P(CodigoDocumentoTest, ChoosesTheCodeOfTheRow)
{
    const CodigoCase& c = GetParam();
    EXPECT_EQ(CodigoDocumento(QString::fromLatin1(c.tipCont), c.empresa, c.codIpro,
                              QString::fromLatin1(c.obsErva)),
              c.esperado);
}

// Only type N looks at company and process: for 340, process 1 gives JS, 2 gives JN and another
// one takes the first two characters of the observations, so "QRSTU" gives "QR". Company 341 gets
// JN even for process 1.
const CodigoCase kCodigos[] = {
    {"n_340_process_1", "N", 340, 1, "XYZ", QStringLiteral("JS")},
    {"n_340_process_2", "N", 340, 2, "XYZ", QStringLiteral("JN")},
    {"n_340_other_process_takes_observations", "N", 340, 7, "QRSTU", QStringLiteral("QR")},
    {"n_340_short_observations", "N", 340, 7, "Q", QStringLiteral("Q")},
    {"n_340_empty_observations", "N", 340, 7, "", QString()},
    {"n_other_company", "N", 341, 1, "XYZ", QStringLiteral("JN")},
    {"s", "S", 340, 1, "", QStringLiteral("JF")},
    {"a", "A", 12, 2, "", QStringLiteral("JF")},
    {"p", "P", 340, 1, "", QStringLiteral("JP")},
    {"unknown_type_has_no_code", "X", 340, 1, "ZZ", std::nullopt},
    {"lower_case_type_is_unknown", "n", 340, 1, "ZZ", std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Codes, CodigoDocumentoTest, testing::ValuesIn(kCodigos),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExtraerFiltro, TakesFromWhereToOrderByUpperCased)
{
    // Upper-casing reaches the letters a to z only, also inside quotes: the ñ in the literal stays
    // as it was, and so does the line break.
    EXPECT_EQ(ExtraerFiltro(QStringLiteral("select a from t\r\nwhere (x >= :p_a) and\r\n(y = 'ñ')")),
              QStringLiteral("WHERE (X >= :P_A) AND\r\n(Y = 'ñ')"));
    // The cut falls right before ORDER BY, so the space in front of it stays in the filter.
    EXPECT_EQ(ExtraerFiltro(QStringLiteral("SELECT A FROM T WHERE B = 1 ORDER BY A")),
              QStringLiteral("WHERE B = 1 "));
    EXPECT_EQ(ExtraerFiltro(QStringLiteral("SELECT A FROM T")), QString());
}

TEST(TextoAgrupado, KeepsTheLiteralsExactly)
{
    // The comparison is exact, double spaces included. The same 13 columns appear in SELECT and
    // GROUP BY, with VAL_TRAN summed; a column added to one list must go into the other, or the
    // query is no longer valid.
    EXPECT_EQ(TextoAgrupado(QStringLiteral("WHERE X")),
              QStringLiteral(" SELECT TIP_CONT, CCO_RELA, COD_CUEN, SUB_CUE1, COD_TREL, FEC_PROC, "
                             " COD_CONC, COD_IPRO, OBS_ERVA, NRO_DOCU, COD_CCOS, CAM_RELA, NAT_TRAN, "
                             "SUM (VAL_TRAN) AS VAL_TRAN  FROM NM_NCMOV  WHERE X GROUP BY TIP_CONT, "
                             "CCO_RELA, COD_CUEN, SUB_CUE1,  COD_TREL, FEC_PROC, COD_CONC, COD_IPRO, "
                             "OBS_ERVA, NRO_DOCU, COD_CCOS, CAM_RELA, NAT_TRAN "));
}

TEST(TContadorLineas, NumbersEachCodeOnItsOwnIgnoringCase)
{
    TContadorLineas c;
    EXPECT_EQ(c.Siguiente(QStringLiteral("JF")), 1);
    EXPECT_EQ(c.Siguiente(QStringLiteral("JF")), 2);
    // "jf" continues the count of "JF" with 3, while JN below starts its own at 1.
    EXPECT_EQ(c.Siguiente(QStringLiteral("jf")), 3);
    EXPECT_EQ(c.Siguiente(QStringLiteral("JN")), 1);
}

TEST(TContadorLineas, Regression_LineNumberPast32767StaysPositive)
{
    TContadorLineas c;
    std::int32_t n = 0;
    // Goes past 32767, the largest signed 16-bit number; a 16-bit counter would end at 40000 -
    // 65536 = -25536.
    for (int i = 0; i < 40000; ++i)
        n = c.Siguiente(QStringLiteral("JN"));
    EXPECT_EQ(n, 40000);
}

// An ordinary row for the tests to modify. COD_TREL and OBS_ERVA stay empty on purpose of the
// layout: an empty COD_TREL shows up as eight zeros in the expected line.
TFilaAgrupada FilaDeEjemplo()
{
    TFilaAgrupada f;
    f.TIP_CONT = QStringLiteral("N");
    f.NRO_DOCU = QStringLiteral("123");
    f.CCO_RELA = QStringLiteral("ABCD");
    f.COD_CUEN = QStringLiteral("510506");
    f.SUB_CUE1 = QStringLiteral("01");
    f.VAL_TRAN = 150;
    f.NAT_TRAN = QStringLiteral("D");
    f.FEC_PROC = EncodeDate(2026, 1, 31);
    f.COD_CONC = QStringLiteral("5");
    f.COD_IPRO = QStringLiteral("1");
    f.COD_CCOS = QStringLiteral("10");
    f.CAM_RELA = QStringLiteral("1");
    return f;
}

// The names go by position: concept, process, cost centre and payroll type fields of the line. All
// four are strings, so a swapped pair would still compile.
TNombresLinea NombresDeEjemplo()
{
    return {QStringLiteral("SUELDO BASICO"), QStringLiteral("NOMINA"), QStringLiteral("ADMIN"),
            QStringLiteral("QUINCENAL")};
}

QString Relleno(const char* texto, int ancho)
{
    // Pads on the right but does not shorten: a text longer than ancho would come back whole and
    // shift the expected line.
    return QString::fromLatin1(texto).leftJustified(ancho, QLatin1Char(' '));
}

TEST(ConstruirLinea, WritesTheNineteenFieldsOfARow)
{
    // The padding differs by field: the document 123 is filled with zeros on the right to 8,
    // CCO_RELA with blanks on the left to 12, the joined account with blanks on the left to 29,
    // and the amount with zeros on the left to 15.
    const QString esperado =
        QStringLiteral("JS%12300000%        ABCD%510506%01      %") + QString(15, QLatin1Char(' '))
        + QStringLiteral("ABCD.510506.01%000000000000150% %00000000%31/01/2026%")
        + Relleno("SUELDO BASICO", 30) + QLatin1Char('%') + Relleno("NOMINA", 30)
        + QStringLiteral("%00000000%     340%0000001%10      %") + Relleno("ADMIN", 30)
        + QStringLiteral("%1  %") + Relleno("QUINCENAL", 30) + QLatin1Char('%');
    const QString linea = ConstruirLinea(FilaDeEjemplo(), QStringLiteral("JS"), 340, 1,
                                         NombresDeEjemplo(), TFormatSettings::English());
    EXPECT_EQ(linea, esperado);
    // The widths of the 19 fields add up to 253, and their 19 terminators make 272.
    EXPECT_EQ(linea.size(), 272);
}

// Field 10 of the lines a builder makes for dates in this order.
QStringList FechasEnOrden(std::initializer_list<TDateTime> fechas)
{
    // One builder serves all the dates, because the remembered date text lives in it; a new
    // builder per date would never reuse anything.
    TConstructorLinea constructor(340, TFormatSettings::English());
    TFilaAgrupada f = FilaDeEjemplo();
    QStringList textos;
    for (const TDateTime fecha : fechas) {
        f.FEC_PROC = fecha;
        textos << constructor.Linea(f, QStringLiteral("JS"), 1, NombresDeEjemplo()).split(QLatin1Char('%'))[9];
    }
    return textos;
}

TEST(TConstructorLinea, Regression_DateCacheKeyedOnFloorGaveTheDayBeforeBefore1900)
{
    // -1.25 is 29/12/1899 06:00 (the time counts forward from the day); floor() made it -2.
    EXPECT_EQ(FechasEnOrden({-2.0, -1.25}), (QStringList{"28/12/1899", "29/12/1899"}));
    // The reverse order matters because the first date fills the cache: whichever of the two comes
    // first, the other must not receive its text.
    EXPECT_EQ(FechasEnOrden({-1.25, -2.0}), (QStringList{"29/12/1899", "28/12/1899"}));
}

TEST(TConstructorLinea, Regression_DateCacheMissedTheMillisecondRoundingAtMidnight)
{
    const TDateTime dia = EncodeDate(2024, 3, 6);
    const TDateTime casiMedianoche = dia + (86399999.6 / MSecsPerDay);   // 23:59:59.9996
    // The first time is 0.4 ms short of midnight and rounds to the next day, 07/03, while noon
    // stays on 06/03. Both have the same whole-day part, so a cache keyed on that alone would give
    // them one text.
    EXPECT_EQ(FechasEnOrden({casiMedianoche, dia + 0.5}),
              (QStringList{"07/03/2024", "06/03/2024"}));
}

// The two counts are for one text holding the value; the test puts the value in two texts and
// expects twice as many.
struct LimpiezaCase {
    const char* name;
    QString valor;
    QString esperado;
    int control, terminador;
};

void PrintTo(const LimpiezaCase& c, std::ostream* os) { *os << c.name; }

class TLimpiezaTest : public testing::TestWithParam<LimpiezaCase> {};

TEST_P(TLimpiezaTest, Regression_ControlCharactersBrokeTheLines)
{
    const LimpiezaCase& c = GetParam();
    TFilaAgrupada f = FilaDeEjemplo();
    TNombresLinea n = NombresDeEjemplo();
    // The same value goes into the row and into a name, so that both Fila and Nombres are
    // exercised with one shared pair of counters.
    f.NRO_DOCU = c.valor;
    n.NOM_CCOS = c.valor;
    TLimpieza limpieza;
    limpieza.Fila(f);
    limpieza.Nombres(n);
    EXPECT_EQ(f.NRO_DOCU, c.esperado);
    EXPECT_EQ(n.NOM_CCOS, c.esperado);
    EXPECT_EQ(limpieza.ConControl, 2 * c.control);
    EXPECT_EQ(limpieza.ConTerminador, 2 * c.terminador);
    const QString linea = ConstruirLinea(f, QStringLiteral("JS"), 340, 1, n, TFormatSettings::English());
    // The width must hold even with a "%" inside a value, where splitting the line would no longer
    // give 19 fields.
    EXPECT_EQ(linea.size(), 272);
}

// The counters count texts, not characters: "A\r\nB" has two control characters but adds 1. Each
// control character becomes one blank, which keeps the length, while "%" is counted and left in
// place.
const LimpiezaCase kLimpiezas[] = {
    {"plain", QStringLiteral("ABC"), QStringLiteral("ABC"), 0, 0},
    {"cr_lf", QStringLiteral("A\r\nB"), QStringLiteral("A  B"), 1, 0},
    {"nul_and_tab", QString(QStringLiteral("A\tB")) + QChar(0) + QLatin1Char('C'),
     QStringLiteral("A B C"), 1, 0},
    {"percent_kept_and_counted", QStringLiteral("50%"), QStringLiteral("50%"), 0, 1},
};

INSTANTIATE_TEST_SUITE_P(Valores, TLimpiezaTest, testing::ValuesIn(kLimpiezas),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ConstruirLinea, LongTextsAreCutAtTheirSides)
{
    TFilaAgrupada f = FilaDeEjemplo();
    f.NRO_DOCU = QStringLiteral("ABCDEFGHIJ");                       // keeps the first 8
    f.CCO_RELA = QStringLiteral("UNIDAD-DE-NEGOCIO-LARGA");          // keeps the last 12
    f.COD_TREL = QStringLiteral("TERCERO123456");                    // keeps the last 8
    f.CAM_RELA = QStringLiteral("12345");                            // keeps the first 3
    TNombresLinea n = NombresDeEjemplo();
    n.NOM_CONC = QString(40, QLatin1Char('X'));
    const QStringList campos = ConstruirLinea(f, QStringLiteral("JS"), 340, 1, n,
                                              TFormatSettings::English())
                                   .split(QLatin1Char('%'));
    // The line ends with "%", so the split yields one more, empty, part; ASSERT protects the
    // indexing below.
    ASSERT_EQ(campos.size(), 20);   // 19 fields and what follows the last "%"
    EXPECT_EQ(campos[1], QStringLiteral("ABCDEFGH"));
    EXPECT_EQ(campos[2], QStringLiteral("NEGOCIO-LARGA").right(12));
    // The joined account is built from the whole CCO_RELA, not from the 12 characters kept in
    // field 3: 23 + 1 + 6 + 1 + 2 = 33 characters, of which the last 29 remain.
    EXPECT_EQ(campos[5], QStringLiteral("UNIDAD-DE-NEGOCIO-LARGA.510506.01").right(29));
    EXPECT_EQ(campos[7], QStringLiteral("A"));
    EXPECT_EQ(campos[8], QStringLiteral("RO123456"));
    EXPECT_EQ(campos[10], QString(30, QLatin1Char('X')));
    EXPECT_EQ(campos[17], QStringLiteral("123"));
    EXPECT_EQ(campos[19], QString());
}

// The espanol member picks the settings, and with them the decimal separator expected in the
// amount.
struct ValorCase {
    const char* name;
    double valor;
    const char* naturaleza;
    bool espanol;
    const char* esperado;
};

void PrintTo(const ValorCase& c, std::ostream* os) { *os << c.name; }

class TextoValorTest : public testing::TestWithParam<ValorCase> {};

TEST_P(TextoValorTest, FillsTheAmountFieldWithZerosFirst)
{
    const ValorCase& c = GetParam();
    const TFormatSettings s = c.espanol ? TFormatSettings::ColombianSpanish()
                                        : TFormatSettings::English();
    TFilaAgrupada f = FilaDeEjemplo();
    f.VAL_TRAN = c.valor;
    f.NAT_TRAN = QString::fromLatin1(c.naturaleza);
    const QStringList campos =
        ConstruirLinea(f, QStringLiteral("JS"), 340, 1, NombresDeEjemplo(), s).split(QLatin1Char('%'));
    EXPECT_EQ(campos[6], QString::fromLatin1(c.esperado));
}

// The field is 15 wide. A credit puts its minus last, inside that width, so 150 gets 11 zeros
// instead of 12. The last case makes 17 characters, "123456789012.345-", and loses the leading
// "12".
const ValorCase kValores[] = {
    {"debit_150", 150, "D", false, "000000000000150"},
    {"credit_150_trailing_minus", 150, "C", false, "00000000000150-"},
    {"decimals_spanish_separator", 1234.5, "D", true, "0000000001234,5"},
    {"decimals_english_separator", 1234.5, "D", false, "0000000001234.5"},
    {"half_a_cent", 0.005, "D", false, "00000000000.005"},
    {"long_amount_loses_leading_characters", 123456789012.345, "C", false, "3456789012.345-"},
};

TEST(ValorCabe, Regression_LongAmountWasWrittenCut)
{
    const TFormatSettings s = TFormatSettings::English();
    // ValorCabe looks at the text before it is cut: "12345678901.25-" has exactly 15 characters
    // and fits, while one more digit makes 16 and does not.
    EXPECT_TRUE(ValorCabe(TextoValor(12345678901.25, QStringLiteral("C"), s)));
    EXPECT_FALSE(ValorCabe(TextoValor(123456789012.25, QStringLiteral("C"), s)));
    EXPECT_FALSE(ValorCabe(TextoValor(123456789012345678.0, QStringLiteral("D"), s)));
}

INSTANTIATE_TEST_SUITE_P(Amounts, TextoValorTest, testing::ValuesIn(kValores),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

// The bytes LineaAscii writes are those of Linea encoded, for rows at the fields' edges and names
// in their page's bytes; a text outside plain ASCII leaves the line to Linea.
TEST(TConstructorLinea, LineaAsciiWritesTheBytesOfLineaForEveryCodePage)
{
    struct Caso {
        const char* nombre;
        // Lambdas without captures convert to this plain pointer. The code and the amount are
        // separate parameters because they are passed beside the row, not inside it.
        void (*cambiar)(TFilaAgrupada&, TNombresLinea&, QString& codigo, QString& valor);
    };
    const Caso casos[] = {
        {"the example row", [](TFilaAgrupada&, TNombresLinea&, QString&, QString&) {}},
        {"every text empty", [](TFilaAgrupada& f, TNombresLinea& n, QString& c, QString&) {
             f.CCO_RELA = f.COD_CUEN = f.SUB_CUE1 = f.COD_TREL = f.NRO_DOCU = f.COD_CCOS =
                 f.CAM_RELA = QString();
             n = {};
             c.clear();
         }},
        {"every text longer than its field", [](TFilaAgrupada& f, TNombresLinea& n, QString&, QString& v) {
             // 46 characters, more than the widest name field (30) and the joined account field
             // (29), so each of these fields has to cut.
             const QString largo = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefghij");
             f.CCO_RELA = f.COD_CUEN = f.SUB_CUE1 = f.COD_TREL = f.NRO_DOCU = f.COD_CCOS =
                 f.CAM_RELA = largo;
             n = {largo, largo, largo, largo};
             // Fifteen characters fill the amount field exactly, leaving no room for zeros.
             v = QStringLiteral("123456789012345");
         }},
        {"texts exactly as wide as their fields", [](TFilaAgrupada& f, TNombresLinea& n, QString&, QString&) {
             // The widths are 8, 12, 6, 3 and 30; neither padding nor cutting may happen here.
             f.NRO_DOCU = QStringLiteral("12345678");
             f.CCO_RELA = QStringLiteral("123456789012");
             f.COD_CUEN = QStringLiteral("123456");
             f.CAM_RELA = QStringLiteral("123");
             n.NOM_CONC = QString(30, QLatin1Char('N'));
         }},
        {"terminators inside the values", [](TFilaAgrupada& f, TNombresLinea& n, QString&, QString&) {
             f.NRO_DOCU = QStringLiteral("1%2");
             n.NOM_TNOM = QStringLiteral("50% MAS");
         }},
        {"a credit with decimals", [](TFilaAgrupada&, TNombresLinea&, QString&, QString& v) {
             v = QStringLiteral("1234.5-");
         }},
        {"a code of one letter", [](TFilaAgrupada&, TNombresLinea&, QString& c, QString&) {
             c = QStringLiteral("L");
         }},
        {"names with accents, cut inside and beyond", [](TFilaAgrupada&, TNombresLinea& n, QString&, QString&) {
             // The second name has 36 characters and the third has 31, with its é at position 30,
             // the last one kept. The limit counts characters, so accents at the edge show whether
             // the byte version cuts at the same place.
             n = {QStringLiteral("Bonificación"), QStringLiteral("Ñandú ") + QString(30, QChar(0xe9)),
                  QString(29, QLatin1Char('a')) + QStringLiteral("éü"), QStringLiteral("Año")};
         }},
        {"names the page cannot hold", [](TFilaAgrupada&, TNombresLinea& n, QString&, QString&) {
             // The euro is in windows-1252 only; the face is a surrogate pair, cut in half at 30.
             n = {QStringLiteral("Prima €"), QString(29, QLatin1Char('b')) + QStringLiteral("😀"),
                  QStringLiteral("Łódź"), QStringLiteral("😀x")};
         }},
    };
    for (const auto pagina : {TTextFileWriter::CodePage::Windows1252,
                              TTextFileWriter::CodePage::Latin1, TTextFileWriter::CodePage::Utf8})
        for (const Caso& caso : casos) {
            TFilaAgrupada f = FilaDeEjemplo();
            TNombresLinea n = NombresDeEjemplo();
            QString codigo = QStringLiteral("JS"), valor = QStringLiteral("150");
            caso.cambiar(f, n, codigo, valor);
            // A new builder for each case, so no date text is carried over from the previous one.
            TConstructorLinea c(340, TFormatSettings::English());
            QByteArray esperado;
            const TNombresVista vista{n.NOM_CONC, n.NOM_IPRO, n.NOM_CCOS, n.NOM_TNOM};
            TTextFileWriter::EncodeLine(esperado, c.Linea(f, codigo, 1234, vista, valor), pagina);
            // Named arrays hold the bytes of each field until LineaAscii has run. No case puts an
            // accent in these fields, so Latin-1 gives the same bytes as any of the three pages.
            const QByteArray cca = f.CCO_RELA.toLatin1(), cue = f.COD_CUEN.toLatin1(),
                             sub = f.SUB_CUE1.toLatin1(), tre = f.COD_TREL.toLatin1(),
                             obs = f.OBS_ERVA.toLatin1(), doc = f.NRO_DOCU.toLatin1(),
                             cam = f.CAM_RELA.toLatin1(), cco = f.COD_CCOS.toLatin1();
            QByteArray nb[4];
            bool enBytes = true;
            const QString* nombres[4] = {&n.NOM_CONC, &n.NOM_IPRO, &n.NOM_CCOS, &n.NOM_TNOM};
            // The call stands before "&& enBytes" so that each name is still converted after one
            // has been refused; the other way round the short circuit would skip the rest.
            for (int i = 0; i < 4; ++i)
                enBytes = NombreEnBytes(*nombres[i], pagina, nb[i]) && enBytes;
            if (!enBytes) {   // such a row takes Linea
                // Only UTF-8 may refuse a name. In the two single-byte pages even the euro or the
                // emoji must yield bytes, and they are compared with what the encoder writes.
                EXPECT_EQ(pagina, TTextFileWriter::CodePage::Utf8) << caso.nombre;
                continue;
            }
            // Text already in the buffer shows that LineaAscii appends and does not overwrite.
            QByteArray bytes = "before";
            ASSERT_TRUE(c.LineaAscii({cca, cue, sub, tre, obs, doc, cam, cco}, f.FEC_PROC, codigo,
                                     1234, {nb[0], nb[1], nb[2], nb[3]}, valor, bytes))
                << caso.nombre;
            EXPECT_EQ(bytes, "before" + esperado) << caso.nombre;
        }
}

TEST(TConstructorLinea, LineaAsciiLeavesOtherTextsToLinea)
{
    TConstructorLinea c(340, TFormatSettings::English());
    const TFilaAgrupada f = FilaDeEjemplo();
    QByteArray bytes;
    // Either the code or the amount is enough to refuse the line: here the code has an Ñ, and in
    // the next call the amount ends in a no-break space.
    EXPECT_FALSE(c.LineaAscii({}, f.FEC_PROC, QStringLiteral("J\u00d1"), 1, {}, QStringLiteral("1"), bytes));
    EXPECT_FALSE(c.LineaAscii({}, f.FEC_PROC, QStringLiteral("JS"), 1, {}, QStringLiteral("1,5\u00a0"), bytes));
    // A refused line must leave no partial bytes, since the caller then writes the same row
    // through Linea into its output.
    EXPECT_TRUE(bytes.isEmpty());
    // The "%" counts as clean here; control characters, 0x7f and bytes from 0x80 up do not.
    EXPECT_TRUE(EsAsciiLimpio(QByteArrayView("ABC 12%")));
    EXPECT_FALSE(EsAsciiLimpio(QByteArrayView("A\tB")));
    EXPECT_FALSE(EsAsciiLimpio(QByteArrayView("\x7f")));
    EXPECT_FALSE(EsAsciiLimpio(QByteArrayView("\xc3\xb1")));
    EXPECT_FALSE(EsAsciiLimpio(QStringView(u"\u00f1")));
    // Starts with content to tell the outcomes apart: a refusal leaves it as it is, and a success
    // replaces it instead of appending.
    QByteArray nombre = "untouched";
    EXPECT_FALSE(NombreEnBytes(QStringLiteral("Bonificación"), TTextFileWriter::CodePage::Utf8, nombre));
    EXPECT_EQ(nombre, "untouched");
    EXPECT_TRUE(NombreEnBytes(QStringLiteral("Bonificación"), TTextFileWriter::CodePage::Windows1252, nombre));
    EXPECT_EQ(nombre, "Bonificaci\xf3n");
    // A plain ASCII name has the same bytes in UTF-8, one per character, so this page accepts it.
    EXPECT_TRUE(NombreEnBytes(QStringLiteral("50% MAS"), TTextFileWriter::CodePage::Utf8, nombre));
    EXPECT_EQ(nombre, "50% MAS");
}

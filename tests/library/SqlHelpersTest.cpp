// SPDX-License-Identifier: Apache-2.0
// The SQL text and grid helpers: the WHERE clause of a command text, a new ORDER BY for a direct
// query, the words of a phrase, a dataset found again through its owner, the grid column of a
// field; and the text helpers fed random texts for a bounded while.
#include "library/UGnLibre.h"

#include "../suite/data/DataTestSupport.h"
#include "../suite/ui/QtTestApp.h"
#include "platform/Exceptions.h"
#include "suite/data/DirectDatabase.h"
#include "suite/data/DirectQuery.h"
#include "suite/data/MemoryDataSet.h"
#include "suite/data/RemoteDataSet.h"
#include "suite/session/Application.h"
#include "suite/ui/DBGrid.h"
#include "suite/data/DataSource.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// Checks the TDtmGnLibre helpers that work on SQL text, phrases, datasets and grids, mostly
// against tables of named cases. VerOrden is tried on lists of lines and then on open queries,
// where the order of the rows and the state after an error can be seen. A fuzz test passes the
// same random texts to SentenciaWhere, SepararPalabras and VerOrden and checks properties instead
// of exact results. The BuscarDataset tests share a module registered with the global Application,
// and the last test looks up columns of a grid.
struct TCasoWhere {
    const char* Nombre;
    QString Texto;
    // Exact to the blank: the space before ORDER BY or GROUP BY still belongs to the clause. Empty
    // when there is no clause to cut.
    QString Esperado;
};

class SentenciaWhere : public testing::TestWithParam<TCasoWhere> {};

TEST_P(SentenciaWhere, CutsTheClauseOutOfTheCommandText)
{
    // The dataset has no connection and is never opened: the overload taking a dataset needs its
    // command text alone, and must agree with the one taking a string.
    TRemoteDataSet qry;
    qry.SetCommandText(GetParam().Texto);
    EXPECT_EQ(TDtmGnLibre::SentenciaWhere(&qry), GetParam().Esperado);
    EXPECT_EQ(TDtmGnLibre::SentenciaWhere(GetParam().Texto), GetParam().Esperado);
}

// Pushes the WHERE past position 32767, where a 16-bit position would overflow. It stands above
// the cases because objects at this level are initialised in the order they are defined.
const QString kLargo = QString(40000, QLatin1Char('x'));

// The clause starts at the first WHERE, even one inside a name such as NOWHERE_FLAG. It ends
// before ORDER BY if there is one, else before GROUP BY, else at the end of the text. So with both
// present, GROUP BY A stays in the result. An ORDER BY found ahead of the WHERE gives an empty
// text, and two spaces inside the keyword keep it from being recognised.
INSTANTIATE_TEST_SUITE_P(
    Casos, SentenciaWhere,
    testing::Values(
        TCasoWhere{"SinWhere", "SELECT A FROM T", ""},
        TCasoWhere{"HastaOrderBy", "SELECT A FROM T WHERE X = 1 ORDER BY A", "WHERE X = 1 "},
        TCasoWhere{"HastaElFinal", "SELECT A FROM T WHERE X = 1", "WHERE X = 1"},
        TCasoWhere{"SaltoDeLineaFinal", "SELECT A FROM T\r\nWHERE X = 1\r\n", "WHERE X = 1\r\n"},
        TCasoWhere{"OrderByGanaAGroupBy",
                   "SELECT A, COUNT(*) FROM T WHERE X = 1 GROUP BY A ORDER BY A",
                   "WHERE X = 1 GROUP BY A "},
        TCasoWhere{"SoloGroupBy", "SELECT A FROM T WHERE X = 1 GROUP BY A", "WHERE X = 1 "},
        TCasoWhere{"Minusculas", "select a from t where x = 1 order by a", "where x = 1 "},
        TCasoWhere{"WhereDentroDeUnNombre", "SELECT NOWHERE_FLAG FROM T WHERE X = 1",
                   "WHERE_FLAG FROM T WHERE X = 1"},
        TCasoWhere{"CorteAntesDelWhere", "SELECT A FROM T ORDER BY A WHERE X = 1", ""},
        TCasoWhere{"DosEspaciosNoEsOrderBy", "SELECT A FROM T WHERE X = 1 ORDER  BY A",
                   "WHERE X = 1 ORDER  BY A"},
        // Only a to z are upper-cased: "ß" would become "SS" and move every position after it.
        TCasoWhere{"LetrasNoAsciiNoMuevenElCorte",
                   QString::fromUtf8("SELECT 'straße' FROM T where ñ = 'é' order by 1"),
                   QString::fromUtf8("where ñ = 'é' ")},
        TCasoWhere{"TextoMasLargoQue32767",
                   "SELECT " + kLargo + " FROM T WHERE X = 1 ORDER BY A", "WHERE X = 1 "}),
    [](const auto& info) { return std::string(info.param.Nombre); });

struct TCasoPalabras {
    const char* Nombre;
    QString Frase;
    // The words in the order of the phrase, empty when it has none.
    QStringList Palabras;
};

class SepararPalabras : public testing::TestWithParam<TCasoPalabras> {};

TEST_P(SepararPalabras, SplitsAtSpacesOnly)
{
    EXPECT_EQ(TDtmGnLibre::SepararPalabras(GetParam().Frase), GetParam().Palabras);
}

// Only the plain space separates, and runs of it yield no empty words. A piece made up wholly of
// control characters is dropped: "a \t\r b" has three pieces and gives two words. Control
// characters attached to a letter stay, as in "\tuno\n".
INSTANTIATE_TEST_SUITE_P(
    Casos, SepararPalabras,
    testing::Values(TCasoPalabras{"DosPalabrasConEspacios", "  uno   dos  ", {"uno", "dos"}},
                    TCasoPalabras{"Vacia", "", {}},
                    TCasoPalabras{"SoloEspacios", "     ", {}},
                    TCasoPalabras{"TabuladorNoSepara", "a\tb c", {"a\tb", "c"}},
                    TCasoPalabras{"PalabraDeControlSeDescarta", "a \t\r b", {"a", "b"}},
                    TCasoPalabras{"ControlAlrededorSeConserva", "\tuno\n dos", {"\tuno\n", "dos"}},
                    TCasoPalabras{"EspacioDuroNoSepara",
                                  QString::fromUtf8("año\u00A0nuevo"),
                                  {QString::fromUtf8("año\u00A0nuevo")}}),
    [](const auto& info) { return std::string(info.param.Nombre); });

TEST(SepararPalabrasLargo, HandlesPhrasesBeyond32767Characters)
{
    const QString frase = QString(40000, QLatin1Char('a')) + QStringLiteral(" fin");
    const TArrayPalabras palabras = TDtmGnLibre::SepararPalabras(frase);
    // Fatal, since the two elements are indexed next.
    ASSERT_EQ(palabras.size(), 2);
    EXPECT_EQ(palabras[0].size(), 40000);
    EXPECT_EQ(palabras[1], "fin");
}

struct TCasoOrden {
    const char* Nombre;
    QStringList Lineas;
    QString Filtro;
    // Compared element by element, line breaks and blanks included.
    QStringList Esperadas;
};

class VerOrdenLineas : public testing::TestWithParam<TCasoOrden> {};

TEST_P(VerOrdenLineas, ReplacesTheOrdering)
{
    EXPECT_EQ(TDtmGnLibre::VerOrden(GetParam().Lineas, GetParam().Filtro), GetParam().Esperadas);
}

// Where an ordering is found, the text before it is kept with its line break and the new ordering
// follows as an element of its own, with a leading blank. Where there is none, the lines stay as
// they were and the ordering is added. The filter is not trimmed, so "NOM_EMPR DESC " keeps its
// last blank; a filter of blanks alone removes the ordering.
INSTANTIATE_TEST_SUITE_P(
    Casos, VerOrdenLineas,
    testing::Values(
        TCasoOrden{"ReemplazaElOrden",
                   {"SELECT * FROM GN_EMPRE", "ORDER BY NOM_EMPR"},
                   "COD_EMPR",
                   {"SELECT * FROM GN_EMPRE\r\n", " ORDER BY COD_EMPR"}},
        TCasoOrden{"FiltroEnBlancoQuitaElOrden",
                   {"SELECT * FROM GN_EMPRE", "order by NOM_EMPR"},
                   " \t ",
                   {"SELECT * FROM GN_EMPRE\r\n"}},
        TCasoOrden{"SinOrdenLoAgrega",
                   {"SELECT *", "FROM GN_EMPRE"},
                   "NOM_EMPR DESC ",
                   {"SELECT *", "FROM GN_EMPRE", " ORDER BY NOM_EMPR DESC "}},
        TCasoOrden{"SinOrdenNiFiltroNoCambia", {"SELECT 1"}, "", {"SELECT 1"}},
        TCasoOrden{"OrdenEnLaMismaLinea",
                   {"SELECT A FROM T ORDER BY A"},
                   "B",
                   {"SELECT A FROM T ", " ORDER BY B"}}),
    [](const auto& info) { return std::string(info.param.Nombre); });

TEST(VerOrden, ReopensTheQueryWithTheNewOrder)
{
    // Declared first so that the folder is removed last, after the query and the database that use
    // a file in it are gone.
    QTemporaryDir dir;
    TDirectDatabase db;
    db.SetParams({QStringLiteral("DriverID=SQLite"), "DATABASE=" + dir.filePath("v.sqlite")});
    db.ExecSQL(QStringLiteral("CREATE TABLE GN_EMPRE (COD_EMPR INTEGER, NOM_EMPR TEXT)"));
    // Name order and code order are opposed: ALFA has code 2, ZETA code 1. The first row therefore
    // tells which ordering is in force.
    db.ExecSQL(QStringLiteral("INSERT INTO GN_EMPRE VALUES (1, 'ZETA'), (2, 'ALFA')"));
    TDirectQuery qry;
    qry.SetConnection(&db);
    qry.SQL().Assign({"SELECT COD_EMPR FROM GN_EMPRE", "ORDER BY NOM_EMPR"});
    qry.Open();
    EXPECT_EQ(qry.FieldByName("COD_EMPR")->AsInteger(), 2);

    // Descending codes also put 2 first, so this step mainly shows that the query is open again;
    // the ascending order after it is what changes the first row to 1.
    TDtmGnLibre::VerOrden(&qry, QStringLiteral("COD_EMPR DESC"));
    EXPECT_TRUE(qry.Active());
    EXPECT_EQ(qry.FieldByName("COD_EMPR")->AsInteger(), 2);
    TDtmGnLibre::VerOrden(&qry, QStringLiteral("COD_EMPR"));
    EXPECT_EQ(qry.FieldByName("COD_EMPR")->AsInteger(), 1);

    // A list the server refuses leaves the query closed with its new SQL.
    EXPECT_THROW(TDtmGnLibre::VerOrden(&qry, QStringLiteral("NO_EXISTE")), EDatabaseError);
    // The error comes after the SQL was replaced, so a caller that catches it holds a closed query
    // and must set another ordering before opening it again.
    EXPECT_FALSE(qry.Active());
    EXPECT_TRUE(qry.SQL().Text().contains("NO_EXISTE"));
}

// An ordering taken from outside words carried a second statement, and PostgreSQL ran it.
class VerOrdenMotor : public testing::TestWithParam<DataTest::Backend> {};

TEST_P(VerOrdenMotor, Regression_StackedStatementInTheOrderingRan)
{
    SKIP_IF_UNAVAILABLE(GetParam());
    DataTest::TestDatabase base(GetParam());
    base.CreateMovementTables();
    // The single row is the witness: the count at the end is 1 only if the DELETE never took
    // effect.
    base.Exec(QStringLiteral("INSERT INTO NM_TNOMI VALUES (1, 1, 'QUINCENAL')"));
    TDirectQuery qry;
    qry.SetConnection(&base.Db());
    qry.SQL().Assign({"SELECT COD_EMPR FROM NM_TNOMI", "ORDER BY COD_TNOM"});
    qry.Open();
    try {
        // The semicolon would end the SELECT and begin a second statement. The whole text must be
        // refused with an EDatabaseError, not run in part.
        TDtmGnLibre::VerOrden(&qry, QStringLiteral("COD_EMPR; DELETE FROM NM_TNOMI"));
        ADD_FAILURE() << "ran";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("only one statement"))) << e.what();
    }
    EXPECT_FALSE(qry.Active());
    EXPECT_EQ(base.Db().Query(QStringLiteral("SELECT COUNT(*) FROM NM_TNOMI"), TParams()).AsInteger(0, 0),
              1);
}

INSTANTIATE_TEST_SUITE_P(Backends, VerOrdenMotor,
                         testing::Values(DataTest::Backend::SQLite, DataTest::Backend::PostgreSQL),
                         [](const auto& info) {
                             return DataTest::BackendName(info.param).toStdString();
                         });

// The random texts mix the keywords, their lower-case forms, blanks, control characters and
// letters that change length or meaning under a full Unicode upper-casing.
QString TextoAzar(std::mt19937& azar)
{
    // "ß" and the "ﬁ" ligature each become two letters in a full upper-casing, which would shift
    // later positions. The list also holds half of a surrogate pair and a null character.
    static const QStringList piezas = {
        "WHERE", "where", "ORDER BY", "order by", "GROUP BY", "group  by", "ORDER", " BY ", " ",
        "  ", "\t", "\r\n", "\n", "x", "=", "1", "'", ";", QString::fromUtf8("ß"),
        QString::fromUtf8("ﬁ"), QString::fromUtf8("é"), QString(QChar(0xD83D)), QString(QChar(0)),
        QString::fromUtf8("\u00A0"), "SELECT A FROM T"};
    std::uniform_int_distribution<int> cuantas(0, 24);
    // Both bounds of the distribution are inclusive, hence the size less one.
    std::uniform_int_distribution<qsizetype> cual(0, piezas.size() - 1);
    QString texto;
    // The number of pieces is drawn once, when the loop starts; zero gives an empty text.
    for (int n = cuantas(azar); n > 0; --n) texto += piezas[cual(azar)];
    return texto;
}

TEST(HelpersFuzz, RandomTextsGiveResultsInsideTheText)
{
    // The fixed seed makes a given build see the same texts on every run, so a failure can be
    // repeated.
    std::mt19937 azar(20261223);
    for (int i = 0; i < 3000; ++i) {
        const QString texto = TextoAzar(azar);
        const std::string traza = texto.toStdString();

        const QString where = TDtmGnLibre::SentenciaWhere(texto);
        // An empty result is accepted, since many texts have no clause. Any other must be an
        // unbroken piece of the input that begins with the keyword in either case.
        if (!where.isEmpty()) {
            const qsizetype p = texto.indexOf(where);
            ASSERT_GE(p, 0) << traza;
            EXPECT_EQ(where.left(5).toUpper(), "WHERE") << traza;
            ASSERT_GE(texto.size(), p + where.size()) << traza;
        }

        // Each word is searched for after the end of the previous one, so the check also covers
        // their order and catches a word given twice.
        qsizetype desde = 0;
        for (const QString& palabra : TDtmGnLibre::SepararPalabras(texto)) {
            ASSERT_FALSE(palabra.contains(QLatin1Char(' '))) << traza;
            // Mirrors the rule that pieces of control characters alone are dropped: at least one
            // character must lie above 0x20.
            ASSERT_TRUE(std::any_of(palabra.begin(), palabra.end(),
                                    [](QChar c) { return c.unicode() > 0x20; }))
                << traza;
            desde = texto.indexOf(palabra, desde);
            ASSERT_GE(desde, 0) << traza;
            desde += palabra.size();
        }

        // The filter is not blank, so whatever ordering the text had, the last line must be the
        // new one.
        const QStringList lineas = TDtmGnLibre::VerOrden(texto.split('\n'), QStringLiteral("A"));
        ASSERT_FALSE(lineas.isEmpty()) << traza;
        EXPECT_EQ(lineas.last(), " ORDER BY A") << traza;
    }
}

// A data module of the application (its name with "_") owning a dataset, and a dataset owned
// elsewhere under the same name.
class BuscarDataset : public testing::Test {
protected:
    void SetUp() override
    {
        modulo = new QObject;
        modulo->setObjectName("DtmNm_Prueba");
        // Puts the module among the application's components, which is where BuscarDataset looks
        // for an owner whose name has an underscore.
        Application.InsertComponent(modulo);
        propio = new TMemoryDataSet(modulo);
        propio->SetName("CdsDatos");
        // A plain QObject under a name that can be looked up, for the invalid cast test.
        otro = new QObject(modulo);
        otro->setObjectName("NoEsDataset");
    }
    // Deleting the module also deletes the objects it owns, so propio and otro must not be deleted
    // separately.
    void TearDown() override { delete modulo; }

    QObject* modulo = nullptr;
    TMemoryDataSet* propio = nullptr;
    QObject* otro = nullptr;
};

TEST_F(BuscarDataset, OwnerWithoutUnderscoreGivesTheSameDataset)
{
    // The owner is declared before the dataset so that the dataset is destroyed first; the other
    // way round, the owner would delete an object on the stack. The same order is kept in the
    // tests below.
    QObject dueno;
    dueno.setObjectName("DtmNmIbrax");
    TMemoryDataSet ds(&dueno);
    EXPECT_EQ(TDtmGnLibre::BuscarDataset(&ds), &ds);
}

TEST_F(BuscarDataset, FindsTheDatasetThroughTheApplicationsComponent)
{
    EXPECT_EQ(TDtmGnLibre::BuscarDataset(propio), propio);
    // Another owner of the same name, not held by the application: the application's one wins.
    QObject copia;
    // Differs from the module's name in case only, as CDSDATOS does from CdsDatos below: both
    // lookups ignore case.
    copia.setObjectName("dtmnm_prueba");
    TMemoryDataSet gemelo(&copia);
    gemelo.SetName("CDSDATOS");
    EXPECT_EQ(TDtmGnLibre::BuscarDataset(&gemelo), propio);
}

TEST_F(BuscarDataset, GivesNoneWhereNothingIsFound)
{
    TMemoryDataSet sinDueno;
    EXPECT_EQ(TDtmGnLibre::BuscarDataset(&sinDueno), nullptr);
    EXPECT_EQ(TDtmGnLibre::BuscarDataset(nullptr), nullptr);
    // Its name has an underscore but the application holds no such component, so the result is
    // null even though the module does own a CdsDatos.
    QObject ajeno;
    ajeno.setObjectName("Frm_SinAplicacion");
    TMemoryDataSet ds(&ajeno);
    ds.SetName("CdsDatos");
    EXPECT_EQ(TDtmGnLibre::BuscarDataset(&ds), nullptr);
    // The owner can be found, but a dataset without a name cannot be looked up in it. The module
    // frees this one in TearDown.
    auto* sinNombre = new TMemoryDataSet(modulo);
    EXPECT_EQ(TDtmGnLibre::BuscarDataset(sinNombre), nullptr);
}

TEST_F(BuscarDataset, AComponentThatIsNotADatasetIsAnInvalidCast)
{
    QObject copia;
    copia.setObjectName("DtmNm_Prueba");
    TMemoryDataSet ds(&copia);
    // The lookup succeeds and finds a plain QObject; that is reported as an error, unlike a name
    // that is not found, which gives null.
    ds.SetName("NoEsDataset");
    EXPECT_THROW(TDtmGnLibre::BuscarDataset(&ds), EInvalidCast);
}

TEST(NumeroColumna, GivesTheFirstColumnOfTheField)
{
    TDBGrid grilla;
    // COD_CUEN stands at 0 and again at 2, and the first must be given. Names are compared with
    // their case, so "val_tran" is as absent as NOM_CONC, and an absent field throws.
    grilla.SetColumns({{"COD_CUEN", 64}, {"VAL_TRAN", -1}, {"COD_CUEN", -1}});
    EXPECT_EQ(TDtmGnLibre::NumeroColumna(&grilla, "COD_CUEN"), 0);
    EXPECT_EQ(TDtmGnLibre::NumeroColumna(&grilla, "VAL_TRAN"), 1);
    EXPECT_THROW(TDtmGnLibre::NumeroColumna(&grilla, "val_tran"), ERangeError);
    EXPECT_THROW(TDtmGnLibre::NumeroColumna(&grilla, "NOM_CONC"), ERangeError);
}

}  // namespace

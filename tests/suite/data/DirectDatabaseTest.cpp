// SPDX-License-Identifier: Apache-2.0
// Dataset behaviour on real databases: every test runs on SQLite and on PostgreSQL.
#include "DataTestSupport.h"

#include "platform/Descriptores.h"
#include "platform/Exceptions.h"
#include "suite/data/DirectQuery.h"
#include "suite/data/Interrupcion.h"

#include <QFile>
#include <QSqlDatabase>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

using DataTest::Backend;

namespace {

// Runs queries, parameters, errors and stop requests against live engines and compares what comes
// back with rows the test put in itself. The parameterised dataset tests share a fixture: it
// builds a database with the movement tables, ties one query to its connection, and each body then
// inserts rows and reads them back. The plain tests further on build their own connections, for
// SQLite details, for the wording of errors and for the lifetime of Qt connections. The last group
// stops a running statement from another thread, where the order of reset, request and join
// matters.
class DirectDatabaseTest : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        QString why;
        // A skip raised in SetUp returns from it and keeps the test body from running, so no body
        // meets the null db left behind here.
        if (DataTest::Unavailable(GetParam(), why))
            GTEST_SKIP() << why.toStdString();
        db = std::make_unique<DataTest::TestDatabase>(GetParam());
        db->CreateMovementTables();
        query.SetName(QStringLiteral("QryNmIbrax"));
        query.SetConnection(&db->Db());
    }

    // Closes first, so one test can call it again with other bounds. The SQL text goes in before
    // the parameters are looked up, because their names come from that text. Both bounds are
    // inclusive instants: an upper bound of 31 January means midnight, so a row at noon that day
    // falls outside.
    void OpenRange(TDateTime from, TDateTime to)
    {
        query.Close();
        query.SQL().Assign(DataTest::MovementQueryLines());
        query.ParamByName(QStringLiteral("P_FEC_INIC")).SetAsDateTime(from);
        query.ParamByName(QStringLiteral("P_FEC_FINA")).SetAsDateTime(to);
        query.Open();
    }

    // Declared before the query, which holds the address of this object's connection: members are
    // destroyed in reverse order, so the query goes while the connection still exists.
    std::unique_ptr<DataTest::TestDatabase> db;
    TDirectQuery query;
};

// A TDateTime counts days, with the time as a fraction of one, so date and time are simply added:
// At(2024, 1, 15, 12) is the number of that day plus 0.5.
TDateTime At(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return EncodeDate(y, m, d) + EncodeTime(h, mi, s, 0);
}

// Regression: a date-time bound in Qt's ISO form ("2024-01-01T00:00:00.000") compares as text
// after the stored "2024-01-01 00:00:00" on SQLite and the range lost the rows of its first day.
TEST_P(DirectDatabaseTest, RangeQueryKeepsRowsOfFirstAndLastDay)
{
    // The concept numbers mark the places around the range: 1 is one second before it, 2 on the
    // lower bound, 3 inside, 4 on the upper bound and 5 a day past it. Only 2, 3 and 4 may come
    // back.
    db->InsertMovement("D", At(2023, 12, 31, 23, 59, 59), 1, 1);
    db->InsertMovement("D", At(2024, 1, 1), 2, 2);
    db->InsertMovement("D", At(2024, 1, 15, 12), 3, 3);
    db->InsertMovement("C", At(2024, 1, 31), 4, 4);
    db->InsertMovement("C", At(2024, 2, 1), 5, 5);
    OpenRange(At(2024, 1, 1), At(2024, 1, 31));
    QList<int> conceptos;
    for (query.First(); !query.Eof(); query.Next())
        conceptos << query.FieldByName(QStringLiteral("COD_CONC"))->AsInteger();
    // Sorted so that the check depends on which rows came back and not on the order the query
    // gives them.
    std::sort(conceptos.begin(), conceptos.end());
    EXPECT_EQ(conceptos, (QList<int>{2, 3, 4}));
}

TEST_P(DirectDatabaseTest, DateTimesRoundTripAsWallClock)
{
    const TDateTime leapNight = At(2024, 2, 29, 23, 59, 59);
    // 02:30 does not exist on this day where clocks jump from 02:00 to 03:00. A conversion through
    // such a local zone would shift the value, while a plain wall-clock value survives.
    const TDateTime dstGapBogotaNone = At(2024, 3, 10, 2, 30, 0);   // a gap in US zones
    db->InsertMovement("D", leapNight, 1, 1);
    db->InsertMovement("D", dstGapBogotaNone, 2, 2);
    OpenRange(At(2024, 2, 29), At(2024, 3, 31));
    ASSERT_EQ(query.RecordCount(), 2);
    // Locate finds each row by its concept, so the comparison does not rely on the order of the
    // result.
    ASSERT_TRUE(query.Locate(QStringLiteral("COD_CONC"), Variant(1)));
    EXPECT_DOUBLE_EQ(query.FieldByName(QStringLiteral("FEC_PROC"))->AsDateTime(), leapNight);
    ASSERT_TRUE(query.Locate(QStringLiteral("COD_CONC"), Variant(2)));
    EXPECT_DOUBLE_EQ(query.FieldByName(QStringLiteral("FEC_PROC"))->AsDateTime(), dstGapBogotaNone);
}

// A text given as its UTF-8 bytes (a run's history, tens of MB) reaches the table as that text,
// short or past the size SQLite binds in place, and a later statement of the same text binds its
// own value.
TEST_P(DirectDatabaseTest, ATextGivenAsItsBytesIsStoredAsThatText)
{
    db->Db().ExecSQL(QStringLiteral("CREATE TABLE TEXTOS (N INTEGER, T TEXT)"));
    QByteArray grande;
    // Grows to at least 3 << 20 = 3145728 bytes. The running number makes each piece different, so
    // a lost or repeated stretch shows, and the two-byte letters fall at shifting offsets, so a
    // cut inside a character shows too.
    for (int i = 0; grande.size() < (3 << 20); ++i) grande += "ñandú " + QByteArray::number(i) + ' ';
    const QString insertar = QStringLiteral("INSERT INTO TEXTOS (N, T) VALUES (:N, :T)");
    for (const auto& [n, texto] : {std::pair{1, QByteArray("corto ñ")}, std::pair{2, grande},
                                   std::pair{3, QByteArray("")}}) {
        // The parameters are new in each pass while the SQL text stays the same, so a value left
        // bound from the pass before would turn up in the wrong row.
        TParams p;
        p.CreateParam(ftInteger, QStringLiteral("N")).SetAsInteger(n);
        p.CreateParam(ftMemo, QStringLiteral("T")).SetAsUtf8(texto);
        // Holds for the empty text as well: a text of zero bytes is a value and not a Null.
        EXPECT_FALSE(p.ParamByName(QStringLiteral("T")).IsNull());
        EXPECT_EQ(p.ParamByName(QStringLiteral("T")).AsString(), QString::fromUtf8(texto));
        db->Db().ExecSQL(insertar, p);
    }
    const TRecordSet rs =
        db->Db().Query(QStringLiteral("SELECT T FROM TEXTOS ORDER BY N"), TParams());
    ASSERT_EQ(rs.RowCount(), 3);
    EXPECT_EQ(rs.AsString(0, 0), QStringLiteral("corto ñ"));
    EXPECT_EQ(rs.AsString(1, 0).toUtf8(), grande);
    EXPECT_EQ(rs.AsString(2, 0), QString());
    // QString compares a null string equal to an empty one, so the line above would pass for a
    // Null too. This check tells the two apart.
    EXPECT_FALSE(rs.IsNull(2, 0));
}

TEST_P(DirectDatabaseTest, FieldsComeTypedAndFixedTextsWithoutBlanks)
{
    db->InsertMovement("D", At(2024, 1, 10), 1234.5, 101, QStringLiteral("Año nuevo ñandú"));
    OpenRange(At(2024, 1, 1), At(2024, 1, 31));
    ASSERT_EQ(query.RecordCount(), 1);
    EXPECT_EQ(query.FieldByName(QStringLiteral("TIP_CONT"))->AsString(), QStringLiteral("D"));
    // Exact equality, so a blank left from the padding of a fixed-width column would fail here.
    EXPECT_EQ(query.FieldByName(QStringLiteral("CAM_RELA"))->AsString(), QStringLiteral("QUINCENAL"));
    EXPECT_EQ(query.FieldByName(QStringLiteral("OBS_ERVA"))->AsString(), QStringLiteral("Año nuevo ñandú"));
    EXPECT_DOUBLE_EQ(query.FieldByName(QStringLiteral("VAL_TRAN"))->AsFloat(), 1234.5);
    EXPECT_EQ(query.FieldByName(QStringLiteral("COD_CONC"))->AsVariant().isNumeric(), true);
    EXPECT_EQ(query.FieldByName(QStringLiteral("FEC_PROC"))->AsVariant().kind(), Variant::Kind::Date);
    // Counts the columns of the shared movement query; adding or removing one there changes this
    // number.
    EXPECT_EQ(query.FieldCount(), 13);
}

TEST_P(DirectDatabaseTest, SumOfGroupReadsAsFloat)
{
    db->InsertMovement("D", At(2024, 1, 10), 0.1, 1);
    db->InsertMovement("D", At(2024, 1, 10), 0.2, 1);
    query.SQL().Add(QStringLiteral("SELECT COD_CONC, SUM (VAL_TRAN) AS VAL_TRAN FROM NM_NCMOV GROUP BY COD_CONC"));
    // The fields are declared before Open, so the sum is read through a field of type ftFloat
    // whatever type the engine reports for SUM.
    query.AddField({QStringLiteral("COD_CONC"), ftSmallint, 0, false, {}, false});
    query.AddField({QStringLiteral("VAL_TRAN"), ftFloat, 0, false, {}, false});
    query.Open();
    // In binary floating point 0.1 + 0.2 gives 0.30000000000000004, hence a tolerance instead of
    // equality.
    EXPECT_NEAR(query.FieldByName(QStringLiteral("VAL_TRAN"))->AsFloat(), 0.3, 1e-12);
}

TEST_P(DirectDatabaseTest, ReopeningWithOtherValuesUsesTheNewValues)
{
    for (int day = 1; day <= 5; ++day)
        db->InsertMovement("D", At(2024, 1, day), day, day);
    OpenRange(At(2024, 1, 1), At(2024, 1, 2));
    EXPECT_EQ(query.RecordCount(), 2);
    // Days 2 to 5 give four rows. Had the first bounds stayed in force, the count would still be
    // 2.
    OpenRange(At(2024, 1, 2), At(2024, 1, 5));
    EXPECT_EQ(query.RecordCount(), 4);
}

TEST_P(DirectDatabaseTest, NullParameterMatchesNothing)
{
    // A row that real bounds could match, so the empty result below comes from the Null and not
    // from an empty table.
    db->InsertMovement("D", At(2024, 1, 1), 1, 1);
    query.SQL().Add(QStringLiteral("SELECT COD_CONC FROM NM_NCMOV WHERE FEC_PROC >= :P_FEC_INIC"));
    // Gives the parameter a type but no value, so it is sent as Null. In SQL a comparison with
    // NULL is unknown, and WHERE keeps only rows for which it is true.
    query.ParamByName(QStringLiteral("P_FEC_INIC")).SetDataType(ftDateTime);
    query.Open();
    EXPECT_TRUE(query.IsEmpty());
}

TEST_P(DirectDatabaseTest, ExecSqlReportsAffectedRowsAndErrors)
{
    db->InsertMovement("D", At(2024, 1, 1), 1, 1);
    db->InsertMovement("D", At(2024, 1, 2), 1, 2);
    query.SQL().Add(QStringLiteral("DELETE FROM NM_NCMOV WHERE COD_CONC = :P_COD_CONC"));
    query.ParamByName(QStringLiteral("P_COD_CONC")).SetAsSmallInt(2);
    query.ExecSQL();
    EXPECT_EQ(query.RowsAffected(), 1);
    query.SQL().Clear();
    query.SQL().Add(QStringLiteral("SELECT NADA FROM NO_EXISTE"));
    EXPECT_THROW(query.Open(), EDatabaseError);
    // A failed Open must not leave the dataset looking open, with no result behind it.
    EXPECT_FALSE(query.Active());
}

// "SELECT ...; DELETE ..." deleted on PostgreSQL, with parameters or without, and SQLite ran the
// first statement and dropped the rest without a word.
TEST_P(DirectDatabaseTest, Regression_StackedStatementsRan)
{
    db->InsertMovement("D", At(2024, 1, 1), 1, 1);
    // The third text has a semicolon inside a line comment, which separates nothing; the one after
    // the line break does. The fourth ends its first statement in an ORDER BY, and the second
    // carries a parameter.
    const struct {
        const char* Name;
        const char* Sql;
    } casos[] = {
        {"SinParametros", "SELECT COUNT(*) AS N FROM NM_NCMOV; DELETE FROM NM_NCMOV"},
        {"ConParametros", "SELECT COUNT(*) AS N FROM NM_NCMOV WHERE COD_CONC = :P_COD_CONC; "
                          "DELETE FROM NM_NCMOV"},
        {"TrasUnComentario", "SELECT 1 AS N -- ;\n; DELETE FROM NM_NCMOV"},
        {"EnElOrden", "SELECT COD_CONC FROM NM_NCMOV ORDER BY COD_CONC; DELETE FROM NM_NCMOV"},
    };
    for (const auto& caso : casos) {
        for (const bool abrir : {true, false}) {
            query.Close();
            query.SQL().SetText(QString::fromLatin1(caso.Sql));
            // FindParam answers null for a name that is not there, where ParamByName raises, so
            // the texts without the parameter pass by.
            if (query.Params().FindParam(QStringLiteral("P_COD_CONC")))
                query.ParamByName(QStringLiteral("P_COD_CONC")).SetAsSmallInt(1);
            try {
                abrir ? query.Open() : query.ExecSQL();
                // ADD_FAILURE records the failure and goes on, so one text that runs does not hide
                // the results of the others.
                ADD_FAILURE() << caso.Name << ": ran";
            } catch (const EDatabaseError& e) {
                // The wording is checked because an engine's own syntax error would be an
                // EDatabaseError as well and would pass for the refusal.
                EXPECT_TRUE(e.Message().contains(QStringLiteral("only one statement")))
                    << caso.Name << ": " << e.what();
            }
        }
        // Below the dataset too, where SQLite itself tells where the first statement ends.
        if (GetParam() == Backend::SQLite && !QByteArray(caso.Sql).contains(':')) {
            // The text with a parameter is left out by the colon test, since no value is handed
            // over here.
            EXPECT_THROW(db->Db().Query(QString::fromLatin1(caso.Sql), TParams()), EDatabaseError)
                << caso.Name;
        }
    }
    query.Close();
    query.SQL().SetText(QStringLiteral("SELECT COUNT(*) AS N FROM NM_NCMOV;  "));
    query.Open();
    // The count of 1 also shows that none of the refused texts deleted the row inserted at the
    // start.
    EXPECT_EQ(query.Fields(0)->AsInteger(), 1) << "a closing semicolon is one statement";
}

// The providers' gate: the engine's own verdict that a query changes nothing; inside a caller's
// transaction on PostgreSQL the read-only savepoint leaves that transaction able to write.
TEST_P(DirectDatabaseTest, QueryReadOnlyRefusesWritesAndKeepsTheCallersTransaction)
{
    db->InsertMovement("D", At(2024, 1, 1), 1, 1);
    const bool pg = GetParam() == Backend::PostgreSQL;
    // Each text writes without beginning as a plain DELETE on PostgreSQL: the first and second
    // start with WITH, the last with a harmless SELECT. SQLite takes no DELETE inside a WITH
    // clause, so there the second is a DELETE that returns rows as a query would.
    for (const char* sql :
         {"WITH x AS (SELECT 1) DELETE FROM NM_NCMOV",
          pg ? "WITH d AS (DELETE FROM NM_NCMOV RETURNING *) SELECT COUNT(*) FROM d"
             : "DELETE FROM NM_NCMOV RETURNING *",
          "SELECT 1; DELETE FROM NM_NCMOV"})
        EXPECT_THROW(db->Db().QueryReadOnly(QString::fromLatin1(sql), TParams()), EDatabaseError)
            << sql;
    db->Exec(QStringLiteral("BEGIN"));
    db->Exec(QStringLiteral("INSERT INTO NM_CONCE VALUES (1, 1, 'UNO')"));
    // Answers 1 before the COMMIT: the read runs on the caller's connection and sees its
    // uncommitted row.
    EXPECT_EQ(db->Db().QueryReadOnly(QStringLiteral("SELECT COUNT(*) FROM NM_CONCE"), TParams())
                  .AsInteger(0, 0), 1);
    EXPECT_THROW(db->Db().QueryReadOnly(QStringLiteral("WITH x AS (SELECT 1) DELETE FROM NM_CONCE"),
                                        TParams()),
                 EDatabaseError);
    // PostgreSQL refuses further statements in a transaction after an error until it is rolled
    // back, at least to a savepoint. This insert therefore works only if the refused query undid
    // its own part and left no read-only setting behind.
    db->Exec(QStringLiteral("INSERT INTO NM_CONCE VALUES (1, 2, 'DOS')"));
    db->Exec(QStringLiteral("COMMIT"));
    EXPECT_EQ(db->Db().Query(QStringLiteral("SELECT COUNT(*) FROM NM_CONCE"), TParams()).AsInteger(0, 0), 2);
    EXPECT_EQ(db->Db().Query(QStringLiteral("SELECT COUNT(*) FROM NM_NCMOV"), TParams()).AsInteger(0, 0), 1);
}

TEST_P(DirectDatabaseTest, StatementBetweenReadsDoesNotCutAResult)
{
    for (int day = 1; day <= 20; ++day)
        db->InsertMovement("D", At(2024, 1, day), day, day);
    OpenRange(At(2024, 1, 1), At(2024, 1, 31));
    // Runs on the same connection while the result is open, and touches every row. It changes a
    // column the range does not test, so all 20 rows must still be read.
    db->Db().ExecSQL(QStringLiteral("UPDATE NM_NCMOV SET NAT_TRAN = 'C'"));
    int rows = 0;
    for (query.First(); !query.Eof(); query.Next())
        ++rows;
    EXPECT_EQ(rows, 20);
}

TEST_P(DirectDatabaseTest, AfterConnectRunsOncePerConnection)
{
    TDirectDatabase second;
    second.SetParams(db->ConnectionParams());
    int connects = 0;
    second.AfterConnect = [&](TDirectDatabase* d) {
        ++connects;
        // The hook already has a usable connection, and running a statement from it must not
        // connect again, or the counter would pass 1. WHERE 1 = 0 keeps the data as it is.
        d->ExecSQL(QStringLiteral("UPDATE NM_NCMOV SET NAT_TRAN = 'X' WHERE 1 = 0"));
    };
    EXPECT_FALSE(second.Connected());
    TDirectQuery q;
    q.SetConnection(&second);
    q.SQL().Add(QStringLiteral("SELECT COUNT(*) AS N FROM NM_NCMOV"));
    q.Open();   // connects on first use
    q.Close();
    q.Open();
    EXPECT_EQ(connects, 1);
    // Closing the connection itself, unlike closing the query, makes the next Open connect anew
    // and run the hook a second time.
    second.Close();
    q.Close();
    q.Open();
    EXPECT_EQ(connects, 2);
}

TEST_P(DirectDatabaseTest, FailingAfterConnectLeavesTheConnectionClosed)
{
    TDirectDatabase second;
    second.SetParams(db->ConnectionParams());
    // Neither engine accepts this statement, so the hook fails after the connection is made. The
    // error has to leave Open, and the connection must not stay open half prepared.
    second.AfterConnect = [](TDirectDatabase* d) { d->ExecSQL(QStringLiteral("SET NOCOUNT OFF")); };
    EXPECT_THROW(second.Open(), EDatabaseError);
    EXPECT_FALSE(second.Connected());
}

// Runs each TEST_P of the fixture once per engine. The generated names may hold only letters,
// digits and underscores, a rule of GoogleTest.
INSTANTIATE_TEST_SUITE_P(Backends, DirectDatabaseTest,
                         testing::Values(Backend::SQLite, Backend::PostgreSQL),
                         [](const auto& info) { return DataTest::BackendName(info.param).toStdString(); });

TEST(DirectDatabaseSqlite, UpperHandlesAccentedLettersAndChrGivesTheCharacter)
{
    DataTest::TestDatabase db(Backend::SQLite);
    TDirectQuery q;
    q.SetConnection(&db.Db());
    // SQLite's built-in UPPER changes ASCII letters only and it has no CHR of its own, so both
    // results depend on functions the connection adds. Code 241 is ñ in Unicode.
    q.SQL().Add(QStringLiteral("SELECT UPPER('ñandú camión') AS U, CHR(65) || CHR(241) AS C"));
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("U"))->AsString(), QStringLiteral("ÑANDÚ CAMIÓN"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("C"))->AsString(), QStringLiteral("Añ"));
}

TEST(DirectDatabaseSqlite, DateTimesAreStoredAsWallClockText)
{
    DataTest::TestDatabase db(Backend::SQLite);
    db.CreateMovementTables();
    db.InsertMovement("D", At(2024, 12, 31, 8, 5, 9), 1, 1);
    TDirectQuery q;
    q.SetConnection(&db.Db());
    // The cast hands back the stored characters instead of a date. Hour 8, minute 5 and second 9
    // show the leading zeros that make text order agree with time order.
    q.SQL().Add(QStringLiteral("SELECT CAST(FEC_PROC AS TEXT) AS T FROM NM_NCMOV"));
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("T"))->AsString(), QStringLiteral("2024-12-31 08:05:09"));
}

// OpenMode=ReadWrite: an existing file only, never a new empty one; the identity of the file
// opened tells a file renamed over the name from the one the connection holds.
TEST(DirectDatabaseSqlite, ReadWriteModeOpensOnlyAnExistingFileAndKnowsWhichFileItOpened)
{
    DataTest::TestDatabase db(Backend::SQLite);
    db.Exec(QStringLiteral("CREATE TABLE T (A INTEGER)"));
    // Takes the path from the last connection parameter, so it relies on the database entry coming
    // last. Everything after the first equals sign is kept, even if the path holds another.
    const QString ruta = db.ConnectionParams().last().section(QLatin1Char('='), 1);
    const auto abrir = [](const QString& archivo) {
        auto c = std::make_unique<TDirectDatabase>();
        c->SetParams({QStringLiteral("DriverID=SQLite"), QStringLiteral("DATABASE=") + archivo,
                      QStringLiteral("OpenMode=ReadWrite")});
        c->Open();
        return c;
    };
    // A blank, ?, # and % mean something in a URI, so the name shows that the path is taken
    // literally.
    const QString nueva = db.Folder() + QStringLiteral("/nueva ?#%.sqlite");
    EXPECT_THROW(abrir(nueva), EDatabaseError);
    EXPECT_FALSE(QFile::exists(nueva));
    const auto misma = abrir(ruta);
    EXPECT_EQ(misma->Query(QStringLiteral("SELECT COUNT(*) FROM T"), TParams()).RowCount(), 1);
    // Checked first, because two empty identities could compare equal below and prove nothing.
    ASSERT_TRUE(db.Db().ArchivoAbierto());
    EXPECT_EQ(misma->ArchivoAbierto(), db.Db().ArchivoAbierto());
    ASSERT_TRUE(QFile::copy(ruta, nueva));
    EXPECT_NE(abrir(nueva)->ArchivoAbierto(), db.Db().ArchivoAbierto());
    // The copy takes over the original name, while the first connection goes on holding the file
    // it opened. The same path now leads to another file, which the next check must notice.
    ASSERT_EQ(std::rename(QFile::encodeName(nueva).constData(), QFile::encodeName(ruta).constData()), 0);
    EXPECT_NE(abrir(ruta)->ArchivoAbierto(), db.Db().ArchivoAbierto());
    misma->Close();
    EXPECT_FALSE(misma->ArchivoAbierto());
}

// A file SQLite cannot open for want of descriptors is named as such, not only as "unable to
// open database file".
TEST(DirectDatabaseSqlite, Regression_FewDescriptorsGaveOnlyUnableToOpenTheDatabaseFile)
{
    DataTest::TestDatabase db(Backend::SQLite);
    db.Exec(QStringLiteral("CREATE TABLE T (A INTEGER)"));
    // An error of the same road first: UBSan checks an exception's type once per type with a
    // pipe, which it could not open below.
    EXPECT_THROW(db.Exec(QStringLiteral("SELECT * FROM NINGUNA")), EDatabaseError);
    const std::optional<TDescriptores> d = Descriptores();
    ASSERT_TRUE(d);
    rlimit original{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &original), 0);
    rlimit limite = original;
    // Lowers only the soft limit, which a process may raise again up to the hard one. With 20
    // descriptors open the limit becomes 24, so the loop below needs few openings to use up what
    // is left.
    limite.rlim_cur = rlim_t(d->Abiertos + 4);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limite), 0);
    std::vector<int> relleno;   // every descriptor left, gaps below the limit included
    for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) relleno.push_back(fd);
    // The error is looked at once the descriptors are back, for the same reason.
    std::exception_ptr error;
    try {
        // ATTACH makes a connection that is already open open one more file, so the shortage
        // strikes SQLite there and not the setting up of the connection.
        db.Exec(QStringLiteral("ATTACH DATABASE '%1/otra.sqlite' AS OTRA").arg(db.Folder()));
    } catch (...) {
        error = std::current_exception();
    }
    // Descriptors and limit are restored before anything is checked, since reporting a failure may
    // need to open files.
    for (const int fd : relleno) close(fd);
    setrlimit(RLIMIT_NOFILE, &original);
    QString mensaje;
    try {
        // With no error caught the message stays empty and the check below fails, so an ATTACH
        // that worked does not pass.
        if (error) std::rethrow_exception(error);
    } catch (const EDatabaseError& e) {
        mensaje = e.Message();
    }
    EXPECT_TRUE(mensaje.contains(QLatin1String("descriptores de archivo"))) << mensaje.toStdString();
}

TEST(DirectDatabaseErrors, UnknownDriverIdIsAClearError)
{
    TDirectDatabase db;
    db.SetParams({QStringLiteral("DriverID=DB2")});
    try {
        db.Open();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("DB2"))) << e.what();
    }
}

TEST(DirectDatabaseErrors, MissingQtDriverIsNamed)
{
    // The mapping is made on the class, not on one connection, so it uses an identifier of its own
    // and leaves those of real drivers alone.
    TDirectDatabase::MapDriver(QStringLiteral("ZZTEST"), QStringLiteral("QNOSUCHDRIVER"));
    TDirectDatabase db;
    db.SetParams({QStringLiteral("DriverID=ZZTEST")});
    try {
        db.Open();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("no está instalado"))) << e.what();
    }
}

TEST(DirectDatabaseErrors, OracleWithoutItsQtDriverIsAClearError)
{
    // The error can only be seen where Qt lacks the driver, so the test is skipped where it is
    // present.
    if (QSqlDatabase::isDriverAvailable(TDirectDatabase::QtDriverFor(QStringLiteral("ORA"))))
        GTEST_SKIP() << "the Oracle driver is installed here";
    TDirectDatabase db;
    db.SetParams({QStringLiteral("DriverID=ORA"), QStringLiteral("SERVER=//db/ZELMOR")});
    try {
        db.Open();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("El controlador de base de datos 'ORA' (QOCI) no está instalado"));
    }
}

// The message is built without the password: a distinctive one never appears, and a one-letter
// one is not blanked out of the words ("N**** se puede c****nectar" for the password "o").
TEST(DirectDatabaseErrors, Regression_PasswordBlankingRevealedThePassword)
{
    SKIP_IF_UNAVAILABLE(Backend::PostgreSQL);
    for (const QString& password : {QStringLiteral("Zq-7#clave_única"), QStringLiteral("o")}) {
        TDirectDatabase db;
        // The database named here does not exist, so the connection fails and gives a message to
        // examine.
        QStringList params = DataTest::TestDatabase::PgParams(QStringLiteral("no_existe_zelmor"));
        params << QStringLiteral("PASSWORD=") + password;
        db.SetParams(params);
        try {
            db.Open();
            FAIL();
        } catch (const EDatabaseError& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("No se puede conectar con la base de "
                                                              "datos 'no_existe_zelmor' (PG): ")))
                << e.what();
            EXPECT_FALSE(e.Message().contains(QLatin1Char('*'))) << e.what();
            // The letter o occurs in the words of the message anyway, so only the long password
            // can be looked for.
            if (password.size() > 1)
                EXPECT_FALSE(e.Message().contains(password)) << e.what();
        }
    }
}

TEST(DirectDatabaseErrors, EachConnectionGetsItsOwnQtConnectionAndRemovesIt)
{
    // Qt's list of connections belongs to the whole process and may already hold some, so the
    // checks count from this number. The inner block destroys both databases before the last one.
    const int before = QSqlDatabase::connectionNames().size();
    {
        DataTest::TestDatabase a(Backend::SQLite);
        DataTest::TestDatabase b(Backend::SQLite);
        a.Exec(QStringLiteral("CREATE TABLE T (A INTEGER)"));
        b.Exec(QStringLiteral("CREATE TABLE T (A INTEGER)"));
        EXPECT_EQ(QSqlDatabase::connectionNames().size(), before + 2);
    }
    EXPECT_EQ(QSqlDatabase::connectionNames().size(), before);
}

}  // namespace

namespace {

// A statement that runs until stopped: a count to a billion on SQLite, a sleep on PostgreSQL.
QString SentenciaLarga(Backend b)
{
    // COUNT has to go through the whole recursion before it yields a row, so the SQLite statement
    // stays busy inside the engine. The sleep ends by itself after 30 seconds, so a stop that does
    // not work fails the test instead of hanging it.
    return b == Backend::SQLite
               ? QStringLiteral("WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N "
                                "WHERE I < 1000000000) SELECT COUNT(*) FROM N")
               : QStringLiteral("SELECT pg_sleep(30)");
}

// Has no SetUp, so each of its tests asks for itself whether the engine is available and builds
// its own databases.
class InterrupcionTest : public testing::TestWithParam<Backend> {};

// The stop request comes from another thread (a stop button, or Ctrl-C's handler) while the
// engine works; the statement ends with EAbort, and the connection serves the next one.
TEST_P(InterrupcionTest, Regression_RunningStatementCouldNotBeStopped)
{
    QString why;
    if (DataTest::Unavailable(GetParam(), why))
        GTEST_SKIP() << why.toStdString();
    DataTest::TestDatabase db(GetParam());
    db.Exec(QStringLiteral("CREATE TABLE T (A INTEGER)"));
    // Clears any request left from earlier work, which could end the statement before the thread
    // below asks for it.
    Interrupcion::Reiniciar();
    std::thread boton([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        Interrupcion::Solicitar();
    });
    EXPECT_THROW(db.Db().Query(SentenciaLarga(GetParam()), TParams()), EAbort);
    // Joined before the reset: a request arriving after Reiniciar would stop the next query
    // instead.
    boton.join();
    Interrupcion::Reiniciar();
    // COUNT gives one row even for an empty table, so this shows that the connection still
    // answers.
    EXPECT_EQ(db.Db().Query(QStringLiteral("SELECT COUNT(*) FROM T"), TParams()).RowCount(), 1);
}

// Consultar on a database another process keeps locked: the stop ended only SQLite's busy wait
// of five seconds, and then as "database is locked" rather than as the stop it was.
TEST(InterrupcionSqlite, Regression_StopDuringALockWaitWasALockError)
{
    DataTest::TestDatabase db(Backend::SQLite);
    db.Exec(QStringLiteral("CREATE TABLE T (A INTEGER)"));
    TDirectDatabase otro;
    otro.SetParams(db.ConnectionParams());
    // Holds the file from a second connection, so the query below waits for the lock. The request
    // comes after 200 ms, well within the five-second wait.
    otro.ExecSQL(QStringLiteral("BEGIN EXCLUSIVE"));
    Interrupcion::Reiniciar();
    std::thread boton([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        Interrupcion::Solicitar();
    });
    EXPECT_THROW(db.Db().Query(QStringLiteral("SELECT COUNT(*) FROM T"), TParams()), EAbort);
    boton.join();
    Interrupcion::Reiniciar();
    otro.ExecSQL(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(db.Db().Query(QStringLiteral("SELECT COUNT(*) FROM T"), TParams()).RowCount(), 1);
}

// Two pieces of work in one process (two calls of a network server): the stop of one ends its
// statement and leaves the other's running until its own stop.
TEST_P(InterrupcionTest, AThreadsOwnStopEndsOnlyItsStatement)
{
    QString why;
    if (DataTest::Unavailable(GetParam(), why))
        GTEST_SKIP() << why.toStdString();
    DataTest::TestDatabase a(GetParam()), b(GetParam());
    std::atomic<bool> pararA{false}, pararB{false};
    std::atomic<int> terminadas{0};
    const auto correr = [&](DataTest::TestDatabase& db, std::atomic<bool>& parar) {
        // Made inside the thread's own function, so the flag counts for the statements of this
        // thread until the scope ends.
        const Interrupcion::TAmbito ambito(&parar);
        try {
            db.Db().Query(SentenciaLarga(GetParam()), TParams());
        } catch (const EAbort&) {
        }
        // Reached whether the statement was stopped or ran to its end, so the counter says only
        // how many threads are done with theirs.
        ++terminadas;
    };
    std::thread hiloA(correr, std::ref(a), std::ref(pararA));
    std::thread hiloB(correr, std::ref(b), std::ref(pararB));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    pararA = true;
    hiloA.join();
    EXPECT_EQ(terminadas, 1);
    // A thread's own flag must not show as a request for the whole process, which would stop the
    // other statement too.
    EXPECT_FALSE(Interrupcion::Solicitada());
    // Gives B time to end if A's stop had reached it by mistake; checking at once could miss that.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(terminadas, 1);   // B still runs
    pararB = true;
    hiloB.join();
    EXPECT_EQ(terminadas, 2);
}

INSTANTIATE_TEST_SUITE_P(Motores, InterrupcionTest,
                         testing::Values(Backend::SQLite, Backend::PostgreSQL),
                         [](const auto& info) {
                             return info.param == Backend::SQLite ? "SQLite" : "PostgreSQL";
                         });

}  // namespace

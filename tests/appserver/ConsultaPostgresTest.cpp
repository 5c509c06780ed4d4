// SPDX-License-Identifier: Apache-2.0
// The grouped query on PostgreSQL as a COPY on the connection's own PGconn, against the same
// query through Qt's driver: the same columns, values and order, the stop, the server's errors.
#include "DataTestSupport.h"

#include "appserver/ConsultaPostgres.h"
#include "platform/Exceptions.h"
#include "suite/data/DirectDatabase.h"
#include "suite/data/Interrupcion.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <thread>

namespace {

const QString TextoAgrupado = QStringLiteral(
    " SELECT TIP_CONT, CCO_RELA, COD_CUEN, SUB_CUE1, COD_TREL, FEC_PROC,  COD_CONC, COD_IPRO, "
    "OBS_ERVA, NRO_DOCU, COD_CCOS, CAM_RELA, NAT_TRAN, SUM (VAL_TRAN) AS VAL_TRAN  FROM NM_NCMOV  "
    "WHERE (FEC_PROC >= :P_FEC_INIC) AND (FEC_PROC <= :P_FEC_FINA)  AND (COD_EMPR = :P_COD_EMPR) "
    "GROUP BY TIP_CONT, CCO_RELA, COD_CUEN, SUB_CUE1,  COD_TREL, FEC_PROC, COD_CONC, COD_IPRO, "
    "OBS_ERVA, NRO_DOCU, COD_CCOS, CAM_RELA, NAT_TRAN ");

TParams Parametros()
{
    TParams p;
    p.CreateParam(ftDateTime, QStringLiteral("P_FEC_INIC")).SetAsDateTime(EncodeDate(2026, 1, 1));
    p.CreateParam(ftDateTime, QStringLiteral("P_FEC_FINA")).SetAsDateTime(EncodeDate(2026, 12, 31));
    p.CreateParam(ftInteger, QStringLiteral("P_COD_EMPR")).SetAsInteger(340);
    return p;
}

// The same columns (name, type, size) and values as the driver's.
void IgualQueElDriver(const TRecordSet& dado, const TRecordSet& driver)
{
    ASSERT_EQ(dado.ColumnCount(), driver.ColumnCount());
    for (int c = 0; c < driver.ColumnCount(); ++c) {
        EXPECT_EQ(dado.Column(c).Name, driver.Column(c).Name);
        EXPECT_EQ(dado.Column(c).DataType, driver.Column(c).DataType) << "column " << c;
        EXPECT_EQ(dado.Column(c).Size, driver.Column(c).Size) << "column " << c;
    }
    ASSERT_EQ(dado.RowCount(), driver.RowCount());
    for (int r = 0; r < driver.RowCount(); ++r)
        for (int c = 0; c < driver.ColumnCount(); ++c)
            ASSERT_EQ(dado.AsVariant(r, c), driver.AsVariant(r, c)) << "row " << r << " col " << c;
}

class ConsultaPostgresTest : public testing::Test {
protected:
    void SetUp() override
    {
        SKIP_IF_UNAVAILABLE(DataTest::Backend::PostgreSQL);
        base = std::make_unique<DataTest::TestDatabase>(DataTest::Backend::PostgreSQL);
    }
    void TearDown() override { Interrupcion::Reiniciar(); }

    void Tabla(const QString& deQue)
    {
        base->Exec(QStringLiteral(
            "CREATE TABLE NM_NCMOV (COD_EMPR SMALLINT, TIP_CONT CHAR(1), CCO_RELA VARCHAR(30), "
            "COD_CUEN VARCHAR(30), SUB_CUE1 VARCHAR(20), VAL_TRAN NUMERIC(18,2), NAT_TRAN CHAR(1), "
            "COD_TREL VARCHAR(30), FEC_PROC TIMESTAMP, COD_CONC SMALLINT, COD_IPRO SMALLINT, "
            "OBS_ERVA VARCHAR(250), NRO_DOCU VARCHAR(20), COD_CCOS SMALLINT, CAM_RELA CHAR(20))"));
        base->Exec(QStringLiteral("INSERT INTO NM_NCMOV ") + deQue);
    }

    // The other connections of this database whose statement is a COPY, once their number is
    // `esperadas` or after five seconds (a closed connection leaves the server's list a moment
    // later).
    int Copias(int esperadas)
    {
        const QString sql = QStringLiteral(
            "SELECT count(*) FROM pg_stat_activity WHERE pid <> pg_backend_pid() "
            "AND datname = current_database() AND query LIKE 'COPY (%'");
        int n = -1;
        for (int intento = 0; intento < 100; ++intento) {
            n = int(base->Db().Query(sql, TParams()).AsInteger(0, 0));
            if (n == esperadas) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return n;
    }

    std::unique_ptr<DataTest::TestDatabase> base;
};

TEST_F(ConsultaPostgresTest, GivesTheDriversColumnsValuesAndOrder)
{
    // Texts with every character COPY escapes, a text that reads "\N", non-ASCII letters,
    // Nulls in every kind of column, milliseconds, fractions and whole sums; rows enough for
    // several blocks of the decoder.
    Tabla(QStringLiteral(
        "SELECT 340, t, c, '5105', s, v, n, r, f, k, 2, o, d, 7, 'QUINCENAL' FROM (VALUES "
        "('N', 'UN\t01', E'a\\\\b', 1.50, 'D', '900', TIMESTAMP '2026-01-15 00:00:00', 1, "
        "E'l\\u00ednea\\nsegunda', 'D-1'), "
        "('S', NULL, E'\\\\N', 2.25, 'C', NULL, TIMESTAMP '2026-03-01 10:20:30.250', NULL, NULL, NULL), "
        "('P', 'ñandú', E'\\r\\f\\b\\v', 3, 'D', '', TIMESTAMP '2026-12-31 00:00:00', 3, '', '12'), "
        "('P', 'ñandú', E'\\r\\f\\b\\v', 4, 'D', '', TIMESTAMP '2026-12-31 00:00:00', 3, '', '12'), "
        "('A', 'X', NULL, -7.10, NULL, 'T', TIMESTAMP '2026-06-30 23:59:59.999', 5, 'o', 'D-9')) "
        "AS x(t, c, s, v, n, r, f, k, o, d) "
        "UNION ALL SELECT 340, 'N', 'U' || g % 37, '5105', '01', g * 1.01, 'D', 'T' || g % 11, "
        "TIMESTAMP '2026-01-01' + g * INTERVAL '10 minutes', 1, 2, 'obs', 'D-' || g % 5, 7, "
        "'QUINCENAL' FROM generate_series(1, 30000) g"));
    const TParams p = Parametros();
    const TRecordSet driver = base->Db().Query(TextoAgrupado, p);
    const auto igual = [&](const TRecordSet& copia) { IgualQueElDriver(copia, driver); };
    const std::optional<TRecordSet> copia = ConsultaPostgres::Ejecutar(base->Db(), TextoAgrupado, p);
    ASSERT_TRUE(copia);
    igual(*copia);
    // As a cursor: the same rows in blocks, twice, from a COPY on a connection of its own that
    // closes once the rows are in, or when the cursor goes before.
    std::unique_ptr<ICursorFilas> cursor = ConsultaPostgres::AbrirCursor(base->Db(), TextoAgrupado, p);
    ASSERT_TRUE(cursor);
    EXPECT_EQ(cursor->Filas(), driver.RowCount());
    for (int vuelta = 0; vuelta < 2; ++vuelta) {
        TRecordSet todas, bloque;
        int bloques = 0;
        while (cursor->Siguiente(bloque)) {
            if (bloques++ == 0)
                for (int c = 0; c < bloque.ColumnCount(); ++c) todas.AddColumn(bloque.Column(c));
            for (int r = 0; r < bloque.RowCount(); ++r) todas.AppendRow(bloque, r);
        }
        EXPECT_GT(bloques, 1);
        igual(todas);
        cursor->Reiniciar();
    }
    EXPECT_EQ(Copias(0), 0);   // while the cursor lives
    cursor.reset();
    cursor = ConsultaPostgres::AbrirCursor(base->Db(), TextoAgrupado, p);
    TRecordSet primero;
    ASSERT_TRUE(cursor->Siguiente(primero));
    cursor.reset();
    EXPECT_EQ(Copias(0), 0);
    // The connection serves the next statement.
    EXPECT_EQ(base->Db().Query(QStringLiteral("SELECT 1"), TParams()).RowCount(), 1);
}

// On both roads: while the server groups (Ejecutar), and while the cursor counts with its COPY
// started on a connection of its own (AbrirCursor), which the stop ends too.
TEST_F(ConsultaPostgresTest, AStopWhileTheServerGroupsEndsTheStatementAtOnce)
{
    // Each movement takes a tenth of a second to read: the rows would come after ten seconds.
    base->Exec(QStringLiteral(
        "CREATE VIEW NM_NCMOV AS SELECT 340::smallint AS COD_EMPR, 'N'::char(1) AS TIP_CONT, "
        "'U' AS CCO_RELA, '5105' AS COD_CUEN, '01' AS SUB_CUE1, g::numeric AS VAL_TRAN, "
        "'D'::char(1) AS NAT_TRAN, '' AS COD_TREL, TIMESTAMP '2026-01-02' AS FEC_PROC, "
        "1::smallint AS COD_CONC, 1::smallint AS COD_IPRO, 'o' AS OBS_ERVA, 'D' AS NRO_DOCU, "
        "7::smallint AS COD_CCOS, '3'::char(20) AS CAM_RELA "
        "FROM generate_series(1, 100) g WHERE pg_sleep(0.1) IS NOT NULL"));
    const std::function<void()> caminos[] = {
        [&] { ConsultaPostgres::Ejecutar(base->Db(), TextoAgrupado, Parametros()); },
        [&] { ConsultaPostgres::AbrirCursor(base->Db(), TextoAgrupado, Parametros()); }};
    for (const auto& camino : caminos) {
        std::thread boton([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            Interrupcion::Solicitar();
        });
        const auto inicio = std::chrono::steady_clock::now();
        EXPECT_THROW(camino(), EAbort);
        boton.join();
        EXPECT_LT(std::chrono::steady_clock::now() - inicio, std::chrono::seconds(8));
        Interrupcion::Reiniciar();
        EXPECT_EQ(Copias(0), 0);
        EXPECT_EQ(base->Db().Query(QStringLiteral("SELECT 1"), TParams()).RowCount(), 1);
    }
}

TEST_F(ConsultaPostgresTest, TheServersErrorIsADatabaseErrorAndOtherTextsTakeTheUsualRoad)
{
    try {
        ConsultaPostgres::Ejecutar(base->Db(), TextoAgrupado, Parametros());
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains(QLatin1String("nm_ncmov"))) << e.Message().toStdString();
    }
    EXPECT_EQ(base->Db().Query(QStringLiteral("SELECT 1"), TParams()).RowCount(), 1);
    EXPECT_FALSE(ConsultaPostgres::Ejecutar(base->Db(), QStringLiteral("SELECT 1"), Parametros()));
}

// Date-times finer than a millisecond are the driver's to read: no cursor, no COPY left behind.
TEST_F(ConsultaPostgresTest, DateTimesTheDecoderDoesNotReadLeaveTheCursorToTheDriver)
{
    Tabla(QStringLiteral("SELECT 340, 'N', 'U', '5105', '01', 1, 'D', 'T', "
                         "TIMESTAMP '2026-02-01 10:00:00.123456', 1, 2, 'o', 'D', 7, 'Q'"));
    EXPECT_FALSE(ConsultaPostgres::AbrirCursor(base->Db(), TextoAgrupado, Parametros()));
    EXPECT_EQ(Copias(0), 0);
    EXPECT_EQ(base->Db().Query(QStringLiteral("SELECT 1"), TParams()).RowCount(), 1);
}

// Lookups sent together: each handed result is the one its own query gives through the
// driver, over several rounds of the pipeline; what cannot be bound is left out, and a failed
// entry ends the batch there, inside a transaction that could not write.
TEST_F(ConsultaPostgresTest, LookupsSentTogetherGiveWhatEachGivesAlone)
{
    base->Exec(QStringLiteral("CREATE TABLE NM_CONCE (COD_EMPR SMALLINT, COD_CONC SMALLINT, "
                              "NOM_CONC VARCHAR(40), VAL_BASE NUMERIC(12,2), FEC_ALTA TIMESTAMP)"));
    base->Exec(QStringLiteral(
        "INSERT INTO NM_CONCE SELECT 340, g, CASE WHEN g % 7 = 0 THEN NULL ELSE 'Concepto ñ ' || g END, "
        "g * 1.25, TIMESTAMP '2026-01-01 08:00:00.125' + g * INTERVAL '1 day' "
        "FROM generate_series(1, 120) g"));
    const QString porCodigo = QStringLiteral(
        "SELECT NOM_CONC, VAL_BASE, FEC_ALTA FROM NM_CONCE WHERE COD_EMPR = :P_COD_EMPR "
        "AND COD_CONC = :P_COD_CONC");
    const auto codigo = [](int empresa, int conc) {
        TParams p;
        p.CreateParam(ftSmallint, QStringLiteral("P_COD_EMPR")).SetAsSmallInt(empresa);
        p.CreateParam(ftSmallint, QStringLiteral("P_COD_CONC")).SetAsSmallInt(conc);
        return p;
    };
    TParams porNombre;
    porNombre.CreateParam(ftString, QStringLiteral("P_NOM")).SetAsString(QStringLiteral("Concepto ñ 12"));
    TParams conFraccion;
    conFraccion.CreateParam(ftFloat, QStringLiteral("P_VAL")).SetAsFloat(2.5);
    std::vector<std::pair<QString, TParams>> consultas;
    for (int conc = 1; conc <= 150; ++conc)   // past the table: empty results
        consultas.emplace_back(porCodigo, codigo(340, conc));
    consultas.emplace_back(QStringLiteral("SELECT COD_CONC FROM NM_CONCE WHERE NOM_CONC = :P_NOM;"), porNombre);
    consultas.emplace_back(QStringLiteral("SELECT COD_CONC FROM NM_CONCE WHERE VAL_BASE = :P_VAL"), conFraccion);
    std::map<size_t, TRecordSet> dados;
    const auto guardar = [&](size_t i, TRecordSet&& filas) {
        EXPECT_TRUE(dados.emplace(i, std::move(filas)).second) << i;
    };
    ASSERT_TRUE(ConsultaPostgres::Varias(base->Db(), consultas, guardar));
    EXPECT_EQ(dados.size(), consultas.size() - 1);   // not the fraction, which the driver binds
    for (const auto& [i, filas] : dados)
        IgualQueElDriver(filas, base->Db().QueryReadOnly(consultas[i].first, consultas[i].second));

    // A failed entry (here a write, which the transaction refuses) and those after it are left
    // to their own queries.
    consultas.insert(consultas.begin() + 100,
                     {QStringLiteral("UPDATE NM_CONCE SET NOM_CONC = 'x' WHERE COD_EMPR = :P_COD_EMPR"),
                      codigo(340, 1)});
    dados.clear();
    ASSERT_TRUE(ConsultaPostgres::Varias(base->Db(), consultas, guardar));
    ASSERT_FALSE(dados.empty());
    EXPECT_EQ(dados.rbegin()->first, 99u);
    EXPECT_EQ(dados.size(), 100u);
    EXPECT_EQ(base->Db().Query(QStringLiteral("SELECT count(*) FROM NM_CONCE WHERE NOM_CONC = 'x'"),
                               TParams()).AsInteger(0, 0), 0);
    // The connection goes on as it was: outside any transaction, and a batch runs again.
    EXPECT_EQ(base->Db().Query(QStringLiteral("SELECT 1"), TParams()).RowCount(), 1);
    consultas.resize(3);
    dados.clear();
    ASSERT_TRUE(ConsultaPostgres::Varias(base->Db(), consultas, guardar));
    EXPECT_EQ(dados.size(), 3u);
    // A stop ends the batch, and the connection still serves.
    dados.clear();
    Interrupcion::Solicitar();
    EXPECT_THROW(ConsultaPostgres::Varias(base->Db(), consultas, guardar), EAbort);
    Interrupcion::Reiniciar();
    EXPECT_EQ(base->Db().Query(QStringLiteral("SELECT 1"), TParams()).RowCount(), 1);
}

}  // namespace

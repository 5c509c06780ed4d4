// SPDX-License-Identifier: Apache-2.0
// The grouped query split by processing date and merged back: the pieces, the merge order, the
// rows at the pieces' shared bounds, errors and stops of a piece, and the fallback.
#include "DataTestSupport.h"

#include "appserver/ConsultaPartida.h"
#include "platform/Exceptions.h"
#include "suite/data/DirectDatabase.h"
#include "suite/data/Interrupcion.h"
#include "suite/data/WallClock.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QThread>

#include <dirent.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <atomic>
#include <tuple>
#include <cmath>
#include <thread>

using namespace ConsultaPartida;

namespace {

// The text groups by thirteen columns, FEC_PROC the sixth of them, and has no ORDER BY. The
// expected order is therefore taken from running the single query, not written down here. The two
// parameter names must match those that Fechas creates.
const QString TextoAgrupado = QStringLiteral(
    " SELECT TIP_CONT, CCO_RELA, COD_CUEN, SUB_CUE1, COD_TREL, FEC_PROC,  COD_CONC, COD_IPRO, "
    "OBS_ERVA, NRO_DOCU, COD_CCOS, CAM_RELA, NAT_TRAN, SUM (VAL_TRAN) AS VAL_TRAN  FROM NM_NCMOV  "
    "WHERE (FEC_PROC >= :P_FEC_INIC) AND (FEC_PROC <= :P_FEC_FINA) GROUP BY TIP_CONT, CCO_RELA, "
    "COD_CUEN, SUB_CUE1,  COD_TREL, FEC_PROC, COD_CONC, COD_IPRO, OBS_ERVA, NRO_DOCU, COD_CCOS, "
    "CAM_RELA, NAT_TRAN ");

// Every block of a cursor, one after another, as one record set.
TRecordSet Todas(ICursorFilas& cursor)
{
    // The columns are taken from the first block through Modelo, which gives them without rows. A
    // cursor that yields no block leaves a set without columns.
    TRecordSet todas, bloque;
    bool primero = true;
    while (cursor.Siguiente(bloque)) {
        if (primero) todas = Modelo(bloque);
        primero = false;
        // 7 is the block size the caller gives to AbrirCursor, so this helper only suits cursors
        // opened with blocks of at most 7 rows.
        EXPECT_LE(bloque.RowCount(), 7);
        for (int r = 0; r < bloque.RowCount(); ++r) todas.AppendRow(bloque, r);
    }
    return todas;
}

// Both ends are sent as date and time values under the names used in TextoAgrupado. EsAgrupado
// refuses the same text when these parameters are absent.
TParams Fechas(TDateTime desde, TDateTime hasta)
{
    TParams p;
    p.CreateParam(ftDateTime, QStringLiteral("P_FEC_INIC")).SetAsDateTime(desde);
    p.CreateParam(ftDateTime, QStringLiteral("P_FEC_FINA")).SetAsDateTime(hasta);
    return p;
}

TEST(Tramos, SplitsLongRangesAtTheMillisecondBeforeADayAndLeavesShortOnesWhole)
{
    const TDateTime desde = EncodeDate(2026, 1, 1), hasta = EncodeDate(2026, 12, 31);
    const QVector<TTramo> t = Tramos(desde, hasta, 12);
    ASSERT_EQ(t.size(), 12);
    EXPECT_EQ(t.front().Desde, desde);
    EXPECT_EQ(t.back().Hasta, hasta);
    for (int i = 0; i + 1 < t.size(); ++i) {
        // Neighbours share the very same bound, with no gap between them. A row dated exactly
        // there belongs to both pieces, and the merge has to keep it once.
        EXPECT_EQ(t[i].Hasta, t[i + 1].Desde);
        EXPECT_TRUE(WallClock::Format(t[i].Hasta).endsWith(QLatin1String(" 23:59:59.999")))
            << WallClock::Format(t[i].Hasta).toStdString();
    }
    // Under two pieces of the shortest length.
    EXPECT_TRUE(Tramos(desde, desde + 2 * DiasPorTramo - 1, 12).isEmpty());
    // Twice DiasPorTramo is the shortest range that splits; the check above, one day less, gives
    // no pieces at all instead of a single one.
    EXPECT_EQ(Tramos(desde, desde + 2 * DiasPorTramo, 12).size(), 2);
    EXPECT_TRUE(Tramos(desde, hasta, 1).isEmpty());        // one connection only
    // A range that ends before it starts gives no pieces.
    EXPECT_TRUE(Tramos(hasta, desde, 12).isEmpty());
    EXPECT_TRUE(Tramos(EncodeDate(1899, 1, 1), EncodeDate(1899, 12, 1), 12).isEmpty());
    // 48 pieces are asked for, but the 30 days limit the number: no piece may be shorter than
    // DiasPorTramo.
    EXPECT_EQ(Tramos(desde, desde + 30, 48).size(), 30 / DiasPorTramo);
}

// A piece of two columns: the ordering key and the processing date.
TRecordSet Pieza(const std::vector<std::pair<Variant, TDateTime>>& filas)
{
    // Rows are stored in the order given and are not sorted here. The merge expects sorted pieces,
    // so each caller must list its keys in order, with Nulls first.
    TRecordSet rs;
    rs.AddColumn({QStringLiteral("K"), ftString, 0});
    rs.AddColumn({QStringLiteral("FEC_PROC"), ftDateTime, 0});
    for (const auto& [k, f] : filas) {
        if (k.isEmpty())
            rs.AppendNull(0);
        else
            rs.AppendVariant(0, k);
        rs.AppendFloat(1, f);
        rs.EndRow();
    }
    return rs;
}

// A piece whose key column holds whole numbers (as SQLite types SUM on its first row's value).
TRecordSet PiezaEntera(const std::vector<std::pair<Variant, TDateTime>>& filas)
{
    // Same layout as Pieza, but the key is ftLargeint, so a merge with a ftFloat piece has to
    // compare keys of two column types.
    TRecordSet rs;
    rs.AddColumn({QStringLiteral("K"), ftLargeint, 0});
    rs.AddColumn({QStringLiteral("FEC_PROC"), ftDateTime, 0});
    for (const auto& [k, f] : filas) {
        k.isEmpty() ? rs.AppendNull(0) : rs.AppendInteger(0, k.toInt64());
        rs.AppendFloat(1, f);
        rs.EndRow();
    }
    return rs;
}

// Writes each row as key@date, with the date cut to four significant digits. A row at Limite,
// 9.99999999, therefore reads as "@10".
QString Orden(const TRecordSet& rs)
{
    QStringList orden;
    for (int r = 0; r < rs.RowCount(); ++r)
        orden << (rs.IsNull(r, 0) ? QStringLiteral("NULL") : rs.AsString(r, 0)) + QLatin1Char('@') +
                     QString::number(rs.AsFloat(r, 1), 'g', 4);
    return orden.join(QLatin1Char(' '));
}

const TDateTime Limite = 10 - 1e-8;  // the bound the two pieces share
// Piece i of the vector given to Mezclar is taken to cover range i here, so pieces and ranges must
// be in the same order.
const QVector<TTramo> DosTramos{{1, Limite}, {Limite, 20}};

TEST(Mezclar, NullThenTextsByBytesTiesToTheEarlierPieceBoundRowsFromTheLaterOne)
{
    // Both pieces come sorted: Null, then texts by their bytes. "10" begins with 0x31, "9" with
    // 0x39, "B" with 0x42, "a" with 0x61 and "á" with 0xC3, which is why "10" precedes "9" and "á"
    // comes last.
    std::vector<TRecordSet> piezas;
    piezas.push_back(Pieza({{Variant(), 2},
                            {Variant(QStringLiteral("10")), 3},
                            {Variant(QStringLiteral("B")), Limite},
                            {Variant(QStringLiteral("a")), 4}}));
    piezas.push_back(Pieza({{Variant(), 12},
                            {Variant(QStringLiteral("9")), 11},
                            {Variant(QStringLiteral("B")), Limite},
                            {Variant(QStringLiteral("a")), 15},
                            {Variant(QStringLiteral("\xc3\xa1")), 11}}));
    // The last two arguments fit the layout of Pieza: one key column, and the date right after it
    // at index 1.
    const TRecordSet rs = Mezclar(piezas, DosTramos, 1, 1);
    // The "B" at the shared bound comes once, from the later piece.
    EXPECT_EQ(Orden(rs), QStringLiteral("NULL@2 NULL@12 10@3 9@11 B@10 a@4 a@15 \xc3\xa1@11"));
    // Mezclar empties the vector it is given. A test that needs its pieces afterwards has to pass
    // a copy.
    EXPECT_TRUE(piezas.empty());
}

TEST(Mezclar, NumbersByValueWhereOnePieceHasWholeNumbersAndTheOtherFractions)
{
    std::vector<TRecordSet> piezas;
    // The key 3 is in both pieces, as a whole number here and as 3.0 in the other. The two must
    // tie, and the tie goes to the earlier piece: 3@4 before 3@12.
    piezas.push_back(PiezaEntera({{Variant(), 2}, {Variant(-1), 3}, {Variant(3), 4}}));
    TRecordSet fracciones;
    fracciones.AddColumn({QStringLiteral("K"), ftFloat, 0});
    fracciones.AddColumn({QStringLiteral("FEC_PROC"), ftDateTime, 0});
    for (const double k : {-1.5, 2.5, 3.0}) {
        fracciones.AppendFloat(0, k);
        fracciones.AppendFloat(1, 12);
        fracciones.EndRow();
    }
    piezas.push_back(std::move(fracciones));
    const TRecordSet rs = Mezclar(piezas, DosTramos, 1, 1);
    // AsString writes with the process settings: the suite's es_CO under the tests' C locale.
    EXPECT_EQ(Orden(rs), QStringLiteral("NULL@2 -1,5@12 -1@3 2,5@12 3@4 3@12"));
}

TEST(Mezclar, EmptyPiecesGiveTheColumnsAndNoRows)
{
    std::vector<TRecordSet> piezas{Pieza({}), Pieza({})};
    // With no rows to read, the result must still take its two columns from the pieces.
    const TRecordSet rs = Mezclar(piezas, {{1, 2}, {2, 3}}, 1, 1);
    EXPECT_EQ(rs.ColumnCount(), 2);
    EXPECT_EQ(rs.RowCount(), 0);
}

TEST(Mezclar, ALargeMergeCutIntoKeyRangesKeepsTheOrderOfOneMerge)
{
    // Six pieces of sorted keys from a small set, so that keys tie within and across pieces
    // and across the cuts; each row's date names its piece and row.
    const int n = 6, porPieza = 20000;
    QVector<TTramo> tramos;
    std::vector<TRecordSet> piezas;
    std::vector<std::tuple<QString, int, int>> esperado;   // key, piece, row
    std::uint32_t semilla = 7;
    for (int p = 0; p < n; ++p) {
        // Piece p covers p * 1e6 to (p + 1) * 1e6, and its dates end at p * 1e6 + 19999.5. No row
        // falls on a shared bound, so the merge must keep all 120,000.
        tramos.push_back({p * 1e6, (p + 1) * 1e6});
        std::vector<QString> claves;
        for (int r = 0; r < porPieza; ++r) {
            // A fixed seed and unsigned arithmetic that wraps at 32 bits give the same keys on
            // every run, so a failure can be repeated.
            semilla = semilla * 1103515245u + 12345u;
            // Only 300 keys for 120,000 rows, which forces long runs of ties. Padding to three
            // digits, as in "K007", makes the order of the texts that of the numbers.
            claves.push_back(QStringLiteral("K%1").arg((semilla >> 16) % 300, 3, 10, QLatin1Char('0')));
        }
        std::sort(claves.begin(), claves.end());
        std::vector<std::pair<Variant, TDateTime>> filas;
        for (int r = 0; r < porPieza; ++r) {
            // The date encodes the origin of the row: row 7 of piece 2 is dated 2000007.5. The
            // half keeps it away from the whole-number bounds.
            filas.push_back({Variant(claves[size_t(r)]), p * 1e6 + r + 0.5});
            esperado.emplace_back(claves[size_t(r)], p, r);
        }
        piezas.push_back(Pieza(filas));
    }
    // The expected rows were added piece by piece and row by row. A stable sort on the key alone
    // therefore leaves ties in order of piece and then of row, which is what the merge has to
    // give.
    std::stable_sort(esperado.begin(), esperado.end(),
                     [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
    const TRecordSet rs = Mezclar(piezas, tramos, 1, 1);
    ASSERT_EQ(rs.RowCount(), n * porPieza);
    int distintas = 0;
    // Stops after five differences, since one misplaced row usually shifts many others and would
    // flood the report.
    for (int r = 0; r < rs.RowCount() && distintas < 5; ++r) {
        const auto& [clave, p, fila] = esperado[size_t(r)];
        if (rs.AsString(r, 0) != clave || rs.AsFloat(r, 1) != p * 1e6 + fila + 0.5) {
            ADD_FAILURE() << "row " << r << ": " << rs.AsString(r, 0).toStdString() << " at "
                          << rs.AsFloat(r, 1) << ", expected " << clave.toStdString() << " of piece "
                          << p << " row " << fila;
            ++distintas;
        }
    }
}

// Pieces keyed on five text columns, sorted as SQLite returns them, with Nulls, texts that are
// prefixes of others and bytes above 0x7F; `distintas` values per column. Column 5 is the date,
// which names the piece and row.
constexpr int Claves = 5;
// Each piece is built in three steps: random rows, an index of them sorted by the key columns, and
// a copy in that order whose dates are given by final position. The caller may therefore rely on
// row r of piece p having the date p * 1e6 + r + 0.5.
std::vector<TRecordSet> PiezasDeCincoClaves(int piezas, int porPieza, int distintas)
{
    std::vector<TRecordSet> resultado;
    std::uint32_t semilla = 11;
    // The seed is captured by reference, so one sequence runs on through the columns, rows and
    // pieces, and the pieces differ from one another.
    const auto valor = [&]() -> Variant {
        semilla = semilla * 1103515245u + 12345u;
        // v goes from 0 to distintas, both included, and 0 stands for Null.
        const int v = int((semilla >> 8) % std::uint32_t(distintas + 1));
        if (v == 0) return Variant();
        const QString base = QString::number(v, 36);
        // In base 36, 38 is "12" and stays so, 39 becomes "13é", and 40, "14", is cut to "1", a
        // prefix of the other two. Cutting makes different v give the same text, so a column can
        // have fewer distinct values than distintas.
        return Variant(v % 3 == 0 ? base + QStringLiteral("\u00e9") : v % 3 == 1 ? base.left(1) : base);
    };
    for (int p = 0; p < piezas; ++p) {
        TRecordSet rs;
        for (const char* nombre : {"A", "B", "C", "D", "E"})
            rs.AddColumn({QLatin1String(nombre), ftString, 0});
        rs.AddColumn({QStringLiteral("FEC_PROC"), ftDateTime, 0});
        for (int r = 0; r < porPieza; ++r) {
            for (int c = 0; c < Claves; ++c) rs.AppendVariant(c, valor());
            // The zero only fills the row. The sort compares the first five columns and does not
            // see it, and the real date is written once the position is known.
            rs.AppendFloat(Claves, 0);
            rs.EndRow();
        }
        // Sorted the way the merge reads them, then dated by position.
        std::vector<int> orden(static_cast<size_t>(porPieza));
        std::iota(orden.begin(), orden.end(), 0);
        // Positions are sorted instead of rows, with the same CompareRows that the tests use to
        // work out the expected order.
        std::stable_sort(orden.begin(), orden.end(), [&](int a, int b) {
            return TRecordSet::CompareRows(rs, a, rs, b, Claves) < 0;
        });
        TRecordSet ordenada;
        // The limit is inclusive so that the date column, at index 5, is copied along with the
        // five keys.
        for (int c = 0; c <= Claves; ++c) ordenada.AddColumn(rs.Column(c));
        for (int r = 0; r < porPieza; ++r) {
            for (int c = 0; c < Claves; ++c)
                ordenada.AppendVariant(c, rs.AsVariant(orden[size_t(r)], c));
            ordenada.AppendFloat(Claves, p * 1e6 + r + 0.5);
            ordenada.EndRow();
        }
        resultado.push_back(std::move(ordenada));
    }
    return resultado;
}

// The merge against one stable sort of every piece's rows, on keys whose ranks fit in one integer
// (6 bits a column) and on keys whose ranks need more bits than one holds (14 bits a column).
TEST(Mezclar, SeveralKeyColumnsGiveTheOrderOfAStableSortWhateverTheirDistinctValues)
{
    // The two sizes stand on either side of 64 bits. With 40 values and Null, a rank needs 6 bits
    // and five columns 30. With 5 * 3,000 = 15,000 rows a rank may need 14 bits, and five columns
    // 70.
    for (const auto& [distintas, porPieza] : {std::pair{40, 6000}, std::pair{1 << 22, 3000}}) {
        SCOPED_TRACE(testing::Message() << distintas << " distinct values");
        std::vector<TRecordSet> piezas = PiezasDeCincoClaves(5, porPieza, distintas);
        QVector<TTramo> tramos;
        std::vector<std::pair<int, int>> esperado;   // piece, row
        for (int p = 0; p < 5; ++p) {
            tramos.push_back({p * 1e6, (p + 1) * 1e6});
            for (int r = 0; r < porPieza; ++r) esperado.emplace_back(p, r);
        }
        // The expected order has to be worked out before the call to Mezclar, which takes the rows
        // out of piezas.
        std::stable_sort(esperado.begin(), esperado.end(), [&](const auto& a, const auto& b) {
            return TRecordSet::CompareRows(piezas[size_t(a.first)], a.second,
                                           piezas[size_t(b.first)], b.second, Claves) < 0;
        });
        const TRecordSet rs = Mezclar(piezas, tramos, Claves, Claves);
        ASSERT_EQ(rs.RowCount(), int(esperado.size()));
        int distintos = 0;
        for (int r = 0; r < rs.RowCount() && distintos < 5; ++r) {
            const auto [p, fila] = esperado[size_t(r)];
            // The date alone identifies a row: 3000012.5 is row 12 of piece 3. Comparing it also
            // tells apart rows whose five keys are equal.
            if (rs.AsFloat(r, Claves) != p * 1e6 + fila + 0.5) {
                ADD_FAILURE() << "row " << r << " is " << rs.AsFloat(r, Claves) << ", expected piece "
                              << p << " row " << fila;
                ++distintos;
            }
        }
    }
}

// The same pieces handed over in blocks of 97 rows and merged by the cursor, blocks of 1,000.
TEST(EjecutarTramosEnBloques, GivesTheMergesOrderABlockAtATime)
{
    for (const int distintas : {40, 1 << 22}) {
        SCOPED_TRACE(testing::Message() << distintas << " distinct values");
        std::vector<TRecordSet> piezas = PiezasDeCincoClaves(5, 3000, distintas);
        QVector<TTramo> tramos;
        for (int p = 0; p < 5; ++p) tramos.push_back({p * 1e6, (p + 1) * 1e6});
        // Stands in for the query of one piece. It finds its rows by the start of the range,
        // rounding the quotient to the nearest index, so it does not matter in which order the
        // pieces are run.
        const auto pieza = [&](const TTramo& t, int, const TSumideroBloques& sumidero) {
            const TRecordSet& rs = piezas[size_t(std::lround(t.Desde / 1e6))];
            // 3,000 rows make 30 blocks of 97 and a last one of 90. Blocks of 97 do not line up
            // with the cursor's 1,000, so output blocks must be joined from parts of input blocks.
            for (int desde = 0; desde < rs.RowCount(); desde += 97) {
                TRecordSet bloque = Modelo(rs);
                for (int r = desde; r < std::min(desde + 97, rs.RowCount()); ++r)
                    bloque.AppendRow(rs, r);
                // The block can be given away because the next turn builds a new one from Modelo.
                sumidero(std::move(bloque));
            }
        };
        std::unique_ptr<ICursorFilas> cursor =
            EjecutarTramosEnBloques(tramos, pieza, Claves, Claves, 3, {}, 1000);
        // Mezclar empties its argument, while the runner above holds piezas by reference. The copy
        // keeps the rows the cursor is fed from.
        std::vector<TRecordSet> copia = piezas;
        const TRecordSet esperado = Mezclar(copia, tramos, Claves, Claves);
        // The number of rows is known before the first block is read.
        ASSERT_EQ(cursor->Filas(), esperado.RowCount());
        TRecordSet bloque;
        int fila = 0, bloques = 0;
        while (cursor->Siguiente(bloque)) {
            ++bloques;
            // fila runs on across blocks while r starts again in each, so a row lost or repeated
            // where two blocks meet shifts every comparison after it.
            for (int r = 0; r < bloque.RowCount(); ++r, ++fila)
                ASSERT_EQ(bloque.AsFloat(r, Claves), esperado.AsFloat(fila, Claves)) << "row " << fila;
        }
        EXPECT_EQ(fila, esperado.RowCount());
        // Five pieces of 3,000 rows are 15,000, exactly 15 blocks of 1,000 with no empty one at
        // the end.
        EXPECT_EQ(bloques, 15);
    }
}

class EjecutarTramosTest : public testing::Test {
protected:
    // A requested stop is state outside the fixture. Without this reset, the test that asks for
    // one would leave it pending for the tests that follow.
    void TearDown() override { Interrupcion::Reiniciar(); }
    // The three starts, 1, 2 and 3, are how the runners below decide which piece fails.
    const QVector<TTramo> tramos{{1, 2}, {2, 3}, {3, 4}};
};

TEST_F(EjecutarTramosTest, AnErrorOfOnePieceIsRaisedOnTheCallersThreadWithItsKindAndMessage)
{
    const auto llamador = std::this_thread::get_id();
    // Begins true and is cleared by any piece that finds itself on the caller's thread. It is
    // atomic because pieces may run on several threads at once.
    std::atomic<bool> otroHilo = true;
    const auto pieza = [&](const TTramo& t, int) {
        if (std::this_thread::get_id() == llamador) otroHilo = false;
        if (t.Desde == 2) throw EDatabaseError(QStringLiteral("no such column: XYZ"));
        return Pieza({{Variant(QStringLiteral("A")), t.Desde}});
    };
    try {
        EjecutarTramos(tramos, pieza, 1, 1);
        FAIL() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("no such column: XYZ"));
    }
    EXPECT_TRUE(otroHilo);
    // A second kind of exception shows that the type itself crosses the threads: it must arrive as
    // EConvertError, not turned into a database error.
    const auto conversion = [](const TTramo& t, int) -> TRecordSet {
        if (t.Desde == 3) throw EConvertError(QStringLiteral("'x' no es un número"));
        return Pieza({});
    };
    EXPECT_THROW(EjecutarTramos(tramos, conversion, 1, 1), EConvertError);
}

TEST_F(EjecutarTramosTest, Regression_AFailedPieceLeftTheOthersRunningEveryPiece)
{
    QVector<TTramo> muchos;
    for (int d = 1; d <= 40; ++d) muchos.push_back({double(d), double(d + 1)});
    std::atomic<int> corridas = 0;
    const auto pieza = [&](const TTramo& t, int) -> TRecordSet {
        ++corridas;
        if (t.Desde == 1) throw EDatabaseError(QStringLiteral("database is locked"));
        return Pieza({});
    };
    // The last argument is 1 so that the pieces run one after another. With the first one failing,
    // exactly one run can be expected, and the other 39 must never start.
    EXPECT_THROW(EjecutarTramos(muchos, pieza, 1, 1, 1), EDatabaseError);
    EXPECT_EQ(corridas, 1);
}

TEST_F(EjecutarTramosTest, APieceOutOfMemoryIsAnOrdinaryErrorOnTheCallersThread)
{
    const auto pieza = [](const TTramo& t, int) -> TRecordSet {
        // std::bad_alloc does not derive from the Exception caught below, so the test passes only
        // if the error is translated on its way to the caller.
        if (t.Desde == 2) throw std::bad_alloc();
        return Pieza({});
    };
    try {
        EjecutarTramos(tramos, pieza, 1, 1);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Memoria insuficiente"));
    }
}

TEST_F(EjecutarTramosTest, AStopEndsEveryPieceAndIsReportedAsAStop)
{
    // The first piece asks for the stop; the others run until they see it, as a runner does.
    const auto pieza = [](const TTramo& t, int) -> TRecordSet {
        // The first piece both asks for the stop and fails with a database error, as a query cut
        // short would. The caller must still receive EAbort, so the stop has to win over the error
        // it caused.
        if (t.Desde == 1) {
            Interrupcion::Solicitar();
            throw EDatabaseError(QStringLiteral("interrupted"));
        }
        while (!Interrupcion::Solicitada()) std::this_thread::yield();
        throw EAbort(Interrupcion::SMsgInterrumpida);
    };
    try {
        EjecutarTramos(tramos, pieza, 1, 1);
        FAIL() << "no stop";
    } catch (const EAbort& e) {
        EXPECT_EQ(e.Message(), Interrupcion::SMsgInterrumpida);
    }
}

TEST(EsAgrupado, OnlyTheGroupedTextWithItsDates)
{
    const TParams p = Fechas(EncodeDate(2026, 1, 1), EncodeDate(2026, 12, 31));
    EXPECT_TRUE(EsAgrupado(TextoAgrupado, p));
    QString conEmpresa = TextoAgrupado;
    // The text replaced must be, character for character, the one in TextoAgrupado; otherwise
    // nothing is replaced and the check below would merely repeat the first one.
    conEmpresa.replace(QStringLiteral("(FEC_PROC <= :P_FEC_FINA)"),
                       QStringLiteral("(FEC_PROC <= :P_FEC_FINA)  AND (COD_EMPR = :P_COD_EMPR)"));
    // An extra condition joined by AND is accepted, although p holds no value for P_COD_EMPR:
    // recognising the text does not depend on that parameter.
    EXPECT_TRUE(EsAgrupado(conEmpresa, p));
    // With OR, rows of any date could satisfy the condition. Every piece would return them, and
    // the merged sums would no longer be those of the single query.
    QString conOr = TextoAgrupado;
    conOr.replace(QStringLiteral("(FEC_PROC <= :P_FEC_FINA)"),
                  QStringLiteral("(FEC_PROC <= :P_FEC_FINA) OR (COD_EMPR = 1)"));
    EXPECT_FALSE(EsAgrupado(conOr, p));
    EXPECT_FALSE(EsAgrupado(QStringLiteral("SELECT * FROM NM_NCMOV"), p));
    EXPECT_FALSE(EsAgrupado(TextoAgrupado, TParams()));
}

// The split against the single query on a SQLite database whose rows sit on and around every
// shared bound, in the text forms a processing date may have.
class ConsultaPartidaSqlite : public testing::Test {
protected:
    // Both objects work on the same database: base creates and changes the data, and origen, given
    // the same connection parameters, runs the queries under test.
    void SetUp() override
    {
        SKIP_IF_UNAVAILABLE(DataTest::Backend::SQLite);
        base = std::make_unique<DataTest::TestDatabase>(DataTest::Backend::SQLite);
        base->CreateMovementTables();
        origen.SetParams(base->ConnectionParams());
    }

    // ccoRela and valor go into the statement as SQL, so the caller writes the quotes, as in
    // "'A'", or NULL without them. The date is quoted here. The values follow the column order of
    // the table, as the statement names no columns.
    void Movimiento(const QString& ccoRela, const QString& fecha, const QString& valor)
    {
        base->Exec(
            QStringLiteral("INSERT INTO NM_NCMOV VALUES ('N', %1, '5105', '01', %2, '', '%3', "
                           "1, 2, 'o', 'D-1', 3, '1', 'D')")
                .arg(ccoRela, valor, fecha));
    }

    // The rows of the single query as a text, value by value, to compare two results.
    static QString Filas(const TRecordSet& rs)
    {
        // A Null is written as a word so that it differs from an empty text, which leaves nothing
        // between the bars.
        QStringList filas;
        for (int r = 0; r < rs.RowCount(); ++r) {
            QStringList fila;
            for (int c = 0; c < rs.ColumnCount(); ++c)
                fila << (rs.IsNull(r, c) ? QStringLiteral("NULL") : rs.AsString(r, c));
            filas << fila.join(QLatin1Char('|'));
        }
        return filas.join(QLatin1Char('\n'));
    }

    // Relies on the file being the last connection parameter, in the form name=path. Everything
    // after the first "=" is taken, so a path that contains another one stays whole.
    QString Ruta() const { return base->ConnectionParams().last().section(QLatin1Char('='), 1); }

    // Declared before origen and so destroyed after it: the connection closes before the database
    // it uses goes away.
    std::unique_ptr<DataTest::TestDatabase> base;
    TDirectDatabase origen;
    // Ninety days, and hasta is the midnight that begins 31 March, so movements later on that day
    // are outside the range.
    const TDateTime desde = EncodeDate(2026, 1, 1), hasta = EncodeDate(2026, 3, 31);
};

TEST_F(ConsultaPartidaSqlite, GivesTheSingleQuerysRowsInItsOrderAroundEveryBound)
{
    // The number of pieces depends on the processors of the machine, kept between 1 and 12. With
    // one, Tramos returns nothing and there would be no bound to test.
    const QVector<TTramo> tramos =
        Tramos(desde, hasta, std::clamp(QThread::idealThreadCount(), 1, 12));
    if (tramos.size() < 2) GTEST_SKIP() << "one processor: nothing is split";
    // These are SQL literals. They cover Null against empty text, upper against lower case, and
    // "10" against "9", whose order as texts is the reverse of that as numbers.
    const QStringList claves{QStringLiteral("NULL"), QStringLiteral("''"),   QStringLiteral("'A'"),
                             QStringLiteral("'a'"),  QStringLiteral("'10'"), QStringLiteral("'9'")};
    int valor = 1;
    for (const TTramo& t : tramos) {
        // For a bound of 8 January 23:59:59.999, dia is 2026-01-08 and siguiente 2026-01-09. For
        // the last piece dia is 31 March, so the rows of siguiente fall outside the query and must
        // appear in neither result.
        const QString dia = WallClock::Format(std::floor(t.Hasta)).left(10);
        const QString siguiente = WallClock::Format(std::floor(t.Hasta) + 1).left(10);
        // Each key gets seven date texts, on both sides of the bound and in several spellings of
        // the same midnight. valor starts at 1, so every seventh row, the one at noon, gets 2.5
        // and the rest whole numbers, which mixes both kinds in the sums.
        for (const QString& clave : claves)
            for (const QString& fecha :
                 {dia + QStringLiteral(" 23:59:59"), dia + QStringLiteral(" 23:59:59.999"),
                  siguiente, siguiente + QStringLiteral(" 00:00:00"),
                  siguiente + QStringLiteral(" 00:00:00.000"),
                  siguiente + QStringLiteral("T00:00:00"), dia + QStringLiteral(" 12:00:00")})
                Movimiento(clave, fecha, QString::number(valor++ % 7 == 0 ? 2.5 : valor));
    }
    const TParams p = Fechas(desde, hasta);
    const TRecordSet unica = origen.Query(TextoAgrupado, p);
    // Compares row by row in the order received, without sorting, so a correct set of rows in
    // another order fails. The sizes are checked first because the loops index both sets.
    const auto igual = [&](const TRecordSet& partida) {
        ASSERT_EQ(partida.RowCount(), unica.RowCount());
        ASSERT_EQ(partida.ColumnCount(), unica.ColumnCount());
        for (int r = 0; r < unica.RowCount(); ++r)
            for (int c = 0; c < unica.ColumnCount(); ++c)
                ASSERT_EQ(partida.AsVariant(r, c), unica.AsVariant(r, c))
                    << "row " << r << " col " << c;
    };
    // An empty optional means that the query was not split, so it is checked before the rows are.
    const std::optional<TRecordSet> partida = Ejecutar(origen, TextoAgrupado, p);
    ASSERT_TRUE(partida);
    igual(*partida);
    // The cursor, blocks of 7 rows, read twice.
    const std::unique_ptr<ICursorFilas> cursor = AbrirCursor(origen, TextoAgrupado, p, 7);
    ASSERT_TRUE(cursor);
    EXPECT_EQ(cursor->Filas(), unica.RowCount());
    // The second round reads the cursor again after Reiniciar and must give all the rows from the
    // first one, not continue from the end.
    for (int vuelta = 0; vuelta < 2; ++vuelta) {
        SCOPED_TRACE(vuelta);
        igual(Todas(*cursor));
        cursor->Reiniciar();
    }
}

TEST_F(ConsultaPartidaSqlite, FallsBackWhereSplittingGivesNoGain)
{
    // One day less than two pieces of the shortest length, the longest range in whole days that
    // stays unsplit.
    EXPECT_FALSE(Ejecutar(origen, TextoAgrupado, Fechas(desde, desde + 2 * DiasPorTramo - 1)));
    EXPECT_FALSE(Ejecutar(origen,
                          QStringLiteral("SELECT * FROM NM_NCMOV WHERE FEC_PROC >= "
                                         ":P_FEC_INIC AND FEC_PROC <= :P_FEC_FINA"),
                          Fechas(desde, hasta)));
    // The variable holds for the whole process, so it is removed right after the check. If it
    // stayed, the PostgreSQL check below would get its empty result for the wrong reason.
    qputenv("ZELMOR_AGRUPADO_UNICO", "1");
    EXPECT_FALSE(Ejecutar(origen, TextoAgrupado, Fechas(desde, hasta)));
    qunsetenv("ZELMOR_AGRUPADO_UNICO");
    TDirectDatabase pg;
    pg.SetParams({QStringLiteral("DriverID=PG"), QStringLiteral("SERVER=nowhere")});
    EXPECT_FALSE(Ejecutar(pg, TextoAgrupado, Fechas(desde, hasta)));  // never connects
}

TEST_F(ConsultaPartidaSqlite, AnErrorOfThePiecesReachesTheCaller)
{
    // The range is long enough to split and the text is the grouped one, so the failure comes from
    // running it. It must surface as an error and not as the empty result that means "not split".
    base->Exec(QStringLiteral("DROP TABLE NM_NCMOV"));
    EXPECT_THROW(Ejecutar(origen, TextoAgrupado, Fechas(desde, hasta)), EDatabaseError);
}

// A writer moves a set of movements between the first and the last piece and back while the
// split runs: every split gives the single query's rows of one state, never a mix.
struct TDiario {
    // Also becomes the suffix of the test's name, where GoogleTest accepts only letters, digits
    // and underscores.
    const char* Nombre;
    const char* Modo;
    friend void PrintTo(const TDiario& d, std::ostream* os) { *os << d.Nombre; }
};

class BajoEscritor : public ConsultaPartidaSqlite,
                     public testing::WithParamInterface<TDiario> {};

TEST_P(BajoEscritor, Regression_SameRowsAsTheSingleQueryUnderAConcurrentWriter)
{
    if (Tramos(desde, hasta, std::clamp(QThread::idealThreadCount(), 1, 12)).size() < 2)
        GTEST_SKIP() << "one processor: nothing is split";
    // The mode is set before the transaction opens, because SQLite cannot enter or leave WAL
    // inside one.
    base->Exec(QStringLiteral("PRAGMA journal_mode = %1").arg(QLatin1String(GetParam().Modo)));
    // One transaction for the 5,700 inserts; otherwise each would be committed by itself, which is
    // far slower.
    base->Exec(QStringLiteral("BEGIN"));
    // The 5,400 "U" rows never move and give each day something to read. Only the 300 "M" rows
    // below travel between January and March.
    for (int dia = 0; dia < 90; ++dia)
        for (int i = 0; i < 60; ++i)
            Movimiento(QStringLiteral("'U%1'").arg(i),
                       WallClock::Format(desde + dia).left(10), QString::number(dia + i));
    for (int i = 0; i < 300; ++i)
        Movimiento(QStringLiteral("'M%1'").arg(i), QStringLiteral("2026-01-15"),
                   QString::number(i));
    base->Exec(QStringLiteral("COMMIT"));
    const TParams p = Fechas(desde, hasta);
    // The two legitimate results are recorded while nothing else writes: all "M" rows in January
    // here, all in March after the update below.
    const QString enero = Filas(origen.Query(TextoAgrupado, p));
    // arg() replaces only the %1. The other percent sign is followed by a quote and not a digit,
    // so it stays as the wildcard of LIKE.
    const QString mover = QStringLiteral(
        "UPDATE NM_NCMOV SET FEC_PROC = '%1' WHERE CCO_RELA LIKE 'M%'");
    base->Exec(mover.arg(QLatin1String("2026-03-15")));
    const QString marzo = Filas(origen.Query(TextoAgrupado, p));
    // If both states gave the same text, the comparison in the loop could not reveal a mix.
    ASSERT_NE(enero, marzo);

    // The thread opens its own connection instead of sharing origen. As a jthread it is asked to
    // stop and joined when the test body ends, also when an ASSERT leaves early, so base and mover
    // outlive it.
    std::jthread escritor([&](std::stop_token fin) {
        TDirectDatabase propia;
        propia.SetParams(base->ConnectionParams());
        // The rows are in March when the thread starts, so the first move takes them to January
        // and really changes something.
        for (bool aEnero = true; !fin.stop_requested(); aEnero = !aEnero) {
            try {
                propia.ExecSQL(mover.arg(QLatin1String(aEnero ? "2026-01-15" : "2026-03-15")));
            } catch (const EDatabaseError&) {
                // Locked past the busy timeout: the next move.
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));  // a writer, not a siege
        }
    });
    int mezclas = 0;
    for (int corrida = 0; corrida < 40; ++corrida) {
        const std::optional<TRecordSet> partida = Ejecutar(origen, TextoAgrupado, p);
        ASSERT_TRUE(partida);
        const QString filas = Filas(*partida);
        // A split that read its pieces in different states would miss the "M" rows or count them
        // twice, and its text would match neither reference.
        if (filas != enero && filas != marzo) ++mezclas;
    }
    EXPECT_EQ(mezclas, 0) << "of 40 split runs";
}

INSTANTIATE_TEST_SUITE_P(Diarios, BajoEscritor,
                         testing::Values(TDiario{"Rollback", "DELETE"}, TDiario{"Wal", "WAL"}),
                         [](const auto& info) { return std::string(info.param.Nombre); });

// The database file swapped or removed after the caller's connection opened it: no piece reads
// another file, and none creates one; the caller's single query reads the file it opened.
struct TCambioArchivo {
    const char* Nombre;
    bool Reemplazar;   // another database renamed over it; else removed
    friend void PrintTo(const TCambioArchivo& c, std::ostream* os) { *os << c.Nombre; }
};

class CambioDeArchivo : public ConsultaPartidaSqlite,
                        public testing::WithParamInterface<TCambioArchivo> {};

TEST_P(CambioDeArchivo, Regression_ThePiecesOpenedTheDatabaseByNameWhenTheirTurnCame)
{
    // One row is enough to tell the original file from the replacement, whose table gets no such
    // row.
    Movimiento(QStringLiteral("'A'"), QStringLiteral("2026-02-01"), QStringLiteral("5"));
    const TParams p = Fechas(desde, hasta);
    // This query must come before the file is changed: it makes origen open the original, which
    // the connection then keeps.
    const QString antes = Filas(origen.Query(TextoAgrupado, p));
    if (GetParam().Reemplazar) {
        DataTest::TestDatabase otra(DataTest::Backend::SQLite);
        otra.CreateMovementTables();
        otra.Exec(QStringLiteral("INSERT INTO NM_NCMOV SELECT * FROM NM_NCMOV"));
        // Renaming over an open file changes what the path leads to, but a connection that already
        // has the old file open goes on reading it.
        ASSERT_EQ(std::rename(QFile::encodeName(otra.ConnectionParams().last().section(
                                                   QLatin1Char('='), 1)).constData(),
                              QFile::encodeName(Ruta()).constData()),
                  0);
    } else {
        ASSERT_TRUE(QFile::remove(Ruta()));
    }
    // With the path no longer leading to the file origen has open, the split must decline and
    // return nothing rather than read by name.
    EXPECT_FALSE(Ejecutar(origen, TextoAgrupado, p));
    EXPECT_EQ(Filas(origen.Query(TextoAgrupado, p)), antes);
    // SQLite can create a missing file when it opens one by name, so a path that exists again
    // would show that a piece had tried.
    if (!GetParam().Reemplazar) EXPECT_FALSE(QFile::exists(Ruta()));
}

INSTANTIATE_TEST_SUITE_P(Cambios, CambioDeArchivo,
                         testing::Values(TCambioArchivo{"Replaced", true},
                                         TCambioArchivo{"Removed", false}),
                         [](const auto& info) { return std::string(info.param.Nombre); });

// Counts the entries of the process's descriptor folder, leaving out "." and "..". Reading the
// folder takes a descriptor that is listed too, hence the one subtracted.
int DescriptoresAbiertos()
{
    int abiertos = 0;
    DIR* carpeta = opendir("/proc/self/fd");
    while (const dirent* e = readdir(carpeta))
        if (e->d_name[0] != '.') ++abiertos;
    closedir(carpeta);
    return abiertos - 1;   // the folder's own
}

// Under a low limit on open files the split uses fewer connections, or none, and never fails
// for want of one; it leaves no descriptor open.
TEST_F(ConsultaPartidaSqlite, Regression_FewFileDescriptorsStoppedTheRunUnableToOpenTheDatabase)
{
    if (Tramos(desde, hasta, std::clamp(QThread::idealThreadCount(), 1, 12)).size() < 2)
        GTEST_SKIP() << "one processor: nothing is split";
    // Thirty movements, one every three days, spread over the range so that a lost piece would
    // show in the comparison.
    for (int dia = 0; dia < 90; dia += 3)
        Movimiento(QStringLiteral("'A'"), WallClock::Format(desde + dia).left(10),
                   QString::number(dia));
    const TParams p = Fechas(desde, hasta);
    const QString unica = Filas(origen.Query(TextoAgrupado, p));
    rlimit original{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &original), 0);
    // Counted after the single query, so that the files origen keeps open are part of the base
    // figure and are not taken for a leak.
    const int abiertos = DescriptoresAbiertos();
    bool partio = false, noPartio = false;
    // From 1 to 79 free descriptors in steps of 3, to go from too few for any split to enough for
    // one.
    for (int libres = 1; libres <= 80; libres += 3) {
        rlimit limite = original;
        // Only the soft limit is lowered. The hard one stays as it was, which lets an ordinary
        // process raise the soft limit again after each round.
        limite.rlim_cur = rlim_t(abiertos + libres);
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &limite), 0);
        std::optional<TRecordSet> partida;
        EXPECT_NO_THROW(partida = Ejecutar(origen, TextoAgrupado, p)) << libres << " free";
        // Restored before anything is checked, because DescriptoresAbiertos itself has to open a
        // folder and could not do so under the lowest limits.
        setrlimit(RLIMIT_NOFILE, &original);
        if (partida) EXPECT_EQ(Filas(*partida), unica) << libres << " free";
        (partida ? partio : noPartio) = true;
        // Checked in every round, so descriptors left open by a split that gave up halfway are
        // noticed at the limit that caused it.
        EXPECT_EQ(DescriptoresAbiertos(), abiertos);
    }
    // Both outcomes must have occurred; otherwise the limits tried would have tested only the
    // split or only the fallback.
    EXPECT_TRUE(partio);
    EXPECT_TRUE(noPartio);
}

}  // namespace

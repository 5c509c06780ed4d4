// SPDX-License-Identifier: Apache-2.0
#include "suite/data/DataSet.h"
#include "suite/data/DepositoBloques.h"
#include "platform/Exceptions.h"

#include <QDir>
#include <QTemporaryDir>

#include "../../LimiteArchivo.h"

#include <gtest/gtest.h>

#include <thread>


namespace {

TRecordSet Bloque(int desde, int filas)
{
    TRecordSet rs;
    rs.AddColumn({"N", ftInteger, 0});
    rs.AddColumn({"T", ftString, 20});
    for (int r = desde; r < desde + filas; ++r) {
        rs.AppendInteger(0, r);
        r % 5 == 0 ? rs.AppendNull(1) : rs.AppendText(1, QStringLiteral("fila %1 ñ").arg(r));
        rs.EndRow();
    }
    return rs;
}

}  // namespace

// Blocks kept from several threads at once read back by their numbers, whether they stayed in
// memory or went to the file, in any order and more than once.
TEST(DepositoBloques, BlocksReadBackByNumberFromMemoryAndFromTheFile)
{
    for (const qint64 enMemoria : {qint64(0), qint64(6000), TDepositoBloques::EnMemoria}) {
        SCOPED_TRACE(enMemoria);
        TDepositoBloques deposito(enMemoria);
        std::vector<int> numeros(8, -1);
        std::vector<std::thread> hilos;
        for (int h = 0; h < 8; ++h)
            hilos.emplace_back([&, h] { numeros[size_t(h)] = deposito.Agregar(Bloque(h * 100, 60)); });
        for (std::thread& h : hilos) h.join();
        EXPECT_EQ(deposito.Bloques(), 8);
        for (int vuelta = 0; vuelta < 2; ++vuelta)
            for (int h = 7; h >= 0; --h) {
                const TRecordSet rs = *deposito.Leer(numeros[size_t(h)]);
                ASSERT_EQ(rs.RowCount(), 60);
                EXPECT_EQ(rs.AsInteger(59, 0), h * 100 + 59);
                EXPECT_TRUE(rs.IsNull(0, 1));
                EXPECT_EQ(rs.AsString(1, 1), QStringLiteral("fila %1 ñ").arg(h * 100 + 1));
            }
        EXPECT_THROW(deposito.Leer(8), ERangeError);
    }
}

TEST(DepositoBloques, AFolderThatCannotTakeTheFileIsAClearError)
{
    QTemporaryDir dir;
    TDepositoBloques deposito(0, dir.filePath(QStringLiteral("no-existe")));
    try {
        deposito.Agregar(Bloque(0, 10));
        FAIL() << "no error";
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("No se pudo crear el archivo temporal de "
                                                          "filas en ")))
            << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(QStringLiteral("no-existe")));
    }
}

TEST(DepositoBloques, AWriteThatFailsIsAnErrorAndTheBlocksBeforeItStay)
{
    QTemporaryDir dir;
    TDepositoBloques deposito(0, dir.path());
    const int primero = deposito.Agregar(Bloque(0, 10));
    {
        const TLimiteArchivo limite(deposito.Bytes() + 64);
        EXPECT_THROW(deposito.Agregar(Bloque(10, 5000)), EInOutError);
    }
    EXPECT_EQ(deposito.Leer(primero)->AsInteger(9, 0), 9);
    // The folder holds no file of it: the file never had a name.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

namespace {

// A cursor over blocks of three rows, counting its rewinds.
class TCursorDeTres final : public ICursorFilas {
public:
    explicit TCursorDeTres(int filas) : filas_(filas) {}
    int Filas() const override { return filas_; }
    bool Siguiente(TRecordSet& bloque) override
    {
        if (siguiente_ > 0 && siguiente_ >= filas_) return false;
        TRecordSet rs;
        rs.AddColumn({"N", ftInteger, 0});
        rs.AddColumn({"V", siguiente_ % 2 ? ftFloat : ftInteger, 0});   // kinds differ by block
        for (int r = siguiente_; r < std::min(siguiente_ + 3, filas_); ++r) {
            rs.AppendInteger(0, r);
            siguiente_ % 2 ? rs.AppendFloat(1, r + 0.5) : rs.AppendInteger(1, r);
            rs.EndRow();
        }
        siguiente_ += 3;
        bloque = std::move(rs);
        return true;
    }
    void Reiniciar() override
    {
        siguiente_ = 0;
        ++Reinicios;
    }
    int Reinicios = 0;

private:
    int filas_;
    int siguiente_ = 0;
};

class TDataSetDeBloques final : public TDataSet {
public:
    explicit TDataSetDeBloques(int filas) : filas_(filas) {}
    TCursorDeTres* Cursor = nullptr;

protected:
    TRecordSet FetchRecords() override { return {}; }
    std::unique_ptr<ICursorFilas> FetchCursor() override
    {
        auto c = std::make_unique<TCursorDeTres>(filas_);
        Cursor = c.get();
        return c;
    }

private:
    int filas_;
};

}  // namespace

// Opened in blocks, a dataset shows one block at a time: its fields read the block's rows in
// the persistent fields' kinds, the last block stays after the end, and a rewind starts again.
TEST(DataSetEnBloques, ShowsOneBlockAtATimeAndRewinds)
{
    TDataSetDeBloques ds(8);
    ds.AddField({"V", ftFloat, 0, false, {}, true});
    ds.OpenInBlocks();
    EXPECT_EQ(ds.TotalRecordCount(), 8);
    std::vector<double> leidos;
    std::vector<int> inicios;
    do {
        inicios.push_back(ds.BlockStart());
        for (int r = 0; r < ds.RecordCount(); ++r) leidos.push_back(ds.Fields(0)->AsFloatAt(r));
    } while (ds.NextBlock());
    EXPECT_EQ(inicios, (std::vector<int>{0, 3, 6}));
    EXPECT_EQ(leidos, (std::vector<double>{0, 1, 2, 3.5, 4.5, 5.5, 6, 7}));
    EXPECT_EQ(ds.RecordCount(), 2);   // the last block is kept
    EXPECT_FALSE(ds.NextBlock());
    ds.RewindBlocks();
    EXPECT_EQ(ds.BlockStart(), 0);
    EXPECT_DOUBLE_EQ(ds.Fields(0)->AsFloatAt(2), 2);
    EXPECT_EQ(ds.Cursor->Reinicios, 1);
    ds.RewindBlocks();   // already the first block: nothing to fetch
    EXPECT_EQ(ds.Cursor->Reinicios, 1);
    ds.Close();
    EXPECT_EQ(ds.TotalRecordCount(), 0);
}

TEST(DataSetEnBloques, AWholeResultIsOneBlockThatARewindKeeps)
{
    TRecordSet rs = Bloque(0, 4);
    TClientDataSet ds;
    ds.SetRecords(rs);
    ds.OpenInBlocks();
    EXPECT_EQ(ds.TotalRecordCount(), 4);
    EXPECT_FALSE(ds.NextBlock());
    ds.RewindBlocks();
    EXPECT_EQ(ds.RecordCount(), 4);
    EXPECT_EQ(ds.FieldByName(QStringLiteral("N"))->AsIntegerAt(3), 3);
}

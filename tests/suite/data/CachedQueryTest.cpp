// SPDX-License-Identifier: Apache-2.0
// The cached query's batch inside a transaction its caller opened, and that transaction's commit:
// the caller's work stays the caller's, on both engines.
#include "DataTestSupport.h"

#include "suite/data/CachedQuery.h"
#include "suite/data/DirectTransaction.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

namespace {

using DataTest::Backend;

class CachedQueryTest : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        SKIP_IF_UNAVAILABLE(GetParam());
        base = std::make_unique<DataTest::TestDatabase>(GetParam());
        base->Exec(QStringLiteral("CREATE TABLE LOTE (N INTEGER NOT NULL)"));
    }

    int Filas()
    {
        return base->Db().Query(QStringLiteral("SELECT COUNT(*) FROM LOTE"), TParams()).AsInteger(0, 0);
    }

    std::unique_ptr<DataTest::TestDatabase> base;
};

// More rows than one statement takes, so the batch needs a unit of its own. It used to send
// BEGIN and COMMIT: on PostgreSQL the COMMIT ended the caller's transaction with it.
TEST_P(CachedQueryTest, Regression_BatchInsideTheCallersTransactionCommittedIt)
{
    TCachedQuery lote;
    lote.SetConnection(&base->Db());
    lote.SQL().SetText(QStringLiteral("SELECT N FROM LOTE"));
    lote.Open();
    const int filas = TCachedQuery::MaxParamsPerStatement + 10;
    for (int i = 0; i < filas; ++i)
        lote.AppendRecord({Variant(i)});

    base->Exec(QStringLiteral("BEGIN"));
    base->Exec(QStringLiteral("INSERT INTO LOTE (N) VALUES (-1)"));
    EXPECT_EQ(lote.ApplyUpdates(), 0);
    EXPECT_EQ(lote.ChangeCount(), 0);
    EXPECT_TRUE(DirectInTransaction(base->Db())) << "the caller's transaction is still open";
    EXPECT_EQ(Filas(), filas + 1);
    base->Exec(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(Filas(), 0) << "the caller's rollback takes the batch with it";
}

// A failing row inside the caller's transaction: on PostgreSQL the batch and the rows written
// one by one ran without a savepoint, so the failure aborted the caller's transaction, every row
// stayed pending, and the caller's commit rolled its own row back while reporting success.
TEST_P(CachedQueryTest, Regression_FailingRowAbortedTheCallersTransaction)
{
    base->Exec(QStringLiteral("CREATE TABLE LOTE_CK (N INTEGER NOT NULL CHECK (N <> -13))"));
    struct Caso {
        const char* Name;
        int Filas;
    };
    for (const Caso& caso : {Caso{"UnaSentencia", 3},
                             Caso{"VariasSentencias", TCachedQuery::MaxParamsPerStatement + 10}}) {
        SCOPED_TRACE(caso.Name);
        base->Exec(QStringLiteral("DELETE FROM LOTE"));
        base->Exec(QStringLiteral("DELETE FROM LOTE_CK"));
        TCachedQuery lote;
        lote.SetConnection(&base->Db());
        lote.SQL().SetText(QStringLiteral("SELECT N FROM LOTE_CK"));
        lote.Open();
        for (int i = 0; i < caso.Filas; ++i)
            lote.AppendRecord({Variant(i == 1 ? -13 : i)});
        {
            TDirectTransaction delLlamador(base->Db());
            base->Exec(QStringLiteral("INSERT INTO LOTE (N) VALUES (-1)"));
            EXPECT_EQ(lote.ApplyUpdates(), 1);
            EXPECT_EQ(lote.ChangeCount(), 1);
            delLlamador.Commit();
        }
        EXPECT_EQ(Filas(), 1) << "the caller's row is stored";
        EXPECT_EQ(base->Db().Query(QStringLiteral("SELECT COUNT(*) FROM LOTE_CK"), TParams())
                      .AsInteger(0, 0),
                  caso.Filas - 1);
    }
}

// PostgreSQL answers COMMIT in an aborted transaction with a rollback and no error.
TEST_P(CachedQueryTest, Regression_CommitOfAnAbortedTransactionReportedSuccess)
{
    TDirectTransaction unidad(base->Db());
    base->Exec(QStringLiteral("INSERT INTO LOTE (N) VALUES (1)"));
    EXPECT_THROW(base->Exec(QStringLiteral("INSERT INTO NO_EXISTE VALUES (1)")), EDatabaseError);
    if (GetParam() == Backend::SQLite) {
        unidad.Commit();  // SQLite rolls back the failed statement only
        EXPECT_EQ(Filas(), 1);
        return;
    }
    EXPECT_THROW(unidad.Commit(), EDatabaseError);
    EXPECT_FALSE(DirectInTransaction(base->Db()));
    EXPECT_EQ(Filas(), 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, CachedQueryTest,
                         testing::Values(Backend::SQLite, Backend::PostgreSQL),
                         [](const auto& info) { return DataTest::BackendName(info.param).toStdString(); });

}  // namespace

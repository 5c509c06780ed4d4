// The cached query's batch inside a transaction its caller opened: the caller's work stays the
// caller's, on both engines.
#include "DataTestSupport.h"

#include "suite/data/CachedQuery.h"
#include "suite/data/DirectTransaction.h"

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

INSTANTIATE_TEST_SUITE_P(Backends, CachedQueryTest,
                         testing::Values(Backend::SQLite, Backend::PostgreSQL),
                         [](const auto& info) { return DataTest::BackendName(info.param).toStdString(); });

}  // namespace

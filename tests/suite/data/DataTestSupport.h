// SPDX-License-Identifier: Apache-2.0
// Shared fixtures of the data layer's tests: a temporary SQLite file or the PostgreSQL server of
// the test run (ZELMOR_PG_HOST / ZELMOR_PG_PORT / ZELMOR_PG_USER; tests skip when unset), each
// holding small movement and lookup tables of the tests' own.
#pragma once

#include "platform/DateTime.h"
#include "suite/data/DirectDatabase.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace DataTest {

enum class Backend { SQLite, PostgreSQL };
QString BackendName(Backend backend);

// True (with the reason in `why`) when the backend cannot be used in this run.
bool Unavailable(Backend backend, QString& why);

// A database of the backend, empty but for the tables the test creates. For PostgreSQL every
// process works in a database of its own, so that tests may run in parallel.
class TestDatabase {
public:
    explicit TestDatabase(Backend backend);
    ~TestDatabase();
    TDirectDatabase& Db() { return *db_; }
    Backend Kind() const { return backend_; }
    // key=value entries that connect to this database (for aliases and second connections).
    QStringList ConnectionParams() const;
    QString Folder() const { return dir_.path(); }
    QString DatabaseName() const { return schema_; }   // PostgreSQL: this process's database
    static QStringList PgParams(const QString& database);
    void Exec(const QString& sql) { db_->ExecSQL(sql); }

    // NM_NCMOV with the movement query's columns plus NAT_TRAN, and the four lookup tables.
    void CreateMovementTables();
    void InsertMovement(const QString& tipCont, TDateTime fecProc, double valTran,
                        int codConc, const QString& obsErva = QStringLiteral("obs"),
                        const QString& natTran = QStringLiteral("D"));

private:
    static void AdminExec(const QString& sql);

    Backend backend_;
    QTemporaryDir dir_;
    QString schema_;
    std::unique_ptr<TDirectDatabase> db_;
};

// The movement query's command text, line by line, as the data module declares it.
QStringList MovementQueryLines();
QString MovementQueryText();

}  // namespace DataTest

#define SKIP_IF_UNAVAILABLE(backend)                                   \
    do {                                                               \
        QString why_;                                                  \
        if (DataTest::Unavailable((backend), why_))                    \
            GTEST_SKIP() << why_.toStdString();                        \
    } while (0)

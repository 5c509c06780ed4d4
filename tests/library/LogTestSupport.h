// SPDX-License-Identifier: Apache-2.0
// Fixtures of the log's tests: a test database (SQLite file or the run's PostgreSQL) holding
// GN_PROGR and GN_DLOGE exactly as the project's schema file creates them, a few program codes,
// and a fixed clock for the library.
#pragma once

#include "../suite/data/DataTestSupport.h"
#include "library/UGnLibre.h"
#include "platform/DateTime.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace LogTest {

// The CREATE statements of the schema file of the backend that name one of the tables.
QStringList SchemaStatements(DataTest::Backend backend, const QStringList& tables);
void CreateLogTables(DataTest::TestDatabase& db);

struct LogRow {
    QString CodUsua;
    QString CodProg;
    int Thread = 0;
    int RmtErro = 0;
    QString Text;
    TDateTime ActHora = 0;
};
std::vector<LogRow> ReadLog(DataTest::TestDatabase& db);  // in RMT_ERRO order

// The library's clock stopped at a fixed moment while the object lives.
class FixedClock {
public:
    explicit FixedClock(TDateTime moment);
    ~FixedClock();
    TDateTime Moment() const { return moment_; }

private:
    TDateTime moment_;
    TDtmGnLibre::TFnReloj previous_;
};

}  // namespace LogTest

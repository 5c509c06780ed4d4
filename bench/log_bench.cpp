// SPDX-License-Identifier: Apache-2.0
// The error log's write paths: N GrabarLog entries of a given length, each under its own thread
// number (so that each inserts a row), written directly and then through the cache, and a run
// of appends to one row. Prints one line of key=value measurements per backend.
// Usage: log_bench <sqlite|pg> [entries] [length] [appends]
//   pg takes the server from ZELMOR_PG_HOST / ZELMOR_PG_PORT / ZELMOR_PG_USER; LOG_BENCH_WAL=1
//   puts the SQLite file in write-ahead-log mode first (one sync per commit instead of several).
#include "DataTestSupport.h"
#include "LogTestSupport.h"

#include "library/UGnLibre.h"
#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "suite/data/DirectDatabase.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <functional>

namespace {

// Seconds spent inside `write` over `count` calls, each after `prepare` (not timed).
double Medir(int count, const std::function<void(int)>& prepare,
             const std::function<void(int)>& write)
{
    qint64 ns = 0;
    QElapsedTimer t;
    for (int i = 0; i < count; ++i) {
        prepare(i);
        t.start();
        write(i);
        ns += t.nsecsElapsed();
    }
    return double(ns) / 1e9;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2 || (qstrcmp(argv[1], "sqlite") != 0 && qstrcmp(argv[1], "pg") != 0)) {
        std::fprintf(stderr, "usage: %s <sqlite|pg> [entries] [length] [appends]\n", argv[0]);
        return 2;
    }
    const bool pg = qstrcmp(argv[1], "pg") == 0;
    const int entries = argc > 2 ? std::atoi(argv[2]) : 10000;
    const int length = argc > 3 ? std::atoi(argv[3]) : 200;
    const int appends = argc > 4 ? std::atoi(argv[4]) : 2000;
    try {
        // The tests' throw-away database, with GN_PROGR and GN_DLOGE as the schema file makes them.
        DataTest::TestDatabase base(pg ? DataTest::Backend::PostgreSQL : DataTest::Backend::SQLite);
        TDirectDatabase& db = base.Db();
        if (!pg && qEnvironmentVariableIsSet("LOG_BENCH_WAL"))
            db.ExecSQL(QStringLiteral("PRAGMA journal_mode = WAL"));
        LogTest::CreateLogTables(base);
        const QString mensaje(length - 12, QLatin1Char('e'));  // "<b>N</b>  " and the text
        const TDateTime fecha = Date();
        TDtmGnLibre modulo;
        const auto inic = [&](int hilo) {
            modulo.InicLog(QStringLiteral("ZNmIbrax"), 340, 1, &db, QStringLiteral("bench"), fecha,
                           {}, hilo);
        };
        const auto inicCache = [&](int hilo) {
            modulo.InicLogCache(QStringLiteral("ZNmIbrax"), 340, 2, &db, QStringLiteral("bench"),
                                fecha, {}, hilo);
        };
        const auto grabar = [&](int i) { modulo.GrabarLog(Variant(i), mensaje); };

        const double directo = Medir(entries, inic, grabar);
        double cache = Medir(entries, inicCache, grabar);
        QElapsedTimer t;
        t.start();
        modulo.AplicarLogCache();
        cache += double(t.nsecsElapsed()) / 1e9;

        inic(0);
        const double anexos = Medir(
            appends, [](int) {}, grabar);

        std::printf(
            "backend=%s entries=%d length=%d direct_s=%.3f direct_per_s=%.0f "
            "cached_s=%.3f cached_per_s=%.0f ratio=%.1f appends=%d appends_s=%.3f "
            "append_ms=%.3f\n",
            pg ? "PostgreSQL" : "SQLite", entries, length, directo, entries / directo, cache,
            entries / cache, directo / cache, appends, anexos, anexos * 1000 / appends);
    } catch (const Exception& e) {
        std::fprintf(stderr, "log_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}

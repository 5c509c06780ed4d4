// SPDX-License-Identifier: Apache-2.0
// Opens the movement query (QryNmIbrax, with the data module's persistent fields) through the
// "LOCAL" application server on a demo database and prints, per run, the time to open and fetch
// all rows, the bytes the rows take, and the process's peak resident memory.
// Usage: dataset_bench <database.sqlite> <from YYYY-MM-DD> <to YYYY-MM-DD> [runs]
#include "appserver/ZAppServer.h"
#include "suite/data/RemoteDataSet.h"
#include "suite/data/WallClock.h"
#include "platform/Exceptions.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <cstdio>

namespace {

// On Linux ru_maxrss is in kilobytes and is a high-water mark: it does not fall when memory is
// released, so a difference between two calls shows only how far the peak rose.
long PeakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Gives the data set its provider, statement and persistent fields. main sets the two date
// parameters by the names used in this text, so a marker renamed here must be renamed there too.
void DeclareMovementQuery(TRemoteDataSet& qry)
{
    qry.SetName(QStringLiteral("QryNmIbrax"));
    qry.SetProviderName(QStringLiteral("DtsPNmIbrax"));
    // The two blank lines belong to the statement: these seven lines, each ended by CR LF, are the
    // text that red_carga.cpp sends for the same query.
    qry.SQL().Assign({QStringLiteral("SELECT TIP_CONT, CCO_RELA, COD_CUEN, SUB_CUE1, VAL_TRAN,"),
                      QStringLiteral("COD_TREL, FEC_PROC, COD_CONC, COD_IPRO, OBS_ERVA, NRO_DOCU, COD_CCOS, CAM_RELA "),
                      QStringLiteral("FROM NM_NCMOV"), QStringLiteral("WHERE (FEC_PROC >= :P_FEC_INIC) AND"),
                      QStringLiteral("(FEC_PROC <= :P_FEC_FINA)"), QStringLiteral(" "), QStringLiteral(" ")});
    // One entry per selected column, in the order of the SELECT list. The third value is the text
    // length, 0 for numbers and dates.
    const TFieldDef fields[] = {
        {"TIP_CONT", ftFixedChar, 1, true, "Tipo Documento", false},
        {"CCO_RELA", ftString, 30, false, "Unidad de Negocio", false},
        {"COD_CUEN", ftString, 30, false, "Cuenta Objeto", false},
        {"SUB_CUE1", ftString, 20, false, "Cuenta Auxiliar", false},
        {"VAL_TRAN", ftFloat, 0, false, "Valor", false},
        {"COD_TREL", ftString, 30, false, "L/M Auxiliar (Tercero)", false},
        {"FEC_PROC", ftDateTime, 0, false, "Fecha Proceso", false},
        {"COD_CONC", ftSmallint, 0, false, "Concepto", false},
        {"COD_IPRO", ftSmallint, 0, false, "Identificación del proceso", false},
        {"OBS_ERVA", ftString, 250, false, "Observaciones", false},
        {"NRO_DOCU", ftString, 20, false, "Nro. Documento", false},
        {"COD_CCOS", ftSmallint, 0, false, "Centro de Costos", false},
        {"CAM_RELA", ftFixedChar, 20, true, "Clase de Nómina", false}};
    for (const TFieldDef& f : fields)
        qry.AddField(f);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <database.sqlite> <from YYYY-MM-DD> <to YYYY-MM-DD> [runs]\n", argv[0]);
        return 2;
    }
    // At least one run takes place: "0", "-5" or "abc", which atoi reads as 0, all give 1.
    const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 3;
    TDateTime from = 0, to = 0;
    if (!WallClock::Parse(QString::fromLocal8Bit(argv[2]), from) || !WallClock::Parse(QString::fromLocal8Bit(argv[3]), to)) {
        std::fprintf(stderr, "dates must be YYYY-MM-DD[ HH:MM:SS]\n");
        return 2;
    }
    try {
        // Removed with its contents when the block ends. The connection is declared later, so it
        // is destroyed before the ini file disappears.
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("zelmor.ini"));
        QFile f(ini);
        if (!f.open(QIODevice::WriteOnly))
            throw EInOutError(QStringLiteral("cannot write ") + ini);
        // The section name BENCH is the alias that SetSession passes below; the two must stay
        // equal.
        f.write("[Alias:BENCH]\nDriverID=SQLite\nDATABASE=" + QFile::encodeName(QString::fromLocal8Bit(argv[1])) + "\n");
        // Closing writes out the buffered text, which must be on disk before the connection reads
        // the file.
        f.close();
        // The session below names the "LOCAL" protocol, so it is registered before the connection
        // opens.
        ZAppServer::RegisterLocalProtocol();
        TRemoteConnection connection;
        connection.ServerName = QStringLiteral("ZNmIbrax.ZNmIbraxDmr");
        connection.SetSession({QStringLiteral("LOCAL"), QStringLiteral("BENCH"), {}, {}, {}, ini});
        connection.Open();
        // Taken once the connection is open, so that start-up and connecting do not count as
        // growth caused by the query.
        const long rssBefore = PeakRssKb();
        double best = 1e300;
        int rows = 0;
        size_t bytes = 0;
        for (int run = 0; run < runs; ++run) {
            // A new data set for each run, so no run starts with the rows of the one before.
            TRemoteDataSet qry;
            DeclareMovementQuery(qry);
            qry.SetRemoteServer(&connection);
            qry.ParamByName(QStringLiteral("P_FEC_INIC")).SetAsDateTime(from);
            qry.ParamByName(QStringLiteral("P_FEC_FINA")).SetAsDateTime(to);
            QElapsedTimer timer;
            timer.start();
            qry.Open();
            // Only Open lies between start and this reading; declaring the query and setting its
            // parameters are not timed.
            best = std::min(best, timer.nsecsElapsed() / 1e9);
            rows = qry.RecordCount();
            bytes = qry.Records().MemoryUsage();
        }
        // open_s is the fastest run, while rows and bytes come from the last one. With 10000 rows
        // in 2000000 bytes it prints 200.0 bytes per row; with no rows it prints 0.0 instead of
        // dividing by zero.
        std::printf("rows=%d open_s=%.3f bytes_per_row=%.1f peak_rss_kb=%ld rss_growth_kb=%ld\n", rows, best,
                    rows ? double(bytes) / rows : 0.0, PeakRssKb(), PeakRssKb() - rssBefore);
    } catch (const Exception& e) {
        std::fprintf(stderr, "dataset_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}

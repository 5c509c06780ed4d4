// SPDX-License-Identifier: Apache-2.0
// Test helper: one session that draws numbers with GenerarRMT on its own DtmGnLibre and prints
// them, one a line, for the concurrency tests (several of these run at once on one database).
// Usage: sorteo_rmt <count> <start-epoch-ms> ["PRAGMA ..."]... <KEY=value>...   (the
// connection of DBGnLibre and SQLite settings to run on it)
// Waits until the start moment so that all sessions draw at the same time. Exit 1 on error.
#include "library/UGnLibre.h"

#include "platform/Exceptions.h"
#include "suite/data/DirectDatabase.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4 || args.contains(QStringLiteral("--help"))) {
        std::fprintf(stderr, "usage: sorteo_rmt <count> <start-epoch-ms> <KEY=value>...\n");
        return 2;
    }
    const int cantidad = args[1].toInt();
    const qint64 inicio = args[2].toLongLong();
    try {
        TDtmGnLibre modulo;
        QStringList parametros;
        QStringList pragmas;  // "PRAGMA ..." arguments run on the connection once it is open
        for (const QString& a : args.mid(3))
            (a.startsWith(QLatin1String("PRAGMA ")) ? pragmas : parametros) << a;
        modulo.DBGnLibre->SetParams(parametros);
        modulo.DBGnLibre->Open();
        for (const QString& p : pragmas) modulo.DBGnLibre->ExecSQL(p);
        while (QDateTime::currentMSecsSinceEpoch() < inicio) QThread::usleep(500);
        const Variant solicitud = Variant::fromArray(
            {Variant(1), Variant(QStringLiteral("GN_DLOGF")), Variant(QStringLiteral("RMT_FLAG"))});
        QByteArray salida;
        for (int i = 0; i < cantidad; ++i)
            salida += QByteArray::number(modulo.GenerarRMT(solicitud)) + '\n';
        std::fwrite(salida.constData(), 1, static_cast<size_t>(salida.size()), stdout);
        return 0;
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

// SPDX-License-Identifier: Apache-2.0
// GenerarRMT draws per second on one engine: one session, and eight sessions at once (this
// program started eight times as children), each against a baseline measured in the same run:
// the bare counter update (one UPDATE in its own write transaction) at the same concurrency.
// Every run also checks that no number was handed out twice and that the counter ends at the
// number of draws.
// Usage: secuencia_bench <sqlite|sqlite-wal|pg> [draws]      (pg: ZELMOR_PG_HOST/PORT/USER)
//        secuencia_bench --session <rmt|base> <count> <start-epoch-ms> ["PRAGMA ..."]...
//        KEY=value...
#include "DataTestSupport.h"
#include "LogTestSupport.h"

#include "library/UGnLibre.h"

#include "platform/Exceptions.h"
#include "suite/data/DirectDatabase.h"
#include "suite/data/Params.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kSesiones = 8;

// One session: draws `count` numbers (or bare counter updates) and prints them.
int Sesion(const QStringList& pArgs)
{
    const bool base = pArgs[0] == QLatin1String("base");
    const int cantidad = pArgs[1].toInt();
    const qint64 inicio = pArgs[2].toLongLong();
    QStringList parametros, pragmas;
    for (const QString& a : pArgs.mid(3))
        (a.startsWith(QLatin1String("PRAGMA ")) ? pragmas : parametros) << a;
    TDtmGnLibre modulo;
    TDirectDatabase& db = *modulo.DBGnLibre;
    db.SetParams(parametros);
    db.Open();
    for (const QString& p : pragmas) db.ExecSQL(p);
    const bool sqlite = db.DriverName().compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0;
    const Variant solicitud =
        Variant::fromArray({Variant(1), Variant("GN_DLOGF"), Variant("RMT_FLAG")});
    while (QDateTime::currentMSecsSinceEpoch() < inicio) QThread::usleep(200);
    QByteArray salida;
    for (int i = 0; i < cantidad; ++i) {
        if (base) {
            db.ExecSQL(sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
            db.ExecSQL(
                QStringLiteral("UPDATE GN_CORMT SET RMT_MAXI = RMT_MAXI + 1 WHERE COD_EMPR = 9"));
            db.ExecSQL(QStringLiteral("COMMIT"));
        } else {
            salida += QByteArray::number(modulo.GenerarRMT(solicitud)) + '\n';
        }
    }
    std::fwrite(salida.constData(), 1, size_t(salida.size()), stdout);
    return 0;
}

struct TBase {
    QStringList Parametros;  // connection
    QStringList Pragmas;     // run by every session after connecting
    std::unique_ptr<TDirectDatabase> Db;
};

void Reiniciar(TBase& b)
{
    b.Db->ExecSQL(QStringLiteral("DELETE FROM GN_CORMT"));
    b.Db->ExecSQL(QStringLiteral("INSERT INTO GN_CORMT VALUES (9, 'BASE', 0)"));
}

// Draws per second of `sesiones` sessions at once, `cantidad` each; checks the numbers.
double Medir(TBase& b, const QString& pStModo, int sesiones, int cantidad, bool& pBoBien)
{
    Reiniciar(b);
    const qint64 inicio = QDateTime::currentMSecsSinceEpoch() + 300;
    QStringList args{QStringLiteral("--session"), pStModo, QString::number(cantidad),
                     QString::number(inicio)};
    args << b.Pragmas << b.Parametros;
    std::vector<std::unique_ptr<QProcess>> hijos;
    for (int i = 0; i < sesiones; ++i) {
        hijos.push_back(std::make_unique<QProcess>());
        hijos.back()->start(QCoreApplication::applicationFilePath(), args);
    }
    std::vector<int> numeros;
    for (auto& h : hijos) {
        h->waitForFinished(600000);
        if (h->exitCode() != 0) std::fprintf(stderr, "%s", h->readAllStandardError().constData());
        for (const QByteArray& l : h->readAllStandardOutput().split('\n'))
            if (!l.isEmpty()) numeros.push_back(l.toInt());
    }
    const double segundos = (QDateTime::currentMSecsSinceEpoch() - inicio) / 1000.0;
    const int total = sesiones * cantidad;
    if (pStModo == QLatin1String("rmt")) {
        std::sort(numeros.begin(), numeros.end());
        const bool unicos = std::adjacent_find(numeros.begin(), numeros.end()) == numeros.end();
        const TRecordSet c = b.Db->Query(
            QStringLiteral("SELECT RMT_MAXI FROM GN_CORMT WHERE COD_EMPR = 1"), TParams());
        pBoBien = pBoBien && unicos && int(numeros.size()) == total && c.RowCount() == 1 &&
                  c.AsInteger(0, 0) == total;
    }
    return total / segundos;
}

int Principal(const QString& pStMotor, int cantidad)
{
    const bool sqlite = pStMotor.startsWith(QLatin1String("sqlite"));
    if (!sqlite && qEnvironmentVariableIsEmpty("ZELMOR_PG_HOST")) {
        std::printf("%-10s skipped: ZELMOR_PG_HOST is not set\n", qPrintable(pStMotor));
        return 0;
    }
    // The tests' throw-away database; it outlives b, whose connection must close first.
    const DataTest::Backend motor = sqlite ? DataTest::Backend::SQLite : DataTest::Backend::PostgreSQL;
    DataTest::TestDatabase base(motor);
    TBase b;
    b.Parametros = base.ConnectionParams();
    if (pStMotor == QLatin1String("sqlite-wal"))
        b.Pragmas << QStringLiteral("PRAGMA synchronous = NORMAL");
    b.Db = std::make_unique<TDirectDatabase>();
    b.Db->SetParams(b.Parametros);
    if (pStMotor == QLatin1String("sqlite-wal"))
        b.Db->ExecSQL(QStringLiteral("PRAGMA journal_mode = WAL"));
    for (const QString& sentencia :
         LogTest::SchemaStatements(motor, {QStringLiteral("GN_DLOGF"), QStringLiteral("GN_CORMT")}))
        b.Db->ExecSQL(sentencia);

    bool bien = true;
    const int porSesion = std::max(1, cantidad / kSesiones);
    const double uno = Medir(b, QStringLiteral("rmt"), 1, cantidad, bien);
    const double unoBase = Medir(b, QStringLiteral("base"), 1, cantidad, bien);
    const double ocho = Medir(b, QStringLiteral("rmt"), kSesiones, porSesion, bien);
    const double ochoBase = Medir(b, QStringLiteral("base"), kSesiones, porSesion, bien);
    std::printf(
        "%-10s 1 session: %7.0f draws/s (bare update %7.0f/s, ratio %.2f)   "
        "8 sessions: %7.0f draws/s (bare update %7.0f/s, ratio %.2f)   numbers %s\n",
        qPrintable(pStMotor), uno, unoBase, uno / unoBase, ocho, ochoBase, ocho / ochoBase,
        bien ? "distinct, counter = draws" : "WRONG");
    return bien ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    try {
        if (args.size() >= 4 && args[0] == QLatin1String("--session")) return Sesion(args.mid(1));
        if (args.isEmpty() || args[0] == QLatin1String("--help")) {
            std::fprintf(stderr, "usage: secuencia_bench <sqlite|sqlite-wal|pg> [draws]\n");
            return args.isEmpty() ? 2 : 0;
        }
        return Principal(args[0], args.size() > 1 ? args[1].toInt() : 2000);
    } catch (const Exception& e) {
        std::fprintf(stderr, "secuencia_bench: %s\n", e.what());
        return 1;
    }
}

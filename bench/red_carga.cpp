// SPDX-License-Identifier: Apache-2.0
// The network road under load: N clients at once (threads, each with its own session), each
// opening the month's movement query M times and calling "DiviPol" K times through
// zelmor-appserver. Every result is compared with what "LOCAL" gives for the same request, so a
// mixed or lost result shows. Prints calls per second and the p50 and p99 latency.
// Usage: red_carga <server.ini> <HOST:PORT> <workstation.ini> <user> [clients] [opens] [divipol]
// (the password in ZELMOR_PASSWORD).
#include "appserver/ZAppServer.h"
#include "appserver/red/ClienteRed.h"
#include "platform/Exceptions.h"

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace {

const QString ServerName = QStringLiteral("ZNmIbrax.ZNmIbraxDmr");
// Sent both to LOCAL and over TCP, so the two sides answer exactly the same text; its markers must
// match the parameter names in Mes.
const QString Movimientos = QStringLiteral(
    "SELECT TIP_CONT, CCO_RELA, COD_CUEN, SUB_CUE1, VAL_TRAN,\r\nCOD_TREL, FEC_PROC, COD_CONC, "
    "COD_IPRO, OBS_ERVA, NRO_DOCU, COD_CCOS, CAM_RELA \r\nFROM NM_NCMOV\r\nWHERE (FEC_PROC >= "
    ":P_FEC_INIC) AND\r\n(FEC_PROC <= :P_FEC_FINA)\r\n \r\n \r\n");

// Parameters for one month of 2026, with pMes-style numbering from 1 to 12: Mes(4) runs from 1 to
// 30 April. February ends on the 28th because 2026 is not a leap year; another year may need a
// different rule.
TParams Mes(int mes)
{
    TParams p;
    p.CreateParam(ftDateTime, "P_FEC_INIC").SetAsDateTime(EncodeDate(2026, mes, 1));
    p.CreateParam(ftDateTime, "P_FEC_FINA")
        .SetAsDateTime(EncodeDate(2026, mes, mes == 2 ? 28 : (mes == 4 || mes == 6 || mes == 9 || mes == 11) ? 30 : 31));
    return p;
}

// Compares the sizes first, so that the loops never index outside b, then the null flag and the
// bytes of each cell. Row order counts; column names and types are not compared.
bool Iguales(const TRecordSet& a, const TRecordSet& b)
{
    if (a.RowCount() != b.RowCount() || a.ColumnCount() != b.ColumnCount())
        return false;
    for (int c = 0; c < a.ColumnCount(); ++c)
        for (int r = 0; r < a.RowCount(); ++r)
            if (a.IsNull(r, c) != b.IsNull(r, c) || a.AsBytes(r, c) != b.AsBytes(r, c))
                return false;
    return true;
}

// Builds the argument list of one "DiviPol" call, cycling through five departments: i = 7 gives 7
// % 5 = 2, hence 76. Slot 1 starts empty and holds the answer after the call, so each call needs a
// fresh list. i must not be negative.
QVector<Variant> Codigos(int i)
{
    static const int dptos[] = {5, 11, 76, 8, 13};
    return {VarArrayOf({170, dptos[i % 5], 1, 0}), Variant(), Variant(QString())};
}

}   // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 5) {
        std::fprintf(stderr, "usage: red_carga <server.ini> <HOST:PORT> <workstation.ini> <user> "
                             "[clients] [opens] [divipol]\n");
        return 2;
    }
    // Text that is not a number counts as 0. With 0 clients no thread starts and the percentiles
    // print as 0.
    const int clientes = argc > 5 ? std::atoi(argv[5]) : 50;
    const int aperturas = argc > 6 ? std::atoi(argv[6]) : 20;
    const int divipol = argc > 7 ? std::atoi(argv[7]) : 100;
    // Both protocols are registered here, before the first Connect and before any thread exists.
    ZAppServer::RegisterLocalProtocol();
    ZAppServerRed::RegisterTcpProtocol();
    try {
        // What LOCAL gives: the reference of every client's results.
        TServerSession local{"LOCAL", "ZELMOR", {}, {}, {}, QString::fromLocal8Bit(argv[1])};
        const auto srvLocal = TAppServerProtocols::Connect(local, ServerName);
        // Index 0 is January. These references are complete before the threads start and are only
        // read afterwards, so they need no lock.
        std::vector<TRecordSet> meses;
        for (int m = 1; m <= 12; ++m)
            meses.push_back(srvLocal->GetRecords("DtsPNmIbrax", Movimientos, Mes(m)));
        std::vector<QVector<Variant>> nombres;
        for (int i = 0; i < 5; ++i) {
            QVector<Variant> a = Codigos(i);
            srvLocal->CallMethod("DiviPol", a);
            nombres.push_back(a);
        }

        TServerSession red{"TCP", "ZELMOR", QString::fromLocal8Bit(argv[2]),
                           QString::fromLocal8Bit(argv[4]), qEnvironmentVariable("ZELMOR_PASSWORD"),
                           QString::fromLocal8Bit(argv[3])};
        // Guards latencias alone; the counters the threads share are atomic.
        std::mutex mutex;
        std::vector<double> latencias;
        std::atomic<int> distintos{0}, errores{0};
        std::atomic<long long> filas{0};
        // Connecting and starting the threads fall within this time, so they lower the calls per
        // second but do not appear in the latencies.
        const auto inicio = std::chrono::steady_clock::now();
        std::vector<std::thread> hilos;
        // c is captured by value because the loop goes on changing it; the rest is captured by
        // reference and outlives the threads, which are joined below.
        for (int c = 0; c < clientes; ++c)
            hilos.emplace_back([&, c] {
                // Each thread collects its own latencies, so that waiting for the mutex does not
                // disturb the measurements.
                std::vector<double> propias;
                try {
                    const auto srv = TAppServerProtocols::Connect(red, ServerName);
                    // Runs one call and notes its milliseconds. A call that throws adds no
                    // latency, as the exception skips push_back.
                    const auto medir = [&](auto&& llamada) {
                        const auto t0 = std::chrono::steady_clock::now();
                        llamada();
                        propias.push_back(std::chrono::duration<double, std::milli>(
                                              std::chrono::steady_clock::now() - t0).count());
                    };
                    for (int i = 0; i < aperturas; ++i) {
                        // Clients start at different months, so different requests overlap. Client
                        // 3 in round 10 gets (3 + 10) % 12 = 1: it asks for Mes(2) and compares
                        // with meses[1], both February.
                        const int m = (c + i) % 12;
                        // The comparison runs inside the timed call, so its cost is part of the
                        // latency.
                        medir([&] {
                            const TRecordSet rs = srv->GetRecords("DtsPNmIbrax", Movimientos, Mes(m + 1));
                            filas += rs.RowCount();
                            if (!Iguales(rs, meses[size_t(m)])) ++distintos;
                        });
                    }
                    for (int i = 0; i < divipol; ++i) {
                        QVector<Variant> a = Codigos(c + i);
                        medir([&] {
                            // A non-zero return or a different answer in slot 1 counts as one
                            // mismatch. The index repeats the % 5 of Codigos, which pairs the
                            // request with its reference.
                            if (srv->CallMethod("DiviPol", a) != 0 ||
                                a[1] != nombres[size_t((c + i) % 5)][1])
                                ++distintos;
                        });
                    }
                } catch (const Exception& e) {
                    // The failure ends this client's remaining calls, but the latencies it already
                    // has are still added below.
                    ++errores;
                    std::fprintf(stderr, "client %d: %s\n", c, e.Message().toLocal8Bit().constData());
                }
                const std::lock_guard<std::mutex> lock(mutex);
                latencias.insert(latencias.end(), propias.begin(), propias.end());
            });
        // After the joins no thread writes any more, so latencias can be sorted and read without
        // the mutex.
        for (std::thread& h : hilos) h.join();
        const double segundos =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
        std::sort(latencias.begin(), latencias.end());
        // Takes the value at position p * (n - 1), rounded down, which requires the sorted order.
        // With 200 latencies p99 gives 0.99 * 199 = 197.01, so index 197.
        const auto pct = [&](double p) {
            return latencias.empty() ? 0.0 : latencias[size_t(p * double(latencias.size() - 1))];
        };
        std::printf("clients %d x (%d opens + %d DiviPol): %zu calls in %.2fs, %.0f calls/s, "
                    "p50 %.2f ms, p99 %.2f ms, %lld rows, %d results not the LOCAL ones, "
                    "%d clients failed\n",
                    clientes, aperturas, divipol, latencias.size(), segundos,
                    double(latencias.size()) / segundos, pct(0.5), pct(0.99), filas.load(),
                    distintos.load(), errores.load());
        // One mismatch or one failed client is enough for exit code 1, so a script can rely on the
        // status alone.
        return distintos == 0 && errores == 0 ? 0 : 1;
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.Message().toLocal8Bit().constData());
        return 1;
    }
}

// SPDX-License-Identifier: Apache-2.0
// TGeneradorDemo: builds the demo SQLite database (schema and realistic rows) from a seed.
// The same options give the same rows. The database is written to a temporary file beside
// the target and renamed over it only when complete, so a failure never leaves a half-built
// file; an existing target is replaced only when BoForzar is set. Failures throw
// EGeneradorDemo with a Spanish message. Not thread-safe; one run per object.
#pragma once

#include <QString>

#include <cstdint>
#include <stdexcept>

class EGeneradorDemo : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct TOpcionesDemo {
    std::uint64_t InSemilla = 1;
    int InAnio = 2026;
    std::int64_t InMovimientos = 100000;
    // Extra movements of company 340 with a TIP_CONT that has no document code ("X"), which
    // the interface leaves out and reports: copies of existing rows, none by default.
    std::int64_t InDesconocidos = 0;
    QString StSalida = QStringLiteral("zelmor-demo.sqlite");
    bool BoForzar = false;
};

inline constexpr int kAnioMinimoDemo = 1900;
inline constexpr int kAnioMaximoDemo = 9999;
inline constexpr std::int64_t kMovimientosMaximosDemo = 100'000'000;

struct TResumenDemo {
    std::int64_t InMovimientos = 0;
    int InEmpresas = 0;
    int InConceptos = 0;
    int InCentrosCosto = 0;
    int InTiposNomina = 0;
    int InProcesos = 0;
    int InPaises = 0;
    int InDivisiones = 0;
    int InProgramas = 0;
    double ExSegundos = 0;
};

// The SQLite schema compiled into the program (db/schema-sqlite.sql).
QString EsquemaSqliteDemo();

class TGeneradorDemo {
public:
    explicit TGeneradorDemo(TOpcionesDemo pOpciones);
    // Checks the options, writes the database and returns what it holds.
    TResumenDemo Generar();

private:
    TOpcionesDemo FOpciones;
};

// "zelmor-demo-db: <path>: N movimientos ..." on one line.
QString LineaResumenDemo(const TOpcionesDemo& pOpciones, const TResumenDemo& pResumen);

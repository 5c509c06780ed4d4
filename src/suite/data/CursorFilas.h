// SPDX-License-Identifier: Apache-2.0
// ICursorFilas: a query's result handed over a block of rows at a time, for results too large
// to hold at once (the interface's grouped rows of a year). It knows its row count from the
// start; the first Siguiente always gives a block, empty when there are no rows, so the columns
// are known; the blocks have the same columns, though a column's kind may differ between blocks
// (SQLite types values). A cursor holds no connection: it outlives the call that made it.
// Errors are the platform's exceptions. One thread at a time.
//
// TCursorEntero: a whole record set as a cursor of one block, for every road that has no
// better one.
#pragma once

#include "suite/session/Export.h"

#include "RecordSet.h"

class ZSUITE_EXPORT ICursorFilas {
public:
    virtual ~ICursorFilas() = default;
    virtual int Filas() const = 0;
    // The next block into `bloque`; false past the last one (`bloque` untouched).
    virtual bool Siguiente(TRecordSet& bloque) = 0;
    // The first block comes next again. A reader that still holds the only block keeps it
    // instead (TCursorEntero gives its rows once).
    virtual void Reiniciar() = 0;
};

class ZSUITE_EXPORT TCursorEntero final : public ICursorFilas {
public:
    explicit TCursorEntero(TRecordSet filas) : filas_(std::move(filas)), total_(filas_.RowCount()) {}
    int Filas() const override { return total_; }
    bool Siguiente(TRecordSet& bloque) override;
    void Reiniciar() override;

private:
    TRecordSet filas_;
    int total_;
    bool dado_ = false;
};

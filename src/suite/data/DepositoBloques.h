// SPDX-License-Identifier: Apache-2.0
// TDepositoBloques: blocks of rows written once and read back in any order, as often as needed:
// the first `enMemoria` bytes of them in memory, the rest in an unnamed file of the temporary
// folder (TMPDIR, else /tmp), so a result much larger than what a process should hold never is,
// and a small one never touches the disk. The file is made when first needed, has no name while
// it lives and goes with the object, whatever ends the process. Agregar and Leer may be called
// from several threads at once. Errors are EInOutError in Spanish naming the folder (no room
// left, a folder that cannot be written).
#pragma once

#include "suite/session/Export.h"

#include "CursorFilas.h"
#include "RecordSet.h"

#include "platform/ArchivoTemporal.h"

#include <QString>

#include <memory>
#include <mutex>
#include <vector>

class ZSUITE_EXPORT TDepositoBloques {
public:
    static constexpr qint64 EnMemoria = 8 << 20;
    // carpeta empty: the system's temporary folder.
    explicit TDepositoBloques(qint64 enMemoria = EnMemoria, const QString& carpeta = QString());
    ~TDepositoBloques();
    TDepositoBloques(const TDepositoBloques&) = delete;
    TDepositoBloques& operator=(const TDepositoBloques&) = delete;

    // Keeps `bloque`; returns its number, from 0 in the order they were kept.
    int Agregar(TRecordSet bloque);
    // A block kept in memory is shared, not copied: it never changes.
    std::shared_ptr<const TRecordSet> Leer(int numero) const;
    // The block as a value of the caller's: a copy of one kept in memory; one in the file is
    // read straight into it, not read and then copied.
    TRecordSet Copia(int numero) const;
    int Bloques() const;
    qint64 Bytes() const;

private:
    struct TUbicacion {
        qint64 Desde;   // in the file; -1: in memoria_
        qint64 Largo;
        int Indice;     // in memoria_
    };
    // The block where it is kept in memory, else null with where it is in the file.
    std::shared_ptr<const TRecordSet> EnMemoriaO(int numero, TUbicacion& u) const;
    TRecordSet DelArchivo(const TUbicacion& u) const;
    qint64 enMemoria_;
    TArchivoTemporal archivo_;
    std::vector<std::shared_ptr<const TRecordSet>> memoria_;
    qint64 bytesEnMemoria_ = 0;
    mutable std::mutex mutex_;
    std::vector<TUbicacion> ubicaciones_;
};

// The blocks `numeros` of a deposit, in that order, as a cursor of `filas` rows; `modelo` gives
// the columns when there are no blocks.
class ZSUITE_EXPORT TCursorDeposito final : public ICursorFilas {
public:
    TCursorDeposito(std::shared_ptr<const TDepositoBloques> deposito, std::vector<int> numeros,
                    TRecordSet modelo, int filas);
    int Filas() const override { return filas_; }
    bool Siguiente(TRecordSet& bloque) override;
    void Reiniciar() override { siguiente_ = 0; }

private:
    std::shared_ptr<const TDepositoBloques> deposito_;
    std::vector<int> numeros_;
    TRecordSet modelo_;
    int filas_;
    size_t siguiente_ = 0;
};

// SPDX-License-Identifier: Apache-2.0
#include "DepositoBloques.h"

#include "platform/Exceptions.h"

namespace {

// The block's bytes, built once per thread and reused: a block is some hundred kilobytes.
QByteArray& BufferDelHilo()
{
    thread_local QByteArray buffer;
    return buffer;
}

}  // namespace

TDepositoBloques::TDepositoBloques(qint64 enMemoria, const QString& carpeta)
    : enMemoria_(enMemoria), archivo_(QStringLiteral("filas"), carpeta)
{
}

TDepositoBloques::~TDepositoBloques() = default;

int TDepositoBloques::Agregar(TRecordSet bloque)
{
    {
        const std::lock_guard lock(mutex_);
        const qint64 largo = qint64(bloque.MemoryUsage());
        // Tested per block, so a small block can still go to memory after a larger one went to the
        // file: with a limit of 100, blocks of 60, 50 and 30 land in memory, file, memory,
        // numbered 0, 1, 2, and the last has Indice 1.
        if (bytesEnMemoria_ + largo <= enMemoria_) {
            bytesEnMemoria_ += largo;
            memoria_.push_back(std::make_shared<const TRecordSet>(std::move(bloque)));
            ubicaciones_.push_back({-1, largo, int(memoria_.size() - 1)});
            return int(ubicaciones_.size() - 1);
        }
    }
    // The block is serialized and written without holding mutex_, so readers of other blocks don't
    // wait for the disk. It gets its number only after the write, so a failed write uses none up.
    QByteArray& bytes = BufferDelHilo();
    bloque.Serializar(bytes);
    const TUbicacion u{archivo_.Agregar(bytes), bytes.size(), -1};
    const std::lock_guard lock(mutex_);
    // Numbered in the order they are kept; the offsets only say where.
    ubicaciones_.push_back(u);
    return int(ubicaciones_.size() - 1);
}

std::shared_ptr<const TRecordSet> TDepositoBloques::EnMemoriaO(int numero, TUbicacion& u) const
{
    const std::lock_guard lock(mutex_);
    if (numero < 0 || size_t(numero) >= ubicaciones_.size())
        throw ERangeError(QStringLiteral("No hay bloque de filas %1").arg(numero));
    // Location and pointer are copied under the lock, because a concurrent Agregar may reallocate
    // both vectors; the shared pointer then keeps the block alive for the caller.
    u = ubicaciones_[size_t(numero)];
    return u.Desde < 0 ? memoria_[size_t(u.Indice)] : nullptr;
}

TRecordSet TDepositoBloques::DelArchivo(const TUbicacion& u) const
{
    QByteArray& bytes = BufferDelHilo();
    // Sized before reading, since Leer fills the buffer through a raw pointer.
    bytes.resize(u.Largo);
    archivo_.Leer(u.Desde, bytes.data(), u.Largo);
    return TRecordSet::Deserializar(bytes);
}

std::shared_ptr<const TRecordSet> TDepositoBloques::Leer(int numero) const
{
    TUbicacion u{};
    if (auto enMemoria = EnMemoriaO(numero, u)) return enMemoria;
    return std::make_shared<const TRecordSet>(DelArchivo(u));
}

TRecordSet TDepositoBloques::Copia(int numero) const
{
    TUbicacion u{};
    if (auto enMemoria = EnMemoriaO(numero, u)) return *enMemoria;
    return DelArchivo(u);
}

int TDepositoBloques::Bloques() const
{
    const std::lock_guard lock(mutex_);
    return int(ubicaciones_.size());
}

qint64 TDepositoBloques::Bytes() const
{
    const std::lock_guard lock(mutex_);
    // Blocks in memory count by their MemoryUsage, the others by what the file reports.
    return bytesEnMemoria_ + archivo_.Bytes();
}

TCursorDeposito::TCursorDeposito(std::shared_ptr<const TDepositoBloques> deposito,
                                 std::vector<int> numeros, TRecordSet modelo, int filas)
    : deposito_(std::move(deposito)), numeros_(std::move(numeros)), modelo_(std::move(modelo)),
      filas_(filas)
{
}

bool TCursorDeposito::Siguiente(TRecordSet& bloque)
{
    // With no blocks, siguiente_ only marks whether modelo_ was handed out: the first call returns
    // true, later ones false until Reiniciar.
    if (numeros_.empty()) {
        if (siguiente_ > 0) return false;
        ++siguiente_;
        bloque = modelo_;   // no rows: the columns
        return true;
    }
    if (siguiente_ == numeros_.size()) return false;
    // Copia, not Leer: the caller gets a block of its own, and the shared one stays unchanged.
    bloque = deposito_->Copia(numeros_[siguiente_++]);
    return true;
}

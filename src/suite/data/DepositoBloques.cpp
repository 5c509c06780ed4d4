// SPDX-License-Identifier: Apache-2.0
#include "DepositoBloques.h"

#include "platform/Exceptions.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

// The block's bytes, built once per thread and reused: a block is some hundred kilobytes.
QByteArray& BufferDelHilo()
{
    thread_local QByteArray buffer;
    return buffer;
}

}  // namespace

TDepositoBloques::TDepositoBloques(qint64 enMemoria, const QString& carpeta)
    : enMemoria_(enMemoria), carpeta_(carpeta.isEmpty() ? QDir::tempPath() : carpeta)
{
}

void TDepositoBloques::AbrirArchivo()
{
    const QByteArray ruta = QFile::encodeName(carpeta_);
#ifdef O_TMPFILE
    fd_ = ::open(ruta.constData(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
#endif
    if (fd_ < 0) {
        // A file system without unnamed files: a named one, removed at once.
        QByteArray plantilla = ruta + "/zelmor-filas-XXXXXX";
        fd_ = ::mkostemp(plantilla.data(), O_CLOEXEC);
        if (fd_ < 0) Fallo(QStringLiteral("crear"), errno);
        ::unlink(plantilla.constData());
    }
}

TDepositoBloques::~TDepositoBloques()
{
    if (fd_ >= 0) ::close(fd_);
}

void TDepositoBloques::Fallo(const QString& que, int error) const
{
    throw EInOutError(QStringLiteral("No se pudo %1 el archivo temporal de filas en %2: %3")
                          .arg(que, QDir::toNativeSeparators(carpeta_),
                               QString::fromLocal8Bit(std::strerror(error))));
}

int TDepositoBloques::Agregar(TRecordSet bloque)
{
    QByteArray& bytes = BufferDelHilo();
    TUbicacion u{-1, 0, -1};
    {
        const std::lock_guard lock(mutex_);
        const qint64 largo = qint64(bloque.MemoryUsage());
        if (bytesEnMemoria_ + largo <= enMemoria_) {
            bytesEnMemoria_ += largo;
            u = {-1, largo, int(memoria_.size())};
            memoria_.push_back(std::make_shared<const TRecordSet>(std::move(bloque)));
            ubicaciones_.push_back(u);
            return int(ubicaciones_.size() - 1);
        }
        if (fd_ < 0) AbrirArchivo();
    }
    bloque.Serializar(bytes);
    u.Largo = bytes.size();
    {
        const std::lock_guard lock(mutex_);
        u.Desde = fin_;
        fin_ += u.Largo;
    }
    for (qint64 hecho = 0; hecho < u.Largo;) {
        const ssize_t n = ::pwrite(fd_, bytes.constData() + hecho, size_t(u.Largo - hecho),
                                   off_t(u.Desde + hecho));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) Fallo(QStringLiteral("escribir"), n < 0 ? errno : ENOSPC);
        hecho += n;
    }
    const std::lock_guard lock(mutex_);
    // Numbered in the order they are kept; the offsets only say where.
    ubicaciones_.push_back(u);
    return int(ubicaciones_.size() - 1);
}

std::shared_ptr<const TRecordSet> TDepositoBloques::Leer(int numero) const
{
    TUbicacion u{};
    {
        const std::lock_guard lock(mutex_);
        if (numero < 0 || size_t(numero) >= ubicaciones_.size())
            throw ERangeError(QStringLiteral("No hay bloque de filas %1").arg(numero));
        u = ubicaciones_[size_t(numero)];
        if (u.Desde < 0) return memoria_[size_t(u.Indice)];
    }
    QByteArray& bytes = BufferDelHilo();
    bytes.resize(u.Largo);
    for (qint64 hecho = 0; hecho < u.Largo;) {
        const ssize_t n =
            ::pread(fd_, bytes.data() + hecho, size_t(u.Largo - hecho), off_t(u.Desde + hecho));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) Fallo(QStringLiteral("leer"), n < 0 ? errno : EIO);
        hecho += n;
    }
    return std::make_shared<const TRecordSet>(TRecordSet::Deserializar(bytes));
}

int TDepositoBloques::Bloques() const
{
    const std::lock_guard lock(mutex_);
    return int(ubicaciones_.size());
}

qint64 TDepositoBloques::Bytes() const
{
    const std::lock_guard lock(mutex_);
    return bytesEnMemoria_ + fin_;
}

TCursorDeposito::TCursorDeposito(std::shared_ptr<const TDepositoBloques> deposito,
                                 std::vector<int> numeros, TRecordSet modelo, int filas)
    : deposito_(std::move(deposito)), numeros_(std::move(numeros)), modelo_(std::move(modelo)),
      filas_(filas)
{
}

bool TCursorDeposito::Siguiente(TRecordSet& bloque)
{
    if (numeros_.empty()) {
        if (siguiente_ > 0) return false;
        ++siguiente_;
        bloque = modelo_;   // no rows: the columns
        return true;
    }
    if (siguiente_ == numeros_.size()) return false;
    bloque = *deposito_->Leer(numeros_[siguiente_++]);
    return true;
}

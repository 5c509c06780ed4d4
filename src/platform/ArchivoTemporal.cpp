// SPDX-License-Identifier: Apache-2.0
#include "ArchivoTemporal.h"

#include "Descriptores.h"
#include "Exceptions.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace {

// TMPDIR as it is written: QDir::tempPath() gives an empty path for one that does not exist,
// and an empty folder would put the file in the root folder.
QString CarpetaTemporal()
{
    const QString tmpdir = qEnvironmentVariable("TMPDIR");
    return tmpdir.isEmpty() ? QStringLiteral("/tmp") : tmpdir;
}

}  // namespace

TArchivoTemporal::TArchivoTemporal(QString contenido, const QString& carpeta)
    : contenido_(std::move(contenido)), carpeta_(carpeta.isEmpty() ? CarpetaTemporal() : carpeta)
{
}

TArchivoTemporal::~TArchivoTemporal()
{
    // A large file's pages are dropped beside what the process does next.
    if (fin_ >= CerrarAparteDesde)
        CerrarAparte(fd_);
    else if (fd_ >= 0)
        ::close(fd_);
}

void TArchivoTemporal::Abrir()
{
    const QByteArray ruta = QFile::encodeName(carpeta_);
#ifdef O_TMPFILE
    fd_ = ::open(ruta.constData(), O_TMPFILE | O_RDWR | O_EXCL | O_CLOEXEC, 0600);
#endif
    if (fd_ < 0) {
        // A file system without unnamed files: a named one, removed at once.
        QByteArray plantilla = ruta + "/zelmor-" + contenido_.toUtf8() + "-XXXXXX";
        fd_ = ::mkostemp(plantilla.data(), O_CLOEXEC);
        if (fd_ < 0) Fallo(QStringLiteral("crear"), errno);
        ::unlink(plantilla.constData());
    }
}

void TArchivoTemporal::Fallo(const QString& que, int error) const
{
    throw EInOutError(QStringLiteral("No se pudo %1 el archivo temporal de %2 en %3: %4")
                          .arg(que, contenido_, QDir::toNativeSeparators(carpeta_),
                               QString::fromLocal8Bit(std::strerror(error))));
}

qint64 TArchivoTemporal::Agregar(QByteArrayView bytes)
{
    qint64 desde = 0;
    {
        const std::lock_guard lock(mutex_);
        if (fd_ < 0) Abrir();
        desde = fin_;
        fin_ += bytes.size();
    }
    // Each caller writes its own stretch: the lock only hands the stretches out.
    for (qint64 hecho = 0; hecho < bytes.size();) {
        const ssize_t n = ::pwrite(fd_, bytes.data() + hecho, size_t(bytes.size() - hecho),
                                   off_t(desde + hecho));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) Fallo(QStringLiteral("escribir"), n < 0 ? errno : ENOSPC);
        hecho += n;
    }
    return desde;
}

void TArchivoTemporal::Leer(qint64 desde, char* destino, qint64 largo) const
{
    for (qint64 hecho = 0; hecho < largo;) {
        const ssize_t n = ::pread(fd_, destino + hecho, size_t(largo - hecho), off_t(desde + hecho));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) Fallo(QStringLiteral("leer"), n < 0 ? errno : EIO);
        hecho += n;
    }
}

qint64 TArchivoTemporal::Bytes() const
{
    const std::lock_guard lock(mutex_);
    return fin_;
}

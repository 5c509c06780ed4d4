// SPDX-License-Identifier: Apache-2.0
// ArchivoenUso on Linux. There is no exclusive open that fails while another process holds the
// file; the nearest equivalent is asked in two steps: a write lease (exact, but only for files
// we own or with CAP_LEASE), else a look at the open descriptors of the processes we can see.
#include "library/files/ArchivoEnUso.h"

#include "library/UGnLibre.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace ArchivoEnUso {

TResultado PorArriendo(int pInDescriptor)
{
    if (fcntl(pInDescriptor, F_SETLEASE, F_WRLCK) == 0) {
        fcntl(pInDescriptor, F_SETLEASE, F_UNLCK);
        return TResultado::Libre;
    }
    return errno == EAGAIN || errno == EBUSY ? TResultado::EnUso : TResultado::Desconocido;
}

namespace {

// The names in a folder of /proc, without "." and "..".
template <typename F>
void PorCadaEntrada(const QByteArray& pStCarpeta, F&& pFn)
{
    DIR* dir = opendir(pStCarpeta.constData());
    if (!dir) return;  // a process of another user, or one that just ended
    while (const dirent* e = readdir(dir))
        if (e->d_name[0] != '.' && pFn(e->d_name)) break;
    closedir(dir);
}

}  // namespace

bool AbiertoEnProcesos(const QString& pStArchivo, int pInPropio)
{
    struct stat archivo {};
    if (stat(QFile::encodeName(pStArchivo).constData(), &archivo) != 0) return false;
    const QByteArray propio = pInPropio >= 0 ? "/proc/" + QByteArray::number(getpid()) + "/fd/" +
                                                   QByteArray::number(pInPropio)
                                             : QByteArray();
    bool visto = false;
    PorCadaEntrada("/proc", [&](const char* pid) {
        if (*pid < '0' || *pid > '9') return false;
        const QByteArray carpeta = QByteArray("/proc/") + pid + "/fd/";
        PorCadaEntrada(carpeta, [&](const char* fd) {
            const QByteArray ruta = carpeta + fd;
            struct stat abierto {};
            visto = ruta != propio && stat(ruta.constData(), &abierto) == 0 &&
                    abierto.st_dev == archivo.st_dev && abierto.st_ino == archivo.st_ino;
            return visto;
        });
        return visto;
    });
    return visto;
}

}  // namespace ArchivoEnUso

bool TDtmGnLibre::ArchivoenUso(const QString& pStFileName)
{
    const QByteArray ruta = QFile::encodeName(pStFileName);
    struct stat info {};
    if (stat(ruta.constData(), &info) != 0) return false;
    // What cannot be opened for reading and writing (read-only, no permission, a folder) is as
    // unusable to the caller as a file held open.
    const int fd = open(ruta.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return true;
    using ArchivoEnUso::TResultado;
    TResultado resultado = TResultado::Desconocido;
    struct stat abierto {};
    if (fstat(fd, &abierto) == 0 && S_ISREG(abierto.st_mode))
        resultado = ArchivoEnUso::PorArriendo(fd);
    else
        resultado = TResultado::EnUso;
    if (resultado == TResultado::Desconocido)
        resultado = ArchivoEnUso::AbiertoEnProcesos(pStFileName, fd) ? TResultado::EnUso
                                                                     : TResultado::Libre;
    close(fd);
    return resultado == TResultado::EnUso;
}

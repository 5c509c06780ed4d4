// ArchivoenUso on Linux. There is no exclusive open that fails while another process holds the
// file; the nearest equivalent is asked in two steps: a write lease (exact, but only for files
// we own or with CAP_LEASE), else a look at the open descriptors of the processes we can see.
#include "library/files/ArchivoEnUso.h"

#include "library/UGnLibre.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ArchivoEnUso {

TResultado PorArriendo(int pInDescriptor)
{
    if (fcntl(pInDescriptor, F_SETLEASE, F_WRLCK) == 0) {
        fcntl(pInDescriptor, F_SETLEASE, F_UNLCK);
        return TResultado::Libre;
    }
    return errno == EAGAIN || errno == EBUSY ? TResultado::EnUso : TResultado::Desconocido;
}

bool AbiertoEnProcesos(const QString& pStArchivo, int pInPropio)
{
    struct stat archivo {};
    if (stat(QFile::encodeName(pStArchivo).constData(), &archivo) != 0) return false;
    const QByteArray propio =
        pInPropio >= 0 ? QByteArray("/proc/") + QByteArray::number(getpid()) + "/fd/"
                             + QByteArray::number(pInPropio)
                       : QByteArray();
    const QStringList procesos =
        QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : procesos) {
        if (pid.isEmpty() || !pid.at(0).isDigit()) continue;
        const QByteArray carpeta = "/proc/" + pid.toLatin1() + "/fd/";
        // Processes of other users are unreadable without privileges: they are not seen.
        const QStringList descriptores = QDir(QString::fromLatin1(carpeta)).entryList(QDir::System | QDir::NoDotAndDotDot);
        for (const QString& fd : descriptores) {
            const QByteArray ruta = carpeta + fd.toLatin1();
            if (ruta == propio) continue;
            struct stat abierto {};
            if (stat(ruta.constData(), &abierto) == 0 && abierto.st_dev == archivo.st_dev
                && abierto.st_ino == archivo.st_ino)
                return true;
        }
    }
    return false;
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

// SPDX-License-Identifier: Apache-2.0
#include "RutasInterfaz.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Where a name leads: the canonical path of the file, or of its folder plus the name when the
// file does not exist yet.
QString Destino(const QString& ruta)
{
    const QFileInfo info(ruta);
    // exists() follows links, so a link whose target is missing takes the path below and keeps its
    // own name.
    if (info.exists()) return info.canonicalFilePath();
    // Empty when the folder does not exist; the cleaned absolute path is then the best name
    // available.
    const QString carpeta = info.absoluteDir().canonicalPath();
    return carpeta.isEmpty() ? QDir::cleanPath(info.absoluteFilePath())
                             : carpeta + QLatin1Char('/') + info.fileName();
}

}  // namespace

bool MismoArchivo(const QString& a, const QString& b)
{
    struct stat sa {
    }, sb{};
    // Device and inode also match two hard links to one file, which comparing paths would miss. If
    // either name cannot be read, the resolved paths decide.
    if (::stat(QFile::encodeName(a).constData(), &sa) == 0 &&
        ::stat(QFile::encodeName(b).constData(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
    return Destino(a) == Destino(b);
}

QStringList ArchivosSqlite(const QString& baseDatos)
{
    return {baseDatos, baseDatos + QStringLiteral("-journal"), baseDatos + QStringLiteral("-wal"),
            baseDatos + QStringLiteral("-shm")};
}

QString MotivoNoReemplazable(const QString& ruta)
{
    struct stat st {};
    if (::stat(QFile::encodeName(ruta).constData(), &st) == 0) {
        if (!S_ISREG(st.st_mode))
            return QStringLiteral("no es un archivo regular");
        // AT_EACCESS tests the effective user and group, the ones a real write is checked against.
        if (::faccessat(AT_FDCWD, QFile::encodeName(ruta).constData(), W_OK, AT_EACCESS) != 0)
            return QStringLiteral("no tiene permiso para escribirlo");
    }
    // For a link this is the folder of its target, not the one holding the link.
    const QString carpeta = QFileInfo(Destino(ruta)).absolutePath();
    if (!QFileInfo(carpeta).isDir())
        return QStringLiteral("la carpeta %1 no existe").arg(carpeta);
    // Creating a file in a folder and renaming it there need both write and search permission on
    // that folder.
    if (::faccessat(AT_FDCWD, QFile::encodeName(carpeta).constData(), W_OK | X_OK, AT_EACCESS) != 0)
        return QStringLiteral("no se puede escribir en la carpeta %1").arg(carpeta);
    return {};
}

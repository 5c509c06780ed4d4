// SPDX-License-Identifier: Apache-2.0
#include "Manifiesto.h"

#include "platform/Exceptions.h"

#include <QFile>
#include <QJsonDocument>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// Turns a run's record into a JSON text beside its file and reads it back. Nothing stays in memory
// between the calls: PrepararManifiesto and ColocarManifiesto meet only through the names derived
// from `archivo`, so both need the same path, in that order. LeerManifiesto looks only at the
// final name, so a text not yet put in place is not taken for a record.
const QString SufijoManifiesto = QStringLiteral(".manifiesto");

namespace {

QString Parcial(const QString& archivo)
{
    return ArchivoManifiesto(archivo) + QStringLiteral(".incompleto");
}

QString Sistema()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

// The folder's entry of a rename is only durable once the folder itself is synced.
void SincronizarCarpeta(const QString& archivo)
{
    // For a bare name lastIndexOf gives -1, the folder comes out empty and "." is opened instead;
    // "datos/a.txt" gives "datos/". A folder that cannot be opened is passed over without an
    // error.
    const QByteArray carpeta = QFile::encodeName(archivo.left(archivo.lastIndexOf('/') + 1));
    const int fd = ::open(carpeta.isEmpty() ? "." : carpeta.constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

QString ArchivoManifiesto(const QString& archivo)
{
    return archivo + SufijoManifiesto;
}

void PrepararManifiesto(const QString& archivo, const TRegistroCorrida& r)
{
    const QString parcial = Parcial(archivo);
    QFile f(parcial);
    const QByteArray texto = QJsonDocument(ComoJson(r)).toJson(QJsonDocument::Indented);
    // The flush hands Qt's buffer to the system first, since fsync covers only what has reached
    // the descriptor.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(texto) != texto.size()
        || !f.flush() || ::fsync(f.handle()) != 0)
        throw EInOutError(QStringLiteral("No se pudo escribir el manifiesto %1: %2")
                              .arg(parcial, f.errorString()));
    f.close();
    const QString manifiesto = ArchivoManifiesto(archivo);
    // Removed only once the new text is synced: if the write fails, the old manifest is still
    // there.
    if (QFile::exists(manifiesto) && !QFile::remove(manifiesto))
        throw EInOutError(QStringLiteral("No se pudo quitar el manifiesto anterior %1").arg(manifiesto));
    SincronizarCarpeta(manifiesto);
}

void ColocarManifiesto(const QString& archivo)
{
    const QString manifiesto = ArchivoManifiesto(archivo);
    // std::rename replaces an existing target on POSIX, which QFile::rename refuses to do.
    if (std::rename(QFile::encodeName(Parcial(archivo)).constData(),
                    QFile::encodeName(manifiesto).constData()) != 0)
        throw EInOutError(QStringLiteral("No se pudo colocar el manifiesto %1: %2")
                              .arg(manifiesto, Sistema()));
    SincronizarCarpeta(manifiesto);
}

std::optional<TRegistroCorrida> LeerManifiesto(const QString& archivo)
{
    QFile f(ArchivoManifiesto(archivo));
    if (!f.exists())
        return std::nullopt;
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("No se pudo leer el manifiesto %1: %2")
                              .arg(f.fileName(), f.errorString()));
    QJsonParseError error{};
    const QJsonDocument d = QJsonDocument::fromJson(f.read(64 * 1024 * 1024), &error);
    // An array is valid JSON too, hence the second test.
    if (error.error != QJsonParseError::NoError || !d.isObject())
        throw EConvertError(QStringLiteral("El manifiesto %1 no se puede leer: %2")
                                .arg(f.fileName(), error.errorString()));
    return DeJson(d.object());
}

// SPDX-License-Identifier: Apache-2.0
// TArchivoTemporal: an unnamed file of the temporary folder (TMPDIR, else /tmp, or a folder
// given) for data a process should not hold in memory: bytes appended once and read back at
// will. The file is made at the first append, has no name while it lives and goes with the
// object, whatever ends the process. Agregar and Leer may be called from several threads at
// once. Errors are EInOutError in Spanish naming what the file holds and the folder (no room
// left, a folder that cannot be written).
#pragma once

#include <QByteArrayView>
#include <QString>

#include <mutex>

class TArchivoTemporal {
public:
    // contenido: what the file holds, as the messages name it ("filas", "grupos").
    explicit TArchivoTemporal(QString contenido, const QString& carpeta = QString());
    ~TArchivoTemporal();
    TArchivoTemporal(const TArchivoTemporal&) = delete;
    TArchivoTemporal& operator=(const TArchivoTemporal&) = delete;

    // Appends `bytes`; returns where they start.
    qint64 Agregar(QByteArrayView bytes);
    // `largo` bytes from `desde` into `destino`.
    void Leer(qint64 desde, char* destino, qint64 largo) const;
    qint64 Bytes() const;

private:
    [[noreturn]] void Fallo(const QString& que, int error) const;
    void Abrir();   // under mutex_

    QString contenido_;
    QString carpeta_;
    int fd_ = -1;
    qint64 fin_ = 0;
    mutable std::mutex mutex_;
};

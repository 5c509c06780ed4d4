// SPDX-License-Identifier: Apache-2.0
// TArchivoTexto: a text file of the library's module (the error-log file, the flags file), written
// line by line with CR LF in Windows-1252 ("?" for what the page lacks). Assign a name, then
// Rewrite (created anew) or Append (extended, created when missing); WriteLn writes and flushes
// one line; CloseFile closes and may be called at any time. Opening or writing while closed, or a
// write the system refuses, raises EInOutError with the path and the reason. Owns its file; one
// thread.
#pragma once

#include <QFile>
#include <QString>

class TArchivoTexto {
public:
    TArchivoTexto() = default;
    TArchivoTexto(const TArchivoTexto&) = delete;
    TArchivoTexto& operator=(const TArchivoTexto&) = delete;

    void AssignFile(const QString& pStNombre);
    void Rewrite();
    void Append();
    void WriteLn(const QString& pStLinea);
    void CloseFile();

    bool Abierto() const { return file_.isOpen(); }
    QString Nombre() const { return file_.fileName(); }

private:
    void Abrir(QIODevice::OpenMode pModo);
    QFile file_;
};

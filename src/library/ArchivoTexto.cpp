// SPDX-License-Identifier: Apache-2.0
#include "library/ArchivoTexto.h"

#include "platform/Exceptions.h"
#include "platform/TextFileWriter.h"

void TArchivoTexto::AssignFile(const QString& pStNombre)
{
    // QFile must not be given a new name while open, so the previous file is let go first.
    CloseFile();
    file_.setFileName(pStNombre);
}

void TArchivoTexto::Abrir(QIODevice::OpenMode pModo)
{
    // QFile refuses to open twice; closing first lets Rewrite or Append restart on the same name.
    CloseFile();
    if (file_.fileName().isEmpty())
        throw EInOutError(QStringLiteral("File not assigned"));
    if (!file_.open(pModo))
        throw EInOutError(
            QStringLiteral("No se pudo abrir %1: %2").arg(file_.fileName(), file_.errorString()));
}

void TArchivoTexto::Rewrite()
{
    // No QIODevice::Text here or in Append: WriteLn adds its own CR LF, which that flag would turn
    // into CR CR LF on Windows.
    Abrir(QIODevice::WriteOnly | QIODevice::Truncate);
}

void TArchivoTexto::Append()
{
    Abrir(QIODevice::WriteOnly | QIODevice::Append);
}

// An empty text still writes two bytes, CR LF. After a failed write the file stays open.
void TArchivoTexto::WriteLn(const QString& pStLinea)
{
    if (!file_.isOpen())
        throw EInOutError(QStringLiteral("File not open"));
    QByteArray bytes = TTextFileWriter::Encode(pStLinea, TTextFileWriter::CodePage::Windows1252);
    bytes.append("\r\n", 2);
    // Flushed per line: the file is read while the process still runs, and a crash keeps it.
    if (file_.write(bytes) != bytes.size() || !file_.flush())
        throw EInOutError(QStringLiteral("No se pudo escribir en %1: %2")
                              .arg(file_.fileName(), file_.errorString()));
}

void TArchivoTexto::CloseFile()
{
    if (file_.isOpen())
        file_.close();
}

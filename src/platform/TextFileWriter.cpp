#include "TextFileWriter.h"

#include "Exceptions.h"

#include <QFileInfo>

#include <array>
#include <cerrno>
#include <cstring>

#ifdef __linux__
#include <fcntl.h>
#endif

namespace {

constexpr qsizetype BufferSize = 64 * 1024;
const QString SCannotCreate = QStringLiteral("No se puede crear el archivo %1: %2");
const QString SCannotWrite = QStringLiteral("No se puede escribir el archivo %1: %2");
const QString SAlreadyClosed = QStringLiteral("El archivo %1 ya fue cerrado");
const QString SNotRegular = QStringLiteral("no es un archivo regular");
const QString SUnknownCodePage = QStringLiteral("Página de códigos desconocida: %1");

// Windows-1252 bytes 0x80..0x9F. The five bytes the page leaves undefined map to the C1
// control of the same number, as the platform's conversion does.
constexpr std::array<char16_t, 32> Cp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char encode1252(char16_t unit)
{
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
        return static_cast<char>(unit);
    for (std::size_t i = 0; i < Cp1252High.size(); ++i) {
        if (Cp1252High[i] == unit)
            return static_cast<char>(0x80 + i);
    }
    return '?';
}

char encodeLatin1(char16_t unit)
{
    return unit <= 0xFF ? static_cast<char>(unit) : '?';
}

// One byte per UTF-16 unit: fixed-width fields are measured in units, so a character outside
// the page (a surrogate pair too) becomes one "?" per unit and every field keeps its width.
void encodeSingleByte(QByteArray& out, const QString& text, char (*encodeUnit)(char16_t))
{
    const qsizetype start = out.size();
    out.resize(start + text.size());
    char* dest = out.data() + start;
    const auto* unit = reinterpret_cast<const char16_t*>(text.utf16());
    for (const char16_t* end = unit + text.size(); unit != end; ++unit)
        *dest++ = *unit < 0x80 ? char(*unit) : QChar::isSurrogate(*unit) ? '?' : encodeUnit(*unit);
}

}  // namespace

TTextFileWriter::CodePage TTextFileWriter::ParseCodePage(const QString& name)
{
    const QString n = name.trimmed().toLower();
    if (n == QLatin1String("windows-1252") || n == QLatin1String("cp1252"))
        return CodePage::Windows1252;
    if (n == QLatin1String("iso-8859-1") || n == QLatin1String("latin1"))
        return CodePage::Latin1;
    if (n == QLatin1String("utf-8") || n == QLatin1String("utf8"))
        return CodePage::Utf8;
    throw EConvertError(SUnknownCodePage.arg(name));
}

void TTextFileWriter::EncodeAppend(QByteArray& out, const QString& text, CodePage codePage)
{
    switch (codePage) {
    case CodePage::Windows1252: encodeSingleByte(out, text, encode1252); break;
    case CodePage::Latin1: encodeSingleByte(out, text, encodeLatin1); break;
    case CodePage::Utf8: out.append(text.toUtf8()); break;
    }
}

void TTextFileWriter::EncodeLine(QByteArray& out, const QString& line, CodePage codePage)
{
    EncodeAppend(out, line, codePage);
    out.append(FinDeLinea);
}

QByteArray TTextFileWriter::Encode(const QString& text, CodePage codePage)
{
    QByteArray out;
    out.reserve(text.size());
    EncodeAppend(out, text, codePage);
    return out;
}

TTextFileWriter::TTextFileWriter(const QString& fileName, const QString& codePage)
    : fileName_(fileName), codePage_(ParseCodePage(codePage)), file_(std::make_unique<QSaveFile>(fileName))
{
    // The rename would replace a device or a folder entry, not write into it.
    const QFileInfo target(fileName);
    if (target.exists() && !target.isFile()) {
        file_.reset();
        throw EInOutError(SCannotCreate.arg(fileName, SNotRegular));
    }
    // Our own buffer does the batching; a second one inside the device would only copy.
    if (!file_->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail(SCannotCreate);
    buffer_.reserve(BufferSize + 1024);
}

TTextFileWriter::~TTextFileWriter()
{
    if (file_ && !committed_)
        file_->cancelWriting();   // the temporary file goes away with the QSaveFile
}

void TTextFileWriter::fail(const QString& pattern, QString reason)
{
    if (reason.isEmpty())
        reason = file_->errorString();
    file_->cancelWriting();
    file_.reset();
    throw EInOutError(pattern.arg(fileName_, reason));
}

void TTextFileWriter::checkOpen() const
{
    if (!file_ || committed_)
        throw EInOutError(SAlreadyClosed.arg(fileName_));
}

void TTextFileWriter::flushBuffer()
{
    if (buffer_.isEmpty())
        return;
    errno = 0;
    const qint64 written = file_->write(buffer_);
    if (written != buffer_.size()) {
        // The device reports an unbuffered write failure as "Unknown error"; errno has the reason.
        const int code = errno;
        fail(SCannotWrite, code != 0 ? QString::fromLocal8Bit(std::strerror(code)) : QString());
    }
    buffer_.truncate(0);   // keeps the room
    written_ += written;
    StartWriteBack();
}

void TTextFileWriter::StartWriteBack()
{
#ifdef __linux__
    // The commit waits until the data is on disk; asking the kernel to start writing every few
    // megabytes leaves that wait the last stretch only, not the whole file.
    constexpr qint64 Stretch = 8 * 1024 * 1024;
    if (written_ - startedWriteBack_ < Stretch)
        return;
    sync_file_range(file_->handle(), startedWriteBack_, written_ - startedWriteBack_,
                    SYNC_FILE_RANGE_WRITE);   // a hint: its failure changes nothing
    startedWriteBack_ = written_;
#endif
}

void TTextFileWriter::Write(const QString& text)
{
    checkOpen();
    EncodeAppend(buffer_, text, codePage_);
    if (buffer_.size() >= BufferSize)
        flushBuffer();
}

void TTextFileWriter::WriteLine(const QString& line)
{
    checkOpen();
    EncodeLine(buffer_, line, codePage_);
    ++lines_;
    if (buffer_.size() >= BufferSize)
        flushBuffer();
}

void TTextFileWriter::WriteEncoded(const QByteArray& bytes, qint64 lines)
{
    checkOpen();
    buffer_.append(bytes);
    lines_ += lines;
    if (buffer_.size() >= BufferSize)
        flushBuffer();
}

void TTextFileWriter::Commit()
{
    checkOpen();
    flushBuffer();
    if (!file_->commit())
        fail(SCannotWrite);
    committed_ = true;
}

// SPDX-License-Identifier: Apache-2.0
#include "TextFileWriter.h"

#include "Descriptores.h"
#include "Exceptions.h"

#include <QFile>
#include <QFileInfo>

#include <array>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qsizetype BufferSize = 64 * 1024;
const QString SCannotCreate = QStringLiteral("No se puede crear el archivo %1: %2");
const QString SCannotWrite = QStringLiteral("No se puede escribir el archivo %1: %2");
const QString SAlreadyClosed = QStringLiteral("El archivo %1 ya fue cerrado");
const QString SNotRegular = QStringLiteral("no es un archivo regular");
const QString SNotWritable = QStringLiteral("no tiene permiso para escribirlo");
const QString SCannotReplace = QStringLiteral("No se pudo reemplazar %1: %2");
const QString SCannotSyncFolder =
    QStringLiteral("Se escribió %1, pero no se pudo asegurar en el disco su carpeta: %2");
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

namespace {

QByteArray Native(const QString& path) { return QFile::encodeName(path); }

QString Reason(int code) { return QString::fromLocal8Bit(std::strerror(code)); }

}  // namespace

TTextFileWriter::TTextFileWriter(const QString& fileName, const QString& codePage,
                                 const QString& partialName)
    : fileName_(fileName),
      partialName_(partialName.isEmpty() ? fileName + QStringLiteral(".part") : partialName),
      codePage_(ParseCodePage(codePage))
{
    open();
    buffer_.reserve(BufferSize + 1024);
}

TTextFileWriter::TTextFileWriter(Stream stream, const QString& fileName, const QString& codePage)
    : fileName_(fileName), codePage_(ParseCodePage(codePage)), fd_(stream.fd), ownsFd_(false),
      stream_(true)
{
    buffer_.reserve(BufferSize + 1024);
}

void TTextFileWriter::open()
{
    const QByteArray target = Native(fileName_);
    struct stat st {};
    if (::stat(target.constData(), &st) == 0) {
        // A pipe or a terminal cannot be replaced, only written to: the lines go as a stream.
        if (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode)) {
            stream_ = true;
            fd_ = ::open(target.constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
            if (fd_ < 0) fail(SCannotCreate, errno);
            return;
        }
        // The rename would replace a device or a folder entry, not write into it.
        if (!S_ISREG(st.st_mode))
            throw EInOutError(SCannotCreate.arg(fileName_, SNotRegular));
        // The folder may let us replace a file its owner made read-only: that is not ours to do.
        if (::faccessat(AT_FDCWD, target.constData(), W_OK, AT_EACCESS) != 0) {
            const int code = errno;
            throw EInOutError(
                SCannotCreate.arg(fileName_, code == EACCES ? SNotWritable : Reason(code)));
        }
    }
    // Whatever is at the partial name is replaced at the end, never opened: a link there would
    // send the lines into the file it names.
    const QByteArray partial = Native(partialName_);
    struct stat pst {};
    if (::lstat(partial.constData(), &pst) == 0) {
        if (!S_ISREG(pst.st_mode) && !S_ISLNK(pst.st_mode))
            throw EInOutError(SCannotCreate.arg(partialName_, SNotRegular));
        partialWasThere_ = true;
    }
    const QByteArray folder = Native(QFileInfo(fileName_).absolutePath());
#ifdef O_TMPFILE
    fd_ = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
        unnamed_ = true;
        return;
    }
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        fail(SCannotCreate, errno);
#endif
    // No unnamed files here: the lines stream into the partial name, created new.
    if (partialWasThere_ && ::unlink(partial.constData()) != 0)
        throw EInOutError(SCannotCreate.arg(partialName_, Reason(errno)));
    fd_ = ::open(partial.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd_ < 0) fail(SCannotCreate, errno);
    atPartial_ = true;
}

TTextFileWriter::~TTextFileWriter()
{
    discard();
}

void TTextFileWriter::discard() noexcept
{
    if (fd_ >= 0 && ownsFd_) ::close(fd_);
    // A named partial file of a run that neither finished nor kept its lines goes.
    if (fd_ >= 0 && atPartial_ && !closed_) {
        ::unlink(Native(partialName_).constData());
        atPartial_ = false;
    }
    fd_ = -1;
    closed_ = true;
}

void TTextFileWriter::fail(const QString& pattern, int code)
{
    discard();
    throw EInOutError(pattern.arg(fileName_, Reason(code)));
}

void TTextFileWriter::checkOpen() const
{
    if (fd_ < 0 || closed_)
        throw EInOutError(SAlreadyClosed.arg(fileName_));
}

void TTextFileWriter::flushBuffer()
{
    const char* data = buffer_.constData();
    qsizetype left = buffer_.size();
    while (left > 0) {
        const ssize_t n = ::write(fd_, data, size_t(left));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) fail(SCannotWrite, n < 0 ? errno : ENOSPC);
        data += n;
        left -= n;
        written_ += n;
    }
    buffer_.truncate(0);   // keeps the room
    StartWriteBack();
}

void TTextFileWriter::StartWriteBack()
{
#ifdef __linux__
    // The commit waits until the data is on disk; asking the kernel to start writing every few
    // megabytes leaves that wait the last stretch only, not the whole file.
    constexpr qint64 Stretch = 8 * 1024 * 1024;
    if (stream_ || written_ - startedWriteBack_ < Stretch)
        return;
    sync_file_range(fd_, startedWriteBack_, written_ - startedWriteBack_,
                    SYNC_FILE_RANGE_WRITE);   // a hint: its failure changes nothing
    startedWriteBack_ = written_;
#endif
}

namespace {

// The file a commit is about to replace, open, where dropping it is worth a thread: the kernel
// frees its cached pages when its last name and descriptor go, a tenth of a second for a year's
// file, and the rename would wait for that. -1 for anything else (no file, a link, other names).
int OpenReplaced(const QString& fileName)
{
    const int fd = ::open(Native(fileName).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 1 &&
        st.st_size >= CerrarAparteDesde)
        return fd;
    ::close(fd);
    return -1;
}

}  // namespace

void TTextFileWriter::syncData()
{
    if (::fdatasync(fd_) != 0) fail(SCannotWrite, errno);
}

QString TTextFileWriter::ReadBackPath()
{
    checkOpen();
    flushBuffer();
    if (stream_) return {};
    return QStringLiteral("/proc/self/fd/%1").arg(fd_);
}

void TTextFileWriter::linkAtPartial()
{
    if (!unnamed_) return;   // already there
    const QByteArray partial = Native(partialName_);
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd_);
    for (int intento = 0; intento < 2; ++intento) {
        if (::linkat(AT_FDCWD, self.constData(), AT_FDCWD, partial.constData(),
                     AT_SYMLINK_FOLLOW) == 0) {
            unnamed_ = false;
            atPartial_ = true;
            return;
        }
        // An earlier run's partial file (or a link) is replaced, not written through.
        if (errno != EEXIST || ::unlink(partial.constData()) != 0) break;
    }
    const int code = errno;
    discard();
    throw EInOutError(SCannotWrite.arg(partialName_, Reason(code)));
}

void TTextFileWriter::syncFolder()
{
    const QByteArray folder = Native(QFileInfo(fileName_).absolutePath());
    const int dir = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const int code = dir < 0 || ::fsync(dir) != 0 ? errno : 0;
    if (dir >= 0) ::close(dir);
    // Some file systems cannot sync a folder (EINVAL): their rename is as durable as it gets.
    if (code != 0 && code != EINVAL)
        throw EInOutError(SCannotSyncFolder.arg(fileName_, Reason(code)));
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
    if (!stream_) {
        syncData();
        // The new file takes the old one's permissions, as a file written in place would keep.
        struct stat st {};
        if (::stat(Native(fileName_).constData(), &st) == 0)
            ::fchmod(fd_, st.st_mode & 07777);
        linkAtPartial();
        const int anterior = OpenReplaced(fileName_);
        if (::rename(Native(partialName_).constData(), Native(fileName_).constData()) != 0) {
            const int code = errno;
            if (anterior >= 0) ::close(anterior);
            closed_ = true;   // the complete lines stay at the partial name
            discard();
            throw EInOutError(SCannotReplace.arg(fileName_, Reason(code)));
        }
        CerrarAparte(anterior);
        replaced_ = true;
        atPartial_ = false;
    }
    committed_ = true;
    closed_ = true;
    discard();
    if (!stream_) syncFolder();
}

void TTextFileWriter::KeepPartial()
{
    checkOpen();
    flushBuffer();
    if (!stream_) {
        syncData();
        linkAtPartial();
    }
    closed_ = true;
    discard();
    if (!stream_) syncFolder();
}

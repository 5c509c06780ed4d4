// SPDX-License-Identifier: Apache-2.0
// TTextFileWriter: writes a text file line by line in a chosen code page and puts it in place
// only on Commit(). Lines stream through a 64 KiB buffer (memory does not grow with the number
// of lines) into an unnamed file in the target's folder; Commit() syncs it, links it at the
// partial name and renames that over the target, then syncs the folder, so a power loss after
// Commit() keeps the new file. KeepPartial() leaves the lines so far at the partial name and the
// target as it was. Destroying the writer without either leaves no file behind (where the file
// system has no unnamed files, the lines stream into the partial name itself, removed then).
// The partial name is never followed: whatever entry is there (a file or a link of an earlier
// run) is replaced, never written through, and PartialWasThere() says so. A target that exists
// must be a regular file the process may write; a FIFO or character device is written as a
// stream instead (no partial file, Commit() only flushes), as is a stream the caller opened.
// Each line ends with CR LF; no byte-order mark is written.
// Code pages: "windows-1252" (the default), "ISO-8859-1", "UTF-8" (names ignore case). In the
// single-byte pages a character the page lacks is written as "?", one per UTF-16 unit (a
// character outside the BMP gives "??"), so a line has exactly as many bytes as UTF-16 units
// and fixed-width fields keep their widths. Open, write and commit failures raise EInOutError
// with the path and the system's reason; an unknown code page raises EConvertError. After a
// failure the writer only discards. One writer per thread.
#pragma once

#include <QByteArray>
#include <QString>


class TTextFileWriter {
public:
    enum class CodePage { Windows1252, Latin1, Utf8 };
    static constexpr char FinDeLinea[] = "\r\n";

    // partialName empty: the target's name plus ".part".
    explicit TTextFileWriter(const QString& fileName,
                             const QString& codePage = QStringLiteral("windows-1252"),
                             const QString& partialName = QString());
    // Writes into `fd`, which the caller opened and keeps (standard output); `fileName` names it
    // in messages.
    struct Stream {
        int fd;
    };
    TTextFileWriter(Stream stream, const QString& fileName,
                    const QString& codePage = QStringLiteral("windows-1252"));
    ~TTextFileWriter();
    TTextFileWriter(const TTextFileWriter&) = delete;
    TTextFileWriter& operator=(const TTextFileWriter&) = delete;

    void Write(const QString& text);       // no line end
    void WriteLine(const QString& line);   // the line, then CR LF
    // Lines encoded beforehand by EncodeLine (on any thread), `lines` of them, as they are.
    void WriteEncoded(const QByteArray& bytes, qint64 lines);
    void Commit();                         // flushes, syncs and renames over the target
    // Flushes and leaves the lines so far at the partial name (a stream: flushes only).
    void KeepPartial();
    // Before Commit(): a path from which the lines so far (flushed first) can be read back,
    // also while the file has no name yet; empty for a stream.
    QString ReadBackPath();

    const QString& FileName() const noexcept { return fileName_; }
    qint64 LinesWritten() const noexcept { return lines_; }
    bool Committed() const noexcept { return committed_; }
    bool Replaced() const noexcept { return replaced_; }   // the target holds the new file
    bool IsStream() const noexcept { return stream_; }
    const QString& PartialName() const noexcept { return partialName_; }
    bool PartialWasThere() const noexcept { return partialWasThere_; }
    // The lines are at the partial name (kept, or a commit whose rename failed).
    bool AtPartial() const noexcept { return atPartial_; }
    CodePage Page() const noexcept { return codePage_; }

    static CodePage ParseCodePage(const QString& name);   // raises EConvertError
    // The bytes of text in the code page, by the rules above.
    static QByteArray Encode(const QString& text, CodePage codePage);
    static void EncodeAppend(QByteArray& out, const QString& text, CodePage codePage);
    // The bytes WriteLine writes for `line`, appended to `out`.
    static void EncodeLine(QByteArray& out, const QString& line, CodePage codePage);

private:
    void open();
    void flushBuffer();
    void syncData();
    void linkAtPartial();
    void syncFolder();
    void discard() noexcept;
    [[noreturn]] void fail(const QString& pattern, int code);
    bool closed_ = false;           // committed, kept or failed: only discarding is left
    void checkOpen() const;
    void StartWriteBack();

    QString fileName_;
    QString partialName_;
    CodePage codePage_;
    int fd_ = -1;
    bool ownsFd_ = true;
    bool stream_ = false;
    bool unnamed_ = false;          // fd_ is an unnamed file, linked only by linkAtPartial
    bool partialWasThere_ = false;
    bool replaced_ = false;
    bool atPartial_ = false;
    QByteArray buffer_;
    qint64 lines_ = 0;
    qint64 written_ = 0;            // bytes handed to the file
    qint64 startedWriteBack_ = 0;   // bytes the kernel was asked to start writing
    bool committed_ = false;
};

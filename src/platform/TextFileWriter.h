// TTextFileWriter: writes a text file line by line in a chosen code page and puts it in place
// only on Commit(). Lines stream into a temporary file beside the target (through a 64 KiB
// buffer, so memory does not grow with the number of lines); Commit() renames it over the
// target. Destroying the writer without Commit() removes the temporary file and leaves any
// earlier target as it was. Each line ends with CR LF; no byte-order mark is written.
// Code pages: "windows-1252" (the default), "ISO-8859-1", "UTF-8" (names ignore case). In the
// single-byte pages a character the page lacks is written as "?", one per UTF-16 unit (a
// character outside the BMP gives "??"), so a line has exactly as many bytes as UTF-16 units
// and fixed-width fields keep their widths. Open, write and commit failures raise EInOutError with the path and the system's
// reason; an unknown code page raises EConvertError. After a failure the writer only discards.
// One writer per thread.
#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

#include <memory>

class TTextFileWriter {
public:
    enum class CodePage { Windows1252, Latin1, Utf8 };
    static constexpr char FinDeLinea[] = "\r\n";

    explicit TTextFileWriter(const QString& fileName, const QString& codePage = QStringLiteral("windows-1252"));
    ~TTextFileWriter();
    TTextFileWriter(const TTextFileWriter&) = delete;
    TTextFileWriter& operator=(const TTextFileWriter&) = delete;

    void Write(const QString& text);       // no line end
    void WriteLine(const QString& line);   // the line, then CR LF
    // Lines encoded beforehand by EncodeLine (on any thread), `lines` of them, as they are.
    void WriteEncoded(const QByteArray& bytes, qint64 lines);
    void Commit();                         // flushes and renames over the target

    const QString& FileName() const noexcept { return fileName_; }
    qint64 LinesWritten() const noexcept { return lines_; }
    bool Committed() const noexcept { return committed_; }
    CodePage Page() const noexcept { return codePage_; }

    static CodePage ParseCodePage(const QString& name);   // raises EConvertError
    // The bytes of text in the code page, by the rules above.
    static QByteArray Encode(const QString& text, CodePage codePage);
    static void EncodeAppend(QByteArray& out, const QString& text, CodePage codePage);
    // The bytes WriteLine writes for `line`, appended to `out`.
    static void EncodeLine(QByteArray& out, const QString& line, CodePage codePage);

private:
    void flushBuffer();
    [[noreturn]] void fail(const QString& pattern, QString reason = QString());
    void checkOpen() const;

    QString fileName_;
    CodePage codePage_;
    std::unique_ptr<QSaveFile> file_;
    QByteArray buffer_;
    void StartWriteBack();
    qint64 lines_ = 0;
    qint64 written_ = 0;            // bytes handed to the file
    qint64 startedWriteBack_ = 0;   // bytes the kernel was asked to start writing
    bool committed_ = false;
};

// SPDX-License-Identifier: Apache-2.0
#include "platform/Exceptions.h"
#include "platform/TextFileWriter.h"

#include "../LimiteArchivo.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QTemporaryDir>
#include <QThread>

#include <QFileInfo>

#include <thread>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using CodePage = TTextFileWriter::CodePage;

// One conversion: the text is decoded from UTF-8 into a QString, encoded in the chosen code page,
// and compared byte for byte.
struct EncodeCase {
    const char* name;
    const char* text;   // UTF-8
    CodePage codePage;
    QByteArray bytes;
};

void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.name; }

// A character with no byte in the target becomes a question mark. U+0081 passes through as byte
// 81, but U+0080 cannot, because 80 is already the euro sign in Windows-1252; in Latin-1 it maps
// to 80 and the euro is the one lost. An emoji takes two UTF-16 units and yields two question
// marks, so the byte count equals the length of the QString in the single-byte code pages.
const EncodeCase kEncodings[] = {
    {"ascii", "A%1", CodePage::Windows1252, "A%1"},
    {"enie_1252", "ñÑ", CodePage::Windows1252, "\xF1\xD1"},
    {"euro_1252", "€", CodePage::Windows1252, "\x80"},
    {"quotes_and_dash_1252", "“–”", CodePage::Windows1252, "\x93\x96\x94"},
    {"c1_control_defined_by_windows", "\xC2\x81", CodePage::Windows1252, "\x81"},
    {"c1_control_not_in_1252", "\xC2\x80", CodePage::Windows1252, "?"},
    {"chinese_1252", "a中b", CodePage::Windows1252, "a?b"},
    {"surrogate_pair_keeps_its_width", "x😀y", CodePage::Windows1252, "x??y"},
    {"euro_latin1", "€", CodePage::Latin1, "?"},
    {"enie_latin1", "ñ", CodePage::Latin1, "\xF1"},
    {"c1_latin1", "\xC2\x80", CodePage::Latin1, "\x80"},
    {"utf8", "ñ€中", CodePage::Utf8, "\xC3\xB1\xE2\x82\xAC\xE4\xB8\xAD"},
};

class TextEncoding : public testing::TestWithParam<EncodeCase> {};

TEST_P(TextEncoding, Encode)
{
    const EncodeCase& c = GetParam();
    EXPECT_EQ(TTextFileWriter::Encode(QString::fromUtf8(c.text), c.codePage), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(CodePages, TextEncoding, testing::ValuesIn(kEncodings),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TextEncoding, LoneSurrogateIsQuestionMark)
{
    // The letter keeps the high and low surrogate apart; side by side they would form a valid
    // pair. Each one alone costs one question mark.
    const QString lone = QString(QChar(0xD800)) + QLatin1Char('a') + QChar(0xDC00);
    EXPECT_EQ(TTextFileWriter::Encode(lone, CodePage::Windows1252), QByteArray("?a?"));
}

TEST(TextEncoding, CodePageNames)
{
    EXPECT_EQ(TTextFileWriter::ParseCodePage("Windows-1252"), CodePage::Windows1252);
    EXPECT_EQ(TTextFileWriter::ParseCodePage("iso-8859-1"), CodePage::Latin1);
    EXPECT_EQ(TTextFileWriter::ParseCodePage("UTF-8"), CodePage::Utf8);
    // An unknown name raises instead of falling back to a default encoding. Names match in any
    // case: other tests here pass "windows-1252" in lower case.
    EXPECT_THROW(TTextFileWriter::ParseCodePage("ebcdic"), EConvertError);
}

class TextFileWriterTest : public testing::Test {
protected:
    QString path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    // The marker text keeps a missing file apart from an empty one, which a plain empty result
    // would not.
    static QByteArray read(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // ASSERT returns from this helper only, so the calling test still goes on after a failed open.
    static void put(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Hidden files are included so that a temporary with a leading dot would be noticed. Folders
    // are left out, and so are FIFOs, which Qt lists only with QDir::System.
    QStringList entries() const { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir dir;
};

TEST_F(TextFileWriterTest, WritesCrLfAfterEveryLineWithoutBom)
{
    TTextFileWriter writer(path("interfaz.txt"));
    writer.WriteLine(QString::fromUtf8("año%"));
    // An empty line still writes its CR LF and still counts.
    writer.WriteLine(QString());
    writer.WriteLine(QString::fromUtf8("€中"));
    writer.Commit();
    // The default code page is Windows-1252: ñ is F1, the euro is 80, and the Chinese character
    // becomes a question mark.
    EXPECT_EQ(read(path("interfaz.txt")), QByteArray("a\xF1o%\r\n\r\n\x80?\r\n"));
    EXPECT_EQ(writer.LinesWritten(), 3);
    // Checked while the writer is still alive, so it is Commit that leaves the folder tidy, not
    // the destructor.
    EXPECT_EQ(entries(), QStringList{"interfaz.txt"});   // no temporary left behind
}

TEST_F(TextFileWriterTest, NoLinesGivesEmptyFile)
{
    // The old contents make the check meaningful: a commit without lines must still replace them,
    // with a file of zero bytes.
    put(path("out.txt"), "old");
    TTextFileWriter writer(path("out.txt"), "UTF-8");
    writer.Commit();
    EXPECT_EQ(read(path("out.txt")), QByteArray());
}

TEST_F(TextFileWriterTest, NothingReachesTargetBeforeCommit)
{
    put(path("out.txt"), "old\r\n");
    TTextFileWriter writer(path("out.txt"));
    writer.WriteLine("new");
    // Read through a separate handle while the writer holds a line, as another program would see
    // the file.
    EXPECT_EQ(read(path("out.txt")), QByteArray("old\r\n"));
    writer.Commit();
    EXPECT_EQ(read(path("out.txt")), QByteArray("new\r\n"));
}

TEST_F(TextFileWriterTest, DestructorWithoutCommitLeavesOldTarget)
{
    put(path("out.txt"), "old\r\n");
    {
        TTextFileWriter writer(path("out.txt"));
        // The lines come to about 229 KB in all, 20000 of them at 8 to 12 bytes with their breaks.
        for (int i = 0; i < 20000; ++i)   // past the buffer, so the temporary file has data
            writer.WriteLine(QStringLiteral("line %1").arg(i));
    }
    EXPECT_EQ(read(path("out.txt")), QByteArray("old\r\n"));
    EXPECT_EQ(entries(), QStringList{"out.txt"});
}

TEST_F(TextFileWriterTest, DestructorWithoutCommitCreatesNoTarget)
{
    { TTextFileWriter writer(path("new.txt")); writer.WriteLine("x"); }
    // The line written is dropped along with the writer; neither the target nor a hidden temporary
    // remains.
    EXPECT_TRUE(entries().isEmpty());
}

TEST_F(TextFileWriterTest, ManyLinesStreamInOrder)
{
    TTextFileWriter writer(path("big.txt"));
    QByteArray expected;
    for (int i = 0; i < 50000; ++i) {
        // The number is padded with zeros to eight places, so 42 gives "00000042;ñ". Each line
        // then takes 12 bytes with its break, 600000 in total, and a lost or swapped line shows in
        // the comparison.
        const QString line = QStringLiteral("%1;ñ").arg(i, 8, 10, QLatin1Char('0'));
        writer.WriteLine(line);
        expected += TTextFileWriter::Encode(line, CodePage::Windows1252) + "\r\n";
    }
    writer.Commit();
    EXPECT_EQ(read(path("big.txt")), expected);
}

TEST_F(TextFileWriterTest, UnwritableFolderRaisesAndKeepsOldFile)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root ignores folder permissions";
    const QString target = path("out.txt");
    put(target, "old\r\n");
    // Without write permission on the folder no entry can be added or renamed in it, although the
    // file itself stays writable. Execute is kept so that paths inside still resolve.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // The block covers construction through Commit, so it does not matter which of them raises;
    // the start of the message says it was creation that failed.
    try {
        TTextFileWriter writer(target);
        writer.WriteLine("new");
        writer.Commit();
        ADD_FAILURE() << "no exception";
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("No se puede crear el archivo ") + target + ": "))
            << e.Message().toStdString();
        // The literal plus the target is exactly the length of a message with nothing after its
        // last colon, so a greater size proves that a reason follows.
        EXPECT_GT(e.Message().size(), QStringLiteral("No se puede crear el archivo : ").size() + target.size());
    }
    // Permissions come back before the checks, and QTemporaryDir needs them to delete the folder
    // afterwards.
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(read(target), QByteArray("old\r\n"));
    EXPECT_EQ(entries(), QStringList{"out.txt"});
}

TEST_F(TextFileWriterTest, MissingFolderRaises)
{
    // The constructor itself raises; it does not create the missing folders or wait for the first
    // line.
    EXPECT_THROW(TTextFileWriter(path("no/such/folder/out.txt")), EInOutError);
}

TEST_F(TextFileWriterTest, WriteFailureMidStreamRaisesAndKeepsOldFile)
{
    const QString target = path("out.txt");
    put(target, "old\r\n");
    // Set in the handler and checked outside, so the test also fails if no exception arrives at
    // all.
    bool raised = false;
    {
        // Even the line breaks alone, 2 * 100000 bytes, exceed these 102400, so writing must fail
        // part way. The inner block ends the object's life before the results are checked.
        const TLimiteArchivo limit(100 * 1024);
        try {
            TTextFileWriter writer(target);
            for (int i = 0; i < 100000; ++i)
                writer.WriteLine(QStringLiteral("xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"));
            writer.Commit();
        } catch (const EInOutError& e) {
            raised = true;
            // The wording differs from the creation error: here the file could be made and it was
            // a later write that failed.
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("No se puede escribir el archivo ") + target + ": "))
                << e.Message().toStdString();
        }
    }
    EXPECT_TRUE(raised);
    EXPECT_EQ(read(target), QByteArray("old\r\n"));
    EXPECT_EQ(entries(), QStringList{"out.txt"});
}

TEST_F(TextFileWriterTest, TargetThatIsNoRegularFileIsRefused)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir("carpeta"));
    // A folder is refused on construction, before a line can be accepted that would have nowhere
    // to go.
    EXPECT_THROW(TTextFileWriter(path("carpeta")), EInOutError);
    EXPECT_TRUE(QFileInfo(path("carpeta")).isDir());
    // Only files are listed, so the folder itself does not appear; an empty result means no
    // temporary was left.
    EXPECT_EQ(entries(), QStringList());
}

TEST_F(TextFileWriterTest, WritesAfterCommitRaise)
{
    TTextFileWriter writer(path("out.txt"));
    writer.Commit();
    EXPECT_TRUE(writer.Committed());
    // Commit ends the life of the writer: later lines raise instead of being dropped silently, and
    // so does a second Commit.
    EXPECT_THROW(writer.WriteLine("late"), EInOutError);
    EXPECT_THROW(writer.Commit(), EInOutError);
}

TEST_F(TextFileWriterTest, KeepPartialLeavesTheLinesBesideTheOldTarget)
{
    put(path("out.txt"), "old\r\n");
    // The third argument is the path where KeepPartial puts the lines when the target is not to be
    // replaced.
    TTextFileWriter writer(path("out.txt"), "windows-1252", path("out.txt.incompleto"));
    writer.WriteLine("new");
    // Even the listing with hidden files shows nothing new, so a process stopped at this point
    // leaves no stray file name.
    EXPECT_EQ(entries(), QStringList{"out.txt"}) << "nothing named while the lines stream";
    writer.KeepPartial();
    EXPECT_TRUE(writer.AtPartial());
    // Replaced reports on the target only; with the lines at the partial name it stays false.
    EXPECT_FALSE(writer.Replaced());
    EXPECT_EQ(read(path("out.txt")), QByteArray("old\r\n"));
    EXPECT_EQ(read(path("out.txt.incompleto")), QByteArray("new\r\n"));
}

// A link at the partial name sent the lines into the file it names.
TEST_F(TextFileWriterTest, Regression_LinkAtThePartialNameWasFollowed)
{
    put(path("victim.txt"), "theirs\r\n");
    // The two endings run in turn over the same folder: the first pass leaves a regular file at
    // the partial name, the second commits to the target.
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "kept" : "committed");
        // Creating the link fails if the name is taken, and the first pass has left its kept file
        // there.
        QFile::remove(path("out.txt.incompleto"));
        ASSERT_TRUE(QFile::link(path("victim.txt"), path("out.txt.incompleto")));
        TTextFileWriter writer(path("out.txt"), "windows-1252", path("out.txt.incompleto"));
        // The link counts as something already at the partial name, and the writer reports it
        // without writing through it.
        EXPECT_TRUE(writer.PartialWasThere());
        writer.WriteLine("new");
        keep ? writer.KeepPartial() : writer.Commit();
        EXPECT_EQ(read(path("victim.txt")), QByteArray("theirs\r\n"));
        const QString placed = path(keep ? "out.txt.incompleto" : "out.txt");
        // The lines must lie in a regular file of their own. Had the link survived, reading
        // through it would show the victim's contents.
        EXPECT_FALSE(QFileInfo(placed).isSymLink());
        EXPECT_EQ(read(placed), QByteArray("new\r\n"));
    }
    // The committing pass also clears the link from the partial name. The extra parentheses are
    // needed because the macro would split its arguments at the comma inside the braces.
    EXPECT_EQ(entries(), (QStringList{"out.txt", "victim.txt"}));
}

// The folder may be the user's while the file is another's, made read-only: as root, the check
// runs with nobody's rights.
TEST_F(TextFileWriterTest, Regression_ReadOnlyFileOfAnotherUserWasReplaced)
{
    put(path("out.txt"), "theirs\r\n");
    ::chmod(QFile::encodeName(path("out.txt")).constData(), 0444);
    ::chmod(QFile::encodeName(dir.path()).constData(), 0777);
    // Root passes ordinary permission checks, so the read-only mode would not stop it. Only the
    // effective user changes, which lets the process return to root afterwards. Without root the
    // file belongs to the same user, and mode 0444 alone must cause the refusal.
    const bool root = geteuid() == 0;
    if (root) ASSERT_EQ(::seteuid(65534), 0);
    bool refused = false;
    try {
        TTextFileWriter writer(path("out.txt"));
        writer.WriteLine("mine");
        writer.Commit();
    } catch (const EInOutError& e) {
        // Only the message about permission counts; an EInOutError for some other cause leaves
        // this false and the test fails.
        refused = e.Message().contains(QStringLiteral("no tiene permiso para escribirlo"));
    }
    // Rights are restored before the checks, and the fixture needs them to remove its folder.
    if (root) ASSERT_EQ(::seteuid(0), 0);
    EXPECT_TRUE(refused);
    EXPECT_EQ(read(path("out.txt")), QByteArray("theirs\r\n"));
}

TEST_F(TextFileWriterTest, FifoAndOpenStreamAreWrittenAsStreams)
{
    const QByteArray fifo = QFile::encodeName(path("tubo"));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0);
    QByteArray leido;
    // Opening a FIFO for writing waits until someone opens it for reading, so the reader needs its
    // own thread. Its readAll ends once the writer has closed its end.
    std::thread lector([&] {
        QFile f(QString::fromLocal8Bit(fifo));
        if (f.open(QIODevice::ReadOnly)) leido = f.readAll();
    });
    {
        TTextFileWriter writer(path("tubo"), "windows-1252", path("tubo.incompleto"));
        // A partial name was given too, but a stream has nothing to replace: the lines go straight
        // into the FIFO, and the listing at the end shows no partial file.
        EXPECT_TRUE(writer.IsStream());
        writer.WriteLine("uno");
        writer.Commit();
    }
    // Joining comes before leido is read, since until then the other thread may still be writing
    // to it.
    lector.join();
    EXPECT_EQ(leido, QByteArray("uno\r\n"));
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO is still there, not replaced";

    int tubo[2];
    ASSERT_EQ(::pipe(tubo), 0);
    {
        // This form takes a descriptor that is already open instead of a path; index 1 is the
        // writing end of the pipe and 0 the reading end.
        TTextFileWriter writer(TTextFileWriter::Stream{tubo[1]}, QStringLiteral("la tubería"));
        writer.WriteLine("dos");
        // For a stream, keeping the partial output still means delivering it: the line must come
        // out of the pipe below.
        writer.KeepPartial();
    }
    char bytes[16] = {};
    // "dos" and its CR LF make 5 bytes. They wait in the pipe's buffer, so reading on the same
    // thread does not block.
    EXPECT_EQ(::read(tubo[0], bytes, sizeof bytes), 5);
    EXPECT_EQ(QByteArray(bytes, 5), QByteArray("dos\r\n"));
    // The writer is already destroyed here, so this works only if its destructor left the
    // descriptor open. Closing it remains the caller's job.
    EXPECT_EQ(::write(tubo[1], "x", 1), 1) << "the caller's descriptor stays open";
    ::close(tubo[0]);
    ::close(tubo[1]);
    // QDir::System is required for the FIFO to be listed at all.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System | QDir::Hidden),
              QStringList{"tubo"});
}

// The file a commit replaces is let go on a thread of its own: the new lines are in place at
// once, and no descriptor of the old file is left behind.
TEST_F(TextFileWriterTest, ALargeReplacedFileIsLetGoAndNoDescriptorOfItStays)
{
    put(path("out.txt"), QByteArray(2 * 1024 * 1024, 'x'));
    struct stat viejo {};
    // Taken before the commit: once replaced, the old file has no name and can be recognised only
    // by its inode and device.
    ASSERT_EQ(::stat(QFile::encodeName(path("out.txt")).constData(), &viejo), 0);
    // Each entry of /proc/self/fd leads to an open file, and stat follows it even when that file
    // has no name left. Entries that can no longer be read, such as the descriptor used for the
    // listing itself, are skipped. This relies on Linux.
    const auto abiertos = [&] {
        int n = 0;
        const QDir fds(QStringLiteral("/proc/self/fd"));
        for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            struct stat st {};
            if (::stat(QFile::encodeName(fds.filePath(fd)).constData(), &st) == 0 &&
                st.st_ino == viejo.st_ino && st.st_dev == viejo.st_dev)
                ++n;
        }
        return n;
    };
    TTextFileWriter writer(path("out.txt"));
    writer.WriteLine("new");
    writer.Commit();
    // Checked without waiting, since the new contents must be in place when Commit returns; only
    // letting go of the old file may take longer.
    EXPECT_EQ(read(path("out.txt")), QByteArray("new\r\n"));
    int quedan = abiertos();
    // Polls up to 200 times at 10 ms, about two seconds in all, and stops as soon as the count
    // reaches zero.
    for (int intento = 0; quedan > 0 && intento < 200; ++intento) {
        QThread::msleep(10);
        quedan = abiertos();
    }
    EXPECT_EQ(quedan, 0);
}

TEST_F(TextFileWriterTest, CommitKeepsTheOldFilesPermissions)
{
    put(path("out.txt"), "old\r\n");
    ::chmod(QFile::encodeName(path("out.txt")).constData(), 0640);
    TTextFileWriter writer(path("out.txt"));
    writer.WriteLine("new");
    writer.Commit();
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(path("out.txt")).constData(), &st), 0);
    // The mask drops the file type bits and keeps the permissions with the set-id and sticky bits.
    // Without copying the old mode, the new file would carry whatever mode it was created with.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // A target existed before the commit and was put aside for the new file, the opposite of the
    // KeepPartial case.
    EXPECT_TRUE(writer.Replaced());
}

}  // namespace

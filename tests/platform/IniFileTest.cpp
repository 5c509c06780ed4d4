// SPDX-License-Identifier: Apache-2.0
#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// The texts file as the suite writes it, with the awkward cases beside the real entries.
const char kTextos[] =
    "; suite texts\r\n"
    "orphan=before any section\r\n"
    "[VERSION]\r\n"
    "MSSQL=2008\r\n"
    "[FormatoFechaServidor]\r\n"
    "  Formato  =  yyyy-mm-dd hh:nn:ss  \r\n"
    "[ Valores ]\r\n"
    "Lista=a,b,,c\r\n"
    "Cita=\"con, coma\"\r\n"
    "Simple='x'\r\n"
    "Mitad=\"abierta\r\n"
    "Dentro=di \"hola\" ya\r\n"
    "Igual=a=b=c\r\n"
    "Ruta=C:\\Zelmor\\Version\\%USER%\r\n"
    "PuntoComa=a;b ; c\r\n"
    "Vacio=\r\n"
    "Duplicado=primero\r\n"
    "DUPLICADO=segundo\r\n"
    ";Comentado=no\r\n"
    "SinIgual\r\n"
    "Hex=0x1F\r\n"
    "Dolar=$10\r\n"
    "Uno=1\r\n"
    "Palabra=True\r\n"
    "[vacia]\r\n"
    "[version]\r\n"
    "MSSQL=ignored, the first section wins\r\n"
    "Otra=ignored too\r\n";

// Parses the text from memory on each call, so tests share no instance and need no disk.
TIniFile textos() { return TIniFile::FromText(QString::fromUtf8(kTextos)); }

struct ReadCase {
    const char* name;
    const char* section;
    const char* key;
    const char* expected;   // with default "<def>"
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

// The sections and keys asked for often differ in case from the text, since lookup ignores case. A
// line splits at its first equals sign, so "Igual=a=b=c" gives the value "a=b=c". Blanks are
// trimmed around names and values, and quotes go only when they enclose the whole value: "\"con,
// coma\"" loses them, "\"abierta" keeps its one. For repeated keys and repeated sections the first
// one counts.
const ReadCase kReads[] = {
    {"plain", "VERSION", "MSSQL", "2008"},
    {"section_case", "version", "mssql", "2008"},
    {"blanks_trimmed", "formatofechaservidor", "FORMATO", "yyyy-mm-dd hh:nn:ss"},
    {"section_name_trimmed", "Valores", "Lista", "a,b,,c"},
    {"enclosing_double_quotes_removed", "Valores", "Cita", "con, coma"},
    {"enclosing_single_quotes_removed", "Valores", "Simple", "x"},
    {"unmatched_quote_kept", "Valores", "Mitad", "\"abierta"},
    {"inner_quotes_kept", "Valores", "Dentro", "di \"hola\" ya"},
    {"equals_in_value", "Valores", "Igual", "a=b=c"},
    {"backslash_and_percent", "Valores", "Ruta", "C:\\Zelmor\\Version\\%USER%"},
    {"semicolons_in_value", "Valores", "PuntoComa", "a;b ; c"},
    {"empty_value_is_not_default", "Valores", "Vacio", ""},
    {"first_duplicate_wins", "Valores", "duplicado", "primero"},
    {"comment_line_ignored", "Valores", "Comentado", "<def>"},
    {"line_without_equals_ignored", "Valores", "SinIgual", "<def>"},
    {"key_before_any_section", "", "orphan", "<def>"},
    {"missing_key", "VERSION", "Nada", "<def>"},
    {"missing_section", "Nada", "MSSQL", "<def>"},
    {"repeated_section_ignored", "VERSION", "Otra", "<def>"},
};

class IniRead : public testing::TestWithParam<ReadCase> {};

TEST_P(IniRead, ReadString)
{
    const ReadCase& c = GetParam();
    // "<def>" occurs nowhere in the text, so getting it back proves the key was not found, while
    // an empty result proves it was found with no value.
    EXPECT_EQ(textos().ReadString(QString::fromUtf8(c.section), QString::fromUtf8(c.key), QStringLiteral("<def>")),
              QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Textos, IniRead, testing::ValuesIn(kReads),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(IniFile, ReadIntegerAndBool)
{
    const TIniFile ini = textos();
    EXPECT_EQ(ini.ReadInteger("VERSION", "MSSQL", 65), 2008);
    // Both hexadecimal prefixes are understood: 0x1F is 1*16+15 = 31, and $10 on the next line is
    // 16.
    EXPECT_EQ(ini.ReadInteger("Valores", "Hex", 0), 31);
    EXPECT_EQ(ini.ReadInteger("Valores", "Dolar", 0), 16);
    // Text that is not a number yields the default. So does an empty value, although ReadString
    // returns that one as empty.
    EXPECT_EQ(ini.ReadInteger("Valores", "Lista", 65), 65);
    EXPECT_EQ(ini.ReadInteger("Valores", "Vacio", 65), 65);
    EXPECT_EQ(ini.ReadInteger("Valores", "Nada", 65), 65);
    // Booleans are read through the integer reading, so "1" is true.
    EXPECT_TRUE(ini.ReadBool("Valores", "Uno", false));
    EXPECT_FALSE(ini.ReadBool("Valores", "Vacio", false));
    EXPECT_TRUE(ini.ReadBool("Valores", "Palabra", true));    // a word is not an integer:
    EXPECT_FALSE(ini.ReadBool("Valores", "Palabra", false));  // the default stands
}

TEST(IniFile, SectionsAndKeys)
{
    const TIniFile ini = textos();
    EXPECT_TRUE(ini.SectionExists("valores"));
    EXPECT_FALSE(ini.SectionExists("vacia"));   // no keys: the platform says it does not exist
    EXPECT_FALSE(ini.SectionExists("nada"));
    EXPECT_TRUE(ini.ValueExists("VALORES", "vacio"));
    EXPECT_FALSE(ini.ValueExists("VALORES", "Comentado"));

    TStringList keys;
    // ReadSection, like the two reads after it, must replace what the list held; this entry would
    // survive if it only appended.
    keys.Add("stale");
    ini.ReadSection("version", keys);
    // The later [version] block is neither merged nor used to override: its Otra key does not
    // appear.
    EXPECT_EQ(keys, TStringList(QStringList{"MSSQL"}));
    ini.ReadSections(keys);
    // An empty section is listed here although SectionExists denies it. Names keep the spelling of
    // their first appearance, without the blanks inside the brackets, and the second [version]
    // adds no entry.
    EXPECT_EQ(keys, TStringList(QStringList{"VERSION", "FormatoFechaServidor", "Valores", "vacia"}));
    ini.ReadSectionValues("FormatoFechaServidor", keys);
    // The line is rebuilt from the trimmed name and value, so the blanks around the equals sign in
    // the source are gone.
    EXPECT_EQ(keys, TStringList(QStringList{"Formato=yyyy-mm-dd hh:nn:ss"}));
}

class IniOnDisk : public testing::Test {
protected:
    // Opening for writing truncates, so a second call with the same name replaces the file. The
    // QFile closes on return, which flushes the bytes before a caller reads the path. EXPECT is
    // used because ASSERT needs a function returning void.
    QString write(const char* name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(QString::fromUtf8(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // GoogleTest builds a new fixture for each test, so each gets its own folder, removed with its
    // contents when the fixture is destroyed.
    QTemporaryDir dir;
};

TEST_F(IniOnDisk, MissingFileGivesDefaults)
{
    // The file is never created. Construction must accept that and behave like an empty file.
    const TIniFile ini(dir.filePath("textos.ini"));
    EXPECT_EQ(ini.ReadString("VERSION", "MSSQL", "65"), QStringLiteral("65"));
    EXPECT_EQ(ini.ReadInteger("VERSION", "MSSQL", 65), 65);
    EXPECT_FALSE(ini.SectionExists("VERSION"));
}

TEST_F(IniOnDisk, ReadsUtf8WithAndWithoutBom)
{
    const QByteArray body = "[Sección]\nClave=año €\n";
    // If the three mark bytes were kept, the first line would begin with U+FEFF instead of a
    // bracket and the section would not be recognised.
    for (const QByteArray& bytes : {body, QByteArray("\xEF\xBB\xBF") + body}) {
        const TIniFile ini(write("utf8.ini", bytes));
        // Asking for "SECCIÓN" requires case folding beyond ASCII, since Ó must match ó.
        EXPECT_EQ(ini.ReadString(QString::fromUtf8("SECCIÓN"), "clave", ""), QString::fromUtf8("año €"));
    }
}

TEST_F(IniOnDisk, FallsBackToWindows1252)
{
    // F3 and F1 followed by plain letters are not valid UTF-8, which triggers the fallback. Byte
    // 80 tells the code pages apart: it is the euro sign in Windows-1252 but a control character
    // in Latin-1.
    const TIniFile ini(write("ansi.ini", QByteArray("[Secci\xF3n]\nClave=a\xF1o \x80\n")));
    EXPECT_EQ(ini.ReadString(QString::fromUtf8("Sección"), "Clave", ""), QString::fromUtf8("año €"));
}

TEST_F(IniOnDisk, ParsedOnceOnConstruction)
{
    const QString path = write("once.ini", "[A]\nk=1\n");
    const TIniFile ini(path);
    // The file changes after construction, yet the object must go on answering 1. Seeing new
    // contents takes a new TIniFile.
    write("once.ini", "[A]\nk=2\n");
    EXPECT_EQ(ini.ReadString("A", "k", ""), QStringLiteral("1"));
    EXPECT_EQ(ini.FileName(), path);
}

}  // namespace

// SPDX-License-Identifier: Apache-2.0
#include "IniFile.h"

#include "SysUtils.h"

#include <QFile>
#include <QStringDecoder>

namespace {

// One pair of matching quotes around the whole value is not part of it.
QString unquote(const QString& value)
{
    // The size test keeps a value that is one lone quote character: its front and back are the
    // same character, so it would otherwise count as a pair. Two quotes alone give an empty value,
    // and "a' stays as written.
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\''))
        && value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

}  // namespace

QString TIniFile::FoldName(const QString& name)
{
    // parse indexes sections and keys under this same trimmed, folded form, so a change here must
    // be made there too or lookups stop matching.
    return Trim(name).toCaseFolded();
}

QString TIniFile::DecodeText(const QByteArray& bytes)
{
    // These marks are tested first because their bytes are never valid UTF-8: left to the steps
    // below, such a file would be read as Windows-1252.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(bytes.startsWith("\xFF\xFE") ? QStringDecoder::Utf16LE : QStringDecoder::Utf16BE);
        return utf16(bytes.mid(2));
    }
    // Stateless makes a sequence cut off at the end of the bytes count as an error, not as input
    // to be continued by a later call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(bytes);
    // hasError tells something only once the text has been converted, which the assignment to a
    // QString above forces.
    if (!utf8.hasError())
        return text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
    QStringDecoder ansi("windows-1252");
    return ansi(bytes);
}

TIniFile::TIniFile(const QString& fileName) : fileName_(fileName)
{
    QFile file(fileName);
    // When the file does not open, parse is skipped and both containers stay empty, so each lookup
    // finds nothing.
    if (file.open(QIODevice::ReadOnly))
        parse(DecodeText(file.readAll()));
}

TIniFile TIniFile::FromText(const QString& text, const QString& fileName)
{
    TIniFile ini;
    ini.fileName_ = fileName;
    ini.parse(text);
    return ini;
}

void TIniFile::parse(const QString& text)
{
    TStringList lines;
    lines.SetText(text);
    Section* current = nullptr;   // null before the first section and inside a repeated one
    // Blank and comment lines advance the number too, so the stored lines match those of the text.
    for (int number = 1; number <= lines.Count(); ++number) {
        const QString line = Trim(lines[number - 1]);
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            // Without a closing bracket the length -1 takes the rest of the line; for "[ab]" close
            // is 3 and two characters are taken.
            const QString name = Trim(line.mid(1, close < 0 ? -1 : close - 1));
            const QString folded = name.toCaseFolded();
            current = nullptr;
            if (!bySection_.contains(folded)) {
                // The size is taken before the append, so it is the index the new section is about
                // to get.
                bySection_.insert(folded, sections_.size());
                sections_.append(Section{name, number, {}, {}});
                // The pointer holds only until the next append to sections_, which comes after
                // current has been reset at another header.
                current = &sections_.last();
            }
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // No "=" gives -1 and a line that starts with "=" gives 0, a value without a name; both
        // are skipped.
        if (current == nullptr || equals <= 0)
            continue;
        const QString key = Trim(line.left(equals));
        const QString folded = key.toCaseFolded();
        if (key.isEmpty() || current->byKey.contains(folded))
            continue;
        current->byKey.insert(folded, current->entries.size());
        // Trimming before unquote puts the quotes at the ends of the value, while blanks inside
        // them survive.
        current->entries.append(Entry{key, unquote(Trim(line.mid(equals + 1))), number});
    }
}

const TIniFile::Section* TIniFile::findSection(const QString& name) const
{
    const auto found = bySection_.constFind(FoldName(name));
    return found == bySection_.cend() ? nullptr : &sections_[*found];
}

const TIniFile::Entry* TIniFile::findEntry(const QString& section, const QString& key) const
{
    const Section* s = findSection(section);
    if (s == nullptr)
        return nullptr;
    const auto found = s->byKey.constFind(FoldName(key));
    return found == s->byKey.cend() ? nullptr : &s->entries[*found];
}

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const Entry* entry = findEntry(section, key);
    return entry == nullptr ? defaultValue : entry->value;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
    const QString text = ReadString(section, key, QString());
    int value = 0;
    if (TryStrToInt(text, value))
        return value;
    const QString trimmed = Trim(text);
    qsizetype digits = -1;
    if (trimmed.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        digits = 2;
    else if (trimmed.startsWith(QLatin1Char('$')))
        digits = 1;
    // A prefix with no digits after it, such as "$", is not a number.
    if (digits < 0 || trimmed.size() == digits)
        return defaultValue;
    bool ok = false;
    // Reading as unsigned admits all 32 bits, so the digits FFFFFFFF come out as -1 after the
    // cast; more than 32 bits gives the default.
    const uint hex = trimmed.mid(digits).toUInt(&ok, 16);
    return ok ? static_cast<int>(hex) : defaultValue;
}

bool TIniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    // The default travels through ReadInteger as 1 or 0 and comes back as the same truth value; a
    // negative number is true as well.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool TIniFile::SectionExists(const QString& section) const
{
    // parse records a header with no keys too, so ReadSections and SectionLine report sections for
    // which this is false.
    const Section* s = findSection(section);
    return s != nullptr && !s->entries.isEmpty();
}

bool TIniFile::ValueExists(const QString& section, const QString& key) const
{
    return findEntry(section, key) != nullptr;
}

void TIniFile::ReadSection(const QString& section, TStringList& keys) const
{
    keys.Clear();
    if (const Section* s = findSection(section)) {
        for (const Entry& entry : s->entries)
            keys.Add(entry.key);
    }
}

void TIniFile::ReadSections(TStringList& sections) const
{
    sections.Clear();
    for (const Section& s : sections_)
        sections.Add(s.name);
}

void TIniFile::ReadSectionValues(const QString& section, TStringList& values) const
{
    values.Clear();
    if (const Section* s = findSection(section)) {
        for (const Entry& entry : s->entries)
            values.Add(entry.key + QLatin1Char('=') + entry.value);
    }
}

int TIniFile::SectionLine(const QString& section) const
{
    const Section* s = findSection(section);
    return s == nullptr ? 0 : s->line;
}

int TIniFile::KeyLine(const QString& section, const QString& key) const
{
    const Entry* entry = findEntry(section, key);
    return entry == nullptr ? 0 : entry->line;
}

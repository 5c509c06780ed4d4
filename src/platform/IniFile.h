// SPDX-License-Identifier: Apache-2.0
// TIniFile: read-only access to an ini file as the platform's profile functions give it.
// The file is read and parsed once, on construction; later changes to it are not seen.
// Section and key names compare without regard to letter case; blanks around names and values
// are dropped; the value is the rest of the line after the first "=", kept as written (commas,
// semicolons, backslashes, "%"), except that one pair of matching quotes (' or ") enclosing the
// whole value is removed, as the platform does. Lines starting with ";" are comments. The first
// occurrence of a section, and of a key within it, wins. A missing or unreadable file reads as an
// empty one: every read gives its default, nothing raises. Text is UTF-8 when it decodes as such
// (a byte-order mark is dropped), UTF-16 with a byte-order mark, otherwise Windows-1252.
// Immutable after construction, so one object may be read from several threads.
#pragma once

#include "StringList.h"

#include <QHash>
#include <QString>
#include <QVector>

class TIniFile {
public:
    explicit TIniFile(const QString& fileName);

    const QString& FileName() const noexcept { return fileName_; }

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    // Decimal, or hexadecimal with a "0x" or "$" prefix; anything else gives the default.
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    // Read as an integer, as the platform does: "1" is true, "0" false, a word gives the default.
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;

    // A section exists when it holds at least one key (the platform's rule).
    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    void ReadSection(const QString& section, TStringList& keys) const;         // keys in file order
    void ReadSections(TStringList& sections) const;
    void ReadSectionValues(const QString& section, TStringList& values) const;  // "key=value"
    // The line (from 1) of a section's first header and of a key's winning occurrence; 0 when
    // absent. Lines count as the text's line breaks do (CR LF, LF or CR).
    int SectionLine(const QString& section) const;
    int KeyLine(const QString& section, const QString& key) const;

    // The rules the reader applies, for checks that must see the file exactly as it does: the
    // text of the file's bytes, and the form in which two names are the same.
    static QString DecodeText(const QByteArray& bytes);
    static QString FoldName(const QString& name);

    // Parses ini text already in memory (the same rules as the file).
    static TIniFile FromText(const QString& text, const QString& fileName = QString());

private:
    struct Entry {
        QString key;
        QString value;
        int line = 0;
    };
    struct Section {
        QString name;
        int line = 0;
        QVector<Entry> entries;
        QHash<QString, qsizetype> byKey;   // case-folded key -> entry index
    };

    TIniFile() = default;
    void parse(const QString& text);
    const Section* findSection(const QString& name) const;
    const Entry* findEntry(const QString& section, const QString& key) const;

    QString fileName_;
    QVector<Section> sections_;
    QHash<QString, qsizetype> bySection_;   // case-folded name -> section index
};

// SPDX-License-Identifier: Apache-2.0
// TStringList: an ordered list of texts as the platform keeps one. Lookups by value and by
// name ignore letter case (the platform's default); positions count from 0 and a position
// outside the list raises EStringListError ("List index out of bounds (%d)"). "name=value"
// entries are read through Names/Values (split at the first "=", nothing trimmed). A plain value
// type without shared state: use one list per thread.
#pragma once

#include <QString>
#include <QStringList>

class TStringList {
public:
    TStringList() = default;
    explicit TStringList(QStringList lines) : lines_(std::move(lines)) {}

    int Count() const noexcept { return static_cast<int>(lines_.size()); }
    bool IsEmpty() const noexcept { return lines_.isEmpty(); }

    int Add(const QString& text);                 // the new line's position
    void Insert(int index, const QString& text);  // 0..Count()
    void Delete(int index);
    void Clear() noexcept { lines_.clear(); }
    void AddStrings(const TStringList& other);

    const QString& operator[](int index) const { return Strings(index); }
    const QString& Strings(int index) const;
    void SetStrings(int index, const QString& text);

    int IndexOf(const QString& text) const;       // -1 when absent

    // Every line followed by "\n" (the platform's line break here); SetText splits at
    // CR LF, LF or CR, a final break adding no empty line.
    QString Text() const;
    void SetText(const QString& text);

    // "name=value" entries. Names(i) is "" for a line without "=".
    QString Names(int index) const;
    QString ValueFromIndex(int index) const;
    int IndexOfName(const QString& name) const;
    QString Values(const QString& name) const;    // "" when the name is absent
    // Sets the value of the first line with that name, appends "name=value" when there is
    // none, and deletes the line when the value is empty (the platform's rule).
    void SetValues(const QString& name, const QString& value);

    const QStringList& ToQStringList() const noexcept { return lines_; }
    QStringList::const_iterator begin() const noexcept { return lines_.cbegin(); }
    QStringList::const_iterator end() const noexcept { return lines_.cend(); }

    friend bool operator==(const TStringList& a, const TStringList& b) { return a.lines_ == b.lines_; }

private:
    void checkIndex(int index, int limit) const;

    QStringList lines_;
};

// SPDX-License-Identifier: Apache-2.0
#include "StringList.h"

#include "Exceptions.h"

namespace {

const QString SListIndexError = QStringLiteral("List index out of bounds (%1)");
const QChar NameValueSeparator = QLatin1Char('=');

}  // namespace

void TStringList::checkIndex(int index, int limit) const
{
    // The limit is exclusive: callers pass the first index that is not allowed.
    if (index < 0 || index >= limit)
        throw EStringListError(SListIndexError.arg(index));
}

int TStringList::Add(const QString& text)
{
    lines_.append(text);
    return Count() - 1;
}

void TStringList::Insert(int index, const QString& text)
{
    // One more than the count, because inserting at the end, index == Count(), is allowed.
    checkIndex(index, Count() + 1);
    lines_.insert(index, text);
}

void TStringList::Delete(int index)
{
    checkIndex(index, Count());
    lines_.removeAt(index);
}

void TStringList::AddStrings(const TStringList& other)
{
    lines_.append(other.lines_);
}

const QString& TStringList::Strings(int index) const
{
    checkIndex(index, Count());
    return lines_[index];
}

void TStringList::SetStrings(int index, const QString& text)
{
    checkIndex(index, Count());
    lines_[index] = text;
}

int TStringList::IndexOf(const QString& text) const
{
    for (int i = 0; i < Count(); ++i) {
        if (lines_[i].compare(text, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString TStringList::Text() const
{
    qsizetype size = 0;
    for (const QString& line : lines_)
        size += line.size() + 1;
    QString text;
    text.reserve(size);
    // The last line gets its break too: "a" and "b" give "a\nb\n", which SetText reads back as the
    // same two lines, and an empty list gives an empty text.
    for (const QString& line : lines_)
        text += line + QLatin1Char('\n');
    return text;
}

void TStringList::SetText(const QString& text)
{
    lines_.clear();
    qsizetype start = 0;
    const qsizetype size = text.size();
    // Stopping at the size means a final break adds no empty line: "a\n" is one line, "a\n\n" is
    // two.
    while (start < size) {
        qsizetype end = start;
        while (end < size && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n'))
            ++end;
        lines_.append(text.mid(start, end - start));
        // CR LF counts as one break: end moves on to the LF so that the next line starts after
        // both.
        if (end < size && text[end] == QLatin1Char('\r') && end + 1 < size && text[end + 1] == QLatin1Char('\n'))
            ++end;
        start = end + 1;
    }
}

QString TStringList::Names(int index) const
{
    // Strings raises the error for an index out of range, so the reference is valid from here on.
    const QString& line = Strings(index);
    const qsizetype separator = line.indexOf(NameValueSeparator);
    return separator < 0 ? QString() : line.left(separator);
}

QString TStringList::ValueFromIndex(int index) const
{
    const QString& line = Strings(index);
    const qsizetype separator = line.indexOf(NameValueSeparator);
    return separator < 0 ? QString() : line.mid(separator + 1);
}

int TStringList::IndexOfName(const QString& name) const
{
    for (int i = 0; i < Count(); ++i) {
        const qsizetype separator = lines_[i].indexOf(NameValueSeparator);
        // A line without "=" never matches, even when its whole text equals the name. The view
        // compares the name part without copying it.
        if (separator >= 0 && QStringView(lines_[i]).left(separator).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString TStringList::Values(const QString& name) const
{
    const int index = IndexOfName(name);
    return index < 0 ? QString() : ValueFromIndex(index);
}

void TStringList::SetValues(const QString& name, const QString& value)
{
    const int index = IndexOfName(name);
    // An empty value removes the first line with that name, and Values then gives an empty string
    // unless a later line has the same name.
    if (value.isEmpty()) {
        if (index >= 0)
            Delete(index);
        return;
    }
    // The whole line is rebuilt, so a replaced entry keeps its position but takes the letter case
    // of the name given here.
    const QString line = name + NameValueSeparator + value;
    if (index < 0)
        Add(line);
    else
        lines_[index] = line;
}

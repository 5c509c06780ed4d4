// SPDX-License-Identifier: Apache-2.0
#include "SqlLines.h"

#include "platform/Exceptions.h"

#include <QRegularExpression>

// Each mutator finishes its edit of lines_ before it calls Changed, so a handler that reads the
// list sees the new content. Old and new are not compared: setting the same text again notifies
// too.
void TSqlLines::Changed() const
{
    if (onChange_)
        onChange_();
}

void TSqlLines::Clear()
{
    lines_.clear();
    Changed();
}

void TSqlLines::Add(const QString& line)
{
    lines_ << line;
    Changed();
}

const QString& TSqlLines::Strings(int index) const
{
    if (index < 0 || index >= Count())
        throw EStringListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return lines_[index];
}

QString TSqlLines::Text() const
{
    QString text;
    for (const QString& line : lines_)
        text += line + QStringLiteral("\r\n");
    return text;
}

void TSqlLines::SetText(const QString& text)
{
    // CR LF comes first in the pattern, so that pair counts as one break, not two.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(breaks);
    // An empty text splits into one empty string, so it ends as no lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();   // the break after the last line ends it, it starts no new line
    lines_ = lines;
    Changed();
}

void TSqlLines::Assign(const QStringList& lines)
{
    lines_ = lines;
    Changed();
}

// SPDX-License-Identifier: Apache-2.0
#include "SqlText.h"

#include "platform/Exceptions.h"

#include <QRegularExpression>
#include <QSet>

namespace SqlText {

namespace {

// Decides where a parameter name ends: a dot is not a name character, so ":A.B" yields the name A.
bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

// Calls onParam(start, length) for each ":NAME" outside literals, comments and "::" casts.
template <typename F>
void Scan(const QString& sql, F onParam)
{
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const qsizetype close = sql.indexOf(c, i + 1);   // '' inside a literal re-enters here
            // An unclosed literal or comment runs to the end of the text, so nothing after it is
            // reported.
            i = close < 0 ? n : close + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            const qsizetype eol = sql.indexOf(QLatin1Char('\n'), i);
            i = eol < 0 ? n : eol + 1;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            const qsizetype close = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = close < 0 ? n : close + 2;
        } else if (c == QLatin1Char(':')) {
            if (i + 1 < n && sql[i + 1] == QLatin1Char(':')) {
                // Both colons are skipped together; stepping over one would make "::int" look like
                // a parameter named int.
                i += 2;
                continue;
            }
            qsizetype end = i + 1;
            while (end < n && IsNameChar(sql[end]))
                ++end;
            // A colon with no name after it, as in ":=", is passed over without a report.
            if (end > i + 1)
                onParam(i, end - i);
            i = end;
        } else {
            ++i;
        }
    }
}

}  // namespace

QStringList ParameterOccurrences(const QString& sql)
{
    QStringList names;
    Scan(sql, [&](qsizetype start, qsizetype length) { names << sql.mid(start + 1, length - 1); });
    return names;
}

QStringList ParameterNames(const QString& sql)
{
    // A set of folded names: comparing each name with every earlier one made a long text with
    // many parameters take seconds.
    QStringList unique;
    QSet<QString> seen;
    for (const QString& name : ParameterOccurrences(sql)) {
        // Names differing only in case are one parameter, and the first spelling is kept: ":Id"
        // then ":ID" gives just "Id".
        const QString folded = name.toCaseFolded();
        if (!seen.contains(folded)) {
            seen.insert(folded);
            unique << name;
        }
    }
    return unique;
}

namespace {

// The text with each parameter replaced by what `placeholder` gives for its position (from 1).
template <typename F>
QString WithPlaceholders(const QString& sql, QStringList& order, F placeholder)
{
    order.clear();
    QString out;
    out.reserve(sql.size());
    qsizetype copied = 0;
    Scan(sql, [&](qsizetype start, qsizetype length) {
        out += QStringView(sql).mid(copied, start - copied);
        order << sql.mid(start + 1, length - 1);
        out += placeholder(order.size());
        copied = start + length;
    });
    out += QStringView(sql).mid(copied);
    return out;
}

}  // namespace

QString ToPositional(const QString& sql, QStringList& order)
{
    return WithPlaceholders(sql, order, [](qsizetype) { return QStringLiteral("?"); });
}

QString ToNumbered(const QString& sql, QStringList& order)
{
    return WithPlaceholders(sql, order,
                            [](qsizetype n) { return QLatin1Char('$') + QString::number(n); });
}

QString ApplyConditionalEscapes(const QString& sql, const QString& driverId)
{
    // The lazy body stops at the first "{fi}", so blocks do not nest. An opening escape without
    // its "{fi}" does not match and stays in the text.
    static const QRegularExpression block(
        QStringLiteral("\\{IF\\s+([A-Za-z0-9_]+)\\s*\\}(.*?)\\{fi\\}"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    if (!sql.contains(QLatin1Char('{')))
        return sql;
    // PCRE matches nothing in ill-formed UTF-16, which kept every block for every driver: match
    // a copy with each surrogate as U+FFFD (same positions; the escapes are ASCII), copy from sql.
    QString subject = sql;
    for (QChar& c : subject)
        if (c.isSurrogate())
            c = QChar::ReplacementCharacter;
    QString out;
    qsizetype copied = 0;
    auto it = block.globalMatch(subject);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(sql).mid(copied, m.capturedStart() - copied);
        // For driver "ora", "{IF ORA}a{fi}{IF MSSQL}b{fi}" becomes "a": the second block is
        // skipped because copied moves past it either way.
        if (m.captured(1).compare(driverId, Qt::CaseInsensitive) == 0)
            out += QStringView(sql).mid(m.capturedStart(2), m.capturedLength(2));
        copied = m.capturedEnd();
    }
    out += QStringView(sql).mid(copied);
    return out;
}

bool IsQuery(const QString& sql)
{
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        // Opening parentheses are skipped like blanks, so "(SELECT 1)" counts as a query.
        if (sql[i].isSpace() || sql[i] == QLatin1Char('(')) {
            ++i;
        } else if (sql.mid(i, 2) == QLatin1String("--")) {
            const qsizetype eol = sql.indexOf(QLatin1Char('\n'), i);
            i = eol < 0 ? n : eol + 1;
        } else if (sql.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype close = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = close < 0 ? n : close + 2;
        } else {
            break;
        }
    }
    qsizetype end = i;
    while (end < n && sql[end].isLetter())
        ++end;
    // The whole run of letters is compared, so "SELECTED" does not pass; an empty text gives an
    // empty word and false.
    const QString word = sql.mid(i, end - i).toUpper();
    return word == QLatin1String("SELECT") || word == QLatin1String("WITH");
}

QString SingleStatement(const QString& sql)
{
    // No attempt to tell a semicolon inside a literal or a comment from one between two
    // statements: quoting rules differ between servers (PostgreSQL's E'' and $$ strings), and
    // a wrong guess runs a second statement. One statement has no semicolon but, at most, its
    // last character.
    QString text = sql.trimmed();
    if (text.endsWith(QLatin1Char(';'))) text = text.chopped(1).trimmed();
    if (text.contains(QLatin1Char(';')))
        throw EDatabaseError(
            QStringLiteral("only one statement is allowed; the text has a semicolon before its "
                           "end"));
    return text;
}

}  // namespace SqlText

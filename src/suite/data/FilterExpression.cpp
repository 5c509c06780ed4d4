// SPDX-License-Identifier: Apache-2.0
#include "FilterExpression.h"

#include "platform/Exceptions.h"

#include <QRegularExpression>

namespace {

// Parses a filter text once into a list of conditions and then tests rows against it. The
// constructor takes one condition at a time off the front of the text, and BadFilter raises with
// the whole text when a part does not fit. Matches asks its caller for values by condition index,
// so the caller must follow the order of Conditions().
[[noreturn]] void BadFilter(const QString& text)
{
    throw EDatabaseError(QStringLiteral("Filter expression not supported: '%1'").arg(text));
}

Variant Literal(const QString& token, const QString& text)
{
    // The pattern admits only closed quotes, so one character is cut at each end: 'it''s' gives
    // it's.
    if (token.startsWith(QLatin1Char('\'')))
        return Variant(token.mid(1, token.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'")));
    if (token.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0)
        return Variant::Null();
    bool ok = false;
    // Whole numbers are tried first: 10 stays an integer, while 10.5 or a number too big for 64
    // bits becomes a double.
    const qlonglong whole = token.toLongLong(&ok);
    if (ok)
        return Variant(whole);
    const double real = token.toDouble(&ok);   // the filter text uses "." whatever the locale
    if (ok)
        return Variant(real);
    BadFilter(text);
}

}  // namespace

TFilterExpression::TFilterExpression(const QString& text)
{
    // The possessive quantifiers keep a doubled quote inside its text, so 'a''b' cannot match as
    // 'a' alone, and an unclosed quote fails without long backtracking.
    static const QRegularExpression condition(QStringLiteral(
        "^\\s*\\(?\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*(<>|<=|>=|=|<|>)\\s*"
        "('(?:[^']++|'')*+'|[-+]?[0-9]+(?:\\.[0-9]+)?|NULL)\\s*\\)?\\s*"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression andWord(QStringLiteral("^AND\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringView rest(text);
    while (!rest.trimmed().isEmpty()) {
        const QRegularExpressionMatch m = condition.match(rest);
        if (!m.hasMatch())
            BadFilter(text);
        const Variant literal = Literal(m.captured(3), text);
        // Matches only tells "=" from other operators when the literal is NULL, so an ordering
        // such as A < NULL has to be refused here.
        if (literal.isNull() && m.captured(2) != QLatin1String("=") && m.captured(2) != QLatin1String("<>"))
            BadFilter(text);
        conditions_.push_back({m.captured(1), m.captured(2), literal});
        rest = rest.mid(m.capturedLength()).trimmed();
        if (rest.isEmpty())
            break;
        const QRegularExpressionMatch a = andWord.match(rest);
        if (!a.hasMatch())
            BadFilter(text);
        rest = rest.mid(a.capturedLength());
    }
}

bool TFilterExpression::Matches(const std::function<Variant(size_t)>& valueOf) const
{
    for (size_t i = 0; i < conditions_.size(); ++i) {
        const Condition& c = conditions_[i];
        const Variant value = valueOf(i);
        if (c.Literal.isNull()) {
            // For a Null value, "=" passes (true against true) and "<>" fails (true against
            // false).
            if (value.isNull() != (c.Op == QLatin1String("=")))
                return false;
            continue;
        }
        if (value.isNull())
            return false;
        TVariantRelationship r;
        try {
            r = Variant::Compare(value, c.Literal);
        } catch (const EVariantError&) {
            return false;   // a text that is no number never matches a numeric condition
        }
        // The last branch stands for ">=", the one operator of the pattern not tested above it.
        const bool pass = c.Op == QLatin1String("=") ? r == vrEqual
                        : c.Op == QLatin1String("<>") ? r != vrEqual
                        : c.Op == QLatin1String("<") ? r == vrLessThan
                        : c.Op == QLatin1String("<=") ? (r == vrLessThan || r == vrEqual)
                        : c.Op == QLatin1String(">") ? r == vrGreaterThan
                        : (r == vrGreaterThan || r == vrEqual);
        if (!pass)
            return false;
    }
    // A blank filter has no conditions and so lets every row through.
    return true;
}

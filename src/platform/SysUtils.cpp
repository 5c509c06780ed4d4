// SPDX-License-Identifier: Apache-2.0
// Parsing of dates, numbers and integers, and the string helpers. Parsing never depends on the
// C library's locale: digits are read here and numbers converted with std::from_chars.
#include "SysUtils.h"

#include "Exceptions.h"
#include "PatternScan.h"

#include <charconv>
#include <limits>
#include <string>

namespace {

using zplatform::asciiLower;
using zplatform::asciiUpper;

// Covers the space and every control character below it, so tabs, line breaks and U+0000 count as
// blanks; a no-break space (U+00A0) does not.
bool isBlank(QChar c)
{
    return c.unicode() <= 0x20;
}

// ASCII digits only: QChar::isDigit would also take digits of other scripts, which TryStrToFloat
// could not narrow to char.
bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A cursor over a text being parsed.
struct Scanner {
    // A reference, not a copy: the scanned text must outlive the scanner, which is why callers
    // keep the trimmed text in a named local.
    const QString& text;
    qsizetype pos = 0;

    bool atEnd() const { return pos >= text.size(); }
    void skipBlanks()
    {
        while (!atEnd() && isBlank(text[pos]))
            ++pos;
    }
    bool accept(QChar c)
    {
        if (atEnd() || text[pos] != c)
            return false;
        ++pos;
        return true;
    }
    // Up to `maxDigits` decimal digits; `digits` tells how many there were.
    bool number(int maxDigits, int& value, int& digits)
    {
        // Four digits at most are asked for here, so the sum cannot overflow.
        value = 0;
        digits = 0;
        while (!atEnd() && isDigit(text[pos]) && digits < maxDigits) {
            value = value * 10 + text[pos++].digitValue();
            ++digits;
        }
        // A digit left over means the number was longer than allowed: with maxDigits 4, "20245"
        // fails instead of being read as 2024 followed by 5.
        return digits > 0 && (atEnd() || !isDigit(text[pos]));
    }
    // The date separator with any blanks around it (a blank separator is the blanks).
    bool separator(QChar sep)
    {
        // skipBlanks swallows a blank separator before accept can see it, so the moved position is
        // what proves there was one. On failure the skipped blanks stay consumed.
        const qsizetype start = pos;
        skipBlanks();
        if (accept(sep)) {
            skipBlanks();
            return true;
        }
        return isBlank(sep) && pos > start;
    }
};

enum class DateOrder { DayMonthYear, MonthDayYear, YearMonthDay };

// The order of the first of d, m and y in the short date format.
DateOrder dateOrder(const QString& format)
{
    // No increment in the loop header: quotedLiteral moves i past the whole literal, so a "d"
    // inside quotes does not decide the order.
    for (qsizetype i = 0; i < format.size();) {
        if (zplatform::isQuote(format[i])) {
            zplatform::quotedLiteral(format, i);
            continue;
        }
        switch (asciiLower(format[i]).unicode()) {
        case 'd': return DateOrder::DayMonthYear;
        case 'm': return DateOrder::MonthDayYear;
        case 'y': return DateOrder::YearMonthDay;
        default: ++i;
        }
    }
    return DateOrder::DayMonthYear;
}

// The platform's conversion messages, in the suite's language.
QString quotedMessage(const QString& text, const char* what)
{
    // Both arguments go in one arg call, so a "%2" typed by the user inside text is not taken for
    // a placeholder.
    return QStringLiteral("'%1' no es un %2 válido").arg(text, QString::fromUtf8(what));
}

constexpr int MaxYearDigits = 4;
constexpr int MaxDayMonthDigits = 2;

}  // namespace

int ExpandTwoDigitYear(int year, int currentYear)
{
    // With currentYear 2024 the pivot is 1974 and its century 1900: 74 gives 1974, while 73 gives
    // 1973, below the pivot, and so becomes 2073.
    const int pivot = currentYear - TwoDigitYearCenturyWindow;
    int result = year + pivot / 100 * 100;
    if (result < pivot)
        result += 100;
    return result;
}

bool TryStrToDate(const QString& text, TDateTime& result, const TFormatSettings& settings)
{
    Scanner scan{text};
    int parts[3] = {0, 0, 0};
    int digits[3] = {0, 0, 0};
    int count = 0;
    // Formats such as "yyyy/mm/dd/" (written "2024. 02. 29.") end with a separator.
    const bool trailingSeparator = Trim(settings.ShortDateFormat).endsWith(QLatin1Char('/'));
    scan.skipBlanks();
    while (count < 3) {
        if (!scan.number(MaxYearDigits, parts[count], digits[count]))
            return false;
        ++count;
        // Remembered so that a separator with no number after it can be given back.
        const qsizetype before = scan.pos;
        if (!scan.separator(settings.DateSeparator))
            break;
        // A dangling separator is accepted only if the format ends with one. Otherwise the
        // position goes back before it, and the end check below rejects "1/2/". When the separator
        // is itself a blank, skipBlanks then takes it as trailing space.
        if (count == 3 || scan.atEnd() || !isDigit(text[scan.pos])) {
            if (!trailingSeparator)
                scan.pos = before;
            break;
        }
    }
    scan.skipBlanks();
    if (count < 2 || !scan.atEnd())
        return false;

    int day = 0, month = 0, year = QDate::currentDate().year(), yearDigits = MaxYearDigits;
    const DateOrder order = dateOrder(settings.ShortDateFormat);
    // With two numbers, both the month-first and the year-first orders read month, then day.
    if (count == 2) {   // day and month of the current year
        const bool dayFirst = order == DateOrder::DayMonthYear;
        day = parts[dayFirst ? 0 : 1];
        month = parts[dayFirst ? 1 : 0];
        // Counts typed digits, not the value, so "001" is refused as a day.
        if (digits[0] > MaxDayMonthDigits || digits[1] > MaxDayMonthDigits)
            return false;
    } else {
        // Rows follow the declaration order of DateOrder, so the two must change together. For
        // YearMonthDay, "2024/02/29" takes the day from part 2, the month from part 1 and the year
        // from part 0.
        static constexpr int index[3][3] = {{0, 1, 2}, {1, 0, 2}, {2, 1, 0}};   // d, m, y
        const int* at = index[int(order)];
        day = parts[at[0]];
        month = parts[at[1]];
        year = parts[at[2]];
        yearDigits = digits[at[2]];
        if (digits[at[0]] > MaxDayMonthDigits || digits[at[1]] > MaxDayMonthDigits)
            return false;
        // Depends on the digits typed: "24" goes through the century window, "0024" stays year 24.
        if (yearDigits <= 2)
            year = ExpandTwoDigitYear(year, QDate::currentDate().year());
    }
    return TryEncodeDate(year, month, day, result);
}

TDateTime StrToDate(const QString& text, const TFormatSettings& settings)
{
    // Has its own message because quotedMessage is worded for masculine nouns.
    TDateTime result = 0;
    if (!TryStrToDate(text, result, settings))
        throw EConvertError(QStringLiteral("'%1' no es una fecha válida").arg(text));
    return result;
}

bool TryStrToFloat(const QString& text, long double& result, const TFormatSettings& settings)
{
    // Rebuilt in the C form: sign, digits, ".", digits, exponent; anything else fails.
    const QString trimmed = Trim(text);
    // With a decimal comma, "-1,5E+3" becomes "-1.5e3". A leading plus is dropped because
    // from_chars does not accept one. Thousands separators are not skipped: they end the mantissa
    // and the text is refused.
    std::string plain;
    Scanner scan{trimmed};
    if (scan.accept(QLatin1Char('-')))
        plain += '-';
    else
        scan.accept(QLatin1Char('+'));
    int mantissaDigits = 0;
    bool point = false;
    for (; !scan.atEnd(); ++scan.pos) {
        const QChar c = trimmed[scan.pos];
        if (isDigit(c)) {
            plain += char(c.unicode());
            ++mantissaDigits;
        } else if (c == settings.DecimalSeparator && !point) {
            plain += '.';
            point = true;
        } else {
            break;
        }
    }
    // Refuses a lone sign or separator, while "5," and ",5" pass with one digit.
    if (mantissaDigits == 0)
        return false;
    if (scan.accept(QLatin1Char('E')) || scan.accept(QLatin1Char('e'))) {
        plain += 'e';
        if (scan.accept(QLatin1Char('-')))
            plain += '-';
        else
            scan.accept(QLatin1Char('+'));
        int exponentDigits = 0;
        for (; !scan.atEnd() && isDigit(trimmed[scan.pos]); ++scan.pos, ++exponentDigits)
            plain += char(trimmed[scan.pos].unicode());
        if (exponentDigits == 0)
            return false;
    }
    if (!scan.atEnd())
        return false;
    // Parsed into a local so that result keeps its earlier value on failure, including a number
    // out of range for long double.
    long double value = 0;
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (ec != std::errc() || end != plain.data() + plain.size())
        return false;
    result = value;
    return true;
}

long double StrToFloat(const QString& text, const TFormatSettings& settings)
{
    long double result = 0;
    if (!TryStrToFloat(text, result, settings))
        throw EConvertError(quotedMessage(text, "valor de punto flotante"));
    return result;
}

bool TryStrToInt(const QString& text, int& result)
{
    const QString trimmed = Trim(text);
    Scanner scan{trimmed};
    const bool negative = scan.accept(QLatin1Char('-'));
    if (!negative)
        scan.accept(QLatin1Char('+'));
    const qsizetype firstDigit = scan.pos;
    qint64 magnitude = 0;
    // One above the largest int, 2147483648, is the magnitude of the smallest. It is let through
    // the loop and then refused unless the sign is negative.
    constexpr qint64 limit = qint64(std::numeric_limits<int>::max()) + 1;
    for (; !scan.atEnd() && isDigit(trimmed[scan.pos]); ++scan.pos) {
        magnitude = magnitude * 10 + trimmed[scan.pos].digitValue();
        // Checked at each digit, so a long run of digits stops before magnitude can overflow 64
        // bits.
        if (magnitude > limit)
            return false;
    }
    if (scan.pos == firstDigit || !scan.atEnd() || (!negative && magnitude == limit))
        return false;
    result = int(negative ? -magnitude : magnitude);
    return true;
}

int StrToInt(const QString& text)
{
    int result = 0;
    if (!TryStrToInt(text, result))
        throw EConvertError(quotedMessage(text, "valor entero"));
    return result;
}

QString IntToStr(qint64 value)
{
    return QString::number(value);
}

QString TrimLeft(const QString& text)
{
    qsizetype start = 0;
    while (start < text.size() && isBlank(text[start]))
        ++start;
    return text.mid(start);
}

QString TrimRight(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && isBlank(text[end - 1]))
        --end;
    return text.left(end);
}

QString Trim(const QString& text)
{
    return TrimLeft(TrimRight(text));
}

QString UpperCase(const QString& text)
{
    QString out = text;
    // Iterating by non-const reference detaches the copy, so the caller's text stays unchanged.
    for (QChar& c : out)
        c = asciiUpper(c);
    return out;
}

QString LowerCase(const QString& text)
{
    QString out = text;
    for (QChar& c : out)
        c = asciiLower(c);
    return out;
}

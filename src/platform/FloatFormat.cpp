// SPDX-License-Identifier: Apache-2.0
// FormatFloat and FloatToStr. Values are converted to decimal digits once (18 significant
// digits of the extended value, as the platform does) and every rounding works on that digit
// string, so decimal halves such as 2.125 round as written, away from zero.
#include "SysUtils.h"

#include "PatternScan.h"

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace {

using zplatform::isQuote;
using zplatform::quotedLiteral;

constexpr int ExtendedDigits = 18;
constexpr int GeneralDigits = 15;
constexpr long double GeneralFormatLimit = 1e18L;   // fixed patterns give up from here on

// A magnitude as 0.d1d2d3... x 10^exponent; no digits at all means zero.
struct Decimal {
    std::string digits;   // no leading or trailing zeros
    int exponent = 0;
};

void dropTrailingZeros(Decimal& d)
{
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    if (d.digits.empty())
        d.exponent = 0;
}

Decimal toDecimal(long double magnitude)
{
    Decimal d;
    if (magnitude == 0)
        return d;
    char buffer[64];
    // Most values are doubles widened to extended: the same exact number, so the double
    // conversion gives the same digits, many times faster than the extended one.
    const double narrow = static_cast<double>(magnitude);
    const auto [end, ec] =
        static_cast<long double>(narrow) == magnitude
            ? std::to_chars(buffer, buffer + sizeof buffer, narrow, std::chars_format::scientific,
                            ExtendedDigits - 1)
            : std::to_chars(buffer, buffer + sizeof buffer, magnitude,
                            std::chars_format::scientific, ExtendedDigits - 1);
    const std::string_view text(buffer, size_t(end - buffer));   // d.ddd...e+XX
    const size_t e = text.find('e');
    for (char c : text.substr(0, e))
        if (c != '.')
            d.digits += c;
    std::string_view exponent = text.substr(e + 1);
    if (exponent.front() == '+')
        exponent.remove_prefix(1);
    int power = 0;
    std::from_chars(exponent.data(), exponent.data() + exponent.size(), power);
    d.exponent = power + 1;
    dropTrailingZeros(d);
    return d;
}

// Keeps the first `keep` digits, the next one deciding: halves go away from zero.
void roundDigits(Decimal& d, int keep)
{
    if (keep >= int(d.digits.size()))
        return;
    if (keep < 0) {
        d = Decimal{};
        return;
    }
    const bool up = d.digits[size_t(keep)] >= '5';
    d.digits.resize(size_t(keep));
    if (up) {
        while (!d.digits.empty() && d.digits.back() == '9')
            d.digits.pop_back();
        if (d.digits.empty()) {
            d.digits.push_back('1');
            ++d.exponent;
        } else {
            ++d.digits.back();
        }
    }
    dropTrailingZeros(d);
}

QChar digitAt(const Decimal& d, int index)
{
    return index >= 0 && index < int(d.digits.size()) ? QLatin1Char(d.digits[size_t(index)])
                                                       : QLatin1Char('0');
}

// Appends digits [from, to) of the decimal, zeros where it has none.
void appendDigits(QString& out, const Decimal& d, int from, int to)
{
    for (int i = from; i < to; ++i)
        out += digitAt(d, i);
}

QString digitRange(const Decimal& d, int from, int to)
{
    QString out;
    appendDigits(out, d, from, to);
    return out;
}

QString nonFinite(long double value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

QString generalFormat(long double value, const TFormatSettings& settings)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    Decimal d = toDecimal(std::fabs(value));
    roundDigits(d, GeneralDigits);
    if (d.digits.empty())
        return QStringLiteral("0");   // also for negative zero
    const int count = int(d.digits.size());
    const int power = d.exponent - 1;
    QString out;
    out.reserve(24);
    if (value < 0)
        out += QLatin1Char('-');
    if (power >= -5 && power < GeneralDigits) {
        if (d.exponent > 0)
            appendDigits(out, d, 0, d.exponent);
        else
            out += QLatin1Char('0');
        if (count > d.exponent) {
            out += settings.DecimalSeparator;
            appendDigits(out, d, d.exponent, count);
        }
    } else {
        out += digitAt(d, 0);
        if (count > 1) {
            out += settings.DecimalSeparator;
            appendDigits(out, d, 1, count);
        }
        out += QLatin1Char('E');
        out += QString::number(power);
    }
    return out;
}

// "E+", "E-", "e+" or "e-" at `at`.
bool isExponentAt(const QString& text, qsizetype at)
{
    return at + 1 < text.size() && (text[at] == QLatin1Char('E') || text[at] == QLatin1Char('e'))
        && (text[at + 1] == QLatin1Char('+') || text[at + 1] == QLatin1Char('-'));
}

bool isPlaceholder(QChar c)
{
    return c == QLatin1Char('0') || c == QLatin1Char('#');
}

// One section of a number pattern, with the counts that decide rounding and padding.
struct NumberSection {
    QString text;
    int intPlaces = 0;   // digit placeholders before the decimal point
    int minInt = 0;      // of them, from the first "0" on
    int minDec = 0;      // decimals always shown (up to the last "0" after the point)
    int maxDec = 0;      // decimals shown at most
    bool grouping = false;
    bool scientific = false;
    int expDigits = 0;   // "0"s after E+/E-, the minimum exponent digits

    explicit NumberSection(const QString& pattern);
};

NumberSection::NumberSection(const QString& pattern) : text(pattern)
{
    bool afterPoint = false;
    int firstZero = -1;
    for (qsizetype i = 0; i < text.size() && !scientific;) {
        const QChar c = text[i];
        if (isQuote(c)) {
            quotedLiteral(text, i);
            continue;
        }
        if (isExponentAt(text, i)) {
            scientific = true;
            for (i += 2; i < text.size() && text[i] == QLatin1Char('0'); ++i)
                ++expDigits;
            expDigits = qMin(expDigits, 4);
            continue;
        }
        if (isPlaceholder(c) && !afterPoint) {
            if (c == QLatin1Char('0') && firstZero < 0)
                firstZero = intPlaces;
            ++intPlaces;
        } else if (isPlaceholder(c)) {
            ++maxDec;
            if (c == QLatin1Char('0'))
                minDec = maxDec;
        } else if (c == QLatin1Char('.')) {
            afterPoint = true;
        } else if (c == QLatin1Char(',') && !afterPoint) {
            grouping = true;
        }
        ++i;
    }
    minInt = firstZero < 0 ? 0 : intPlaces - firstZero;
    grouping = grouping && !scientific;
}

// The digits a section shows for a magnitude, already rounded and padded.
struct SectionDigits {
    QString integer;    // at least minInt digits, no other leading zeros
    QString fraction;   // between minDec and maxDec digits
    int exponent = 0;   // shown exponent, scientific sections only
};

SectionDigits sectionDigits(const NumberSection& s, long double magnitude)
{
    Decimal d = toDecimal(magnitude);
    SectionDigits out;
    if (s.scientific) {
        roundDigits(d, qMax(s.intPlaces + s.maxDec, 1));
        if (!d.digits.empty()) {
            out.exponent = d.exponent - s.intPlaces;
            d.exponent = s.intPlaces;
        }
    } else {
        roundDigits(d, d.exponent + s.maxDec);
    }
    if (d.exponent > 0 && !d.digits.empty())
        out.integer = digitRange(d, 0, d.exponent);
    if (out.integer.size() < s.minInt)
        out.integer = QString(s.minInt - out.integer.size(), QLatin1Char('0')) + out.integer;
    out.fraction = digitRange(d, d.exponent, d.exponent + s.maxDec);
    while (out.fraction.size() > s.minDec && out.fraction.endsWith(QLatin1Char('0')))
        out.fraction.chop(1);
    return out;
}

bool roundsToZero(const NumberSection& s, long double magnitude)
{
    Decimal d = toDecimal(magnitude);
    if (!s.scientific)
        roundDigits(d, d.exponent + s.maxDec);
    return d.digits.empty();
}

// Writes a section, literals in place: the first integer placeholder also takes the digits the
// pattern has no room for, and grouping follows the digits, not the commas of the pattern.
class SectionWriter {
public:
    SectionWriter(const NumberSection& s, const SectionDigits& digits,
                  const TFormatSettings& settings)
        : s_(s), d_(digits), settings_(settings) {}

    QString write(bool minus);

private:
    void integerDigits(int first, int last);
    void exponent(qsizetype& i);

    const NumberSection& s_;
    const SectionDigits& d_;
    const TFormatSettings& settings_;
    QString out_;
};

void SectionWriter::integerDigits(int first, int last)
{
    const int count = int(d_.integer.size());
    for (int i = qMax(first, 0); i <= last && i < count; ++i) {
        out_ += d_.integer[i];
        const int remaining = count - 1 - i;
        if (s_.grouping && remaining > 0 && remaining % 3 == 0)
            out_ += settings_.ThousandSeparator;
    }
}

void SectionWriter::exponent(qsizetype& i)
{
    out_ += s_.text[i];
    const bool alwaysSign = s_.text[i + 1] == QLatin1Char('+');
    if (d_.exponent < 0)
        out_ += QLatin1Char('-');
    else if (alwaysSign)
        out_ += QLatin1Char('+');
    const QString digits = QString::number(std::abs(d_.exponent));
    out_ += QString(qMax(qsizetype(s_.expDigits) - digits.size(), qsizetype(0)), QLatin1Char('0'))
        + digits;
    for (i += 2; i < s_.text.size() && s_.text[i] == QLatin1Char('0'); ++i) {}
}

QString SectionWriter::write(bool minus)
{
    out_ = minus ? QStringLiteral("-") : QString();
    const int count = int(d_.integer.size());
    int intIndex = 0;
    int fracIndex = 0;
    bool afterPoint = false;
    bool exponentDone = false;
    for (qsizetype i = 0; i < s_.text.size();) {
        const QChar c = s_.text[i];
        if (isQuote(c)) {
            out_ += quotedLiteral(s_.text, i);
            continue;
        }
        if (exponentDone) {
            out_ += c;
        } else if (s_.scientific && isExponentAt(s_.text, i)) {
            exponent(i);
            exponentDone = true;
            continue;
        } else if (isPlaceholder(c) && !afterPoint) {
            const int last = count - s_.intPlaces + intIndex;
            integerDigits(intIndex == 0 ? 0 : last, last);
            ++intIndex;
        } else if (isPlaceholder(c)) {
            if (fracIndex < d_.fraction.size())
                out_ += d_.fraction[fracIndex];
            ++fracIndex;
        } else if (c == QLatin1Char('.')) {
            if (!afterPoint) {
                if (s_.intPlaces == 0)
                    integerDigits(0, count - 1);
                if (!d_.fraction.isEmpty())
                    out_ += settings_.DecimalSeparator;
            }
            afterPoint = true;
        } else if (c != QLatin1Char(',')) {
            out_ += c;
        }
        ++i;
    }
    return out_;
}

// Splits at ";" outside quotes; sections after the third are ignored.
QStringList splitSections(const QString& format)
{
    QStringList sections;
    qsizetype start = 0;
    for (qsizetype i = 0; i < format.size();) {
        if (isQuote(format[i])) {
            quotedLiteral(format, i);
        } else if (format[i] == QLatin1Char(';')) {
            sections << format.mid(start, i - start);
            start = ++i;
        } else {
            ++i;
        }
    }
    sections << format.mid(start);
    return sections.mid(0, 3);
}

}  // namespace

QString FloatToStr(long double value, const TFormatSettings& settings)
{
    return generalFormat(value, settings);
}

QString FormatFloat(const QString& format, long double value, const TFormatSettings& settings)
{
    if (!std::isfinite(value))
        return nonFinite(value);
    const QStringList sections = splitSections(format);
    const NumberSection first(sections[0]);
    const long double magnitude = std::fabs(value);
    if (sections[0].isEmpty() || (!first.scientific && magnitude >= GeneralFormatLimit))
        return generalFormat(value, settings);

    // A value that rounds to zero in the first section is zero: no sign, the zero section.
    const bool zero = roundsToZero(first, magnitude);
    if (zero && sections.size() > 2 && !sections[2].isEmpty()) {
        const NumberSection s(sections[2]);
        return SectionWriter(s, sectionDigits(s, 0), settings).write(false);
    }
    if (!zero && value < 0 && sections.size() > 1 && !sections[1].isEmpty()) {
        const NumberSection s(sections[1]);   // the section writes its own sign, if any
        // The limit holds for the section in use: a fixed negative section after a scientific
        // first one would write every digit of a huge value.
        if (!s.scientific && magnitude >= GeneralFormatLimit)
            return generalFormat(value, settings);
        return SectionWriter(s, sectionDigits(s, magnitude), settings).write(false);
    }
    return SectionWriter(first, sectionDigits(first, magnitude), settings)
        .write(!zero && value < 0);
}

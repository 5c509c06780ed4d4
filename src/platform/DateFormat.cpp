// SPDX-License-Identifier: Apache-2.0
// FormatDateTime: the platform's date-time pattern language. Elements are read without regard
// to case; the am/pm markers come out in the case the pattern gives them.
#include "SysUtils.h"

#include "PatternScan.h"

namespace {

using zplatform::asciiUpper;
using zplatform::isAsciiLetter;
using zplatform::isQuote;
using zplatform::quotedLiteral;

// c, ddddd and t expand to the settings' formats, which could name each other.
constexpr int MaxNesting = 2;

// A position at or past the end leaves an empty rest that matches nothing, so callers can probe
// close to the end of the pattern without a length check.
bool startsWithNoCase(const QString& text, qsizetype at, QLatin1String what)
{
    return QStringView(text).mid(at).startsWith(what, Qt::CaseInsensitive);
}

// Length of the am/pm marker at `at` ("am/pm", "a/p" or "ampm"), 0 when there is none.
int amPmLength(const QString& format, qsizetype at)
{
    if (startsWithNoCase(format, at, QLatin1String("am/pm")))
        return 5;
    if (startsWithNoCase(format, at, QLatin1String("a/p")))
        return 3;
    if (startsWithNoCase(format, at, QLatin1String("ampm")))
        return 4;
    return 0;
}

// Hours are on the twelve-hour clock when the pattern has a marker anywhere, before the hour
// too: some locales write the marker first.
bool twelveHourClock(const QString& format)
{
    // The loop header has no increment because quotedLiteral moves i past the literal itself.
    // Skipping literals whole keeps a quoted "am/pm" from switching the clock.
    for (qsizetype i = 0; i < format.size();) {
        if (isQuote(format[i]))
            quotedLiteral(format, i);
        else if (amPmLength(format, i) > 0)
            return true;
        else
            ++i;
    }
    return false;
}

// Counts neighbouring equal letters without regard to case, so "Mm" is a run of 2. It reads
// format[from] at once, so from must lie inside the pattern.
int runLength(const QString& format, qsizetype from)
{
    const QChar letter = asciiUpper(format[from]);
    qsizetype end = from;
    while (end < format.size() && asciiUpper(format[end]) == letter)
        ++end;
    return int(end - from);
}

// The width is a minimum: 7 at width 3 gives "007", while 123 at width 2 stays "123".
QString padded(int value, int width)
{
    QString digits = QString::number(value);
    if (digits.size() < width)
        digits.prepend(QString(width - digits.size(), QLatin1Char('0')));
    return digits;
}

// Decodes the value once and serves the pattern, and the patterns nested in it, from the same
// fields. The settings are held by reference, so they must outlive the writer.
class DateTimeWriter {
public:
    DateTimeWriter(TDateTime value, const TFormatSettings& settings)
        : value_(value), settings_(settings)
    {
        DecodeDateTime(value, year_, month_, day_, hour_, minute_, second_, msec_);
    }

    void write(const QString& format, QString& out, int depth) const;

private:
    qsizetype element(const QString& format, qsizetype i, QChar token, QString& out,
                      int depth, bool twelveHour) const;
    qsizetype amPm(const QString& format, qsizetype i, QString& out) const;
    void nested(const QString& format, QString& out, int depth) const;

    // Kept beside the decoded fields because the weekday names need the whole value for DayOfWeek.
    TDateTime value_;
    const TFormatSettings& settings_;
    int year_, month_, day_, hour_, minute_, second_, msec_;
};

// The top pattern runs at depth 0, so expansions are written at depths 1 and 2, and one asked for
// at depth 2 adds nothing. That ends the recursion when, say, ShortDateFormat itself contains "c".
void DateTimeWriter::nested(const QString& format, QString& out, int depth) const
{
    if (depth < MaxNesting)
        write(format, out, depth + 1);
}

qsizetype DateTimeWriter::amPm(const QString& format, qsizetype i, QString& out) const
{
    // Noon counts as pm and midnight as am. The slash forms copy letters from the pattern, so at
    // 15:00 "AM/PM" skips 3 characters and gives "PM".
    const bool pm = hour_ >= 12;
    switch (amPmLength(format, i)) {
    case 5: out += format.mid(pm ? i + 3 : i, 2); return i + 5;
    case 3: out += format.mid(pm ? i + 2 : i, 1); return i + 3;
    case 4: out += pm ? settings_.TimePMString : settings_.TimeAMString; return i + 4;
    // An "a" that opens no marker is copied as text; moving one character on keeps the caller's
    // loop advancing.
    default: out += format[i]; return i + 1;
    }
}

// Writes the element of letter `token` that starts at `i`; returns the index past it.
qsizetype DateTimeWriter::element(const QString& format, qsizetype i, QChar token, QString& out,
                                  int depth, bool twelveHour) const
{
    const int count = runLength(format, i);
    switch (token.unicode()) {
    case 'Y':
        out += count <= 2 ? padded(year_ % 100, 2) : padded(year_, 4);
        break;
    case 'M':
        if (count <= 2)
            out += padded(month_, count);
        else
            out += (count == 3 ? settings_.ShortMonthNames : settings_.LongMonthNames)
                       .value(month_ - 1);
        break;
    // DayOfWeek gives 1 for Sunday, so index 0 of both name lists has to be Sunday.
    case 'D':
        if (count <= 2)
            out += padded(day_, count);
        else if (count <= 4)
            out += (count == 3 ? settings_.ShortDayNames : settings_.LongDayNames)
                       .value(DayOfWeek(value_) - 1);
        else
            nested(settings_.ShortDateFormat, out, depth);
        break;
    case 'H': {
        int hour = hour_;
        // Hours 0 and 12 both become 12, and 13 becomes 1.
        if (twelveHour)
            hour = hour % 12 == 0 ? 12 : hour % 12;
        out += padded(hour, qMin(count, 2));
        break;
    }
    case 'N': out += padded(minute_, qMin(count, 2)); break;
    case 'S': out += padded(second_, qMin(count, 2)); break;
    // Milliseconds are padded, not scaled to a fraction: 7 gives "7" for "z" and "007" for "zzz".
    case 'Z': out += padded(msec_, qMin(count, 3)); break;
    case 'T': nested(count == 1 ? settings_.ShortTimeFormat : settings_.LongTimeFormat, out, depth); break;
    case 'C':
        nested(settings_.ShortDateFormat, out, depth);
        // At exact midnight the time and its leading space are left out.
        if (hour_ != 0 || minute_ != 0 || second_ != 0 || msec_ != 0) {
            out += QLatin1Char(' ');
            nested(settings_.LongTimeFormat, out, depth);
        }
        break;
    default:
        out += format[i];
        return i + 1;
    }
    // The whole run is consumed even where the padding was capped, so "hhhh" writes one hour.
    return i + count;
}

// The clock choice and the last letter are local to each call, so a nested pattern settles its
// own: in "h t", a marker inside ShortTimeFormat does not change the outer hour.
void DateTimeWriter::write(const QString& format, QString& out, int depth) const
{
    // Once per pattern, not per hour element: it scans the whole pattern.
    const bool twelveHour = twelveHourClock(format);
    QChar lastToken;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (isQuote(c)) {
            out += quotedLiteral(format, i);
        } else if (c == QLatin1Char('/')) {
            out += settings_.DateSeparator;
            ++i;
        } else if (c == QLatin1Char(':')) {
            out += settings_.TimeSeparator;
            ++i;
        } else if (!isAsciiLetter(c)) {
            out += c;
            ++i;
        } else {
            // Only letters count as the previous element: "hh:mm" and "h mm" give minutes.
            QChar token = asciiUpper(c);
            if (token == QLatin1Char('M') && lastToken == QLatin1Char('H'))
                token = QLatin1Char('N');
            // The changed token is stored, so in "h:m m" the first m is minutes and the second,
            // which now follows N, is the month. Without an hour before it, as in "mm:ss", m is
            // the month too.
            lastToken = token;
            i = token == QLatin1Char('A') ? amPm(format, i, out)
                                          : element(format, i, token, out, depth, twelveHour);
        }
    }
}

}  // namespace

QString FormatDateTime(const QString& format, TDateTime value, const TFormatSettings& settings)
{
    QString out;
    DateTimeWriter(value, settings).write(format.isEmpty() ? QStringLiteral("c") : format, out, 0);
    return out;
}

QString DateToStr(TDateTime value, const TFormatSettings& settings)
{
    // An empty ShortDateFormat is read as "c" by FormatDateTime, which can then add the time.
    return FormatDateTime(settings.ShortDateFormat, value, settings);
}

QString DateTimeToStr(TDateTime value, const TFormatSettings& settings)
{
    return FormatDateTime(QStringLiteral("c"), value, settings);
}

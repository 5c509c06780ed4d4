// SPDX-License-Identifier: Apache-2.0
#include "DateTime.h"

#include "Exceptions.h"

#include <cmath>
#include <cstdlib>

// Converts between calendar fields, Qt's date types and the day-count double. A TDateTime is read
// through toStamp, which rounds it to whole milliseconds and splits the day from the time of day;
// dates are built through Julian day numbers. The Try encoders report bad input with false, which
// EncodeDate and EncodeTime turn into EConvertError.
const QString SDateEncodeError = QStringLiteral("Invalid argument to date encode");
const QString STimeEncodeError = QStringLiteral("Invalid argument to time encode");

namespace {

constexpr qint64 JulianDayOfEpoch = 2415019;   // 1899-12-30
constexpr qint64 MSecsPerDayInt = 86400000;

struct Stamp {
    qint64 day;    // days since the epoch, truncated toward zero as the platform does
    qint64 msec;   // milliseconds into that day
};

// Rounds to the millisecond first, so 0.99999999 is the next midnight and not 23:59:59.999.
Stamp toStamp(TDateTime value)
{
    const qint64 total = std::llround(value * MSecsPerDay);
    // llabs keeps the time counting forward below zero: -1.25 is -108000000 ms, which gives day -1
    // and 21600000 ms, 06:00.
    return {total / MSecsPerDayInt, std::llabs(total) % MSecsPerDayInt};
}

}  // namespace

bool IsLeapYear(int year)
{
    return (year % 4 == 0) && (year % 100 != 0 || year % 400 == 0);
}

int DaysInAMonth(int year, int month)
{
    static constexpr int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

bool TryEncodeDate(int year, int month, int day, TDateTime& result)
{
    // A month outside 1..12 needs no test of its own: DaysInAMonth returns 0 for it, so no day
    // passes. On failure `result` is left as it was.
    if (year < 1 || year > 9999 || day < 1 || day > DaysInAMonth(year, month))
        return false;
    result = double(QDate(year, month, day).toJulianDay() - JulianDayOfEpoch);
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime result = 0;
    if (!TryEncodeDate(year, month, day, result))
        throw EConvertError(SDateEncodeError);
    return result;
}

bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& result)
{
    if (hour < 0 || hour > 23 || min < 0 || min > 59 || sec < 0 || sec > 59 || msec < 0 || msec > 999)
        return false;
    // Only the fraction: 06:00 gives 0.25. To join it to a date before the epoch, subtract it from
    // the day instead of adding it.
    result = (hour * 3600000.0 + min * 60000.0 + sec * 1000.0 + msec) / MSecsPerDay;
    return true;
}

TDateTime EncodeTime(int hour, int min, int sec, int msec)
{
    TDateTime result = 0;
    if (!TryEncodeTime(hour, min, sec, msec, result))
        throw EConvertError(STimeEncodeError);
    return result;
}

void DecodeDate(TDateTime value, int& year, int& month, int& day)
{
    QDate::fromJulianDay(toStamp(value).day + JulianDayOfEpoch).getDate(&year, &month, &day);
}

void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec)
{
    qint64 ms = toStamp(value).msec;
    hour = int(ms / 3600000);
    ms %= 3600000;
    min = int(ms / 60000);
    ms %= 60000;
    sec = int(ms / 1000);
    msec = int(ms % 1000);
}

void DecodeDateTime(TDateTime value, int& year, int& month, int& day,
                    int& hour, int& min, int& sec, int& msec)
{
    // Both calls round the same value alike, so date and time agree when the rounding carries into
    // another day.
    DecodeDate(value, year, month, day);
    DecodeTime(value, hour, min, sec, msec);
}

// Day 0 is a Saturday, 6 for QDate, and 6 % 7 + 1 gives 7; a Sunday gives 7 % 7 + 1 = 1.
int DayOfWeek(TDateTime value)
{
    // QDate counts Monday as 1 and Sunday as 7; the platform counts Sunday as 1.
    return QDate::fromJulianDay(toStamp(value).day + JulianDayOfEpoch).dayOfWeek() % 7 + 1;
}

TDateTime DateOf(TDateTime value)
{
    return double(toStamp(value).day);
}

TDateTime TimeOf(TDateTime value)
{
    // Not negative even before the epoch, so DateOf plus TimeOf does not rebuild such a value:
    // -1.25 splits into -1 and 0.25.
    return double(toStamp(value).msec) / MSecsPerDay;
}

TDateTime Now()
{
    return QDateTimeToDateTime(QDateTime::currentDateTime());
}

TDateTime Date()
{
    return DateOf(Now());
}

// Reads the clock anew, so Date() and Time() called in turn around midnight can belong to
// different days; split one Now() when both are needed.
TDateTime Time()
{
    return TimeOf(Now());
}

QDateTime DateTimeToQDateTime(TDateTime value)
{
    const Stamp s = toStamp(value);
    return QDateTime(QDate::fromJulianDay(s.day + JulianDayOfEpoch),
                     QTime::fromMSecsSinceStartOfDay(int(s.msec)));
}

TDateTime QDateTimeToDateTime(const QDateTime& value)
{
    const double day = double(value.date().toJulianDay() - JulianDayOfEpoch);
    const double time = value.time().msecsSinceStartOfDay() / MSecsPerDay;
    // Before the epoch the fraction still counts forward from midnight: -1.25 is 29 Dec 06:00.
    return day < 0 ? day - time : day + time;
}

QDate DateTimeToQDate(TDateTime value)
{
    return QDate::fromJulianDay(toStamp(value).day + JulianDayOfEpoch);
}

TDateTime QDateToDateTime(const QDate& value)
{
    return double(value.toJulianDay() - JulianDayOfEpoch);
}

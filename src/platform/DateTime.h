// SPDX-License-Identifier: Apache-2.0
// TDateTime: days since 30 December 1899 as a double, the time of day as the fraction
// (day 0 is 1899-12-30 00:00, 1.5 is 1899-12-31 12:00; negative values count back, the
// fraction still being the time of day). Encoding outside years 1..9999, hours 0-23,
// minutes and seconds 0-59 or milliseconds 0-999 raises EConvertError with the platform's
// messages. All functions are pure and thread-safe except Now/Date/Time, which read the clock.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <cstdint>

using TDateTime = double;

// Earliest and latest valid values (0001-01-01 and 9999-12-31 23:59:59.999).
constexpr TDateTime MinDateTime = -693593.0;
constexpr TDateTime MaxDateTime = 2958465.99999999;
constexpr double MSecsPerDay = 86400000.0;

extern const QString SDateEncodeError;   // "Invalid argument to date encode"
extern const QString STimeEncodeError;   // "Invalid argument to time encode"

bool IsLeapYear(int year);
int DaysInAMonth(int year, int month);   // 0 for a month outside 1..12

bool TryEncodeDate(int year, int month, int day, TDateTime& result);
TDateTime EncodeDate(int year, int month, int day);
bool TryEncodeTime(int hour, int min, int sec, int msec, TDateTime& result);
TDateTime EncodeTime(int hour, int min, int sec, int msec);

void DecodeDate(TDateTime value, int& year, int& month, int& day);
void DecodeTime(TDateTime value, int& hour, int& min, int& sec, int& msec);
void DecodeDateTime(TDateTime value, int& year, int& month, int& day,
                    int& hour, int& min, int& sec, int& msec);

int DayOfWeek(TDateTime value);   // 1 = Sunday .. 7 = Saturday
TDateTime DateOf(TDateTime value);   // the date part (time 00:00)
TDateTime TimeOf(TDateTime value);   // the time of day as a fraction in [0, 1)

TDateTime Now();
TDateTime Date();
TDateTime Time();

// Wall-clock conversions: no time zone is applied in either direction.
QDateTime DateTimeToQDateTime(TDateTime value);
TDateTime QDateTimeToDateTime(const QDateTime& value);
QDate DateTimeToQDate(TDateTime value);
TDateTime QDateToDateTime(const QDate& value);

// SPDX-License-Identifier: Apache-2.0
// Formatting and parsing of dates, times and numbers in the platform's pattern languages,
// and the small string helpers the system takes for granted. Each function takes the regional
// settings it uses, the process settings by default. Conversions that fail raise EConvertError
// with the platform's messages; the Try forms return false instead. Pure and thread-safe.
#pragma once

#include "DateTime.h"
#include "FormatSettings.h"

#include <QString>

// Date-time patterns: d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz am/pm a/p
// "/" ":" quoted literals; "m" right after an hour element means minutes. Also c (short date
// and long time), ddddd (short date), t/tt (short/long time).
QString FormatDateTime(const QString& format, TDateTime value,
                       const TFormatSettings& settings = FormatSettings());
QString DateToStr(TDateTime value, const TFormatSettings& settings = FormatSettings());
QString DateTimeToStr(TDateTime value, const TFormatSettings& settings = FormatSettings());

// Number patterns: 0 # . , E+ E- e+ e- quoted literals, up to three ";" sections
// (positive;negative;zero). Halves round away from zero at the last digit shown.
QString FormatFloat(const QString& format, long double value,
                    const TFormatSettings& settings = FormatSettings());
// General format, at most 15 significant digits; scientific below 1e-5 or above 15 digits.
QString FloatToStr(long double value, const TFormatSettings& settings = FormatSettings());

// Parsing under the short date format (day, month and year order taken from it; the date
// separator of the settings; two-digit years in the platform's century window).
bool TryStrToDate(const QString& text, TDateTime& result,
                  const TFormatSettings& settings = FormatSettings());
TDateTime StrToDate(const QString& text, const TFormatSettings& settings = FormatSettings());
// A year typed with one or two digits is put in the century window: the century that brings
// it within TwoDigitYearCenturyWindow years before or after currentYear (pivot inclusive).
constexpr int TwoDigitYearCenturyWindow = 50;
int ExpandTwoDigitYear(int year, int currentYear);
bool TryStrToFloat(const QString& text, long double& result,
                   const TFormatSettings& settings = FormatSettings());
long double StrToFloat(const QString& text, const TFormatSettings& settings = FormatSettings());
// Strict decimal 32-bit integer: optional sign and digits, surrounding blanks allowed.
bool TryStrToInt(const QString& text, int& result);
int StrToInt(const QString& text);
QString IntToStr(qint64 value);

// Removes U+0000..U+0020 at both ends / at the start / at the end.
QString Trim(const QString& text);
QString TrimLeft(const QString& text);
QString TrimRight(const QString& text);
// Changes only a-z / A-Z; every other character stays as it is.
QString UpperCase(const QString& text);
QString LowerCase(const QString& text);

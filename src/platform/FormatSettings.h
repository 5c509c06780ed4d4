// SPDX-License-Identifier: Apache-2.0
// TFormatSettings: the regional settings every formatting and parsing function reads.
// The process set (FormatSettings()) comes from the environment's locale or, when that names
// none (C or POSIX: cron, systemd), from the suite's own es_CO; a program whose configuration
// names one fixes it once at start (FijarRegional), before any other thread reads it. Tests and
// callers that must not depend on the machine build one explicitly (ColombianSpanish(),
// English()). A settings object is a plain value; the library never changes the process set.
#pragma once

#include <QChar>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <optional>

struct TFormatSettings {
    QChar DecimalSeparator = QLatin1Char('.');
    QChar ThousandSeparator = QLatin1Char(',');
    QChar DateSeparator = QLatin1Char('/');
    QChar TimeSeparator = QLatin1Char(':');
    QString ShortDateFormat = QStringLiteral("dd/mm/yyyy");   // platform pattern language
    QString ShortTimeFormat = QStringLiteral("hh:nn");
    QString LongTimeFormat = QStringLiteral("hh:nn:ss");
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
    QStringList ShortMonthNames;   // 12 entries, January first
    QStringList LongMonthNames;
    QStringList ShortDayNames;     // 7 entries, Sunday first
    QStringList LongDayNames;

    // Settings as a platform would derive them from a Qt locale. Qt's date and time patterns
    // are translated to the platform's pattern language; the C locale gives English().
    static TFormatSettings FromLocale(const QLocale& locale);
    static TFormatSettings ColombianSpanish();   // "," decimals, "." thousands, dd/mm/yyyy
    static TFormatSettings English();            // "." decimals, "," thousands, m/d/yyyy
};

// The process settings: the environment's locale (see above) until FijarRegional.
const TFormatSettings& FormatSettings();

// The locale a regional name gives ("es_CO", "es_CO.UTF-8", "es-CO"); empty for C, POSIX and
// names Qt does not know.
std::optional<QLocale> LocaleNombrado(const QString& nombre);
// The environment's locale as Qt reads it (LC_ALL, LC_NUMERIC, LANG), es_CO when it names none.
QLocale LocaleDelEntorno();
// Replaces the process settings and Qt's default locale (the texts of messages). Start-up only:
// no other thread may be reading FormatSettings() meanwhile.
void FijarRegional(const QLocale& locale);
// The locale the process settings come from (for the summary and --verbose).
QLocale RegionalDelProceso();

// TFormatSettings: the regional settings every formatting and parsing function reads.
// The process set is read once from the process locale (FormatSettings()); tests and callers
// that must not depend on the machine build one explicitly (ColombianSpanish(), English()).
// A settings object is a plain value; the process set is never changed by the library.
#pragma once

#include <QChar>
#include <QLocale>
#include <QString>
#include <QStringList>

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

// The process settings, read from the process locale on first use.
const TFormatSettings& FormatSettings();

// SPDX-License-Identifier: Apache-2.0
#include "FormatSettings.h"

#include "PatternScan.h"

#include <QRegularExpression>

namespace {

using zplatform::isAsciiLetter;

int runLength(const QString& text, qsizetype from)
{
    qsizetype end = from;
    while (end < text.size() && text[end] == text[from])
        ++end;
    return int(end - from);
}

// Bidirectional marks and other format characters carry no meaning in a pattern.
bool isFormatMark(QChar c)
{
    return c.category() == QChar::Other_Format;
}

// The separator of a Qt pattern: the character right after the first run of one of `letters`
// (outside quotes), when it is punctuation or a blank; `fallback` otherwise.
QChar separatorAfter(const QString& qtPattern, QLatin1String letters, QChar fallback)
{
    bool quoted = false;
    for (qsizetype i = 0; i < qtPattern.size(); ++i) {
        const QChar c = qtPattern[i];
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
        } else if (!quoted && QString(letters).contains(c)) {
            while (i < qtPattern.size() && qtPattern[i] == c)
                ++i;
            while (i < qtPattern.size() && isFormatMark(qtPattern[i]))
                ++i;
            if (i == qtPattern.size())
                return fallback;
            const QChar next = qtPattern[i];
            return next.isLetterOrNumber() || next == QLatin1Char('\'') ? fallback : next;
        }
    }
    return fallback;
}

// Appends a character that must come out as itself in the platform's pattern language.
void appendLiteral(QString& out, QChar c)
{
    const bool meaningful = isAsciiLetter(c) || c == QLatin1Char('/') || c == QLatin1Char(':')
        || c == QLatin1Char('"') || c == QLatin1Char('\'');
    if (!meaningful)
        out += c;
    else if (c == QLatin1Char('"'))
        out += QLatin1String("'\"'");
    else
        out += QLatin1Char('"') + QString(c) + QLatin1Char('"');
}

// Qt's element for a run of `count` letters `c`, in the platform's language.
QString translateElement(QChar c, int count)
{
    auto capped = [](const char* one, const char* two, int n) {
        return QLatin1String(n == 1 ? one : two);
    };
    switch (c.unicode()) {
    case 'd': return QString(QLatin1Char('d')).repeated(qMin(count, 4));
    case 'M': case 'L': return QString(QLatin1Char('m')).repeated(qMin(count, 4));
    // Four-digit years always: typed dates have four, and a short "yy" of the locale data
    // ("1/01/26" under es_CO) would show a date unlike the one the user typed.
    case 'y': return QLatin1String("yyyy");
    case 'h': case 'H': return capped("h", "hh", count);
    case 'm': return capped("n", "nn", count);   // Qt's minutes
    case 's': return capped("s", "ss", count);
    case 'z': return capped("z", "zzz", count);
    default: return QString();
    }
}

// Translates a Qt date or time pattern: `separator` becomes the platform's "/" (date) or ":"
// (time) element, Qt's quoted text and unknown letters become quoted literals.
QString translatePattern(const QString& qt, QChar separator, QChar element)
{
    QString out;
    for (qsizetype i = 0; i < qt.size();) {
        const QChar c = qt[i];
        if (c == QLatin1Char('\'')) {
            qsizetype end = i + 1;
            if (end < qt.size() && qt[end] == QLatin1Char('\'')) {   // '' is one quote
                appendLiteral(out, c);
                i += 2;
                continue;
            }
            while (end < qt.size() && qt[end] != QLatin1Char('\''))
                appendLiteral(out, qt[end++]);
            i = end + 1;
        } else if (isFormatMark(c)) {
            ++i;
        } else if (c == QLatin1Char('t')) {   // the zone, with the brackets some locales put round it
            i += runLength(qt, i);
            if (out.endsWith(QLatin1Char('(')) && i < qt.size() && qt[i] == QLatin1Char(')')) {
                out.chop(1);
                ++i;
            }
        } else if (c == QLatin1Char('A') || c == QLatin1Char('a')) {   // "AP", "ap", "A", "a"
            out += QLatin1String("ampm");
            i += i + 1 < qt.size() && qt[i + 1].toUpper() == QLatin1Char('P') ? 2 : 1;
        } else if (QStringLiteral("dMLyhHmsz").contains(c)) {
            const int count = runLength(qt, i);
            out += translateElement(c, count);
            i += count;
        } else if (c == separator) {
            out += element;
            ++i;
        } else {
            appendLiteral(out, c);
            ++i;
        }
    }
    return out.trimmed();
}

// The short date keeps only what the date parser reads back: day, month and year elements with
// the separator between them (a locale's blank between two elements becomes the separator, as in
// kkj_CM's "31/01 2026"), and a closing separator only when nothing else follows the year (ko_KR's
// "2024. 2. 29."); other literals (bg_BG's "г.") are left out.
QString shortDateReadBack(const QString& translated)
{
    QString out;
    QString gap;            // what stands since the last element
    bool literal = false;   // the gap held text that is left out
    for (qsizetype i = 0; i < translated.size();) {
        const QChar c = translated[i];
        if (QStringLiteral("dmy").contains(c)) {
            if (!out.isEmpty())
                out += gap.contains(QLatin1Char('/')) ? gap : QStringLiteral("/");
            const int count = runLength(translated, i);
            out += translated.mid(i, count);
            i += count;
            gap.clear();
            literal = false;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype end = translated.indexOf(c, i + 1);
            i = end < 0 ? translated.size() : end + 1;
            literal = true;
        } else {
            if (c == QLatin1Char('/') || c == QLatin1Char(' '))
                gap += c;
            else
                literal = true;
            ++i;
        }
    }
    if (!literal && gap.trimmed() == QLatin1String("/"))
        out += gap;
    return out.trimmed();
}

QStringList monthNames(const QLocale& locale, QLocale::FormatType type)
{
    QStringList names;
    for (int month = 1; month <= 12; ++month)
        names << locale.monthName(month, type);
    return names;
}

// Qt counts Monday as 1 and Sunday as 7; the platform's lists start on Sunday.
QStringList dayNames(const QLocale& locale, QLocale::FormatType type)
{
    QStringList names{locale.dayName(7, type)};
    for (int day = 1; day <= 6; ++day)
        names << locale.dayName(day, type);
    return names;
}

}  // namespace

TFormatSettings TFormatSettings::FromLocale(const QLocale& locale)
{
    // Qt's C locale writes dates with month names, which no short date format of the platform
    // does; it stands for the POSIX default, which is English.
    if (locale.language() == QLocale::C)
        return English();

    TFormatSettings s;
    s.DecimalSeparator = locale.decimalPoint().front();
    s.ThousandSeparator = locale.groupSeparator().isEmpty() ? QChar(QLatin1Char(' '))
                                                            : locale.groupSeparator().front();
    const QString qtDate = locale.dateFormat(QLocale::ShortFormat);
    const QString qtShortTime = locale.timeFormat(QLocale::ShortFormat);
    s.DateSeparator = separatorAfter(qtDate, QLatin1String("dMLy"), QLatin1Char('/'));
    s.TimeSeparator = separatorAfter(qtShortTime, QLatin1String("hH"), QLatin1Char(':'));
    s.ShortDateFormat =
        shortDateReadBack(translatePattern(qtDate, s.DateSeparator, QLatin1Char('/')));
    s.ShortTimeFormat = translatePattern(qtShortTime, s.TimeSeparator, QLatin1Char(':'));
    s.LongTimeFormat = translatePattern(locale.timeFormat(QLocale::LongFormat), s.TimeSeparator,
                                        QLatin1Char(':'));
    s.TimeAMString = locale.amText();
    s.TimePMString = locale.pmText();
    s.ShortMonthNames = monthNames(locale, QLocale::ShortFormat);
    s.LongMonthNames = monthNames(locale, QLocale::LongFormat);
    s.ShortDayNames = dayNames(locale, QLocale::ShortFormat);
    s.LongDayNames = dayNames(locale, QLocale::LongFormat);
    return s;
}

// Fixed tables, so that results never depend on the Qt version's locale data.
TFormatSettings TFormatSettings::ColombianSpanish()
{
    TFormatSettings s;
    s.DecimalSeparator = QLatin1Char(',');
    s.ThousandSeparator = QLatin1Char('.');
    s.DateSeparator = QLatin1Char('/');
    s.TimeSeparator = QLatin1Char(':');
    s.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    s.ShortTimeFormat = QStringLiteral("hh:nn");
    s.LongTimeFormat = QStringLiteral("hh:nn:ss");
    s.TimeAMString = QStringLiteral("a. m.");
    s.TimePMString = QStringLiteral("p. m.");
    s.ShortMonthNames = QStringList{"ene", "feb", "mar", "abr", "may", "jun",
                                    "jul", "ago", "sept", "oct", "nov", "dic"};
    s.LongMonthNames = QStringList{"enero", "febrero", "marzo", "abril", "mayo", "junio", "julio",
                                   "agosto", "septiembre", "octubre", "noviembre", "diciembre"};
    s.ShortDayNames = QStringList{"dom", "lun", "mar", QString::fromUtf8("mié"), "jue", "vie",
                                  QString::fromUtf8("sáb")};
    s.LongDayNames = QStringList{"domingo", "lunes", "martes", QString::fromUtf8("miércoles"),
                                 "jueves", "viernes", QString::fromUtf8("sábado")};
    return s;
}

TFormatSettings TFormatSettings::English()
{
    TFormatSettings s;
    s.DecimalSeparator = QLatin1Char('.');
    s.ThousandSeparator = QLatin1Char(',');
    s.DateSeparator = QLatin1Char('/');
    s.TimeSeparator = QLatin1Char(':');
    s.ShortDateFormat = QStringLiteral("m/d/yyyy");
    s.ShortTimeFormat = QStringLiteral("hh:nn");
    s.LongTimeFormat = QStringLiteral("hh:nn:ss");
    s.TimeAMString = QStringLiteral("AM");
    s.TimePMString = QStringLiteral("PM");
    s.ShortMonthNames = QStringList{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    s.LongMonthNames = QStringList{"January", "February", "March", "April", "May", "June", "July",
                                   "August", "September", "October", "November", "December"};
    s.ShortDayNames = QStringList{"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    s.LongDayNames = QStringList{"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday",
                                 "Friday", "Saturday"};
    return s;
}

namespace {

struct TRegionalProceso {
    QLocale locale;
    TFormatSettings settings;
};

TRegionalProceso& Proceso()
{
    static TRegionalProceso proceso = [] {
        const QLocale locale = LocaleDelEntorno();
        return TRegionalProceso{locale, TFormatSettings::FromLocale(locale)};
    }();
    return proceso;
}

}  // namespace

const TFormatSettings& FormatSettings()
{
    return Proceso().settings;
}

std::optional<QLocale> LocaleNombrado(const QString& nombre)
{
    // "es_CO.UTF-8@euro": the encoding and the modifier say nothing about the regional settings.
    const QString base = nombre.trimmed().section(QRegularExpression(QStringLiteral("[.@]")), 0, 0);
    if (base.isEmpty())
        return std::nullopt;
    const QLocale locale(base);
    if (locale.language() == QLocale::C)
        return std::nullopt;
    return locale;
}

QLocale LocaleDelEntorno()
{
    const QLocale sistema = QLocale::system();
    if (sistema.language() != QLocale::C)
        return sistema;
    return QLocale(QLocale::Spanish, QLocale::Colombia);
}

void FijarRegional(const QLocale& locale)
{
    TRegionalProceso& proceso = Proceso();
    proceso.locale = locale;
    proceso.settings = TFormatSettings::FromLocale(locale);
    QLocale::setDefault(locale);
}

QLocale RegionalDelProceso()
{
    return Proceso().locale;
}

// SPDX-License-Identifier: Apache-2.0
#include "Variant.h"

#include "Exceptions.h"
#include "SysUtils.h"

#include <QDateTime>
#include <QMetaType>
#include <QTime>

#include <cmath>
#include <limits>

namespace {

// Holds one value under a kind tag and converts it, compares it and exchanges it with QVariant.
// Constructors and from... functions set kind_ and the member that goes with it: i_ for signed
// integers and Currency, u_ for unsigned ones, f_, d_ or b_, s_ for text, a_ for arrays. The first
// five share a union, so a reader must pick the member by kind_. Values that change kind pass
// through numberOrThrow as long double, then through roundToInteger and checkedIntegral when an
// integer is wanted; asType and Compare build on these. Unconvertible values end in throwCast,
// range errors in throwOverflow.
const QString SInvalidVarCast = QStringLiteral("Could not convert variant of type (%1) into type (%2)");
const QString SVarOverflow = QStringLiteral("Variant overflow");
const QString SVarInvalidOp = QStringLiteral("Invalid variant operation");
const QString SVarArrayBounds = QStringLiteral("Variant or safe array index out of bounds");

// Currency is kept in i_ as a count of ten-thousandths; multiply to enter that form, divide to
// leave it.
constexpr long double CurrencyScale = 10000.0L;

[[noreturn]] void throwOverflow()
{
    throw EVariantError(SVarOverflow);
}

// Halves to even, as the platform rounds a float that becomes an integer.
long double roundToInteger(long double value)
{
    // nearbyint follows the thread's current rounding mode, which by default is to nearest with
    // ties to even: 2.5 gives 2 and 3.5 gives 4. Code that changes the mode changes these results
    // too.
    return std::nearbyint(value);
}

// The check comes before the cast because casting a floating value that T cannot hold is
// undefined. The cast itself truncates, so callers with a fraction must round first. For int8_t,
// 127 passes and 128 raises.
template <typename T>
T checkedIntegral(long double value)
{
    // Written as a negated "inside the range" so that NaN, for which both comparisons are false,
    // raises as well.
    if (!(value >= static_cast<long double>(std::numeric_limits<T>::min())
          && value <= static_cast<long double>(std::numeric_limits<T>::max())))
        throwOverflow();
    return static_cast<T>(value);
}

// Currency text built digit by digit: no exponent, no rounding, trailing zeros dropped.
QString currencyToText(int64_t scaled, const TFormatSettings& settings)
{
    const bool negative = scaled < 0;
    // Negated as unsigned, since the lowest int64_t has no positive counterpart and negating it as
    // signed would overflow.
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(scaled) : static_cast<uint64_t>(scaled);
    QString text = QString::number(magnitude / 10000);
    // Padding to four digits keeps the leading zeros of the fraction: 10500 splits into 1 and
    // "0500", which is trimmed to "05" and gives 1.05. Without it the text would be 1.5.
    QString fraction = QStringLiteral("%1").arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    // For a whole amount the loop has removed all four zeros, so 20000 becomes "2" with no
    // separator.
    if (!fraction.isEmpty())
        text += settings.DecimalSeparator + fraction;
    return negative ? QLatin1Char('-') + text : text;
}

// A time of day "h:n[:s[.z]]" with an optional AM/PM mark, in the settings' time separator.
bool tryParseTime(QString text, const TFormatSettings& settings, TDateTime& result)
{
    int hourShift = -1;   // -1: 24-hour clock
    text = Trim(text);
    // Cuts the mark off the end of text and records the hours to add. An empty mark must be
    // skipped, because every text ends with the empty string and hourShift would then switch to
    // the 12-hour rules.
    auto stripMark = [&](const QString& mark, int shift) {
        if (!mark.isEmpty() && text.endsWith(mark, Qt::CaseInsensitive)) {
            text = Trim(text.left(text.size() - mark.size()));
            hourShift = shift;
        }
    };
    stripMark(settings.TimeAMString, 0);
    stripMark(settings.TimePMString, 12);
    const QStringList parts = text.split(settings.TimeSeparator);
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    int values[4] = {0, 0, 0, 0};
    // The last part may carry milliseconds after the decimal separator: with ":" and ".",
    // "10:20:30.250" gives the fields 10, 20, 30 and 250. A second decimal separator makes five
    // fields and is refused below.
    const QStringList secMsec = parts.size() == 3 ? parts[2].split(settings.DecimalSeparator) : QStringList();
    const QStringList fields = QStringList{parts[0], parts[1]} + secMsec;
    if (fields.size() > 4)
        return false;
    // Fields that are absent keep their 0, so "10:20" means 10:20:00.000. An empty field, as in
    // "10:", fails the whole text.
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (fields[i].isEmpty() || !TryStrToInt(fields[i], values[i]) || values[i] < 0)
            return false;
    }
    if (hourShift >= 0) {
        if (values[0] < 1 || values[0] > 12)
            return false;
        // On the 12-hour clock 12 stands for 0 before the shift: 12 AM is 0, 12 PM is 12 and 3 PM
        // is 15.
        values[0] = values[0] % 12 + hourShift;
    }
    return TryEncodeTime(values[0], values[1], values[2], values[3], result);
}

// Date, date and time, or time alone, as the platform reads a date-time text.
bool tryParseDateTime(const QString& raw, const TFormatSettings& settings, TDateTime& result)
{
    const QString text = Trim(raw);
    // The whole text is tried as a date first; the split at a blank comes only after that fails.
    if (TryStrToDate(text, result, settings))
        return true;
    const qsizetype blank = text.indexOf(QLatin1Char(' '));
    if (blank < 0)
        return tryParseTime(text, settings, result);
    TDateTime datePart = 0;
    TDateTime timePart = 0;
    if (!TryStrToDate(text.left(blank), datePart, settings)
        || !tryParseTime(text.mid(blank + 1), settings, timePart))
        return false;
    // The time is the fraction's size and always runs away from zero, so before day 0 it is
    // subtracted: day -2 at 06:00 is -2.25, whereas adding would give -1.75, another day.
    result = datePart < 0 ? datePart - timePart : datePart + timePart;
    return true;
}

bool tryParseBool(const QString& raw, const TFormatSettings& settings, bool& result)
{
    const QString text = Trim(raw);
    // The comma stores the value in result and then returns true for "it was read". The False case
    // below therefore also returns true. The two words are fixed English, whatever the settings.
    if (text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return result = true, true;
    if (text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return result = false, true;
    // Text that is neither word counts as a number, with nonzero as true: "0" is false and "2" is
    // true.
    long double number = 0;
    if (!TryStrToFloat(text, number, settings))
        return false;
    result = number != 0;
    return true;
}

}  // namespace

// ---- construction -------------------------------------------------------------------------

Variant::Variant(bool value) noexcept : kind_(Kind::Boolean) { b_ = value; }
// Signed values widen into i_ with their sign and unsigned ones into u_, so the readers need two
// cases instead of one for each width. A new integer kind must join the right group in each switch
// below.
Variant::Variant(int8_t value) noexcept : kind_(Kind::ShortInt) { i_ = value; }
Variant::Variant(uint8_t value) noexcept : kind_(Kind::Byte) { u_ = value; }
Variant::Variant(int16_t value) noexcept : kind_(Kind::SmallInt) { i_ = value; }
Variant::Variant(uint16_t value) noexcept : kind_(Kind::Word) { u_ = value; }
Variant::Variant(int value) noexcept : kind_(Kind::Integer) { i_ = value; }
Variant::Variant(unsigned int value) noexcept : kind_(Kind::LongWord) { u_ = value; }
// long and long long are distinct types even where both have 64 bits, and int64_t is an alias of
// one of them. Having both overloads keeps a call with either from being ambiguous.
Variant::Variant(long value) noexcept : kind_(Kind::Int64) { i_ = value; }
Variant::Variant(long long value) noexcept : kind_(Kind::Int64) { i_ = value; }
Variant::Variant(unsigned long value) noexcept : kind_(Kind::UInt64) { u_ = value; }
Variant::Variant(unsigned long long value) noexcept : kind_(Kind::UInt64) { u_ = value; }
Variant::Variant(float value) noexcept : kind_(Kind::Single) { f_ = value; }
Variant::Variant(double value) noexcept : kind_(Kind::Double) { d_ = value; }
Variant::Variant(const QString& value) : kind_(Kind::String), s_(value) {}
Variant::Variant(QChar value) : kind_(Kind::String), s_(value) {}
Variant::Variant(const char* utf8) : kind_(Kind::String), s_(QString::fromUtf8(utf8)) {}

Variant Variant::Null() noexcept
{
    Variant v;
    v.kind_ = Kind::Null;
    return v;
}

Variant Variant::fromDate(TDateTime value) noexcept
{
    // Built as a Double and then retagged: both kinds keep their number in d_, and the tag alone
    // makes it a day count.
    Variant v(value);
    v.kind_ = Kind::Date;
    return v;
}

Variant Variant::fromCurrency(long double value)
{
    // Scaled first and rounded after, so the rounding falls on the fourth decimal: 0.03125 becomes
    // 312.5 and then 312, which is 0.0312. NaN and amounts beyond int64_t raise in
    // checkedIntegral.
    return fromCurrencyScaled(checkedIntegral<int64_t>(roundToInteger(value * CurrencyScale)));
}

Variant Variant::fromCurrencyScaled(int64_t tenThousandths) noexcept
{
    Variant v;
    v.kind_ = Kind::Currency;
    // Taken as it comes, with neither scaling nor check: an int64_t is already in range.
    v.i_ = tenThousandths;
    return v;
}

Variant Variant::fromArray(QVector<Variant> values)
{
    Variant v;
    v.kind_ = Kind::Array;
    v.a_ = std::move(values);
    return v;
}

// ---- kinds ---------------------------------------------------------------------------------

TVarType Variant::varType() const noexcept
{
    switch (kind_) {
    case Kind::Empty: return varEmpty;
    case Kind::Null: return varNull;
    case Kind::SmallInt: return varSmallint;
    case Kind::ShortInt: return varShortInt;
    case Kind::Byte: return varByte;
    case Kind::Word: return varWord;
    case Kind::Integer: return varInteger;
    case Kind::LongWord: return varLongWord;
    case Kind::Int64: return varInt64;
    case Kind::UInt64: return varUInt64;
    case Kind::Single: return varSingle;
    case Kind::Double: return varDouble;
    case Kind::Currency: return varCurrency;
    case Kind::Date: return varDate;
    case Kind::Boolean: return varBoolean;
    case Kind::String: return varUString;
    // A flag joined to the element code, giving 0x200C. Code that tests for arrays must mask the
    // flag and not compare with varArray alone.
    case Kind::Array: return varArray | varVariant;
    }
    return varEmpty;
}

bool Variant::isNumeric() const noexcept
{
    // Built on isOrdinal, so an integer kind added there becomes numeric here too. Date is in
    // neither group and stays non-numeric.
    return (isOrdinal() && kind_ != Kind::Boolean) || isFloat();
}

bool Variant::isOrdinal() const noexcept
{
    switch (kind_) {
    case Kind::SmallInt: case Kind::ShortInt: case Kind::Byte: case Kind::Word:
    case Kind::Integer: case Kind::LongWord: case Kind::Int64: case Kind::UInt64:
    case Kind::Boolean:
        return true;
    default:
        return false;
    }
}

bool Variant::isFloat() const noexcept
{
    // Currency belongs here by meaning although its value sits in i_; a true result does not tell
    // the caller that f_ or d_ can be read.
    return kind_ == Kind::Single || kind_ == Kind::Double || kind_ == Kind::Currency;
}

QString Variant::TypeName(TVarType type)
{
    // The flag is cleared before the recursion, which therefore ends after one step: 0x200C gives
    // "Array " plus the name of 0x000C, "Array Variant".
    if (type & varArray)
        return QStringLiteral("Array ") + TypeName(type & ~varArray);
    // The mask drops varByRef, so 0x4003 is named "Integer". A code without a name falls to the
    // default, which shows it unmasked as hexadecimal with at least four digits, such as "$0048".
    switch (type & varTypeMask) {
    case varEmpty: return QStringLiteral("Empty");
    case varNull: return QStringLiteral("Null");
    case varSmallint: return QStringLiteral("Smallint");
    case varInteger: return QStringLiteral("Integer");
    case varSingle: return QStringLiteral("Single");
    case varDouble: return QStringLiteral("Double");
    case varCurrency: return QStringLiteral("Currency");
    case varDate: return QStringLiteral("Date");
    case varOleStr: return QStringLiteral("OleStr");
    case varBoolean: return QStringLiteral("Boolean");
    case varVariant: return QStringLiteral("Variant");
    case varShortInt: return QStringLiteral("ShortInt");
    case varByte: return QStringLiteral("Byte");
    case varWord: return QStringLiteral("Word");
    case varLongWord: return QStringLiteral("LongWord");
    case varInt64: return QStringLiteral("Int64");
    case varUInt64: return QStringLiteral("UInt64");
    case varString: return QStringLiteral("String");
    case varUString: return QStringLiteral("UnicodeString");
    default: return QStringLiteral("$%1").arg(type, 4, 16, QLatin1Char('0')).toUpper();
    }
}

// Because it never returns, the value-returning functions below can end in this call without a
// return statement.
void Variant::throwCast(TVarType target) const
{
    throw EVariantTypeCastError(SInvalidVarCast.arg(TypeName(varType()), TypeName(target)));
}

// ---- conversions ---------------------------------------------------------------------------

long double Variant::numberOrThrow(TVarType target, const TFormatSettings& settings) const
{
    // The common numeric reading of a value. target is used for the error message only and limits
    // nothing: a caller that wants a narrower type must round and check the range itself. Empty
    // reads as 0, while Null and arrays have no number and raise.
    switch (kind_) {
    case Kind::Empty: return 0;
    case Kind::SmallInt: case Kind::ShortInt: case Kind::Integer: case Kind::Int64:
        return static_cast<long double>(i_);
    case Kind::Byte: case Kind::Word: case Kind::LongWord: case Kind::UInt64:
        return static_cast<long double>(u_);
    case Kind::Single: return f_;
    case Kind::Double: case Kind::Date: return d_;
    // i_ counts ten-thousandths, so 12345 reads as 1.2345. Leaving out the division would make it
    // 10000 times too large.
    case Kind::Currency: return static_cast<long double>(i_) / CurrencyScale;
    case Kind::Boolean: return b_ ? -1 : 0;   // the platform's True is -1
    case Kind::String: {
        long double number = 0;
        // Goes by the settings' number format, so the same text can convert under one set of
        // settings and raise under another.
        if (!TryStrToFloat(s_, number, settings))
            throwCast(target);
        return number;
    }
    case Kind::Null: case Kind::Array: break;
    }
    throwCast(target);
}

int Variant::toInt(const TFormatSettings& settings) const
{
    // Rounding has already happened in toInt64, and this step checks the range only: 2147483648
    // raises an overflow. A failed text is reported with Int64 as its target, since the error
    // comes from there.
    return checkedIntegral<int>(static_cast<long double>(toInt64(settings)));
}

int64_t Variant::toInt64(const TFormatSettings& settings) const
{
    // Integer kinds of 64 bits are answered without going through long double, which on some
    // platforms has too few digits to hold them exactly.
    switch (kind_) {
    case Kind::SmallInt: case Kind::ShortInt: case Kind::Integer: case Kind::Int64:
        return i_;
    case Kind::UInt64:
        // The upper half of the unsigned range has no int64_t value; without the test, the cast
        // would turn 2^63 into a negative number.
        if (u_ > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            throwOverflow();
        return static_cast<int64_t>(u_);
    case Kind::String: {
        int whole = 0;
        // Whole numbers are read as integers. A text refused here is still tried as a floating
        // number and rounded, so with "." as decimal separator "2.5" gives 2 and "3.5" gives 4.
        if (TryStrToInt(s_, whole))
            return whole;
        break;
    }
    default:
        break;
    }
    return checkedIntegral<int64_t>(roundToInteger(numberOrThrow(varInt64, settings)));
}

double Variant::toDouble(const TFormatSettings& settings) const
{
    // Returned as stored. The other kinds narrow from long double, and a large integer can lose
    // its last digits: 9007199254740993 (2^53 + 1) becomes 9007199254740992.
    if (kind_ == Kind::Double || kind_ == Kind::Date)
        return d_;
    return static_cast<double>(numberOrThrow(varDouble, settings));
}

long double Variant::toLongDouble(const TFormatSettings& settings) const
{
    return numberOrThrow(varDouble, settings);
}

int64_t Variant::toCurrencyScaled(const TFormatSettings& settings) const
{
    // Already in units, so it must not be scaled again. Other kinds are multiplied and rounded:
    // Integer 3 gives 30000, and anything above 922337203685477.5807 raises an overflow.
    if (kind_ == Kind::Currency)
        return i_;
    return checkedIntegral<int64_t>(roundToInteger(numberOrThrow(varCurrency, settings) * CurrencyScale));
}

TDateTime Variant::toDateTime(const TFormatSettings& settings) const
{
    // Anything but text is taken as a day count: Integer 2 is day 2, Double 2.25 is 06:00 on that
    // day, and Empty is day 0.
    if (kind_ != Kind::String)
        return static_cast<TDateTime>(numberOrThrow(varDate, settings));
    TDateTime result = 0;
    // Text takes the date route alone, with no fall back to reading it as a number of days.
    if (!tryParseDateTime(s_, settings, result))
        throwCast(varDate);
    return result;
}

bool Variant::toBool(const TFormatSettings& settings) const
{
    switch (kind_) {
    case Kind::Boolean: return b_;
    case Kind::String: {
        bool result = false;
        if (!tryParseBool(s_, settings, result))
            throwCast(varBoolean);
        return result;
    }
    default:
        // Nonzero is true for numbers and dates alike. Empty gives false, and Null raises rather
        // than counting as false.
        return numberOrThrow(varBoolean, settings) != 0;
    }
}

QString Variant::toString(const TFormatSettings& settings) const
{
    switch (kind_) {
    case Kind::Empty: return QString();
    case Kind::SmallInt: case Kind::ShortInt: case Kind::Integer: case Kind::Int64:
        return QString::number(i_);
    case Kind::Byte: case Kind::Word: case Kind::LongWord: case Kind::UInt64:
        return QString::number(u_);
    case Kind::Single: return FloatToStr(f_, settings);
    case Kind::Double: return FloatToStr(d_, settings);
    // Written from the integer units and not through FloatToStr, so no digit is lost on the way to
    // a floating value.
    case Kind::Currency: return currencyToText(i_, settings);
    case Kind::Date: return DateTimeToStr(d_, settings);
    case Kind::Boolean: return b_ ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::String: return s_;
    case Kind::Null: case Kind::Array: break;
    }
    // Null has no text here and raises. VarToStr and VarToStrDef test for it first and are the
    // calls for values that may be Null.
    throwCast(varUString);
}

Variant Variant::asType(TVarType type, const TFormatSettings& settings) const
{
    // An array code can be met only by an array, which is returned with its elements unconverted.
    // Other values are not wrapped into one.
    if (type & varArray) {
        if (!isArray())
            throwCast(type);
        return *this;
    }
    switch (type & varTypeMask) {
    // These two drop the value without looking at it, so even an array or unreadable text gives no
    // error.
    case varEmpty: return Variant();
    case varNull: return Null();
    case varVariant: return *this;
    // Narrow integers round in toInt64 and are checked afterwards, so the rounded value decides:
    // 127.4 fits a ShortInt as 127, but 127.5 rounds to 128 and raises. A Byte refuses 256 and -1.
    case varSmallint: return Variant(checkedIntegral<int16_t>(toInt64(settings)));
    case varShortInt: return Variant(checkedIntegral<int8_t>(toInt64(settings)));
    case varByte: return Variant(checkedIntegral<uint8_t>(toInt64(settings)));
    case varWord: return Variant(checkedIntegral<uint16_t>(toInt64(settings)));
    case varInteger: return Variant(toInt(settings));
    case varLongWord: return Variant(checkedIntegral<uint32_t>(toInt64(settings)));
    case varInt64: return Variant(static_cast<long long>(toInt64(settings)));
    case varUInt64:
        // Must come before toInt64, which raises above 2^63 - 1 and would refuse valid UInt64
        // values. In the line below, a negative value raises because the range of uint64_t starts
        // at 0.
        if (kind_ == Kind::UInt64)
            return *this;
        return Variant(static_cast<unsigned long long>(checkedIntegral<uint64_t>(toInt64(settings))));
    case varSingle: return Variant(static_cast<float>(toDouble(settings)));
    case varDouble: return Variant(toDouble(settings));
    case varCurrency: return fromCurrencyScaled(toCurrencyScaled(settings));
    case varDate: return fromDate(toDateTime(settings));
    case varBoolean: return Variant(toBool(settings));
    // Whichever text code is asked for, the result is of kind String and reports varUString, so
    // its varType can differ from the requested type.
    case varOleStr: case varString: case varUString: case varStrArg: case varUStrArg:
        return Variant(toString(settings));
    default:
        throwCast(type);
    }
}

// ---- arrays --------------------------------------------------------------------------------

const QVector<Variant>& Variant::elements() const
{
    // The shared kind check of the array functions: arrayCount and element pass through here, and
    // setElement through element. The reference returned points into this Variant, so it must not
    // outlive it or be kept across a change to it.
    if (!isArray())
        throw EVariantError(SVarInvalidOp);
    return a_;
}

qsizetype Variant::arrayCount() const
{
    return elements().size();
}

const Variant& Variant::element(qsizetype index) const
{
    const QVector<Variant>& values = elements();
    // The index is signed, so a negative one needs its own test. Against an empty array every
    // index raises.
    if (index < 0 || index >= values.size())
        throw EVariantError(SVarArrayBounds);
    return values[index];
}

void Variant::setElement(qsizetype index, Variant value)
{
    element(index);   // checks kind and bounds
    // Writing through a_ detaches it from storage shared with copies, so these keep their old
    // element. As value is passed by copy, an array can even be stored in itself: the element is
    // the array as it was before.
    a_[index] = std::move(value);
}

// ---- comparison ----------------------------------------------------------------------------

namespace {

TVariantRelationship relationOf(long double a, long double b)
{
    if (a < b)
        return vrLessThan;
    if (a > b)
        return vrGreaterThan;
    // With NaN on either side the three comparisons are false and the result is vrNotEqual, which
    // orderOf turns into an error.
    return a == b ? vrEqual : vrNotEqual;
}

TVariantRelationship compareArrays(const Variant& a, const Variant& b, const TFormatSettings& settings)
{
    // Compare comes here when at least one side is an array, hence the test of both. An array
    // never equals a plain value, and counts that differ settle the answer before any element is
    // read.
    if (!a.isArray() || !b.isArray() || a.arrayCount() != b.arrayCount())
        return vrNotEqual;
    for (qsizetype i = 0; i < a.arrayCount(); ++i) {
        // Uses Equals rather than Compare, so an element pair that does not convert makes the
        // arrays unequal instead of raising. Nested arrays come back here through it. Two empty
        // arrays skip the loop and are equal.
        if (!Variant::Equals(a.element(i), b.element(i), settings))
            return vrNotEqual;
    }
    return vrEqual;
}

// One such side is enough for Compare to narrow both to double. Integers, Currency, Boolean and
// Empty answer false.
bool comparesAsDouble(const Variant& v)
{
    switch (v.kind()) {
    case Variant::Kind::Single: case Variant::Kind::Double: case Variant::Kind::Date: case Variant::Kind::String:
        return true;
    default:
        return false;
    }
}

// The text side converts to what the other side is: a date, a boolean or a number.
long double textAgainst(const Variant& text, const Variant& other, const TFormatSettings& settings)
{
    // The result must be on the scale numberOrThrow uses for the other side. Hence -1 for true:
    // "1" against Boolean True reads as true, becomes -1 and equals the stored True. Read as a
    // plain number it would be 1 and differ.
    switch (other.kind()) {
    case Variant::Kind::Date: return text.toDateTime(settings);
    case Variant::Kind::Boolean: return text.toBool(settings) ? -1 : 0;
    default: return text.toLongDouble(settings);
    }
}

}  // namespace

TVariantRelationship Variant::Compare(const Variant& a, const Variant& b, const TFormatSettings& settings)
{
    // Null is settled first because numberOrThrow would raise on it. It is also below arrays,
    // which are looked at next.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull() ? vrEqual : (a.isNull() ? vrLessThan : vrGreaterThan);
    if (a.isArray() || b.isArray())
        return compareArrays(a, b, settings);
    const bool aText = a.isString() || a.isEmpty();
    const bool bText = b.isString() || b.isEmpty();
    if (aText && bText) {
        // An Empty value has an empty s_, so it needs no case of its own: it equals "" and another
        // Empty, and is below any longer text. The order is by character code, so "Z" comes before
        // "a".
        const int order = a.s_.compare(b.s_, Qt::CaseSensitive);
        return order < 0 ? vrLessThan : (order > 0 ? vrGreaterThan : vrEqual);
    }
    // At most one side is text by now. An Empty side can only be facing a non-text value here and
    // reads as 0.
    const long double left = a.isString() ? textAgainst(a, b, settings) : a.numberOrThrow(varDouble, settings);
    const long double right = b.isString() ? textAgainst(b, a, settings) : b.numberOrThrow(varDouble, settings);
    // As the platform compares in the wider kind: a Double side (text reads as one) makes it a
    // Double comparison, so Currency 0.1 equals Double 0.1; integers and Currency stay exact.
    if (comparesAsDouble(a) || comparesAsDouble(b))
        return relationOf(static_cast<double>(left), static_cast<double>(right));
    // Reached when both sides are integers, Currency, Boolean or Empty. Currency 2.0000 and
    // Integer 2 both read as 2 and are equal.
    return relationOf(left, right);
}

bool Variant::Equals(const Variant& a, const Variant& b, const TFormatSettings& settings)
{
    try {
        // The failed conversion of a text is the one error expected from Compare: nothing on its
        // path narrows to an integer, so no overflow arises. Other exceptions are not caught.
        return Compare(a, b, settings) == vrEqual;
    } catch (const EVariantTypeCastError&) {
        return false;
    }
}

namespace {

TVariantRelationship orderOf(const Variant& a, const Variant& b)
{
    const TVariantRelationship relation = Variant::Compare(a, b);
    // Has to raise here, because <= and >= below test for the absence of the opposite result:
    // vrNotEqual would make both of them true for two different arrays. The comparison uses the
    // process settings, as an operator has no room for others.
    if (relation == vrNotEqual)
        throw EVariantError(SVarInvalidOp);
    return relation;
}

}  // namespace

bool operator<(const Variant& a, const Variant& b) { return orderOf(a, b) == vrLessThan; }
bool operator<=(const Variant& a, const Variant& b) { return orderOf(a, b) != vrGreaterThan; }
bool operator>(const Variant& a, const Variant& b) { return orderOf(a, b) == vrGreaterThan; }
bool operator>=(const Variant& a, const Variant& b) { return orderOf(a, b) != vrLessThan; }

// ---- Qt interchange ------------------------------------------------------------------------

QVariant Variant::toQVariant() const
{
    switch (kind_) {
    case Kind::Empty: return QVariant();
    // A valid QVariant that is null, which keeps Null distinct from the invalid one given for
    // Empty.
    case Kind::Null: return QVariant::fromValue(nullptr);
    // The small kinds use fromValue with the exact type, as a plain QVariant constructor would
    // take them as int. fromQVariant then finds Short, SChar, UChar or UShort and restores the
    // same kind.
    case Kind::SmallInt: return QVariant::fromValue(static_cast<qint16>(i_));
    case Kind::ShortInt: return QVariant::fromValue(static_cast<qint8>(i_));
    case Kind::Byte: return QVariant::fromValue(static_cast<quint8>(u_));
    case Kind::Word: return QVariant::fromValue(static_cast<quint16>(u_));
    case Kind::Integer: return QVariant(static_cast<int>(i_));
    case Kind::LongWord: return QVariant(static_cast<uint>(u_));
    case Kind::Int64: return QVariant(static_cast<qlonglong>(i_));
    case Kind::UInt64: return QVariant(static_cast<qulonglong>(u_));
    case Kind::Single: return QVariant(f_);
    case Kind::Double: return QVariant(d_);
    // Leaves as a plain double, so on the way back through fromQVariant it is a Double and no
    // longer a Currency.
    case Kind::Currency: return QVariant(static_cast<double>(static_cast<long double>(i_) / CurrencyScale));
    case Kind::Date: return QVariant(DateTimeToQDateTime(d_));
    case Kind::Boolean: return QVariant(b_);
    case Kind::String: return QVariant(s_);
    case Kind::Array: {
        QVariantList list;
        list.reserve(a_.size());
        // Nested arrays become nested lists, by recursion.
        for (const Variant& v : a_)
            list.append(v.toQVariant());
        return list;
    }
    }
    return QVariant();
}

Variant Variant::fromQVariant(const QVariant& value)
{
    // Tested before the type, since a null value still has one and would be read as 0 or "". Empty
    // does not survive a round trip: it leaves as invalid and returns as Null.
    if (!value.isValid() || value.isNull())
        return Null();
    switch (value.typeId()) {
    case QMetaType::Bool: return Variant(value.toBool());
    case QMetaType::Char: case QMetaType::SChar: return Variant(static_cast<int8_t>(value.toInt()));
    case QMetaType::UChar: return Variant(static_cast<uint8_t>(value.toUInt()));
    case QMetaType::Short: return Variant(static_cast<int16_t>(value.toInt()));
    case QMetaType::UShort: return Variant(static_cast<uint16_t>(value.toUInt()));
    case QMetaType::Int: return Variant(value.toInt());
    case QMetaType::UInt: return Variant(value.toUInt());
    // long is widened to Int64 whatever its size on the platform.
    case QMetaType::Long: case QMetaType::LongLong: return Variant(value.toLongLong());
    case QMetaType::ULong: case QMetaType::ULongLong: return Variant(value.toULongLong());
    case QMetaType::Float: return Variant(value.toFloat());
    case QMetaType::Double: return Variant(value.toDouble());
    case QMetaType::QString: case QMetaType::QChar: return Variant(value.toString());
    // Bytes are read as UTF-8, so binary data does not come through unchanged.
    case QMetaType::QByteArray: return Variant(QString::fromUtf8(value.toByteArray()));
    case QMetaType::QDateTime: return fromDate(QDateTimeToDateTime(value.toDateTime()));
    case QMetaType::QDate: return fromDate(QDateToDateTime(value.toDate()));
    // A time without a date is a fraction of day 0: noon is 0.5.
    case QMetaType::QTime: return fromDate(value.toTime().msecsSinceStartOfDay() / MSecsPerDay);
    case QMetaType::QVariantList: {
        QVector<Variant> values;
        // One item of a type without a mapping raises for the whole list. Null items stay in place
        // as Null, so positions are kept.
        for (const QVariant& item : value.toList())
            values.append(fromQVariant(item));
        return fromArray(std::move(values));
    }
    default:
        throw EVariantTypeCastError(SInvalidVarCast.arg(QString::fromLatin1(value.typeName()),
                                                        TypeName(varVariant)));
    }
}

// ---- free helpers --------------------------------------------------------------------------

TVarType VarType(const Variant& value) noexcept { return value.varType(); }
bool VarIsNull(const Variant& value) noexcept { return value.isNull(); }
bool VarIsEmpty(const Variant& value) noexcept { return value.isEmpty(); }
bool VarIsClear(const Variant& value) noexcept { return value.isEmpty(); }
bool VarIsArray(const Variant& value) noexcept { return value.isArray(); }
bool VarIsStr(const Variant& value) noexcept { return value.isString(); }
bool VarIsNumeric(const Variant& value) noexcept { return value.isNumeric(); }
bool VarIsOrdinal(const Variant& value) noexcept { return value.isOrdinal(); }
bool VarIsFloat(const Variant& value) noexcept { return value.isFloat(); }

QString VarToStr(const Variant& value, const TFormatSettings& settings)
{
    return VarToStrDef(value, QString(), settings);
}

QString VarToStrDef(const Variant& value, const QString& defaultText, const TFormatSettings& settings)
{
    // The default replaces Null and Empty alone: an empty String gives "", not defaultText, and an
    // array still raises in toString.
    return value.isNull() || value.isEmpty() ? defaultText : value.toString(settings);
}

Variant VarAsType(const Variant& value, TVarType type, const TFormatSettings& settings)
{
    return value.asType(type, settings);
}

Variant VarArrayOf(std::initializer_list<Variant> values)
{
    return Variant::fromArray(QVector<Variant>(values));
}

Variant VarArrayOf(const QVector<Variant>& values)
{
    return Variant::fromArray(values);
}

qsizetype VarArrayLowBound(const Variant& value)
{
    // Called for its check alone: a value that is not an array raises instead of getting a bound.
    value.elements();
    return 0;
}

qsizetype VarArrayHighBound(const Variant& value)
{
    // An empty array gives -1, so a loop from the low to the high bound does not run.
    return value.arrayCount() - 1;
}

QString VarTypeAsText(TVarType type)
{
    return Variant::TypeName(type);
}

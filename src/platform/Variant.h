// SPDX-License-Identifier: Apache-2.0
// Variant: the platform's tagged value (empty, Null, the integer kinds, Single, Double,
// Currency, Date, Boolean, String, and arrays of variants). A Variant is a plain value: copies are
// independent, nothing is shared between threads, and every function is reentrant.
// Conversions follow the platform's variant rules: text converts through the regional settings
// given (the process settings by default), Empty converts to 0 / day 0 / "" / false, and Null,
// arrays and text that does not read as the target raise EVariantTypeCastError with the message
// "Could not convert variant of type (%s) into type (%s)". Integer targets round floating values
// to the nearest integer, halves to even; values out of the target's range raise EVariantError
// ("Variant overflow"). Array index errors raise EVariantError.
#pragma once

#include "DateTime.h"
#include "FormatSettings.h"

#include <QString>
#include <QVariant>
#include <QVector>

#include <cstdint>
#include <initializer_list>

// Type codes of the platform, as VarType() reports them.
using TVarType = uint16_t;
inline constexpr TVarType varEmpty = 0x0000;
inline constexpr TVarType varNull = 0x0001;
inline constexpr TVarType varSmallint = 0x0002;
inline constexpr TVarType varInteger = 0x0003;
inline constexpr TVarType varSingle = 0x0004;
inline constexpr TVarType varDouble = 0x0005;
inline constexpr TVarType varCurrency = 0x0006;
inline constexpr TVarType varDate = 0x0007;
inline constexpr TVarType varOleStr = 0x0008;
inline constexpr TVarType varBoolean = 0x000B;
inline constexpr TVarType varVariant = 0x000C;
inline constexpr TVarType varShortInt = 0x0010;
inline constexpr TVarType varByte = 0x0011;
inline constexpr TVarType varWord = 0x0012;
inline constexpr TVarType varLongWord = 0x0013;
inline constexpr TVarType varInt64 = 0x0014;
inline constexpr TVarType varUInt64 = 0x0015;
inline constexpr TVarType varStrArg = 0x0048;
inline constexpr TVarType varUStrArg = 0x0049;
inline constexpr TVarType varString = 0x0100;    // 8-bit string: never produced here
inline constexpr TVarType varUString = 0x0102;   // the kind every text Variant reports
inline constexpr TVarType varTypeMask = 0x0FFF;
inline constexpr TVarType varArray = 0x2000;
inline constexpr TVarType varByRef = 0x4000;

// Result of Variant::Compare.
enum TVariantRelationship { vrEqual, vrLessThan, vrGreaterThan, vrNotEqual };

class Variant {
public:
    enum class Kind : uint8_t {
        Empty, Null, SmallInt, ShortInt, Byte, Word, Integer, LongWord, Int64, UInt64,
        Single, Double, Currency, Date, Boolean, String, Array
    };

    Variant() noexcept = default;   // Empty (unassigned)
    Variant(bool value) noexcept;
    Variant(int8_t value) noexcept;             // ShortInt
    Variant(uint8_t value) noexcept;            // Byte
    Variant(int16_t value) noexcept;            // SmallInt
    Variant(uint16_t value) noexcept;           // Word
    Variant(int value) noexcept;                // Integer
    Variant(unsigned int value) noexcept;       // LongWord
    Variant(long value) noexcept;               // Int64
    Variant(long long value) noexcept;          // Int64
    Variant(unsigned long value) noexcept;      // UInt64
    Variant(unsigned long long value) noexcept; // UInt64
    Variant(float value) noexcept;              // Single
    Variant(double value) noexcept;             // Double (a date needs fromDate)
    Variant(const QString& value);              // String
    Variant(QChar value);                       // String of one character
    Variant(const char* utf8);                  // String (without it a literal would be a bool)
    Variant(char) = delete;                     // ambiguous: a digit, a code or a letter?
    Variant(std::nullptr_t) = delete;           // say Variant::Null() or Variant() instead

    static Variant Null() noexcept;
    static Variant Unassigned() noexcept { return Variant(); }
    static Variant fromDate(TDateTime value) noexcept;
    // Rounded to 4 decimals, halves to even; beyond the currency range raises EVariantError.
    static Variant fromCurrency(long double value);
    static Variant fromCurrencyScaled(int64_t tenThousandths) noexcept;   // 12345 is 1.2345
    static Variant fromArray(QVector<Variant> values);

    Kind kind() const noexcept { return kind_; }
    TVarType varType() const noexcept;   // the platform's code: varArray | varVariant for arrays
    bool isEmpty() const noexcept { return kind_ == Kind::Empty; }
    bool isNull() const noexcept { return kind_ == Kind::Null; }
    bool isArray() const noexcept { return kind_ == Kind::Array; }
    bool isString() const noexcept { return kind_ == Kind::String; }
    bool isNumeric() const noexcept;   // integer kinds, Single, Double, Currency (not Date, Boolean)
    bool isOrdinal() const noexcept;   // integer kinds and Boolean
    bool isFloat() const noexcept;     // Single, Double, Currency

    // Conversions. The settings are used for text only (both directions).
    int toInt(const TFormatSettings& settings = FormatSettings()) const;
    int64_t toInt64(const TFormatSettings& settings = FormatSettings()) const;
    double toDouble(const TFormatSettings& settings = FormatSettings()) const;
    long double toLongDouble(const TFormatSettings& settings = FormatSettings()) const;
    int64_t toCurrencyScaled(const TFormatSettings& settings = FormatSettings()) const;
    TDateTime toDateTime(const TFormatSettings& settings = FormatSettings()) const;
    bool toBool(const TFormatSettings& settings = FormatSettings()) const;
    // Date through DateTimeToStr, floats through FloatToStr, integers in decimal,
    // Boolean as "True"/"False", Empty as "". Null and arrays raise.
    QString toString(const TFormatSettings& settings = FormatSettings()) const;
    // This value converted to the kind of the type code (varNull and varEmpty allowed).
    Variant asType(TVarType type, const TFormatSettings& settings = FormatSettings()) const;

    // Arrays: elements counted from 0. Non-arrays raise EVariantError.
    qsizetype arrayCount() const;
    const Variant& element(qsizetype index) const;
    void setElement(qsizetype index, Variant value);
    const QVector<Variant>& elements() const;

    // Qt interchange. Empty gives an invalid QVariant, Null a QVariant holding nullptr,
    // Currency a double, Date a QDateTime (wall clock), Array a QVariantList. From Qt, an
    // invalid or null QVariant gives Null (a database NULL must never read as unassigned);
    // QDateTime, QDate and QTime give Date; a type without a mapping raises
    // EVariantTypeCastError.
    QVariant toQVariant() const;
    static Variant fromQVariant(const QVariant& value);

    // Platform comparison: Null equals only Null and is below every other value; Empty compares
    // as 0 with numbers and as "" with text; numbers (Date and Boolean included, True being -1)
    // by value across kinds, in double precision when one side is Single, Double, Date or text,
    // exactly between integers and Currency; text with text exactly (case-sensitive); a number against a text
    // converts the text (to a date when the other side is a Date). A text that does not convert
    // against a number raises EVariantTypeCastError. Arrays compare element-wise for equality only.
    static TVariantRelationship Compare(const Variant& a, const Variant& b,
                                        const TFormatSettings& settings = FormatSettings());
    // Equality never raises: a text that does not convert is simply not equal to a number.
    static bool Equals(const Variant& a, const Variant& b,
                       const TFormatSettings& settings = FormatSettings());

    friend bool operator==(const Variant& a, const Variant& b) { return Equals(a, b); }
    friend bool operator!=(const Variant& a, const Variant& b) { return !Equals(a, b); }
    // Ordering raises EVariantTypeCastError for a text that does not convert against a number,
    // and EVariantError ("Invalid variant operation") for values without an order (arrays).
    friend bool operator<(const Variant& a, const Variant& b);
    friend bool operator<=(const Variant& a, const Variant& b);
    friend bool operator>(const Variant& a, const Variant& b);
    friend bool operator>=(const Variant& a, const Variant& b);

    // The platform's name of a type code ("Null", "Double", "UnicodeString", "Array Variant").
    static QString TypeName(TVarType type);

private:
    [[noreturn]] void throwCast(TVarType target) const;
    long double numberOrThrow(TVarType target, const TFormatSettings& settings) const;

    Kind kind_ = Kind::Empty;
    union {
        int64_t i_ = 0;
        uint64_t u_;
        double d_;
        float f_;
        bool b_;
    };
    QString s_;
    QVector<Variant> a_;
};

// Free helpers with the platform's names.
TVarType VarType(const Variant& value) noexcept;
bool VarIsNull(const Variant& value) noexcept;
bool VarIsEmpty(const Variant& value) noexcept;
bool VarIsClear(const Variant& value) noexcept;   // Empty only (Null is a value)
bool VarIsArray(const Variant& value) noexcept;
bool VarIsStr(const Variant& value) noexcept;
bool VarIsNumeric(const Variant& value) noexcept;
bool VarIsOrdinal(const Variant& value) noexcept;
bool VarIsFloat(const Variant& value) noexcept;
// Text of the value; Null (and Empty) give "" instead of raising.
QString VarToStr(const Variant& value, const TFormatSettings& settings = FormatSettings());
QString VarToStrDef(const Variant& value, const QString& defaultText,
                    const TFormatSettings& settings = FormatSettings());
Variant VarAsType(const Variant& value, TVarType type,
                  const TFormatSettings& settings = FormatSettings());
Variant VarArrayOf(std::initializer_list<Variant> values);
Variant VarArrayOf(const QVector<Variant>& values);
qsizetype VarArrayLowBound(const Variant& value);    // always 0 for our arrays
qsizetype VarArrayHighBound(const Variant& value);   // count - 1
QString VarTypeAsText(TVarType type);

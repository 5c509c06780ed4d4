// SPDX-License-Identifier: Apache-2.0
#include "Params.h"

#include "SqlText.h"
#include "platform/Exceptions.h"

#include <cstdint>

// Keeps the values to bind to a command text and converts them on reading. A value lives either in
// value_ or, for a long text, in utf8_: each setter resets the other one, and the readers look at
// both. The list side owns its parameters through pointers, so a parameter keeps its address while
// the list grows or is parsed again.
TParam::TParam(QString name, TFieldType dataType, TParamType paramType)
    : name_(std::move(name)), dataType_(dataType), paramType_(paramType), value_(Variant::Null())
{
}

namespace {

// LongWord goes to ftLargeint because half its range does not fit 32 signed bits: 3000000000 would
// turn negative. Null and Empty give ftUnknown, so the next value may still set the type.
TFieldType TypeOfVariant(const Variant& value)
{
    switch (value.kind()) {
    case Variant::Kind::SmallInt: case Variant::Kind::ShortInt: case Variant::Kind::Byte:
        return ftSmallint;
    case Variant::Kind::Word: case Variant::Kind::Integer: return ftInteger;
    case Variant::Kind::LongWord: case Variant::Kind::Int64: case Variant::Kind::UInt64:
        return ftLargeint;
    case Variant::Kind::Single: case Variant::Kind::Double: return ftFloat;
    case Variant::Kind::Currency: return ftCurrency;
    case Variant::Kind::Date: return ftDateTime;
    case Variant::Kind::Boolean: return ftBoolean;
    case Variant::Kind::String: return ftString;
    default: return ftUnknown;
    }
}

}  // namespace

void TParam::SetValue(const Variant& value)
{
    utf8_ = QByteArray();
    value_ = value;
    // An untyped parameter given 5 becomes ftInteger, and stays so when a text is set later.
    if (dataType_ == ftUnknown)
        dataType_ = TypeOfVariant(value);
}

bool TParam::IsNull() const
{
    // Empty but non-null bytes are a real empty text, so they do not count as Null.
    return utf8_.isNull() && (value_.isNull() || value_.isEmpty());
}

void TParam::Clear()
{
    utf8_ = QByteArray();
    value_ = Variant::Null();
}

void TParam::Set(TFieldType type, const Variant& value)
{
    utf8_ = QByteArray();
    dataType_ = type;
    value_ = value;
}

void TParam::SetAsUtf8(const QByteArray& utf8)
{
    // Set comes first: it resets utf8_, so in the other order the bytes would be lost.
    Set(ftMemo, Variant::Null());
    utf8_ = utf8.isNull() ? QByteArray("") : utf8;
}

void TParam::SetAsString(const QString& value) { Set(ftString, Variant(value)); }
void TParam::SetAsInteger(int value) { Set(ftInteger, Variant(value)); }
// 40000 is stored as -25536.
void TParam::SetAsSmallInt(int value) { Set(ftSmallint, Variant(static_cast<int16_t>(value))); }
void TParam::SetAsLargeInt(qint64 value) { Set(ftLargeint, Variant(static_cast<long long>(value))); }
void TParam::SetAsFloat(double value) { Set(ftFloat, Variant(value)); }
void TParam::SetAsCurrency(double value) { Set(ftCurrency, Variant::fromCurrency(value)); }
void TParam::SetAsDate(TDateTime value) { Set(ftDate, Variant::fromDate(value)); }
void TParam::SetAsDateTime(TDateTime value) { Set(ftDateTime, Variant::fromDate(value)); }
void TParam::SetAsBoolean(bool value) { Set(ftBoolean, Variant(value)); }

QString TParam::AsString() const
{
    if (!utf8_.isNull()) return QString::fromUtf8(utf8_);
    return IsNull() ? QString() : value_.toString();
}
int TParam::AsInteger() const { return IsNull() ? 0 : value_.toInt(); }
double TParam::AsFloat() const { return IsNull() ? 0 : value_.toDouble(); }
TDateTime TParam::AsDateTime() const { return IsNull() ? 0 : value_.toDateTime(); }

TParams::TParams(const TParams& other)
{
    *this = other;
}

TParams& TParams::operator=(const TParams& other)
{
    // Clearing items_ would otherwise destroy the very parameters about to be copied.
    if (this == &other)
        return *this;
    items_.clear();
    for (const auto& p : other.items_)
        items_.push_back(std::make_unique<TParam>(*p));
    return *this;
}

TParam& TParams::Items(int index)
{
    return const_cast<TParam&>(static_cast<const TParams&>(*this).Items(index));
}

const TParam& TParams::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw ERangeError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return *items_[static_cast<size_t>(index)];
}

TParam* TParams::FindParam(const QString& name)
{
    return const_cast<TParam*>(static_cast<const TParams&>(*this).FindParam(name));
}

const TParam* TParams::FindParam(const QString& name) const
{
    // CreateParam accepts a repeated name; the first one in the list is found.
    for (const auto& p : items_)
        if (p->Name().compare(name, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

TParam& TParams::ParamByName(const QString& name)
{
    return const_cast<TParam&>(static_cast<const TParams&>(*this).ParamByName(name));
}

const TParam& TParams::ParamByName(const QString& name) const
{
    if (const TParam* p = FindParam(name))
        return *p;
    throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
}

TParam& TParams::CreateParam(TFieldType type, const QString& name, TParamType kind)
{
    items_.push_back(std::make_unique<TParam>(name, type, kind));
    return *items_.back();
}

void TParams::ParseSQL(const QString& commandText)
{
    std::vector<std::unique_ptr<TParam>> next;
    for (const QString& name : SqlText::ParameterNames(commandText)) {
        // Entries already moved to `next` stay behind as null pointers, hence the test of p before
        // its name.
        auto kept = std::find_if(items_.begin(), items_.end(), [&](const auto& p) {
            return p && p->Name().compare(name, Qt::CaseInsensitive) == 0;
        });
        if (kept != items_.end())
            next.push_back(std::move(*kept));
        else
            next.push_back(std::make_unique<TParam>(name));
    }
    // With A and B held and a text naming B and C, B moves over with its value, C is new and A is
    // destroyed here.
    items_ = std::move(next);
}

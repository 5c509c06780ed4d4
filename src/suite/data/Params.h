// SPDX-License-Identifier: Apache-2.0
// TParam / TParams: the parameters of a dataset's command text. A parameter has a name, a
// declared data type, a kind (input by default) and a Variant value; it "has no value" while the
// value is Null or Empty. The typed setters set the value and the declared type together, as the
// platform does. TParams owns its parameters; ParseSQL creates them by name from a command text
// (a colon followed by a name; string literals, quoted names, comments and "::" casts ignored),
// keeping the value and type of a parameter whose name stays. Bad names or positions raise
// EDatabaseError / ERangeError. Not thread-safe.
#pragma once

#include "suite/session/Export.h"

#include "FieldType.h"
#include "platform/DateTime.h"
#include "platform/Variant.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class ZSUITE_EXPORT TParam {
public:
    explicit TParam(QString name = {}, TFieldType dataType = ftUnknown,
                    TParamType paramType = ptInput);

    const QString& Name() const { return name_; }
    void SetName(const QString& name) { name_ = name; }
    TFieldType DataType() const { return dataType_; }
    void SetDataType(TFieldType type) { dataType_ = type; }
    TParamType ParamType() const { return paramType_; }
    void SetParamType(TParamType kind) { paramType_ = kind; }

    const Variant& Value() const { return value_; }
    void SetValue(const Variant& value);   // keeps a declared type; else takes the value's
    bool IsNull() const;                   // Null or Empty
    void Clear();                          // back to Null, type kept

    void SetAsString(const QString& value);
    void SetAsInteger(int value);
    void SetAsSmallInt(int value);         // low 16 bits kept with their sign
    void SetAsLargeInt(qint64 value);
    void SetAsFloat(double value);
    void SetAsCurrency(double value);
    void SetAsDate(TDateTime value);
    void SetAsDateTime(TDateTime value);
    void SetAsBoolean(bool value);
    void SetAsVariant(const Variant& value) { SetValue(value); }
    // A long text as its UTF-8 bytes (a run's history: tens of MB), handed to the engine as
    // they are rather than held once more as a QString: Utf8() gives them, AsString converts,
    // Value() is Null. Any other setter drops them.
    void SetAsUtf8(const QByteArray& utf8);
    const QByteArray& Utf8() const { return utf8_; }

    QString AsString() const;
    int AsInteger() const;
    double AsFloat() const;
    TDateTime AsDateTime() const;

private:
    void Set(TFieldType type, const Variant& value);

    QString name_;
    TFieldType dataType_;
    TParamType paramType_;
    Variant value_;
    QByteArray utf8_;   // set by SetAsUtf8 only
};

class ZSUITE_EXPORT TParams {
public:
    TParams() = default;
    TParams(const TParams& other);
    TParams& operator=(const TParams& other);
    TParams(TParams&&) noexcept = default;
    TParams& operator=(TParams&&) noexcept = default;

    int Count() const { return static_cast<int>(items_.size()); }
    TParam& operator[](int index) { return Items(index); }
    const TParam& operator[](int index) const { return Items(index); }
    TParam& Items(int index);
    const TParam& Items(int index) const;
    TParam& ParamByName(const QString& name);   // case-insensitive
    const TParam& ParamByName(const QString& name) const;
    TParam* FindParam(const QString& name);
    const TParam* FindParam(const QString& name) const;

    TParam& CreateParam(TFieldType type, const QString& name, TParamType kind = ptInput);
    void Clear() { items_.clear(); }

    // Replaces the list with the parameters named in the text, in order of first appearance.
    void ParseSQL(const QString& commandText);

private:
    std::vector<std::unique_ptr<TParam>> items_;
};

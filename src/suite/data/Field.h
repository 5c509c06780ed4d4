// SPDX-License-Identifier: Apache-2.0
// TField: one column of a dataset as the program sees it: field name, component name (the
// dataset's name followed by the field name, as `QryNmIbraxTIP_CONT`), data type, size,
// fixed-length flag, required flag and display label. Values are read from the dataset's
// current row (or from a given row, for grids); fixed-length texts come without trailing blanks.
// Reading a field of a closed or empty dataset gives Null. Conversions that fail raise
// EConvertError / EVariantTypeCastError. Owned by its dataset; not thread-safe, but for the
// given-row reads below.
#pragma once

#include "suite/session/Export.h"

#include "FieldType.h"
#include "platform/DateTime.h"
#include "platform/Variant.h"

#include <QString>

class TDataSet;

struct TFieldDef {
    QString FieldName;
    TFieldType DataType = ftUnknown;
    int Size = 0;
    bool FixedChar = false;
    QString DisplayLabel;    // empty: the field name
    bool Required = false;
};

class ZSUITE_EXPORT TField {
public:
    TField(TDataSet* dataSet, const TFieldDef& def, bool persistent);

    TDataSet* DataSet() const { return dataSet_; }
    const QString& Name() const { return name_; }          // component name
    void SetName(const QString& name) { name_ = name; }
    const QString& FieldName() const { return def_.FieldName; }
    TFieldType DataType() const { return def_.DataType; }
    int Size() const { return def_.Size; }
    bool FixedChar() const { return def_.FixedChar; }
    bool Required() const { return def_.Required; }
    QString DisplayLabel() const;
    void SetDisplayLabel(const QString& label) { def_.DisplayLabel = label; }
    bool Persistent() const { return persistent_; }
    int Index() const;                                      // position in the dataset's fields

    // Current row.
    bool IsNull() const;
    QString AsString() const;
    // AsString of the current row into `out`, reusing its buffer (no string per value).
    void ReadString(QString& out) const;
    int AsInteger() const;
    qint64 AsLargeInt() const;
    double AsFloat() const;
    TDateTime AsDateTime() const;
    bool AsBoolean() const;
    Variant AsVariant() const;
    // The value's bytes as stored (a BLOB field's picture); empty when Null.
    QByteArray AsBytes() const;

    // Writes the text into the current row (the row the caller is editing or has just
    // appended), converted to the field's type (an empty text clears a field that is not a
    // text); raises EDatabaseError on a closed or empty
    // dataset and the conversion error for a text the type does not take.
    void SetAsString(const QString& value);

    // A given row of the dataset's visible rows (0-based), for grids and bulk readers. These
    // only read: several threads may call them at once while nobody moves, edits or reopens
    // the dataset.
    bool IsNullAt(int row) const;
    QString AsStringAt(int row) const;
    void ReadStringAt(int row, QString& out) const;
    // The stored UTF-8 bytes of a text field (fixed-length ones without their trailing blanks),
    // valid while the dataset is not changed or closed; empty for Null or no row. False for a
    // field whose values are not held as text.
    bool Utf8At(int row, QByteArrayView& out) const;
    int AsIntegerAt(int row) const;
    qint64 AsLargeIntAt(int row) const;
    double AsFloatAt(int row) const;
    TDateTime AsDateTimeAt(int row) const;
    Variant AsVariantAt(int row) const;

private:
    friend class TDataSet;
    int RecordIndex(int row) const;      // row of the record set, -1 when none
    int CurrentRecord() const;
    bool NullAt(int rec) const;
    QString TextOf(int rec) const;
    void ReadTextOf(int rec, QString& out) const;
    qint64 LargeIntOf(int rec) const;
    double FloatOf(int rec) const;
    TDateTime DateTimeOf(int rec) const;
    Variant ValueOf(int rec) const;

    TDataSet* dataSet_;
    TFieldDef def_;
    QString name_;
    bool persistent_;
    int column_ = -1;                    // column of the record set while open
};

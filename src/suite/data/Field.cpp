// SPDX-License-Identifier: Apache-2.0
#include "Field.h"

#include "DataSet.h"

// Reads one column of a dataset, at the current row or at a given visible row, and writes the
// current row through SetAsString. The public readers first turn their row into a record number
// with CurrentRecord or RecordIndex, where a negative number means no row. Private helpers such as
// TextOf and LargeIntOf take that number and answer it with an empty, Null or zero value. The
// values themselves stay in the dataset's records_, and column_ picks the column there.
TField::TField(TDataSet* dataSet, const TFieldDef& def, bool persistent)
    : dataSet_(dataSet), def_(def), name_(dataSet->Name() + def.FieldName), persistent_(persistent)
{
}

QString TField::DisplayLabel() const
{
    return def_.DisplayLabel.isEmpty() ? def_.FieldName : def_.DisplayLabel;
}

int TField::Index() const
{
    // The position is searched by pointer on each call, and -1 means the dataset does not list
    // this field.
    for (int i = 0; i < dataSet_->FieldCount(); ++i)
        if (dataSet_->Fields(i) == this)
            return i;
    return -1;
}

int TField::CurrentRecord() const
{
    // A field without a column in the record set must answer -1 here, or the readers would pass
    // column -1 to records_.
    return column_ < 0 ? -1 : dataSet_->CurrentRecord();
}

int TField::RecordIndex(int row) const
{
    // Callers may pass any row: with RecordCount() at 3, rows 0 to 2 go on to be mapped, while -1
    // and 3 give -1.
    if (column_ < 0 || !dataSet_->Active() || row < 0 || row >= dataSet_->RecordCount())
        return -1;
    return dataSet_->RecordIndexOf(row);
}

namespace {

// A fixed-width text as the field gives it: without the blanks that pad it.
void DropTrailingBlanks(QString& text)
{
    qsizetype end = text.size();
    // Only spaces are dropped, not tabs: "AB  " goes from size 4 to 2, and a text of blanks alone
    // becomes empty.
    while (end > 0 && text[end - 1] == QLatin1Char(' '))
        --end;
    text.truncate(end);
}

}  // namespace

QString TField::TextOf(int rec) const
{
    if (rec < 0)
        return {};
    QString text = dataSet_->records_.AsString(rec, column_);
    if (def_.FixedChar)
        DropTrailingBlanks(text);
    return text;
}

Variant TField::ValueOf(int rec) const
{
    if (rec < 0)
        return Variant::Null();
    const Variant value = dataSet_->records_.AsVariant(rec, column_);
    if (!def_.FixedChar || !value.isString())
        return value;
    QString text = value.toString();
    DropTrailingBlanks(text);
    return Variant(text);
}

bool TField::NullAt(int rec) const
{
    // The test for no row comes first, so that a negative index never reaches records_.
    return rec < 0 || dataSet_->records_.IsNull(rec, column_);
}

bool TField::IsNull() const { return NullAt(CurrentRecord()); }
QString TField::AsString() const { return TextOf(CurrentRecord()); }

void TField::ReadString(QString& out) const { ReadTextOf(CurrentRecord(), out); }
void TField::ReadStringAt(int row, QString& out) const { ReadTextOf(RecordIndex(row), out); }

bool TField::Utf8At(int row, QByteArrayView& out) const
{
    const int rec = RecordIndex(row);
    if (rec < 0) {
        out = {};
        // Having no row is a success with an empty view; false is kept for a column that cannot
        // give its bytes as text.
        return true;
    }
    if (!dataSet_->records_.Utf8View(rec, column_, out))
        return false;
    // Shortens the view only, the stored bytes stay as they are. A space byte is never part of a
    // longer UTF-8 character, so this cannot split one.
    if (def_.FixedChar)
        while (!out.isEmpty() && out.back() == ' ')
            out.chop(1);
    return true;
}

void TField::ReadTextOf(int rec, QString& out) const
{
    if (rec < 0) {
        out.truncate(0);
        return;
    }
    dataSet_->records_.ReadString(rec, column_, out);
    if (def_.FixedChar)
        DropTrailingBlanks(out);
}

Variant TField::AsVariant() const { return ValueOf(CurrentRecord()); }
bool TField::IsNullAt(int row) const { return NullAt(RecordIndex(row)); }
void TField::SetAsString(const QString& value)
{
    const int rec = CurrentRecord();
    if (rec < 0)
        dataSet_->DatabaseError(QStringLiteral("Field '%1': the dataset has no current row to "
                                               "assign").arg(def_.FieldName));
    // As the platform's fields do, an empty text clears a field that is not a text.
    const bool clears = value.isEmpty() && !IsTextType(def_.DataType);
    // An empty text stores Null in an integer field but goes in as an empty text in a string
    // field.
    dataSet_->records_.SetValue(rec, column_, clears ? Variant::Null() : Variant(value));
}

QByteArray TField::AsBytes() const
{
    const int rec = CurrentRecord();
    return NullAt(rec) ? QByteArray() : dataSet_->records_.AsBytes(rec, column_);
}

QString TField::AsStringAt(int row) const { return TextOf(RecordIndex(row)); }
Variant TField::AsVariantAt(int row) const { return ValueOf(RecordIndex(row)); }

int TField::AsInteger() const { return static_cast<int>(LargeIntOf(CurrentRecord())); }
int TField::AsIntegerAt(int row) const { return static_cast<int>(LargeIntOf(RecordIndex(row))); }
qint64 TField::AsLargeInt() const { return LargeIntOf(CurrentRecord()); }
qint64 TField::AsLargeIntAt(int row) const { return LargeIntOf(RecordIndex(row)); }
double TField::AsFloat() const { return FloatOf(CurrentRecord()); }
double TField::AsFloatAt(int row) const { return FloatOf(RecordIndex(row)); }
TDateTime TField::AsDateTime() const { return DateTimeOf(CurrentRecord()); }
TDateTime TField::AsDateTimeAt(int row) const { return DateTimeOf(RecordIndex(row)); }

qint64 TField::LargeIntOf(int rec) const
{
    // Null and no row both read as 0; a caller that must tell them from a stored 0 asks IsNull or
    // IsNullAt.
    return NullAt(rec) ? 0 : dataSet_->records_.AsInteger(rec, column_);
}

double TField::FloatOf(int rec) const
{
    return NullAt(rec) ? 0 : dataSet_->records_.AsFloat(rec, column_);
}

TDateTime TField::DateTimeOf(int rec) const
{
    return NullAt(rec) ? 0 : dataSet_->records_.AsDateTime(rec, column_);
}

bool TField::AsBoolean() const
{
    const int rec = CurrentRecord();
    return !NullAt(rec) && dataSet_->records_.AsBoolean(rec, column_);
}

// SPDX-License-Identifier: Apache-2.0
#include "MemoryDataSet.h"

// Provides a dataset whose rows come from the program: FetchRecords gives only the columns, built
// from the fields, and no rows. CreateDataSet and EmptyDataSet start afresh by closing and opening
// again, and AppendRecord needs the dataset open.
TRecordSet TMemoryDataSet::FetchRecords()
{
    TRecordSet records;
    for (int i = 0; i < FieldCount(); ++i) {
        const TField* f = Fields(i);
        records.AddColumn({f->FieldName(), f->DataType(), f->Size()});
    }
    return records;
}

void TMemoryDataSet::CreateDataSet()
{
    if (FieldCount() == 0)
        DatabaseError(QStringLiteral("Missing data provider or data packet"));
    Close();
    Open();
}

void TMemoryDataSet::EmptyDataSet()
{
    if (!Active())
        DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    Close();
    Open();
}

void TMemoryDataSet::AppendRecord(const QVector<Variant>& values)
{
    if (!Active())
        DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    TRecordSet& records = AppendableRecords();
    for (int col = 0; col < records.ColumnCount(); ++col) {
        // Missing values become Null and surplus ones are ignored: two values for three columns
        // leave the third Null.
        const Variant value = col < values.size() ? values[col] : Variant::Null();
        const TColumnInfo& info = records.Column(col);
        if (IsTextType(info.DataType) && info.DataType != ftMemo && info.DataType != ftWideMemo &&
            info.Size > 0 && value.isString()) {
            // With Size 5, "ABCDEFG" is stored as "ABCDE"; memos and columns of size 0 are not
            // cut.
            records.AppendText(col, QStringView(value.toString()).left(info.Size));
            continue;
        }
        records.AppendVariant(col, value);
    }
    records.EndRow();
    RecordsAppended();
}

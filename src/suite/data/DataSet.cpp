// SPDX-License-Identifier: Apache-2.0
#include "DataSet.h"

#include "FilterExpression.h"
#include "platform/Exceptions.h"

// Keeps one record set in memory and moves a current row over it. Open and OpenInBlocks both go
// through Activate, which binds the fields, applies the filter and goes to the first row; in block
// mode NextBlock and RewindBlocks then replace the record set through ShowBlock. Fields hold a
// column index and the filter holds record indices, so both depend on the record set shown. Row
// numbers count the visible rows, and RecordIndexOf turns them into record indices.
TDataSet::TDataSet(QObject* owner) : QObject(owner) {}

TDataSet::~TDataSet() = default;

// Fields named after the dataset follow it: renaming QryA to QryB turns QryAID, for field ID, into
// QryBID. A field named otherwise keeps its name.
void TDataSet::SetName(const QString& name)
{
    const QString old = objectName();
    for (const auto& f : fields_)
        if (f->Name() == old + f->FieldName())
            f->SetName(name + f->FieldName());
    setObjectName(name);
}

void TDataSet::DatabaseError(const QString& message) const
{
    throw EDatabaseError(Name().isEmpty() ? message : Name() + QStringLiteral(": ") + message);
}

void TDataSet::CheckInactive(const QString& what) const
{
    if (active_)
        DatabaseError(QStringLiteral("Cannot perform this operation on an open dataset (%1)").arg(what));
}

void TDataSet::Open()
{
    if (active_)
        return;
    Activate(FetchRecords());
}

void TDataSet::OpenInBlocks()
{
    if (active_)
        return;
    // Held locally until Activate returns, so a failure while fetching or binding leaves no cursor
    // behind in a closed dataset.
    std::unique_ptr<ICursorFilas> cursor = FetchCursor();
    Activate(FirstBlock(*cursor));
    cursor_ = std::move(cursor);
}

TRecordSet TDataSet::FirstBlock(ICursorFilas& cursor) const
{
    TRecordSet first;
    if (!cursor.Siguiente(first))
        DatabaseError(QStringLiteral("The cursor gave no first block"));
    return first;
}

std::unique_ptr<ICursorFilas> TDataSet::FetchCursor()
{
    return std::make_unique<TCursorEntero>(FetchRecords());
}

void TDataSet::Activate(TRecordSet records)
{
    records_ = std::move(records);
    blockStart_ = 0;
    try {
        BindFields();
        // Set before ApplyFilter, which leaves every row visible when the dataset is not active.
        active_ = true;
        ApplyFilter();
    } catch (...) {
        active_ = false;
        records_.Clear();
        // BindFields takes any field it finds for a persistent one, so those made from this result
        // must go before the next open.
        std::erase_if(fields_, [](const auto& f) { return !f->Persistent(); });
        throw;
    }
    First();
    emit Opened();
    if (AfterOpen)
        AfterOpen(this);
}

bool TDataSet::NextBlock()
{
    TRecordSet next;
    if (!active_ || !cursor_ || !cursor_->Siguiente(next))
        return false;
    // Taken before ShowBlock replaces the records, and counted without the filter: with blocks of
    // 500 rows the starts are 0, 500 and 1000, however many rows are hidden.
    const int start = blockStart_ + records_.RowCount();
    ShowBlock(std::move(next));
    blockStart_ = start;
    return true;
}

void TDataSet::RewindBlocks()
{
    // The only block, or the first, is still shown.
    if (!active_ || !cursor_ || blockStart_ == 0)
        return;
    cursor_->Reiniciar();
    ShowBlock(FirstBlock(*cursor_));
    blockStart_ = 0;
}

// A block in place of the one shown: its columns take the persistent fields' kinds, as the
// first did. A field made from the first block reads another kind as it is (a block's sums may
// all be whole where the first's were not: converting would cut them).
void TDataSet::ShowBlock(TRecordSet block)
{
    records_ = std::move(block);
    // The positions BindFields found by name in the first block are reused here, so later blocks
    // must keep the same column order.
    for (const auto& f : fields_) {
        if (f->column_ < 0 || f->column_ >= records_.ColumnCount())
            DatabaseError(QStringLiteral("Field '%1' not found").arg(f->FieldName()));
        if (f->Persistent() &&
            StorageKindOf(records_.Column(f->column_).DataType) != StorageKindOf(f->DataType()))
            records_.ConvertColumn(f->column_, f->DataType());
    }
    // The old visible indices belong to the previous block and must be rebuilt before First reads
    // the row count.
    ApplyFilter();
    First();
}

void TDataSet::Close()
{
    if (!active_)
        return;
    active_ = false;
    records_.Clear();
    cursor_.reset();
    blockStart_ = 0;
    visible_.clear();
    useVisible_ = false;
    std::erase_if(fields_, [](const auto& f) { return !f->Persistent(); });
    // Persistent fields outlive the close, but their column belonged to the records just cleared.
    for (const auto& f : fields_)
        f->column_ = -1;
    eof_ = bof_ = true;
    current_ = 0;
    emit Closed();
    if (AfterClose)
        AfterClose(this);
}

void TDataSet::RecordsAppended()
{
    if (!active_)
        return;
    // Without a filter in use RecordCount already includes the new rows; with one, the visible
    // list must be rebuilt.
    if (useVisible_)
        ApplyFilter();
    bof_ = false;
    eof_ = IsEmpty();
    MoveTo(IsEmpty() ? 0 : RecordCount() - 1);
}

void TDataSet::BindFields()
{
    const bool persistent = !fields_.empty();
    if (!persistent) {
        for (int col = 0; col < records_.ColumnCount(); ++col) {
            const TColumnInfo& c = records_.Column(col);
            TFieldDef def{c.Name, c.DataType, c.Size, c.DataType == ftFixedChar, {}, false};
            fields_.push_back(std::make_unique<TField>(this, def, false));
            fields_.back()->column_ = col;
        }
        return;
    }
    for (const auto& f : fields_) {
        const int col = records_.ColumnIndex(f->FieldName());
        if (col < 0)
            DatabaseError(QStringLiteral("Field '%1' not found").arg(f->FieldName()));
        // The stored column is converted to the field's kind, not the field to the column's, so a
        // persistent field keeps its declared type.
        if (StorageKindOf(records_.Column(col).DataType) != StorageKindOf(f->DataType()))
            records_.ConvertColumn(col, f->DataType());
        f->column_ = col;
    }
}

void TDataSet::ApplyFilter()
{
    // Reset first, so that a bad expression or an unknown field raises with no stale indices in
    // use.
    visible_.clear();
    useVisible_ = false;
    if (!active_ || !filtered_ || filter_.trimmed().isEmpty())
        return;
    const TFilterExpression expression(filter_);
    // One field per condition, in the same order, so that the index Matches passes selects the
    // field to read.
    std::vector<TField*> fields;
    for (const auto& c : expression.Conditions())
        fields.push_back(FieldByName(c.FieldName));
    for (int rec = 0; rec < records_.RowCount(); ++rec) {
        const bool pass = expression.Matches([&](size_t i) {
            return fields[i]->ValueOf(rec);
        });
        if (pass)
            visible_.push_back(rec);
    }
    // Set even when no row passes: an empty list then means no rows, not all of them. If records 1
    // and 3 of four pass, RecordCount is 2 and row 1 is record 3.
    useVisible_ = true;
}

int TDataSet::RecordCount() const
{
    if (!active_)
        return 0;
    return useVisible_ ? static_cast<int>(visible_.size()) : records_.RowCount();
}

int TDataSet::RecordIndexOf(int row) const
{
    return useVisible_ ? visible_[static_cast<size_t>(row)] : row;
}

// Callers set bof_ and eof_ first, so that a slot run by RowChanged sees them already settled.
void TDataSet::MoveTo(int row)
{
    current_ = row;
    emit RowChanged();
}

void TDataSet::First()
{
    if (!active_)
        DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    bof_ = true;
    eof_ = IsEmpty();
    MoveTo(0);
}

void TDataSet::Next()
{
    if (!active_)
        DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    if (current_ + 1 < RecordCount()) {
        bof_ = false;
        MoveTo(current_ + 1);
    } else {
        // The current row stays on the last one. With three rows, two calls reach the third and
        // only another call sets Eof, so a loop until Eof visits them all.
        eof_ = true;
    }
}

void TDataSet::Prior()
{
    if (!active_)
        DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    if (current_ > 0) {
        eof_ = false;
        MoveTo(current_ - 1);
    } else {
        bof_ = true;
    }
}

void TDataSet::Last()
{
    if (!active_)
        DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    // Unlike reaching the last row with Next, this sets Eof at once.
    eof_ = true;
    bof_ = IsEmpty();
    MoveTo(IsEmpty() ? 0 : RecordCount() - 1);
}

// Takes a 1-based number among the visible rows; one out of range is ignored and the position
// stays.
void TDataSet::SetRecNo(int recNo)
{
    if (!active_ || recNo < 1 || recNo > RecordCount())
        return;
    bof_ = recNo == 1;
    eof_ = false;
    MoveTo(recNo - 1);
}

bool TDataSet::Locate(const QString& keyFields, const Variant& keyValues)
{
    if (!active_)
        DatabaseError(QStringLiteral("Cannot perform this operation on a closed dataset"));
    std::vector<TField*> keys;
    for (const QString& name : keyFields.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        keys.push_back(FieldByName(name.trimmed()));
    if (keys.empty())
        return false;
    const bool array = keyValues.isArray();
    // One field takes a plain value or an array of one; two fields need an array of exactly two.
    if ((keys.size() > 1 || array) && (!array || keyValues.arrayCount() != qsizetype(keys.size())))
        DatabaseError(QStringLiteral("Locate needs one value for each of the fields '%1'").arg(keyFields));
    // Searches the visible rows from the first, not from the current one, and stops at the first
    // match.
    for (int row = 0; row < RecordCount(); ++row) {
        bool match = true;
        for (size_t k = 0; k < keys.size() && match; ++k) {
            const Variant& wanted = array ? keyValues.element(qsizetype(k)) : keyValues;
            match = Variant::Equals(keys[k]->AsVariantAt(row), wanted);
        }
        if (match) {
            bof_ = row == 0;
            eof_ = false;
            MoveTo(row);
            return true;
        }
    }
    return false;
}

TField* TDataSet::AddField(const TFieldDef& def)
{
    CheckInactive(QStringLiteral("AddField"));
    fields_.push_back(std::make_unique<TField>(this, def, true));
    // The dataset owns the field; the pointer stays valid as more are added, because the vector
    // holds pointers.
    return fields_.back().get();
}

TField* TDataSet::Fields(int index) const
{
    if (index < 0 || index >= FieldCount())
        throw ERangeError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return fields_[static_cast<size_t>(index)].get();
}

TField* TDataSet::FindField(const QString& name) const
{
    for (const auto& f : fields_)
        if (f->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

TField* TDataSet::FieldByName(const QString& name) const
{
    if (TField* f = FindField(name))
        return f;
    DatabaseError(QStringLiteral("Field '%1' not found").arg(name));
}

void TDataSet::SetFilter(const QString& text)
{
    filter_ = text;
    // While Filtered is off the text is only stored; SetFiltered or the next open applies it.
    if (active_ && filtered_) {
        ApplyFilter();
        First();
    }
}

void TDataSet::SetFiltered(bool filtered)
{
    filtered_ = filtered;
    if (active_) {
        ApplyFilter();
        First();
    }
}

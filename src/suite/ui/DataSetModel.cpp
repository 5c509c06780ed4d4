// SPDX-License-Identifier: Apache-2.0
#include "suite/ui/DataSetModel.h"

#include "suite/data/DataSet.h"
#include "suite/data/Field.h"
#include "platform/SysUtils.h"

namespace {

bool IsNumeric(TFieldType type)
{
    const TStorageKind kind = StorageKindOf(type);
    return kind == TStorageKind::Integer || kind == TStorageKind::Float;
}

} // namespace

TDataSetModel::TDataSetModel(QObject* parent) : QAbstractTableModel(parent) {}

void TDataSetModel::SetDataSet(TDataSet* dataSet)
{
    // Drops the links to the previous dataset, whose later signals would otherwise reset this
    // model.
    for (const QMetaObject::Connection& c : connections_)
        disconnect(c);
    connections_.clear();
    dataSet_ = dataSet;
    if (dataSet) {
        connections_.push_back(connect(dataSet, &TDataSet::Opened, this, &TDataSetModel::Rebind));
        connections_.push_back(connect(dataSet, &TDataSet::Closed, this, &TDataSetModel::Rebind));
        // Qt clears the QPointer before destroyed is emitted, so Rebind finds no dataset and drops
        // the field pointers.
        connections_.push_back(connect(dataSet, &QObject::destroyed, this, &TDataSetModel::Rebind));
    }
    Rebind();
}

// Formats pair with names by position; a missing one counts as empty in data().
void TDataSetModel::SetFieldNames(const QStringList& fieldNames, const QStringList& displayFormats)
{
    fieldNames_ = fieldNames;
    displayFormats_ = displayFormats;
    Rebind();
}

// Rebuilds the column fields and the row count between beginResetModel and endResetModel, so views
// do not go on using indexes made for the old fields. The modelReset signal at the end also makes
// TDBGrid work out its widths again.
void TDataSetModel::Rebind()
{
    beginResetModel();
    fields_.clear();
    rows_ = 0;
    TDataSet* dataSet = dataSet_.data();
    // Persistent fields exist while the dataset is closed, so the titles show before a query.
    if (dataSet) {
        if (fieldNames_.isEmpty()) {
            for (int i = 0; i < dataSet->FieldCount(); ++i)
                fields_.push_back(dataSet->Fields(i));
        } else {
            // A column whose field the result lacks shows empty rather than failing the grid.
            for (const QString& name : fieldNames_)
                fields_.push_back(dataSet->FindField(name));
        }
        // The row count is a snapshot: rowCount and data keep using it until the next Rebind.
        rows_ = dataSet->Active() ? dataSet->RecordCount() : 0;
    }
    endResetModel();
}

// Null both for a column out of range and for a named field the dataset lacks, so callers need a
// single check.
TField* TDataSetModel::FieldAt(int column) const
{
    return column >= 0 && column < int(fields_.size()) ? fields_[size_t(column)] : nullptr;
}

int TDataSetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : rows_;
}

int TDataSetModel::columnCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    // With a column list its length counts, so the columns stay even without a dataset, when
    // fields_ is empty.
    return fieldNames_.isEmpty() ? int(fields_.size()) : int(fieldNames_.size());
}

QVariant TDataSetModel::data(const QModelIndex& index, int role) const
{
    TField* field = FieldAt(index.column());
    // An invalid index has column -1, so FieldAt answers null and it ends here too.
    if (!field || index.row() >= rows_)
        return {};
    if (role == Qt::DisplayRole) {
        try {
            if (field->IsNullAt(index.row()))
                return QString();
            const QString format = displayFormats_.value(index.column());
            if (!format.isEmpty() && IsNumeric(field->DataType()))
                return FormatFloat(format, field->AsVariantAt(index.row()).toDouble());
            return field->AsStringAt(index.row());
        } catch (...) {
            return {};   // a view paints; it has no one to report a bad value to
        }
    }
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(
            (IsNumeric(field->DataType()) ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter));
    return {};
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Vertical)
        return section + 1;
    if (TField* field = FieldAt(section))
        return field->DisplayLabel();
    // Without a field, the name from the column list serves as the title.
    if (section >= 0 && section < fieldNames_.size())
        return fieldNames_[section];
    return {};
}

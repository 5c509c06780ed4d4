#include "suite/ui/DBGrid.h"

#include "suite/ui/DataSetModel.h"
#include "suite/data/DataSource.h"

#include <QHeaderView>

TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent), model_(new TDataSetModel(this))
{
    setModel(model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setWordWrap(false);
    QHeaderView* rows = verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(fontMetrics().height() + 4);
    rows->setMinimumSectionSize(1);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    connect(model_, &QAbstractItemModel::modelReset, this, &TDBGrid::ApplyWidths);
}

void TDBGrid::SetDataSource(TDataSource* dataSource)
{
    if (dataSource_)
        disconnect(dataSource_, nullptr, this, nullptr);
    dataSource_ = dataSource;
    if (dataSource)
        connect(dataSource, &TDataSource::DataSetChanged, this, &TDBGrid::DataSetChanged);
    DataSetChanged();
}

void TDBGrid::SetColumns(const QVector<TColumn>& columns)
{
    columns_ = columns;
    QStringList names;
    for (const TColumn& column : columns)
        names << column.FieldName;
    model_->SetFieldNames(names);
}

void TDBGrid::DataSetChanged()
{
    model_->SetDataSet(dataSource_ ? dataSource_->DataSet() : nullptr);
}

void TDBGrid::ApplyWidths()
{
    const int standard = horizontalHeader()->defaultSectionSize();
    for (int i = 0; i < model_->columnCount(); ++i) {
        const int width = i < columns_.size() ? columns_[i].Width : -1;
        setColumnWidth(i, width >= 0 ? width : standard);
    }
}

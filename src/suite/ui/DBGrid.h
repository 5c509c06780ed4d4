// TDBGrid: the suite's data grid, a table view over the dataset of its data source. Columns are
// given by field name with an optional width in pixels (-1: the grid's default); titles come
// from the fields' display labels. Rows have one fixed height, so the view never measures rows
// and scrolls a million of them as lightly as ten. Read-only. Owned through QWidget parenting;
// user-interface thread only.
#pragma once

#include "suite/data/DataSource.h"
#include "suite/session/Export.h"

#include <QPointer>
#include <QString>
#include <QTableView>
#include <QVector>

class TDataSetModel;

struct TColumn {
    QString FieldName;
    int Width = -1;
};

class ZSUITE_EXPORT TDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TDBGrid(QWidget* parent = nullptr);

    void SetDataSource(TDataSource* dataSource);
    TDataSource* DataSource() const { return dataSource_; }
    void SetColumns(const QVector<TColumn>& columns);
    const QVector<TColumn>& Columns() const { return columns_; }
    TDataSetModel* Model() const { return model_; }

private:
    void DataSetChanged();
    void ApplyWidths();

    TDataSetModel* model_;
    QPointer<TDataSource> dataSource_;
    QVector<TColumn> columns_;
};

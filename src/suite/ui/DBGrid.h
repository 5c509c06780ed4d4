// SPDX-License-Identifier: Apache-2.0
// TDBGrid: the suite's data grid, a table view over the dataset of its data source. Columns are
// given by field name with an optional width in description pixels (96 dpi, scaled by the
// screen's; -1: the grid's default) and an optional display format for numbers (FormatFloat's
// pattern, "#,##0.00": display only); titles come from the fields' display labels, wrapped over
// as many lines as the widest column needs, and a column is never narrower than the longest
// word of its title nor than its sample text (the widest value it holds, at the grid's font, so
// the widths fit at any font and dpi). Widths the user drags are kept across reopenings
// (AnchosUsuario, which a form may store). A value or title cut by its cell shows whole in a
// tool tip. Rows have one
// fixed height (the font's), so the view never measures rows and scrolls a million of them as
// lightly as ten. Read-only. Owned through QWidget parenting; user-interface thread only.
#pragma once

#include "suite/data/DataSource.h"
#include "suite/session/Export.h"

#include <QPointer>
#include <QString>
#include <QTableView>
#include <QVector>

class TDataSetModel;

struct TColumn {
    TColumn(QString fieldName = {}, int width = -1, QString displayFormat = {}, QString sample = {})
        : FieldName(std::move(fieldName)), Width(width), DisplayFormat(std::move(displayFormat)),
          Sample(std::move(sample)) {}

    QString FieldName;
    int Width = -1;
    QString DisplayFormat;   // numbers only; empty: the field's text
    QString Sample;          // the widest value expected, as shown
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

    // The text of a cell when the cell cuts it, else empty (what the tool tip shows).
    QString CutText(const QModelIndex& index) const;

    // The widths the user gave the columns, in pixels (0: the column's own), by column.
    QVector<int> AnchosUsuario() const { return userWidths_; }
    void SetAnchosUsuario(const QVector<int>& anchos);

protected:
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void DataSetChanged();
    void ApplyWidths();
    void ApplyRowHeight();

    TDataSetModel* model_;
    QPointer<TDataSource> dataSource_;
    QVector<TColumn> columns_;
    QVector<int> userWidths_;
    bool applying_ = false;
};

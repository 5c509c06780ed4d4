// SPDX-License-Identifier: Apache-2.0
// TDataSetModel: a table model over any TDataSet for the suite's data grid. Its columns are
// fields named by the grid's column list (all fields when the list is empty), titled with the
// fields' display labels. It reads nothing up front: data() reads one value of one row on
// demand, so a dataset of a million rows costs the view only the rows on screen. The model
// resets when the dataset opens, closes or is replaced. Does not own the dataset; one thread.
#pragma once

#include "suite/data/DataSet.h"
#include "suite/session/Export.h"

#include <QAbstractTableModel>
#include <QMetaObject>
#include <QPointer>
#include <QStringList>

#include <vector>

class TField;

class ZSUITE_EXPORT TDataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDataSetModel(QObject* parent = nullptr);

    void SetDataSet(TDataSet* dataSet);
    TDataSet* DataSet() const { return dataSet_; }
    // Field names to show, in order; empty: every field of the dataset. A display format
    // (FormatFloat's pattern) writes a column's numbers, in the regional settings; empty: the
    // field's text.
    void SetFieldNames(const QStringList& fieldNames, const QStringList& displayFormats = {});

    // The field behind a column while the dataset is open; null otherwise.
    TField* FieldAt(int column) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

private:
    void Rebind();

    QPointer<TDataSet> dataSet_;
    QStringList fieldNames_;
    QStringList displayFormats_;
    std::vector<TField*> fields_;        // bound while the dataset is open
    std::vector<QMetaObject::Connection> connections_;
    int rows_ = 0;
};

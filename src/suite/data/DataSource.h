// SPDX-License-Identifier: Apache-2.0
// TDataSource: links data-aware controls to a dataset (`DtsFrm`, `DtsNmIbrax`). It holds a
// guarded pointer (the dataset may be released first) and tells its controls when the dataset
// it names changes. Owns nothing. Owned through QObject parenting; one thread.
#pragma once

#include "suite/data/DataSet.h"
#include "suite/session/Export.h"

#include <QObject>
#include <QPointer>

class ZSUITE_EXPORT TDataSource : public QObject {
    Q_OBJECT
public:
    explicit TDataSource(QObject* owner = nullptr) : QObject(owner) {}

    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* dataSet);

signals:
    void DataSetChanged();

private:
    QPointer<TDataSet> dataSet_;
};

// The suite's remote data source is the same component.
using TRemoteDataSource = TDataSource;

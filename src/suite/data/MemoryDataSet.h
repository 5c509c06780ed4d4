// SPDX-License-Identifier: Apache-2.0
// TMemoryDataSet: an in-memory client dataset whose rows the program adds itself. Its fields are
// the persistent fields declared before CreateDataSet, which opens it empty; AppendRecord adds and
// posts one row (values in field order; a text longer than a string field's size is cut to it,
// as a client dataset stores it) and makes it current; EmptyDataSet drops every row and leaves it
// open. Appending to a closed dataset raises EDatabaseError. Owned through QObject parenting; one
// thread.
#pragma once

#include "suite/session/Export.h"

#include "DataSet.h"

#include <QVector>

class ZSUITE_EXPORT TMemoryDataSet : public TDataSet {
    Q_OBJECT
public:
    explicit TMemoryDataSet(QObject* owner = nullptr) : TDataSet(owner) {}

    void CreateDataSet();  // opens empty with the declared fields; closes first if open
    void EmptyDataSet();   // raises when closed
    void AppendRecord(const QVector<Variant>& values);

protected:
    TRecordSet FetchRecords() override;
};

// SPDX-License-Identifier: Apache-2.0
#include "suite/data/DataSource.h"

#include "suite/data/DataSet.h"

void TDataSource::SetDataSet(TDataSet* dataSet)
{
    // A dataset already destroyed reads as null here, so clearing it emits nothing.
    if (dataSet_ == dataSet)
        return;
    dataSet_ = dataSet;
    emit DataSetChanged();
}

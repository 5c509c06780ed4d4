// SPDX-License-Identifier: Apache-2.0
// TDirectQuery: a dataset on a TDirectDatabase. Its SQL line list may carry the conditional
// escapes "{IF MSSQL}" ... "{fi}" and "{IF ORA}" ... "{fi}", resolved by the connection's driver
// id when the statement runs. Parameters are re-created by name when the SQL changes. Open fetches
// all rows; ExecSQL runs a statement that returns none. The text is one statement: a semicolon
// before its end is refused on every engine. Does not own its connection. Errors are
// EDatabaseError. One thread.
#pragma once

#include "suite/session/Export.h"

#include "DataSet.h"
#include "DirectDatabase.h"
#include "SqlLines.h"

#include <QPointer>

class ZSUITE_EXPORT TDirectQuery : public TDataSet {
    Q_OBJECT
public:
    explicit TDirectQuery(QObject* owner = nullptr);
    ~TDirectQuery() override;

    TDirectDatabase* Connection() const { return connection_; }
    void SetConnection(TDirectDatabase* connection) { connection_ = connection; }
    TSqlLines& SQL() { return sql_; }
    const TSqlLines& SQL() const { return sql_; }

    void ExecSQL();
    int RowsAffected() const { return rowsAffected_; }

    // Form-description settings; no behaviour.
    bool DebugMode = false;
    bool SLogSQL = false;

protected:
    TRecordSet FetchRecords() override;

private:
    TDirectDatabase& CheckConnection() const;
    QString StatementText() const;

    TSqlLines sql_;
    QPointer<TDirectDatabase> connection_;
    int rowsAffected_ = -1;
};

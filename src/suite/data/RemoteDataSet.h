// SPDX-License-Identifier: Apache-2.0
// TRemoteDataSet: a dataset fed by the application server. Opening sends the command text and the
// parameter values to the provider named by ProviderName on the RemoteServer connection, and
// fetches all the rows. The command text and the SQL line list are one text: setting either sets
// both and re-creates the parameters by name (values of parameters that keep their name stay).
// Raises EDatabaseError when it has no remote server or provider, or when the server fails.
// Does not own its remote server. One thread.
#pragma once

#include "suite/session/Export.h"

#include "DataSet.h"
#include "RemoteConnection.h"
#include "SqlLines.h"

#include <QPointer>
#include <QString>

class ZSUITE_EXPORT TRemoteDataSet : public TDataSet {
    Q_OBJECT
public:
    explicit TRemoteDataSet(QObject* owner = nullptr);
    ~TRemoteDataSet() override;

    QString CommandText() const { return commandText_; }
    void SetCommandText(const QString& text);
    TSqlLines& SQL() { return sql_; }
    const TSqlLines& SQL() const { return sql_; }

    const QString& ProviderName() const { return providerName_; }
    void SetProviderName(const QString& name) { providerName_ = name; }
    TRemoteConnection* RemoteServer() const { return remoteServer_; }
    void SetRemoteServer(TRemoteConnection* connection) { remoteServer_ = connection; }

    bool SAuditFields = false;   // form-description setting; no behaviour

protected:
    TRecordSet FetchRecords() override;
    std::unique_ptr<ICursorFilas> FetchCursor() override;

private:
    void SqlChanged();
    IAppServer& Server() const;   // raises without a remote server or provider

    QString commandText_;
    TSqlLines sql_;
    bool syncing_ = false;
    QString providerName_;
    QPointer<TRemoteConnection> remoteServer_;
};

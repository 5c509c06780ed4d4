// SPDX-License-Identifier: Apache-2.0
#include "RemoteDataSet.h"

TRemoteDataSet::TRemoteDataSet(QObject* owner)
    : TDataSet(owner), sql_([this] { SqlChanged(); })
{
}

TRemoteDataSet::~TRemoteDataSet() = default;

void TRemoteDataSet::SetCommandText(const QString& text)
{
    commandText_ = text;
    // While this is set, a SqlChanged() call made from SetText() returns at once, so commandText_
    // keeps the text as given and the parameters are parsed once, below.
    syncing_ = true;
    sql_.SetText(text);
    syncing_ = false;
    Params().ParseSQL(commandText_);
}

void TRemoteDataSet::SqlChanged()
{
    if (syncing_)
        return;
    commandText_ = sql_.Text();
    Params().ParseSQL(commandText_);
}

IAppServer& TRemoteDataSet::Server() const
{
    // The QPointer turns null when the connection is destroyed, so this also catches one deleted
    // after it was assigned.
    if (!remoteServer_)
        DatabaseError(QStringLiteral("Missing RemoteServer"));
    if (providerName_.isEmpty())
        DatabaseError(QStringLiteral("Missing ProviderName"));
    // Opens the connection if needed, so a fetch can raise Open()'s errors.
    return remoteServer_->AppServer();
}

TRecordSet TRemoteDataSet::FetchRecords()
{
    return Server().GetRecords(providerName_, commandText_, Params());
}

std::unique_ptr<ICursorFilas> TRemoteDataSet::FetchCursor()
{
    return Server().AbrirCursor(providerName_, commandText_, Params());
}

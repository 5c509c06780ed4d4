// SPDX-License-Identifier: Apache-2.0
#include "RemoteConnection.h"

#include "platform/Exceptions.h"

TRemoteConnection::TRemoteConnection(QObject* owner) : QObject(owner) {}

TRemoteConnection::~TRemoteConnection() = default;

void TRemoteConnection::SetSession(const TServerSession& session)
{
    // Closing first matters: Open() returns early while a server is held, so one obtained with the
    // old session would go on being used.
    Close();
    session_ = session;
}

void TRemoteConnection::Open()
{
    if (server_)
        return;
    server_ = TAppServerProtocols::Connect(session_, ServerName);
    // server_ is still null here, so a later Open() tries again.
    if (!server_)
        throw EDatabaseError(QStringLiteral("No application server for '%1'").arg(ServerName));
    emit AfterConnect();
}

void TRemoteConnection::Close()
{
    if (!server_)
        return;
    // Released before the signal, so slots already see Connected() as false.
    server_.reset();
    emit AfterDisconnect();
}

void TRemoteConnection::SetServer(std::shared_ptr<IAppServer> server)
{
    // Emits neither signal; after a null server, the next AppServer() resolves one through Open().
    server_ = std::move(server);
}

IAppServer& TRemoteConnection::AppServer()
{
    Open();
    return *server_;
}

int TRemoteConnection::CallMethod(const QString& methodName, QVector<Variant>& args)
{
    return AppServer().CallMethod(methodName, args);
}

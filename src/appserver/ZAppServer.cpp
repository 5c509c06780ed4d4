// SPDX-License-Identifier: Apache-2.0
#include "ZAppServer.h"

#include "LocalAppServer.h"
#include "platform/Exceptions.h"
#include "suite/data/Configuration.h"
#include "suite/data/DirectDatabase.h"

namespace ZAppServer {

std::shared_ptr<IAppServer> ConnectLocal(const TServerSession& session, const QString& serverName)
{
    const std::optional<TServerObject> object = TServerObjects::Find(serverName);
    if (!object)
        throw EDatabaseError(QStringLiteral("Application server object '%1' is not registered")
                                 .arg(serverName));
    if (session.AliasCnx.isEmpty())
        throw EDatabaseError(QStringLiteral("The session names no connection alias"));
    const TConfiguration config = TConfiguration::LoadDefault(session.ConfigPath);
    auto database = std::make_unique<TDirectDatabase>();
    database->setObjectName(QStringLiteral("DB") + session.AliasCnx);
    config.ApplyAlias(session.AliasCnx, *database, session.Password);
    return std::make_shared<TLocalAppServer>(*object, std::move(database));
}

void RegisterLocalProtocol()
{
    TAppServerProtocols::Register(QStringLiteral("LOCAL"), &ConnectLocal);
}

}  // namespace ZAppServer

// SPDX-License-Identifier: Apache-2.0
#include "AppServer.h"

#include "platform/Exceptions.h"

#include <QHash>

namespace {

// Keeps one process-wide table of connection factories by protocol name and opens servers through
// it. Names are upper-cased on registering, removing and looking up, so "local" finds "LOCAL". A
// factory must be registered before Connect is called for its protocol.
QHash<QString, TAppServerProtocols::Factory>& Registry()
{
    // Built on first use, so a registration made during static initialization already finds the
    // table constructed.
    static QHash<QString, TAppServerProtocols::Factory> registry;
    return registry;
}

}  // namespace

void TAppServerProtocols::Register(const QString& protocol, Factory factory)
{
    Registry().insert(protocol.toUpper(), std::move(factory));
}

void TAppServerProtocols::Unregister(const QString& protocol)
{
    Registry().remove(protocol.toUpper());
}

bool TAppServerProtocols::IsRegistered(const QString& protocol)
{
    return Registry().contains(protocol.toUpper());
}

std::shared_ptr<IAppServer> TAppServerProtocols::Connect(const TServerSession& session,
                                                         const QString& serverName)
{
    const auto it = Registry().constFind(session.Protocolo.toUpper());
    if (it == Registry().constEnd())
        throw EDatabaseError(QStringLiteral("Protocolo de conexión no soportado: '%1'")
                                 .arg(session.Protocolo));
    return (*it)(session, serverName);
}

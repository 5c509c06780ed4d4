// SPDX-License-Identifier: Apache-2.0
#include "ZAppServer.h"

#include "LocalAppServer.h"
#include "platform/Exceptions.h"
#include "suite/data/Configuration.h"
#include "suite/data/DirectDatabase.h"

#include <QScopeGuard>

#include <dlfcn.h>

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
    // The alias settings go in before the database is handed over, since ownership then passes to
    // the server.
    config.ApplyAlias(session.AliasCnx, *database, session.Password);
    return std::make_shared<TLocalAppServer>(*object, std::move(database));
}

void RegisterLocalProtocol()
{
    TAppServerProtocols::Register(QStringLiteral("LOCAL"), &ConnectLocal);
}

namespace {

constexpr char BibliotecaRed[] = "libzappserver_red.so";
constexpr char RegistroRed[] = "zelmor_red_registrar";

// The network library beside this one, by its full path: a bare name would be searched on the
// run path of whoever calls dlopen, which a wrapper of dlopen (a sanitizer, a preloaded tool)
// makes itself.
QByteArray RutaRed()
{
    Dl_info info{};
    if (::dladdr(reinterpret_cast<const void*>(&RegisterTcpProtocolOnDemand), &info) == 0 ||
        !info.dli_fname)
        return BibliotecaRed;
    QByteArray ruta(info.dli_fname);
    const qsizetype barra = ruta.lastIndexOf('/');
    return barra < 0 ? QByteArray(BibliotecaRed) : ruta.left(barra + 1) + BibliotecaRed;
}

std::shared_ptr<IAppServer> ConnectTcpOnDemand(const TServerSession& session,
                                               const QString& serverName)
{
    // Never closed: the network road keeps threads of its own until the program ends.
    void* red = ::dlopen(RutaRed().constData(), RTLD_NOW | RTLD_LOCAL);
    auto* registrar = red ? reinterpret_cast<void (*)()>(::dlsym(red, RegistroRed)) : nullptr;
    if (!registrar)
        throw EDatabaseError(QStringLiteral("No se pudo cargar el protocolo TCP (%1): %2")
                                 .arg(QLatin1String(BibliotecaRed), QString::fromLocal8Bit(::dlerror())));
    // The library's own factory replaces this one; were it not to, the connection would come
    // back here.
    static bool cargando = false;
    if (cargando)
        throw EDatabaseError(QStringLiteral("%1 no registró el protocolo TCP")
                                 .arg(QLatin1String(BibliotecaRed)));
    registrar();
    cargando = true;
    const auto fin = qScopeGuard([] { cargando = false; });
    return TAppServerProtocols::Connect(session, serverName);
}

}  // namespace

void RegisterTcpProtocolOnDemand()
{
    if (!TAppServerProtocols::IsRegistered(QStringLiteral("TCP")))
        TAppServerProtocols::Register(QStringLiteral("TCP"), &ConnectTcpOnDemand);
}

}  // namespace ZAppServer

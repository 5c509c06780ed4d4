// SPDX-License-Identifier: Apache-2.0
// ZAppServer: the application server library's entry points. RegisterLocalProtocol() makes the
// protocol "LOCAL" known to the suite's protocol registry: a connection with that protocol gets an
// in-process server object (by its program id) on the database that the session's connection
// alias names in the configuration file. Call it once at start-up (host, plug-in, tests); calling
// it again is harmless. Errors while connecting are EDatabaseError / EInOutError.
#pragma once

#include "suite/data/AppServer.h"

#include <memory>

namespace ZAppServer {

void RegisterLocalProtocol();
// Makes the protocol "TCP" known without loading the network road: its library (gRPC and all it
// needs, most of a program's start-up) is loaded, from beside this one, by the first connection
// that asks for it, and registers its own factory then. A library that cannot be loaded is an
// EDatabaseError naming it and the loader's reason.
void RegisterTcpProtocolOnDemand();
// The factory behind "LOCAL", for callers that want a server without the registry.
std::shared_ptr<IAppServer> ConnectLocal(const TServerSession& session, const QString& serverName);

}  // namespace ZAppServer

// SPDX-License-Identifier: Apache-2.0
// IAppServer: the one interface through which the suite reaches an application server, whatever
// the transport (in-process now; a network transport can serve the same calls later).
// GetRecords asks a named provider to run a command text with parameter values and returns all
// the rows; CallMethod calls a late-bound server method by name with arguments by reference and
// returns its status. AbrirCursor is GetRecords for a result read once or a few times in order
// (the interface's grouped rows): a road that can hands it over a block at a time, never
// holding it whole; the others give GetRecords' rows as one block. All raise EDatabaseError on failure (unknown provider or method, a refused
// command, a database error). Implementations are used from one thread at a time.
//
// TAppServerProtocols: the registry of transports by protocol name ("LOCAL", ...). The suite only
// declares it; lower layers never know who registers (the application server library registers
// "LOCAL" through ZAppServer::RegisterLocalProtocol()).
#pragma once

#include "suite/session/Export.h"

#include "CursorFilas.h"
#include "Params.h"
#include "RecordSet.h"
#include "platform/Variant.h"

#include <QString>
#include <QVector>

#include <functional>
#include <memory>

class ZSUITE_EXPORT IAppServer {
public:
    virtual ~IAppServer() = default;
    virtual TRecordSet GetRecords(const QString& providerName, const QString& commandText,
                                  const TParams& params) = 0;
    virtual int CallMethod(const QString& methodName, QVector<Variant>& args) = 0;
    virtual std::unique_ptr<ICursorFilas> AbrirCursor(const QString& providerName,
                                                      const QString& commandText,
                                                      const TParams& params)
    {
        return std::make_unique<TCursorEntero>(GetRecords(providerName, commandText, params));
    }
};

// What a transport needs to reach a server: the session's values as the host handed them.
struct TServerSession {
    QString Protocolo;      // "LOCAL", ...
    QString AliasCnx;       // connection alias of the configuration file
    QString Servidor;       // server name of the session
    QString Usuario;
    QString Password;       // given at run time; never logged
    QString ConfigPath;     // explicit configuration file; empty: the search order
};

class ZSUITE_EXPORT TAppServerProtocols {
public:
    // serverName is the server object's program id, e.g. "ZNmIbrax.ZNmIbraxDmr".
    using Factory = std::function<std::shared_ptr<IAppServer>(const TServerSession& session,
                                                              const QString& serverName)>;
    static void Register(const QString& protocol, Factory factory);   // replaces one of that name
    static void Unregister(const QString& protocol);
    static bool IsRegistered(const QString& protocol);
    // Raises EDatabaseError naming the protocol when none is registered for it.
    static std::shared_ptr<IAppServer> Connect(const TServerSession& session,
                                               const QString& serverName);
};

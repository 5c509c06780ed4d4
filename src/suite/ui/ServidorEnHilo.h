// SPDX-License-Identifier: Apache-2.0
// TServidorEnHilo: an application server whose every call runs on a worker thread (see
// EjecutarEnHilo), on a server of its own that the factory makes on that thread and that is
// released there when the call ends: a database connection belongs to the thread that made it,
// so the caller's connection is never touched from the worker. While a call runs, the calling
// user-interface thread keeps repainting and handling its stop button; a stop is a request to
// the running statement (Interrupcion::Solicitar) and the call then raises EAbort, also when
// the statement ran to its end first. Errors of the server come back as the same kind and
// message. Each call pays for one new connection, which is why a form binds only its long
// queries to it. User-interface thread only.
#pragma once

#include "suite/data/AppServer.h"
#include "suite/session/Export.h"

#include <functional>
#include <memory>

class ZSUITE_EXPORT TServidorEnHilo final : public IAppServer {
public:
    using TFabrica = std::function<std::shared_ptr<IAppServer>()>;

    explicit TServidorEnHilo(TFabrica fabrica);

    TRecordSet GetRecords(const QString& providerName, const QString& commandText,
                          const TParams& params) override;
    int CallMethod(const QString& methodName, QVector<Variant>& args) override;
    // The cursor is made on the worker; its blocks are read on the caller's thread afterwards
    // (a cursor holds no connection).
    std::unique_ptr<ICursorFilas> AbrirCursor(const QString& providerName,
                                              const QString& commandText,
                                              const TParams& params) override;

private:
    TFabrica fabrica_;
};

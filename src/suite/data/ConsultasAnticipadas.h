// SPDX-License-Identifier: Apache-2.0
// IConsultasAnticipadas: what a transport with a long way to its server (the network) offers
// beside IAppServer: provider opens a caller knows it is about to make, sent together in one
// round trip. Each result is kept and handed, once, to the GetRecords call that asks for exactly
// the same provider, command text and parameters; any other call, and one whose anticipated open
// failed, goes to the server as ever, so rows and errors are those of separate calls. Anticipar
// raises nothing (a failed round trip only leaves the opens to their own calls) and replaces
// what an earlier one left; an empty list only forgets. The in-process server ("LOCAL") offers
// it on PostgreSQL, where each open costs round trips too. Used from the thread that uses the
// IAppServer.
#pragma once

#include "suite/session/Export.h"

#include "Params.h"

#include <QString>

#include <vector>

class ZSUITE_EXPORT IConsultasAnticipadas {
public:
    struct TConsulta {
        QString Proveedor;
        QString Texto;
        TParams Parametros;
    };

    virtual ~IConsultasAnticipadas();
    // Whether anticipating pays here at all: the caller then need not even gather the opens.
    virtual bool Conviene() const { return true; }
    virtual void Anticipar(const std::vector<TConsulta>& consultas) = 0;
};

// SPDX-License-Identifier: Apache-2.0
// What an error message box tells the user: a technical message from the data layer or a
// server ("ZNmIbrax.ZNmIbraxDmr.DtsPNmIbrax: database is locked", "QPSQL: ...") becomes a plain
// Spanish sentence that says what happened and what to do, with the original kept as the
// detail behind the box's details button. Messages of the system's own (already for the user)
// pass unchanged with no detail. Pure; any thread.
#pragma once

#include "suite/session/Export.h"

#include <QString>

struct TMensajeUsuario {
    QString Texto;
    QString Detalle;   // empty: nothing more to show
};

ZSUITE_EXPORT TMensajeUsuario MensajeUsuario(const QString& tecnico);

ZSUITE_EXPORT extern const QString SMsgBaseOcupada;     // a database locked by another process
ZSUITE_EXPORT extern const QString SMsgSinServidor;     // a server that does not answer
ZSUITE_EXPORT extern const QString SMsgBaseNoAbre;      // a database file that cannot be opened
ZSUITE_EXPORT extern const QString SMsgAccesoNegado;    // user or password refused
ZSUITE_EXPORT extern const QString SMsgErrorBase;       // any other error of the data layer

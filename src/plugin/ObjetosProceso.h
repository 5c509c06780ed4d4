// SPDX-License-Identifier: Apache-2.0
// The plug-in's three top objects and how the load entry makes them: the library data module
// `DtmGnLibre`, the movement data module `DtmNmIbrax` and the selection form `FrmNmIbrax`, each
// owned by the application object. The settings they need are read first, so that a bad
// configuration fails before anything exists. Creation raises what the objects raise (the form's
// creation connects to the application server); a constructor that raises leaves nothing behind.
#pragma once

#include <QString>

class QObject;
class TApplication;
class TFrmFormaProcesos;

// What the load reads of the configuration (zelmor.ini when there is one). Raises what reading
// the file raises (a missing file, an alias that writes a password in clear).
struct TAjustesProceso {
    QString CodePage = QStringLiteral("windows-1252");   // of the interface file
};
TAjustesProceso LeerAjustesProceso();

QObject* CrearDtmGnLibre(TApplication& pOwner);
// Writes the library's pending log rows; never raises (what is left stays pending). The unload
// calls it first, while the connections that the other objects own are alive.
void AplicarLogPendiente(QObject* pDtmGnLibre);
QObject* CrearDtmNmIbrax(TApplication& pOwner);
// The form's creation runs its FormCreate, which binds the movement data module's datasets
// to the form's DCOM connection.
TFrmFormaProcesos* CrearFrmNmIbrax(TApplication& pOwner, QObject* pDtmNmIbrax,
                                   const TAjustesProceso& pAjustes);

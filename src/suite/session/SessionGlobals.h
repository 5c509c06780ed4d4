// SPDX-License-Identifier: Apache-2.0
// The session globals of the host package: the user's session as the plug-in's load entry
// stores it, read later by the process-form base and the suite's remote components. One copy
// per process (libzsuite), shared by host and plug-ins. Plain variables, user-interface thread
// only; nothing here logs or shows them (gStParPas is the user's password).
#pragma once

#include "platform/StringList.h"
#include "suite/session/Export.h"

#include <QString>

#include <cstdint>
#include <memory>

ZSUITE_EXPORT extern int32_t gHandleTareas;     // the host's task handle
ZSUITE_EXPORT extern QString gStProtocolo;      // protocol to the application server ("LOCAL")
ZSUITE_EXPORT extern QString gStAliasCnx;       // connection alias of the configuration file
ZSUITE_EXPORT extern QString gStParSrv;         // server
ZSUITE_EXPORT extern QString gStParUsu;         // user
ZSUITE_EXPORT extern QString gStParPas;         // password
ZSUITE_EXPORT extern QString gStParEmp;         // company
ZSUITE_EXPORT extern QString gStParHpv;         // extra parameters; after a load the AND condition
// The extra parameters split into entries; null until a load with non-blank extra parameters.
ZSUITE_EXPORT extern std::unique_ptr<TStringList> gSlParams;
ZSUITE_EXPORT extern QString gStServerGUID;     // class identifier of the DCOM server
ZSUITE_EXPORT extern QString gStServerName;     // program identifier of the DCOM server
ZSUITE_EXPORT extern QString gStServerGUIDNet;  // class identifier of the second server
ZSUITE_EXPORT extern QString gStServerNameNet;  // name of the second server
ZSUITE_EXPORT extern QString gStPublicKeyToken; // public key token of the second server
ZSUITE_EXPORT extern QString gStVersionCliente; // the host's version
ZSUITE_EXPORT extern QString gStFechaCliente;   // the host's date
ZSUITE_EXPORT extern QString gStNombProg;       // program name, set by the process form

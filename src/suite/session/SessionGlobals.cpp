// SPDX-License-Identifier: Apache-2.0
#include "suite/session/SessionGlobals.h"

// Defines the one set of session variables that host and plug-ins share, starting with a zero task
// handle, empty texts and no parameter list.
int32_t gHandleTareas = 0;
QString gStProtocolo;
QString gStAliasCnx;
QString gStParSrv;
QString gStParUsu;
QString gStParPas;
QString gStParEmp;
QString gStParHpv;
std::unique_ptr<TStringList> gSlParams;
QString gStServerGUID;
QString gStServerName;
QString gStServerGUIDNet;
QString gStServerNameNet;
QString gStPublicKeyToken;
QString gStVersionCliente;
QString gStFechaCliente;
QString gStNombProg;

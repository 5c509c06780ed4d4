// SPDX-License-Identifier: Apache-2.0
// The C ABI of CNmIbrax.pmdl: the twelve entry points a host resolves by name, as function
// pointer types. COM strings (WideString) are blocks of libzsuite's allocator; W texts are
// zero-terminated UTF-16, null reading as empty. The static texts the W server-identifier
// entries give out belong to the module. Errors reach a C++ host as the platform's exceptions
// (host and module share libzsuite and the C++ runtime). Call on the host's UI thread only.
#pragma once

#include "suite/session/WideString.h"

#include <cstdint>

using TZOpLoadDll = uintptr_t (*)(int32_t pHandleTareas, WideString pStProtocolo,
                                  WideString pStAliasCnx, WideString pStParSrv,
                                  WideString pStParUsu, WideString pStParPas,
                                  WideString pStParEmp, WideString pStParHpv,
                                  WideString pStVersionFecha);
using TZOpLoadDllW = uintptr_t (*)(int32_t pHandleTareas, const char16_t* pStProtocolo,
                                   const char16_t* pStAliasCnx, const char16_t* pStParSrv,
                                   const char16_t* pStParUsu, const char16_t* pStParPas,
                                   const char16_t* pStParEmp, const char16_t* pStParHpv,
                                   const char16_t* pStVersionFecha);
using TZOpUnLoadDll = void (*)();
using TGetServerText = void (*)(WideString* result);          // getServerGuidNet, ...
using TGetServerTextW = void (*)(const char16_t** result);    // getServerGuidNetW, ...
using TCambiarAltura = void (*)(int32_t n);
using TCambiarTamano = void (*)(int32_t a, int32_t b);
using TCambiarTamanoW = void (*)(const char16_t* a, const char16_t* b);

// The exported names, in the order of the module's table.
inline constexpr const char* CNmIbraxExports[] = {
    "ZOpLoadDll",       "ZOpLoadDllW",       "ZOpUnLoadDll",     "getServerGuidNet",
    "getServerNameNet", "getServerPublicT",  "getServerGuidNetW", "getServerNameNetW",
    "getServerPublicTW", "CambiarAltura",    "CambiarTamano",    "CambiarTamanoW",
};

// SPDX-License-Identifier: Apache-2.0
// UCrearProceso: what the module's entry points do, in C++ (CNmIbrax.cpp only turns the C ABI
// into these calls). A load stores the session in the session globals, splits the extra
// parameters and creates the three top objects, returning the form's window id; an unload
// releases them, form first; the resizing calls reach the form only between the two. Errors are
// the platform's exceptions and reach the caller. User-interface thread only, one call at a time.
#pragma once

#include <QString>

#include <cstdint>

class TFrmFormaProcesos;

// Arguments 1 to 9 of the load entries, already in the platform's string type.
struct TArgumentosCarga {
    int32_t pHandleTareas = 0;
    QString pStProtocolo;
    QString pStAliasCnx;
    QString pStParSrv;
    QString pStParUsu;
    QString pStParPas;
    QString pStParEmp;
    QString pStParHpv;
    QString pStVersionFecha;
};

// The fixed identifiers of the two application servers of this plug-in.
extern const char16_t SServerGUID[];       // class id of the DCOM server (registry form)
extern const char16_t SServerName[];       // "ZNmIbrax.ZNmIbraxDmr"
extern const char16_t SServerGUIDNet[];    // class id of the second server (registry form)
extern const char16_t SServerNameNet[];    // "ZNmIbraxBD.ZNmIbrax"
extern const char16_t SPublicKeyToken[];   // "4d19c0a8b3f2e657"

// Loads; a load while loaded first releases the objects of the previous one. Raises when no
// QApplication exists (windows need one), when the configuration cannot be read (before any
// object is made) or when creating the objects fails; every object made before the failure
// stays until the next unload, which releases it.
uintptr_t CargarProceso(const TArgumentosCarga& pArgumentos);
// Writes the library's pending log rows, then releases the form (closed first), the movement
// module and the library module; safe to call without a load and twice.
void DescargarProceso();
bool ProcesoCargado();

void CambiarAlturaProceso(int32_t pInAlto);
void CambiarTamanoProceso(int32_t pInAncho, int32_t pInAlto);
// Both texts are converted (strict decimal, EConvertError) before anything is resized.
void CambiarTamanoProceso(const QString& pStAncho, const QString& pStAlto);

// The form the resizing calls reach (null when not loaded), for tests.
TFrmFormaProcesos* FormaProceso();

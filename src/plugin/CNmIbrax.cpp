// SPDX-License-Identifier: Apache-2.0
// The exported entry points of CNmIbrax.pmdl. Everything else in the module is hidden.
#include "plugin/CNmIbrax.h"

#include "plugin/UCrearProceso.h"

// The C linkage keeps each name unmangled, so a host can look it up by its plain text. It also
// rules out overloading, which is why the variants need names of their own.
#define CNMIBRAX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// Both load entries end here and differ only in the converter they pass. The array must hold eight
// pointers of the kind that texto expects, as void* hides a mismatch from the compiler.
uintptr_t Cargar(int32_t handle, QString (*texto)(const void*), const void* const* args)
{
    TArgumentosCarga a;
    a.pHandleTareas = handle;
    // Follows the order of p2 to p9: args[0] (p2) fills pStProtocolo and args[7] (p9) fills
    // pStVersionFecha. All are QString, so a swapped pair would still compile.
    QString* campos[] = {&a.pStProtocolo, &a.pStAliasCnx, &a.pStParSrv, &a.pStParUsu,
                         &a.pStParPas, &a.pStParEmp, &a.pStParHpv, &a.pStVersionFecha};
    for (int i = 0; i < 8; ++i)
        *campos[i] = texto(args[i]);
    return CargarProceso(a);
}

QString DesdeCom(const void* p)
{
    return WideStringToQString(static_cast<WideString>(const_cast<void*>(p)));
}

QString DesdeW(const void* p)
{
    return WideCharToQString(static_cast<const char16_t*>(p));
}

// The text must be zero-terminated, since fromUtf16 gets no length and reads up to the terminator.
void Entregar(WideString* result, const char16_t* text)
{
    AssignWideString(result, QString::fromUtf16(text));
}

void EntregarW(const char16_t** result, const char16_t* text)
{
    // Hands out the module's own array without a copy: the caller must not free it, and the
    // pointer dies when the module is unmapped.
    if (result)
        *result = text;
}

} // namespace

CNMIBRAX_EXPORT uintptr_t ZOpLoadDll(int32_t pHandleTareas, WideString p2, WideString p3,
                                     WideString p4, WideString p5, WideString p6, WideString p7,
                                     WideString p8, WideString p9)
{
    const void* const args[] = {p2, p3, p4, p5, p6, p7, p8, p9};
    return Cargar(pHandleTareas, DesdeCom, args);
}

CNMIBRAX_EXPORT uintptr_t ZOpLoadDllW(int32_t pHandleTareas, const char16_t* p2,
                                      const char16_t* p3, const char16_t* p4, const char16_t* p5,
                                      const char16_t* p6, const char16_t* p7, const char16_t* p8,
                                      const char16_t* p9)
{
    const void* const args[] = {p2, p3, p4, p5, p6, p7, p8, p9};
    return Cargar(pHandleTareas, DesdeW, args);
}

CNMIBRAX_EXPORT void ZOpUnLoadDll(void)
{
    DescargarProceso();
}

CNMIBRAX_EXPORT void getServerGuidNet(WideString* result)
{
    Entregar(result, SServerGUIDNet);
}

CNMIBRAX_EXPORT void getServerNameNet(WideString* result)
{
    Entregar(result, SServerNameNet);
}

CNMIBRAX_EXPORT void getServerPublicT(WideString* result)
{
    Entregar(result, SPublicKeyToken);
}

CNMIBRAX_EXPORT void getServerGuidNetW(const char16_t** result)
{
    EntregarW(result, SServerGUIDNet);
}

CNMIBRAX_EXPORT void getServerNameNetW(const char16_t** result)
{
    EntregarW(result, SServerNameNet);
}

CNMIBRAX_EXPORT void getServerPublicTW(const char16_t** result)
{
    EntregarW(result, SPublicKeyToken);
}

CNMIBRAX_EXPORT void CambiarAltura(int32_t n)
{
    CambiarAlturaProceso(n);
}

CNMIBRAX_EXPORT void CambiarTamano(int32_t a, int32_t b)
{
    CambiarTamanoProceso(a, b);
}

CNMIBRAX_EXPORT void CambiarTamanoW(const char16_t* a, const char16_t* b)
{
    // Both conversions run before the check for a loaded form, so a malformed number raises even
    // when there is nothing to resize.
    CambiarTamanoProceso(WideCharToQString(a), WideCharToQString(b));
}

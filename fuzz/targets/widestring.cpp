// SPDX-License-Identifier: Apache-2.0
// The suite's WideString allocator with outside texts: a block holds its 32-bit byte length,
// the units and a zero; it converts back to the same text (NUL and lone surrogates included);
// a null units pointer gives zeros; AssignWideString frees what the variable held. Leaks and
// overruns show under ASan.
#include "FuzzInput.h"
#include "suite/session/WideString.h"

#include <cstring>

namespace {

void ComprobarBloque(WideString s, const char16_t* unidades, uint32_t n, const QString& texto)
{
    FUZZ_CHECK(s != nullptr && SysStringLen(s) == n, texto);
    uint32_t bytes = 0;
    std::memcpy(&bytes, reinterpret_cast<const char*>(s) - sizeof bytes, sizeof bytes);
    FUZZ_CHECK(bytes == n * 2 && s[n] == u'\0', texto);
    for (uint32_t i = 0; i < n; ++i)
        FUZZ_CHECK(s[i] == (unidades ? unidades[i] : u'\0'), texto);
}

void Comprobar(const QString& texto)
{
    const auto* unidades = reinterpret_cast<const char16_t*>(texto.utf16());
    const uint32_t n = uint32_t(texto.size());

    WideString s = SysAllocStringLen(unidades, n);
    ComprobarBloque(s, unidades, n, texto);
    FUZZ_CHECK(WideStringToQString(s) == texto, texto);

    WideString ceros = SysAllocStringLen(nullptr, n);
    ComprobarBloque(ceros, nullptr, n, texto);

    // Replaces a block with a copy of a part of it, as the server-text exports do.
    const QString parte = texto.left(texto.size() / 2);
    AssignWideString(&s, parte);
    ComprobarBloque(s, reinterpret_cast<const char16_t*>(parte.utf16()), uint32_t(parte.size()), texto);

    // A zero-terminated reading stops at the first NUL.
    const qsizetype nul = texto.indexOf(QChar(0));
    FUZZ_CHECK(WideCharToQString(ceros) == QString(), texto);
    const WideString copia = QStringToWideString(texto);
    FUZZ_CHECK(WideCharToQString(copia) == (nul < 0 ? texto : texto.left(nul)), texto);

    SysFreeString(copia);
    SysFreeString(ceros);
    SysFreeString(s);
    SysFreeString(nullptr);
    FUZZ_CHECK(SysStringLen(nullptr) == 0 && WideStringToQString(nullptr).isEmpty(), texto);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ForEachText(data, size, Comprobar);
    return 0;
}

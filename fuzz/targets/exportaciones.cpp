// SPDX-License-Identifier: Apache-2.0
// The twelve exports with outside texts. Without a QApplication a load stores the session and
// then fails with the platform's exception (no window can be made), which is what lets the
// session half be fuzzed here: every global holds its argument as given (the W form up to the
// first NUL), the version text splits at its first ";". The server-text exports free what the
// caller's variable held and store a well-formed length-prefixed string; CambiarTamanoW raises
// EConvertError exactly when a text is not a strict decimal 32-bit integer.
#include "Decimal.h"
#include "FuzzInput.h"
#include "platform/Exceptions.h"
#include "platform/SysUtils.h"
#include "plugin/CNmIbrax.h"
#include "suite/session/SessionGlobals.h"

#include <cstring>
#include <type_traits>

extern "C" {
std::remove_pointer_t<TZOpLoadDll> ZOpLoadDll;
std::remove_pointer_t<TZOpLoadDllW> ZOpLoadDllW;
std::remove_pointer_t<TZOpUnLoadDll> ZOpUnLoadDll;
std::remove_pointer_t<TGetServerText> getServerGuidNet, getServerNameNet, getServerPublicT;
std::remove_pointer_t<TGetServerTextW> getServerGuidNetW, getServerNameNetW, getServerPublicTW;
std::remove_pointer_t<TCambiarTamanoW> CambiarTamanoW;
}

namespace {

constexpr int kArgumentos = 8;

QStringList Campos(const QString& texto)
{
    QStringList campos = texto.split(QLatin1Char('\n'));
    while (campos.size() < kArgumentos)
        campos << QString();
    return campos.mid(0, kArgumentos);
}

QString HastaNul(const QString& s)
{
    const qsizetype nul = s.indexOf(QChar(0));
    return nul < 0 ? s : s.left(nul);
}

// The session globals hold the arguments in the load's order.
void ComprobarSesion(const QStringList& a, const QString& texto)
{
    FUZZ_CHECK(gStProtocolo == a[0] && gStAliasCnx == a[1] && gStParSrv == a[2], texto);
    FUZZ_CHECK(gStParUsu == a[3] && gStParPas == a[4] && gStParEmp == a[5], texto);
    // Blank extra parameters stay as given; others leave the condition or nothing.
    if (Trim(a[6]).isEmpty())
        FUZZ_CHECK(gStParHpv == a[6], texto);
    else
        FUZZ_CHECK(gStParHpv.isEmpty() || a[6].contains(gStParHpv), texto);
    FUZZ_CHECK(!gStVersionCliente.contains(QLatin1Char(';')), texto);
    FUZZ_CHECK(a[7].startsWith(gStVersionCliente), texto);
    const bool conFecha = a[7].contains(QLatin1Char(';'));
    FUZZ_CHECK(conFecha || gStFechaCliente.isEmpty(), texto);
    FUZZ_CHECK(!conFecha || a[7].mid(gStVersionCliente.size() + 1).startsWith(gStFechaCliente), texto);
}

void Cargar(const QStringList& a, const QString& texto)
{
    WideString w[kArgumentos];
    for (int i = 0; i < kArgumentos; ++i)
        w[i] = a[i].isEmpty() ? nullptr : QStringToWideString(a[i]);   // null reads as empty
    const bool fallo = fuzz::Raises<Exception>(
        [&] { ZOpLoadDll(int32_t(a[0].size()), w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]); },
        texto);
    FUZZ_CHECK(fallo, texto);
    ComprobarSesion(a, texto);
    for (WideString s : w)
        SysFreeString(s);
}

void CargarW(const QStringList& a, const QString& texto)
{
    QStringList hasta;
    std::u16string z[kArgumentos];
    for (int i = 0; i < kArgumentos; ++i) {
        hasta << HastaNul(a[i]);
        z[i] = hasta[i].toStdU16String();
    }
    // An empty text goes as a null pointer, which reads as empty.
    const char16_t* p[kArgumentos];
    for (int i = 0; i < kArgumentos; ++i)
        p[i] = z[i].empty() ? nullptr : z[i].c_str();
    const bool fallo = fuzz::Raises<Exception>(
        [&] { ZOpLoadDllW(0, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]); }, texto);
    FUZZ_CHECK(fallo, texto);
    ComprobarSesion(hasta, texto);
}

void ComprobarWideString(WideString s, const char16_t* esperado, const QString& texto)
{
    const uint32_t n = uint32_t(std::char_traits<char16_t>::length(esperado));
    FUZZ_CHECK(s != nullptr && SysStringLen(s) == n, texto);
    uint32_t bytes = 0;
    std::memcpy(&bytes, reinterpret_cast<const char*>(s) - sizeof bytes, sizeof bytes);
    FUZZ_CHECK(bytes == n * 2 && s[n] == u'\0', texto);
    FUZZ_CHECK(std::memcmp(s, esperado, n * 2) == 0, texto);
}

// The caller's variable holds a string already: the export frees it (a leak shows under
// LeakSanitizer) and stores the server text.
void TextosServidor(const QString& previo, const QString& texto)
{
    TGetServerText com[] = {getServerGuidNet, getServerNameNet, getServerPublicT};
    TGetServerTextW w[] = {getServerGuidNetW, getServerNameNetW, getServerPublicTW};
    for (int i = 0; i < 3; ++i) {
        const char16_t* estatico = nullptr;
        w[i](&estatico);
        FUZZ_CHECK(estatico != nullptr, texto);
        WideString resultado = previo.isEmpty() ? nullptr : QStringToWideString(previo);
        com[i](&resultado);
        ComprobarWideString(resultado, estatico, texto);
        SysFreeString(resultado);
    }
}

void Redimensionar(const QString& a, const QString& b, const QString& texto)
{
    const std::u16string za = HastaNul(a).toStdU16String(), zb = HastaNul(b).toStdU16String();
    const bool validos = fuzz::DecimalInt32(HastaNul(a)) && fuzz::DecimalInt32(HastaNul(b));
    const bool error = fuzz::Raises<EConvertError>([&] { CambiarTamanoW(za.c_str(), zb.c_str()); }, texto);
    FUZZ_CHECK(error != validos, texto);
}

void Comprobar(const QString& texto)
{
    const QStringList a = Campos(texto);
    Cargar(a, texto);
    CargarW(a, texto);
    ZOpUnLoadDll();
    ZOpUnLoadDll();
    TextosServidor(a[0], texto);
    Redimensionar(a[0], a[1], texto);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ForEachText(data, size, Comprobar);
    return 0;
}

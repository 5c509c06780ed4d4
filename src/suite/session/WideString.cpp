// SPDX-License-Identifier: Apache-2.0
#include "suite/session/WideString.h"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

constexpr std::size_t kPrefix = sizeof(uint32_t);

// Steps back from the first unit to the length stored before it; `text` must be a non-null block
// of SysAllocStringLen.
uint32_t* Header(WideString text)
{
    return reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(text) - kPrefix);
}

} // namespace

extern "C" WideString SysAllocStringLen(const char16_t* units, uint32_t length)
{
    // Widened first: 0x80000000 units are 2^32 bytes, which would wrap to 0 in 32 bits and pass
    // the check below.
    const uint64_t bytes = uint64_t(length) * sizeof(char16_t);
    if (bytes > std::numeric_limits<uint32_t>::max())
        return nullptr;
    // Prefix, units and terminator: three units take 4 + 6 + 2 = 12 bytes, and the prefix stores
    // 6.
    void* block = std::malloc(kPrefix + bytes + sizeof(char16_t));
    if (!block)
        return nullptr;
    auto* prefix = static_cast<uint32_t*>(block);
    *prefix = uint32_t(bytes);
    auto* text = reinterpret_cast<char16_t*>(static_cast<char*>(block) + kPrefix);
    if (units)
        std::memcpy(text, units, bytes);
    else
        std::memset(text, 0, bytes);
    text[length] = u'\0';
    return text;
}

extern "C" void SysFreeString(WideString text)
{
    if (text)
        std::free(Header(text));
}

extern "C" uint32_t SysStringLen(WideString text)
{
    return text ? *Header(text) / sizeof(char16_t) : 0;
}

QString WideStringToQString(WideString text)
{
    // The length comes from the prefix, so zeros inside the text are kept.
    return QString(reinterpret_cast<const QChar*>(text), qsizetype(SysStringLen(text)));
}

// An empty text gives a block of length 0, not null; null means SysAllocStringLen failed.
WideString QStringToWideString(const QString& text)
{
    return SysAllocStringLen(reinterpret_cast<const char16_t*>(text.utf16()), uint32_t(text.size()));
}

QString WideCharToQString(const char16_t* text)
{
    // Unit for unit: QString::fromUtf16 would drop a leading U+FEFF and byte-swap the whole
    // text after a leading U+FFFE, taking them for byte-order marks.
    return text ? QString(reinterpret_cast<const QChar*>(text),
                          qsizetype(std::char_traits<char16_t>::length(text)))
                : QString();
}

void AssignWideString(WideString* target, const QString& text)
{
    if (!target)
        return;
    // On entry `*target` must be null or a block of SysAllocStringLen, since it is freed as one.
    SysFreeString(*target);
    *target = QStringToWideString(text);
}

// SPDX-License-Identifier: Apache-2.0
// The COM wide string shared by host and plug-ins: a pointer to the first UTF-16 unit of a block
// laid out as a 32-bit byte length, the units and a terminating zero. A null pointer is the empty
// text. Blocks are allocated and freed only here (one allocator for every module of the process);
// the functions are thread-safe and never throw.
#pragma once

#include "suite/session/Export.h"

#include <QString>

#include <cstdint>

using WideString = char16_t*;

extern "C" {
// A new block of `length` units copied from `units` (zeros when `units` is null); null when
// the block cannot be allocated or the byte length does not fit in 32 bits.
ZSUITE_EXPORT WideString SysAllocStringLen(const char16_t* units, uint32_t length);
// Frees a block of SysAllocStringLen; null is ignored.
ZSUITE_EXPORT void SysFreeString(WideString text);
// Number of UTF-16 units; 0 for null.
ZSUITE_EXPORT uint32_t SysStringLen(WideString text);
}

// Conversions to and from the platform's string type.
ZSUITE_EXPORT QString WideStringToQString(WideString text);
ZSUITE_EXPORT WideString QStringToWideString(const QString& text);
// Zero-terminated UTF-16 text; null reads as empty.
ZSUITE_EXPORT QString WideCharToQString(const char16_t* text);

// Frees what `target` holds and stores a new copy of `text`: the result protocol of exports
// that return a COM string through the caller's variable.
ZSUITE_EXPORT void AssignWideString(WideString* target, const QString& text);

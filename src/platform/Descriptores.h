// SPDX-License-Identifier: Apache-2.0
// The file descriptors of this process against its limit (RLIMIT_NOFILE), for work that opens
// many files at once and should open fewer, or say so, when they are short. Read from
// /proc/self/fd; nothing is held.
#pragma once

#include <optional>

struct TDescriptores {
    long Abiertos = 0;
    long Limite = 0;
    long Libres() const { return Limite - Abiertos; }
};

// Nothing where the process has no limit or its descriptors cannot be counted.
std::optional<TDescriptores> Descriptores();

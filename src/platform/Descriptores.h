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

// Closes `fd` on a thread of its own, beside what the caller does next: the last close of a
// large file whose names are gone (an unnamed temporary file, a replaced one) waits while the
// kernel drops its cached pages, a tenth of a second for a year's. Here where no thread can be
// had. Nothing for a negative `fd`. Worth it from CerrarAparteDesde bytes on; a smaller file
// closes at once.
inline constexpr long long CerrarAparteDesde = 1024 * 1024;
void CerrarAparte(int fd);

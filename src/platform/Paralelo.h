// SPDX-License-Identifier: Apache-2.0
// EnParalelo: runs parte(0) .. parte(partes - 1) at once, part 0 on the caller's thread and each
// other on a thread of its own, and returns when all have ended. The first error in part order is
// raised again on the caller's thread with its kind (TErrorCapturado); the other parts still run to
// their end. Parts whose thread the system refuses (a limit on threads) run on the caller's thread
// after part 0. For short bursts of independent work over a partition of the data.
#pragma once

#include <functional>

void EnParalelo(int partes, const std::function<void(int parte)>& parte);

// The processors this process may use, between 1 and `maximo`.
int HilosDisponibles(int maximo);

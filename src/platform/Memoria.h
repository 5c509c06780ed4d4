// SPDX-License-Identifier: Apache-2.0
// The process' footprint against the C library's allocator, for programs that build and free
// results of hundreds of megabytes on several threads. Both do nothing where the C library
// offers no such control.
#pragma once

// Gives the memory the allocator holds free back to the system now, in every thread's arena:
// for the moment after a large result was freed.
void DevolverMemoriaLibre();

// For a program's start: free memory above the top of a heap goes back at once beyond 1 MiB.
// Left alone, the allocator raises that threshold to the largest block freed so far, so the
// garbage of one large result stays in the footprint for the rest of the run; and the top of
// each thread's arena, which DevolverMemoriaLibre cannot reach, keeps up to the threshold.
void AjustarAsignador();

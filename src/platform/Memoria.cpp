// SPDX-License-Identifier: Apache-2.0
#include "Memoria.h"

#include <cstdlib>   // defines __GLIBC__ where it applies

#ifdef __GLIBC__
#include <malloc.h>
#endif

void DevolverMemoriaLibre()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

void AjustarAsignador()
{
#ifdef __GLIBC__
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
#endif
}

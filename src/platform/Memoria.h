// DevolverMemoriaLibre: gives the memory the allocator holds free back to the system now, in
// every thread's arena, rather than when the allocator sees fit. For the moments after large
// temporary results are freed (a query's pieces, a record set's columns), so that the process'
// footprint follows what it holds. Does nothing where the C library has no such call.
#pragma once

void DevolverMemoriaLibre();

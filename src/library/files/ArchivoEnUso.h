// SPDX-License-Identifier: Apache-2.0
// The two ways ArchivoenUso tells whether another descriptor holds a file open, exposed for the
// tests. Linux only; both read the system's state at the call, nothing is kept.
#pragma once

#include <QString>

namespace ArchivoEnUso {

enum class TResultado { Libre, EnUso, Desconocido };

// A write lease on the open descriptor: granted only while no other descriptor of any process
// has the file open. Desconocido when the kernel refuses a lease here (a file of another user
// without CAP_LEASE, a file system without leases).
TResultado PorArriendo(int pInDescriptor);

// Whether a descriptor of a process we may look into (/proc/<pid>/fd) refers to the same file
// (device and inode); pInPropio is a descriptor of ours not to count (-1: none).
bool AbiertoEnProcesos(const QString& pStArchivo, int pInPropio = -1);

}  // namespace ArchivoEnUso

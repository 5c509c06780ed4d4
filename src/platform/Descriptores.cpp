// SPDX-License-Identifier: Apache-2.0
#include "Descriptores.h"

#include <cerrno>
#include <system_error>
#include <thread>

#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

// Counts the entries of /proc/self/fd against the soft limit, and closes descriptors on a detached
// thread, or in place when no thread can be started.
std::optional<TDescriptores> Descriptores()
{
    rlimit limite{};
    if (getrlimit(RLIMIT_NOFILE, &limite) != 0 || limite.rlim_cur == RLIM_INFINITY)
        return std::nullopt;
    DIR* carpeta = opendir("/proc/self/fd");
    if (!carpeta && errno == EMFILE)   // not one left to count them with
        return TDescriptores{long(limite.rlim_cur), long(limite.rlim_cur)};
    if (!carpeta) return std::nullopt;
    long abiertos = -1;   // the folder's own
    while (const dirent* e = readdir(carpeta))
        if (e->d_name[0] != '.') ++abiertos;
    closedir(carpeta);
    return TDescriptores{abiertos, long(limite.rlim_cur)};
}

// The caller gives `fd` up here and must not use or close it again: its number can be reused as
// soon as the thread has closed it.
void CerrarAparte(int fd)
{
    if (fd < 0) return;
    try {
        std::thread([fd] { ::close(fd); }).detach();
    } catch (const std::system_error&) {
        ::close(fd);
    }
}

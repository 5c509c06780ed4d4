// SPDX-License-Identifier: Apache-2.0
// TLimiteArchivo: while it lives, no file this process writes may grow past `bytes`, so a write
// fails part way (EFBIG) as a full disk would, even for root. SIGXFSZ is ignored meanwhile, and
// both come back as they were at its end. For tests; one at a time.
#pragma once

#include <csignal>

#include <sys/resource.h>

class TLimiteArchivo {
public:
    explicit TLimiteArchivo(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &anterior_);
        senalAnterior_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limite = anterior_;
        limite.rlim_cur = bytes;
        puesto_ = setrlimit(RLIMIT_FSIZE, &limite) == 0;
    }
    ~TLimiteArchivo()
    {
        setrlimit(RLIMIT_FSIZE, &anterior_);
        std::signal(SIGXFSZ, senalAnterior_);
    }
    bool Puesto() const { return puesto_; }   // the limit holds
    TLimiteArchivo(const TLimiteArchivo&) = delete;
    TLimiteArchivo& operator=(const TLimiteArchivo&) = delete;

private:
    rlimit anterior_{};
    void (*senalAnterior_)(int) = nullptr;
    bool puesto_ = false;
};

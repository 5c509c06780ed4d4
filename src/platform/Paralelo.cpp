// SPDX-License-Identifier: Apache-2.0
#include "Paralelo.h"

#include "ErrorCapturado.h"

#include <QThread>

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

void EnParalelo(int partes, const std::function<void(int parte)>& parte)
{
    if (partes <= 0) return;
    // One slot for each part, sized beforehand, lets the threads store errors without a lock.
    std::vector<TErrorCapturado> fallos(static_cast<size_t>(partes));
    const auto correr = [&](int i) {
        try {
            parte(i);
        } catch (...) {
            fallos[static_cast<size_t>(i)].Capturar();
        }
    };
    {
        // Each jthread joins when destroyed, so the end of this block waits for the threads before
        // fallos is read or goes away.
        std::vector<std::jthread> hilos;
        hilos.reserve(static_cast<size_t>(partes - 1));
        int iniciadas = 1;
        try {
            for (; iniciadas < partes; ++iniciadas) hilos.emplace_back(correr, iniciadas);
        } catch (const std::system_error&) {
            // A process limit on threads: the parts without one run here, after the first.
        }
        correr(0);
        for (int i = iniciadas; i < partes; ++i) correr(i);
    }
    for (const TErrorCapturado& f : fallos) f.Relanzar();
}

int HilosDisponibles(int maximo)
{
    // The inner max keeps the upper bound from falling below 1, which clamp requires; a maximo of
    // 0 gives 1.
    return std::clamp(QThread::idealThreadCount(), 1, std::max(maximo, 1));
}

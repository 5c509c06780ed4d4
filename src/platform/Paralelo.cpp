#include "Paralelo.h"

#include "ErrorCapturado.h"

#include <QThread>

#include <algorithm>
#include <thread>
#include <vector>

void EnParalelo(int partes, const std::function<void(int parte)>& parte)
{
    if (partes <= 0) return;
    std::vector<TErrorCapturado> fallos(static_cast<size_t>(partes));
    const auto correr = [&](int i) {
        try {
            parte(i);
        } catch (...) {
            fallos[static_cast<size_t>(i)].Capturar();
        }
    };
    {
        std::vector<std::jthread> hilos;
        hilos.reserve(static_cast<size_t>(partes - 1));
        for (int i = 1; i < partes; ++i) hilos.emplace_back(correr, i);
        correr(0);
    }
    for (const TErrorCapturado& f : fallos) f.Relanzar();
}

int HilosDisponibles(int maximo)
{
    return std::clamp(QThread::idealThreadCount(), 1, std::max(maximo, 1));
}

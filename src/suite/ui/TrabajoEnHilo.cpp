// SPDX-License-Identifier: Apache-2.0
#include "suite/ui/TrabajoEnHilo.h"

#include "platform/ErrorCapturado.h"
#include "platform/Exceptions.h"
#include "suite/data/Interrupcion.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QString>

#include <atomic>
#include <thread>

void EjecutarEnHilo(const std::function<void()>& trabajo)
{
    QEventLoop espera;
    std::atomic<bool> terminado{false};
    TErrorCapturado fin;  // a kind and a message, never the exception object itself
    std::thread hilo([&] {
        try {
            trabajo();
        } catch (...) {
            fin.Capturar();
        }
        terminado.store(true);
        // Queued: the loop quits on its own thread, also when it has not started yet.
        QMetaObject::invokeMethod(&espera, &QEventLoop::quit, Qt::QueuedConnection);
    });
    espera.exec();
    const bool interrumpido = !terminado.load();
    if (interrumpido) Interrupcion::Solicitar();  // the application is leaving: stop the statement
    hilo.join();
    if (interrumpido) throw EAbort(QString());
    fin.Relanzar();
}

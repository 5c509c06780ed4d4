#include "suite/ui/TrabajoEnHilo.h"

#include "platform/Exceptions.h"
#include "suite/data/Interrupcion.h"

#include <QEventLoop>
#include <QMetaObject>
#include <QString>

#include <atomic>
#include <thread>

namespace {

enum class TTipoError { Ninguno, Abort, BaseDatos, Conversion, Archivo, General };

// What the worker reports back: a kind and a message, never the exception object itself.
struct TFinTrabajo {
    TTipoError Tipo = TTipoError::Ninguno;
    QString Mensaje;
};

TFinTrabajo Ejecutar(const std::function<void()>& trabajo) noexcept
{
    try {
        trabajo();
        return {};
    } catch (const EAbort& e) {
        return {TTipoError::Abort, e.Message()};
    } catch (const EDatabaseError& e) {
        return {TTipoError::BaseDatos, e.Message()};
    } catch (const EConvertError& e) {
        return {TTipoError::Conversion, e.Message()};
    } catch (const EInOutError& e) {
        return {TTipoError::Archivo, e.Message()};
    } catch (const Exception& e) {
        return {TTipoError::General, e.Message()};
    } catch (const std::exception& e) {
        return {TTipoError::General, QString::fromLocal8Bit(e.what())};
    } catch (...) {
        return {TTipoError::General, QStringLiteral("Error inesperado.")};
    }
}

[[noreturn]] void Lanzar(const TFinTrabajo& fin)
{
    switch (fin.Tipo) {
        case TTipoError::Abort:
            throw EAbort(fin.Mensaje);
        case TTipoError::BaseDatos:
            throw EDatabaseError(fin.Mensaje);
        case TTipoError::Conversion:
            throw EConvertError(fin.Mensaje);
        case TTipoError::Archivo:
            throw EInOutError(fin.Mensaje);
        default:
            throw Exception(fin.Mensaje);
    }
}

}  // namespace

void EjecutarEnHilo(const std::function<void()>& trabajo)
{
    QEventLoop espera;
    std::atomic<bool> terminado{false};
    TFinTrabajo fin;
    std::thread hilo([&] {
        fin = Ejecutar(trabajo);
        terminado.store(true);
        // Queued: the loop quits on its own thread, also when it has not started yet.
        QMetaObject::invokeMethod(&espera, &QEventLoop::quit, Qt::QueuedConnection);
    });
    espera.exec();
    const bool interrumpido = !terminado.load();
    if (interrumpido) Interrupcion::Solicitar();  // the application is leaving: stop the statement
    hilo.join();
    if (interrumpido) throw EAbort(QString());
    if (fin.Tipo != TTipoError::Ninguno) Lanzar(fin);
}

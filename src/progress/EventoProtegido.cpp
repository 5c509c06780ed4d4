/*
 * Runs a handler inside a catch-all and turns whatever it throws into a text, which goes to a
 * replaceable display function. That function is one process-wide value, the message box until
 * SetMostrarError swaps it.
 */
#include "progress/EventoProtegido.h"

#include "platform/Exceptions.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <exception>
#include <utility>

namespace {

void MostrarEnCaja(QWidget* pVentana, const QString& pMensaje)
{
    QMessageBox::critical(pVentana, QCoreApplication::applicationName(), pMensaje);
}

TMostrarError& MostrarActual()
{
    static TMostrarError mostrar = MostrarEnCaja;
    return mostrar;
}

}  // namespace

TMostrarError SetMostrarError(TMostrarError pMostrar)
{
    if (!pMostrar)
        pMostrar = MostrarEnCaja;
    return std::exchange(MostrarActual(), std::move(pMostrar));
}

void EjecutarProtegido(QWidget* pVentana, const std::function<void()>& pManejador) noexcept
{
    QString mensaje;
    try {
        pManejador();
        return;
    } catch (const Exception& e) {
        mensaje = e.Message();
    } catch (const std::exception& e) {
        mensaje = QString::fromUtf8(e.what());
    } catch (...) {
        mensaje = QStringLiteral("Unknown exception");
    }
    // The function is noexcept, so an exception escaping from the display would end the program;
    // it needs its own try.
    try {
        MostrarActual()(pVentana, mensaje);
    } catch (...) {
        // Nothing sensible is left to do with a failure to show a failure.
    }
}

// SPDX-License-Identifier: Apache-2.0
// TErrorCapturado: an error as a value (its kind and message), so that no exception object
// crosses threads; Relanzar raises the same kind with the same message, or with texts added, on
// the thread that calls it. Kinds kept: EAbort, EDatabaseError, EConvertError, EInOutError,
// ERangeError; any other becomes Exception with its message. A plain value.
// RelanzarConTexto re-raises the exception being handled the same way, with texts added.
#pragma once

#include "Exceptions.h"

#include <exception>
#include <new>

class TErrorCapturado {
public:
    enum class TTipo { Ninguno, Abort, BaseDatos, Conversion, EntradaSalida, Rango, Otro };

    bool Hay() const noexcept { return tipo_ != TTipo::Ninguno; }
    TTipo Tipo() const noexcept { return tipo_; }

    // Inside a catch block: keeps the exception being handled.
    void Capturar() noexcept
    {
        try {
            throw;
        } catch (const EAbort& e) {
            Poner(TTipo::Abort, e.Message());
        } catch (const EDatabaseError& e) {
            Poner(TTipo::BaseDatos, e.Message());
        } catch (const EConvertError& e) {
            Poner(TTipo::Conversion, e.Message());
        } catch (const EInOutError& e) {
            Poner(TTipo::EntradaSalida, e.Message());
        } catch (const ERangeError& e) {
            Poner(TTipo::Rango, e.Message());
        } catch (const Exception& e) {
            Poner(TTipo::Otro, e.Message());
        } catch (const std::bad_alloc&) {
            // A literal: nothing more may be asked of the allocator here.
            Poner(TTipo::Otro, QStringLiteral("Memoria insuficiente"));
        } catch (const std::exception& e) {
            Poner(TTipo::Otro, QString::fromLocal8Bit(e.what()));
        } catch (...) {
            Poner(TTipo::Otro, QStringLiteral("Error desconocido en un hilo de trabajo"));
        }
    }

    // Nothing when no error was kept; the message goes between `antes` and `despues`.
    void Relanzar(const QString& antes = {}, const QString& despues = {}) const
    {
        const QString mensaje = antes + mensaje_ + despues;
        switch (tipo_) {
            case TTipo::Ninguno:
                return;
            case TTipo::Abort:
                throw EAbort(mensaje);
            case TTipo::BaseDatos:
                throw EDatabaseError(mensaje);
            case TTipo::Conversion:
                throw EConvertError(mensaje);
            case TTipo::EntradaSalida:
                throw EInOutError(mensaje);
            case TTipo::Rango:
                throw ERangeError(mensaje);
            case TTipo::Otro:
                throw Exception(mensaje);
        }
    }

private:
    void Poner(TTipo tipo, const QString& mensaje) noexcept
    {
        tipo_ = tipo;
        mensaje_ = mensaje;
    }

    TTipo tipo_ = TTipo::Ninguno;
    QString mensaje_;
};

// Inside a catch block: the exception being handled, raised again as its kind with its message
// between `antes` and `despues`.
[[noreturn]] inline void RelanzarConTexto(const QString& antes, const QString& despues = {})
{
    TErrorCapturado error;
    error.Capturar();
    error.Relanzar(antes, despues);
    throw Exception(antes + despues);  // not reached: Capturar always keeps a kind
}

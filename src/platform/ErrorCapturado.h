// TErrorCapturado: an error of a worker thread as a value (its kind and message), so that no
// exception object crosses threads; Relanzar raises the same kind with the same message on the
// thread that calls it. Kinds kept: EAbort, EDatabaseError, EConvertError, EInOutError,
// ERangeError; any other becomes Exception with its message. A plain value.
#pragma once

#include "Exceptions.h"

#include <exception>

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
        } catch (const std::exception& e) {
            Poner(TTipo::Otro, QString::fromLocal8Bit(e.what()));
        } catch (...) {
            Poner(TTipo::Otro, QStringLiteral("Error desconocido en un hilo de trabajo"));
        }
    }

    void Relanzar() const
    {
        switch (tipo_) {
            case TTipo::Ninguno:
                return;
            case TTipo::Abort:
                throw EAbort(mensaje_);
            case TTipo::BaseDatos:
                throw EDatabaseError(mensaje_);
            case TTipo::Conversion:
                throw EConvertError(mensaje_);
            case TTipo::EntradaSalida:
                throw EInOutError(mensaje_);
            case TTipo::Rango:
                throw ERangeError(mensaje_);
            case TTipo::Otro:
                throw Exception(mensaje_);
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

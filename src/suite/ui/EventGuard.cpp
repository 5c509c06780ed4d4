// SPDX-License-Identifier: Apache-2.0
#include "suite/ui/EventGuard.h"

#include "suite/ui/MensajeUsuario.h"

const QString SUnknownException = QStringLiteral("Error inesperado.");

void ShowException(QWidget* parent, const QString& message) noexcept
{
    try {
        const TMensajeUsuario mensaje = MensajeUsuario(message);
        if (mensaje.Detalle.isEmpty())
            MessageBoxes().Error(parent, mensaje.Texto);
        else
            MessageBoxes().ErrorConDetalles(parent, mensaje.Texto, mensaje.Detalle);
    } catch (...) {
        // Nothing left to tell the user with; the event loop must not see it.
    }
}

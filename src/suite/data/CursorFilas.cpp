// SPDX-License-Identifier: Apache-2.0
#include "CursorFilas.h"

#include "platform/Exceptions.h"

// Hands the whole record set over once by moving it out, so a restart is possible only before that
// and raises afterwards.
bool TCursorEntero::Siguiente(TRecordSet& bloque)
{
    if (dado_) return false;
    bloque = std::move(filas_);
    dado_ = true;
    return true;
}

void TCursorEntero::Reiniciar()
{
    if (dado_)
        throw EDatabaseError(QStringLiteral("Las filas de la consulta ya se entregaron; ábrala "
                                            "de nuevo"));
}

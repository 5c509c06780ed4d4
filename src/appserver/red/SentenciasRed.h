// SPDX-License-Identifier: Apache-2.0
// The statements that "EjecutarSQL" runs when the call comes over the network: the library's
// own removals (a log session's detail and header, a process record), by their exact text,
// with the values the client binds. Any other text from another machine is refused.
#pragma once

#include <QString>

namespace SentenciasRed {

inline const QString SMsgSentenciaRechazada = QStringLiteral(
    "EjecutarSQL: el servidor de aplicaciones en red solo ejecuta las sentencias de la "
    "biblioteca de procesos; la sentencia recibida fue rechazada.");

bool Permitida(const QString& sentencia);

}   // namespace SentenciasRed

// SPDX-License-Identifier: Apache-2.0
#include "suite/ui/MensajeUsuario.h"

#include <QRegularExpression>

#include <initializer_list>

const QString SMsgBaseOcupada =
    QStringLiteral("Otro proceso está usando la base de datos. Intente de nuevo en unos minutos.");
const QString SMsgSinServidor = QStringLiteral(
    "No se pudo conectar con el servidor de la base de datos. Revise que el servidor esté "
    "encendido y la red, o consulte al administrador.");
const QString SMsgBaseNoAbre = QStringLiteral(
    "No se pudo abrir la base de datos. Revise la configuración (zelmor.ini) o consulte al "
    "administrador.");
const QString SMsgErrorBase = QStringLiteral(
    "La base de datos no pudo atender la consulta. Intente de nuevo; si el error sigue, "
    "consulte al administrador con el texto de los detalles.");
const QString SMsgAccesoNegado = QStringLiteral(
    "El servidor de la base de datos rechazó el usuario o la contraseña. Revíselos o consulte "
    "al administrador.");

namespace {

struct TCaso {
    std::initializer_list<const char*> marcas;   // the engines' and drivers' fixed texts
    const QString* texto;
};

const TCaso kCasos[] = {
    {{"database is locked", "database table is locked", "database is busy",
      "could not obtain lock", "lock timeout", "canceling statement due to lock timeout"},
     &SMsgBaseOcupada},
    {{"password authentication failed", "authentication failed", "Login failed"},
     &SMsgAccesoNegado},
    {{"could not connect", "Connection refused", "timeout expired", "No route to host",
      "server closed the connection", "Unable to connect", "could not translate host name",
      "connection to server", "Network is unreachable", "no connection to the server"},
     &SMsgSinServidor},
    {{"unable to open database file", "file is not a database"}, &SMsgBaseNoAbre},
};

bool ParteInterna(const QString& tecnico)
{
    // A prefix made of one plain word ("Error: ...") may be the system's own; names with dots,
    // a provider (DtsP...) or a Qt driver are not.
    static const QRegularExpression interna(
        QStringLiteral("^\\s*(?:[A-Za-z_][A-Za-z0-9_]*\\.[A-Za-z0-9_.]+|DtsP[A-Za-z0-9_]+|"
                       "Q(?:PSQL|SQLITE|ODBC|OCI|MYSQL)[0-9]*):\\s"));
    return interna.match(tecnico).hasMatch();
}

}  // namespace

TMensajeUsuario MensajeUsuario(const QString& tecnico)
{
    for (const TCaso& caso : kCasos)
        for (const char* marca : caso.marcas)
            if (tecnico.contains(QLatin1String(marca), Qt::CaseInsensitive))
                return {*caso.texto, tecnico};
    // The engine's own words are English and name the program's parts: the user gets what to
    // do, the administrator the text behind the details button.
    if (ParteInterna(tecnico))
        return {SMsgErrorBase, tecnico};
    return {tecnico, QString()};
}

// The options of zelmor-interfaz, read from its command line. Parsing never exits the process:
// it returns the options or the usage error to print, so it can be tested on its own.
#pragma once

#include "platform/DateTime.h"
#include "platform/FormatSettings.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

struct TOpcionesInterfaz {
    TDateTime Desde = 0;
    TDateTime Hasta = 0;
    QString Archivo;
    std::int32_t Empresa = 0;
    QString Alias;          // empty: the configuration's first alias
    QString Config;         // empty: the configuration search order
    QString BaseDatos;      // a SQLite file instead of an alias
    QString Servidor;       // a zelmor-appserver (HOST[:PORT]) instead of the database
    QString Usuario;        // the user before that server
    QString CodePage;       // empty: the configuration's
    QString ReporteErrores; // a PDF of the run's error report; empty: none
    bool Silencioso = false;
    bool Ayuda = false;
};

struct TResultadoOpciones {
    std::optional<TOpcionesInterfaz> Opciones;
    QString Error;          // set when Opciones is empty
    QString Ayuda;          // the --help text
};

// A date in the regional short date format or as ISO YYYY-MM-DD.
std::optional<TDateTime> LeerFecha(const QString& texto, const TFormatSettings& settings);

TResultadoOpciones LeerOpciones(const QStringList& argumentos,
                                const TFormatSettings& settings = FormatSettings());

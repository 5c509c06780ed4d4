// SPDX-License-Identifier: Apache-2.0
// The options of zelmor-interfaz, read from its command line. Parsing never exits the process:
// it returns the options or the usage error to print, so it can be tested on its own. The range
// is read in a second step (LeerRango), once the configuration has fixed the regional settings
// that a regional date is read with.
#pragma once

#include "platform/DateTime.h"
#include "platform/FormatSettings.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

struct TOpcionesInterfaz {
    QString TextoDesde;     // as given to --from, --to and --mes
    QString TextoHasta;
    QString Mes;
    TDateTime Desde = 0;    // set by LeerRango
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
    bool Detallado = false; // --verbose: the configuration and regional settings read
    bool Ayuda = false;
    QString Verificar;      // --verificar: the interface file to check against the payroll
    bool Historial = false; // --historial: list the recorded runs (of Empresa when given)
    bool ConEmpresa = false;
    bool Version = false;
};

struct TResultadoOpciones {
    std::optional<TOpcionesInterfaz> Opciones;
    QString Error;          // set when Opciones is empty
    QString Ayuda;          // the --help text
};

// A date as ISO YYYY-MM-DD or in the regional short date format.
std::optional<TDateTime> LeerFecha(const QString& texto, const TFormatSettings& settings);

TResultadoOpciones LeerOpciones(const QStringList& argumentos);

// Sets Desde and Hasta from --from/--to or --mes ("AAAA-MM" or "anterior", the month before
// `hoy`'s); the usage error, empty when the range was read.
QString LeerRango(TOpcionesInterfaz& o, const TFormatSettings& settings, const QDate& hoy);

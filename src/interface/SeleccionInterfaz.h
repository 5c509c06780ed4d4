// SPDX-License-Identifier: Apache-2.0
// The rules of the selection form that need no window: reading the two date texts with messages
// that name the field and the expected form, the range a new form starts with, the file name
// the save dialog suggests, the question asked when the dates changed after the grid's query,
// and the summary of a run before its file is written. Pure functions; any thread.
#pragma once

#include "GeneradorInterfaz.h"
#include "platform/DateTime.h"
#include "platform/Exceptions.h"
#include "platform/FormatSettings.h"

#include <QString>

#include <cstdint>

struct TRangoFechas {
    TDateTime Inicial = 0;
    TDateTime Final = 0;
    bool operator==(const TRangoFechas&) const = default;
};

// Which date box a date error is about, so the form can put the focus there.
enum class TCampoFecha { Inicial, Final };

class EFechaNoValida : public EConvertError {
public:
    EFechaNoValida(TCampoFecha campo, const QString& mensaje) : EConvertError(mensaje), Campo(campo) {}
    TCampoFecha Campo;
};

// The short date format as a user reads it: "d/mm/aaaa" for d/mm/yyyy.
QString FormaDeFecha(const TFormatSettings& settings = FormatSettings());

// Reads both texts as dates. EFechaNoValida names the field and the expected form; an end before
// the start is refused as well (on the end date's field).
TRangoFechas LeerRango(const QString& inicial, const QString& final,
                       const TFormatSettings& settings = FormatSettings());

// A new form's range: the whole month before the one of `hoy`.
TRangoFechas MesAnterior(TDateTime hoy);

// "interfaz-<empresa>-<aaaa-mm>.txt", the month of the range's start.
QString ArchivoSugerido(std::int32_t empresa, TDateTime inicial);

// The question after the grid was queried again because the dates changed since its query.
QString PreguntaFechasCambiadas(const TRangoFechas& anterior, const TRangoFechas& nuevo,
                                int movimientos, const TFormatSettings& settings = FormatSettings());

// Amounts and counts as the user reads them ("#,##0.00", "#,##0").
QString TextoImporte(long double valor, const TFormatSettings& settings = FormatSettings());
QString TextoCantidad(long double valor, const TFormatSettings& settings = FormatSettings());

// Lines, debits and credits per document code and the rows left out, as plain text lines.
QString TextoResumen(const TResultadoInterfaz& r, const TFormatSettings& settings = FormatSettings());

// A file error in the user's words: the file the user chose, not the one the lines go to first
// (`parcial`), and a full stop at the end.
QString MensajeErrorArchivo(const QString& mensaje, const QString& parcial, const QString& elegido);

extern const QString SMsgFechaFinalAnterior;   // the end before the start
extern const QString SMsgFechasCambiadas;      // the dates changed after the grid's query

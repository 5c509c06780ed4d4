// SPDX-License-Identifier: Apache-2.0
#include "SeleccionInterfaz.h"

#include "platform/SysUtils.h"

// %1 is the end date and %2 the start, the reverse of the order they are typed in, so callers must
// pass the end first.
const QString SMsgFechaFinalAnterior =
    QStringLiteral("La fecha final (%1) es anterior a la fecha inicial (%2). Corrija el rango.");
const QString SMsgFechasCambiadas = QStringLiteral(
    "Las fechas cambiaron después de la última consulta: la grilla mostraba del %1 al %2. "
    "Se consultó de nuevo del %3 al %4: %5 movimientos.\n\n"
    "¿Desea generar el archivo con las fechas nuevas?");

namespace {

// Spanish names of the pattern letters: d(ía), m(es), a(ño).
QString EnEspanol(const QString& patron)
{
    // Lower-casing comes first so that an upper-case "Y" is replaced too. Day and month begin with
    // the same letters in Spanish, so only the year letter changes.
    QString forma = patron.toLower();
    forma.replace(QLatin1Char('y'), QLatin1Char('a'));
    return forma;
}

// Returns the parsed date or throws; `campo` picks the wording and travels in the exception.
TDateTime Leer(const QString& texto, TCampoFecha campo, const TFormatSettings& settings)
{
    TDateTime fecha = 0;
    if (TryStrToDate(texto, fecha, settings))
        return fecha;
    const QString base = campo == TCampoFecha::Inicial ? QStringLiteral("Fecha inicial no válida.")
                                                       : QStringLiteral("Fecha final no válida.");
    // The member call binds tighter than "+", so .arg fills only the second literal. Day 31 cannot
    // be a month, so the sample date also shows which of the two goes first.
    throw EFechaNoValida(campo, base + QStringLiteral(" Escríbala en la forma %1, por ejemplo %2.")
                                           .arg(FormaDeFecha(settings),
                                                DateToStr(EncodeDate(2026, 1, 31), settings)));
}

}  // namespace

// Works on a copy of the pattern: "d/mm/yyyy" with separator "-" gives "d-mm-aaaa".
QString FormaDeFecha(const TFormatSettings& settings)
{
    QString patron = settings.ShortDateFormat;
    // The pattern's "/" stands for the regional separator.
    patron.replace(QLatin1Char('/'), settings.DateSeparator);
    return EnEspanol(patron);
}

TRangoFechas LeerRango(const QString& inicial, const QString& final, const TFormatSettings& settings)
{
    // Braced initialisers run left to right, so when both texts are wrong the start date is the
    // one reported.
    TRangoFechas rango{Leer(inicial, TCampoFecha::Inicial, settings),
                       Leer(final, TCampoFecha::Final, settings)};
    // Equal dates pass, giving a range of one day.
    if (rango.Final < rango.Inicial)
        throw EFechaNoValida(TCampoFecha::Final,
                             SMsgFechaFinalAnterior.arg(DateToStr(rango.Final, settings),
                                                        DateToStr(rango.Inicial, settings)));
    return rango;
}

TRangoFechas MesAnterior(TDateTime hoy)
{
    int anio = 0, mes = 0, dia = 0;
    DecodeDate(hoy, anio, mes, dia);
    const TDateTime primeroDelMes = EncodeDate(anio, mes, 1);
    // One day before the first of the month is the last day of the previous one, whatever its
    // length and across a year's end: 10 January 2026 gives 1 January, then 31 December 2025, and
    // the range starts on 1 December 2025.
    const TDateTime ultimoAnterior = primeroDelMes - 1;
    DecodeDate(ultimoAnterior, anio, mes, dia);
    return {EncodeDate(anio, mes, 1), ultimoAnterior};
}

// Company 7 and a start of 5 March 2026 give "interfaz-7-2026-03.txt"; the day is not used.
QString ArchivoSugerido(std::int32_t empresa, TDateTime inicial)
{
    int anio = 0, mes = 0, dia = 0;
    DecodeDate(inicial, anio, mes, dia);
    return QStringLiteral("interfaz-%1-%2-%3.txt")
        .arg(empresa)
        .arg(anio, 4, 10, QLatin1Char('0'))
        .arg(mes, 2, 10, QLatin1Char('0'));
}

QString TextoImporte(long double valor, const TFormatSettings& settings)
{
    return FormatFloat(QStringLiteral("#,##0.00"), valor, settings);
}

QString TextoCantidad(long double valor, const TFormatSettings& settings)
{
    return FormatFloat(QStringLiteral("#,##0"), valor, settings);
}

QString PreguntaFechasCambiadas(const TRangoFechas& anterior, const TRangoFechas& nuevo,
                                int movimientos, const TFormatSettings& settings)
{
    // One call with all five texts fills the markers in a single pass, so inserted text is never
    // searched for markers.
    return SMsgFechasCambiadas.arg(DateToStr(anterior.Inicial, settings),
                                   DateToStr(anterior.Final, settings),
                                   DateToStr(nuevo.Inicial, settings),
                                   DateToStr(nuevo.Final, settings),
                                   TextoCantidad(movimientos, settings));
}

QString TextoResumen(const TResultadoInterfaz& r, const TFormatSettings& settings)
{
    QStringList lineas;
    long double debitos = 0, creditos = 0;
    for (auto it = r.PorCodigo.cbegin(); it != r.PorCodigo.cend(); ++it) {
        // A code taken from empty observations is empty: it still needs a name on screen.
        const QString codigo = it.key().isEmpty() ? QStringLiteral("(sin código)") : it.key();
        lineas << QStringLiteral("%1: %2 líneas, débitos %3, créditos %4")
                      .arg(codigo, TextoCantidad(it->Lineas, settings),
                           TextoImporte(it->Debitos, settings), TextoImporte(it->Creditos, settings));
        // Totals add the unrounded amounts, so they can differ from the sum of the figures shown:
        // two codes with 0.004 each show 0.00, while their total of 0.008 rounds to 0.01.
        debitos += it->Debitos;
        creditos += it->Creditos;
    }
    // The line count comes from the result itself, while the amounts are the sums made in the
    // loop.
    lineas << QStringLiteral("Total: %1 líneas, débitos %2, créditos %3")
                  .arg(TextoCantidad(r.Lineas, settings), TextoImporte(debitos, settings),
                       TextoImporte(creditos, settings));
    if (r.Omitidas > 0)
        lineas << QStringLiteral("Registros omitidos: %1 (tipo de documento desconocido o datos no "
                                 "válidos; ver el reporte de errores)")
                      .arg(TextoCantidad(r.Omitidas, settings));
    return lineas.join(QLatin1Char('\n'));
}

QString MensajeErrorArchivo(const QString& mensaje, const QString& parcial, const QString& elegido)
{
    // The writer's "No se puede crear el archivo X: reason" names the file the lines go to
    // first; the generator's own notes after it name both files on purpose and stay.
    QString texto = mensaje;
    // Requiring ": " after the name finds the place where the reason follows it.
    const qsizetype donde = texto.indexOf(parcial + QStringLiteral(": "));
    // A second mention later in the text means both files are named, so nothing is replaced. Only
    // the name's length is replaced, which keeps the ": ".
    if (donde >= 0 && texto.indexOf(parcial, donde + parcial.size()) < 0)
        texto.replace(donde, parcial.size(), elegido);
    // Trimming first lets the full stop be recognised, or added, right after the last word.
    texto = texto.trimmed();
    if (!texto.endsWith(QLatin1Char('.')))
        texto += QLatin1Char('.');
    return texto;
}

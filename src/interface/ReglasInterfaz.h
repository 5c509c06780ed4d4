// SPDX-License-Identifier: Apache-2.0
// The rules of the accounting interface file, free of datasets and windows: the filter taken
// from the movement query, the grouped command text, the document code of a row, the per-code
// line numbers and the 19-field line layout. Pure functions and one small value class; used by
// the generator (GeneradorInterfaz.h) and tested on their own.
#pragma once

#include "platform/DateTime.h"
#include "platform/FormatSettings.h"
#include "platform/TextFileWriter.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>
#include <unordered_map>

namespace interfaz {

// Whether a code fits the 16 bits the database holds (a wrapped code names another's row).
constexpr bool Es16Bits(std::int64_t v) { return v >= -32768 && v <= 32767; }

// The company whose "N" rows take their code from the process identification.
constexpr std::int32_t CompaniaConCodigoPorProceso = 340;

// From the first "WHERE" of the upper-cased text up to (not including) its first "ORDER BY",
// or to its end. Upper-casing changes only a-z, as the platform's UpperCase does.
QString ExtraerFiltro(const QString& commandText);

// The grouped query's command text around a filter taken by ExtraerFiltro.
QString TextoAgrupado(const QString& filtro);

// The document code of a grouped row, at most two characters; nullopt for a TIP_CONT outside
// "N", "S", "A", "P".
std::optional<QString> CodigoDocumento(const QString& tipCont, std::int32_t codigoEmpresa,
                                       int codIpro, const QString& obsErva);

// A document code as one number, equal for equal codes (letter case counts), for lookups
// without hashing a text on every row; 0 for a text longer than a code.
constexpr std::uint64_t ClaveCodigo(QStringView codigo)
{
    if (codigo.size() > 2) return 0;
    std::uint64_t clave = std::uint64_t(1 + codigo.size()) << 32;
    for (qsizetype i = 0; i < codigo.size(); ++i)
        clave |= std::uint64_t(codigo[i].unicode()) << (16 * (1 - i));
    return clave;
}

// Line numbers per document code: each code counts its own lines from 1. Codes compare
// without regard to letter case. A 32-bit count, so a long run never turns negative.
class TContadorLineas {
public:
    std::int32_t Siguiente(const QString& codigo) { return ++Ultimo(codigo); }
    // The last number given to the code; the reference holds for the counter's life.
    std::int32_t& Ultimo(const QString& codigo);

private:
    std::unordered_map<QString, std::int32_t> ultimos_;   // node-based: references stay
};

// The values of one grouped row as the line needs them: texts as the dataset gives them (an
// empty text for Null), the amount as a number and the date as a date-time.
struct TFilaAgrupada {
    QString TIP_CONT, CCO_RELA, COD_CUEN, SUB_CUE1, COD_TREL;
    TDateTime FEC_PROC = 0;
    QString COD_CONC, COD_IPRO, OBS_ERVA, NRO_DOCU, COD_CCOS, CAM_RELA, NAT_TRAN;
    double VAL_TRAN = 0;
};

struct TNombresLinea {
    QString NOM_CONC, NOM_IPRO, NOM_CCOS, NOM_TNOM;
};

// The four names as a line reads them, viewing texts that outlive the line (a run's names).
struct TNombresVista {
    QStringView NOM_CONC, NOM_IPRO, NOM_CCOS, NOM_TNOM;
};

// The written texts of a grouped row as the record set holds them (UTF-8), for rows whose texts
// are all plain ASCII without control characters (EsAsciiLimpio).
struct TFilaBytes {
    QByteArrayView CCO_RELA, COD_CUEN, SUB_CUE1, COD_TREL, OBS_ERVA, NRO_DOCU, CAM_RELA, COD_CCOS;
};
// Printable ASCII only: such a text is the same in every code page and needs no cleaning.
bool EsAsciiLimpio(QByteArrayView texto);
bool EsAsciiLimpio(QStringView texto);
// An ASCII text's bytes, in `buffer` (the caller has checked the text).
QByteArrayView Latin1(QStringView texto, QByteArray& buffer);
// A name's bytes in the file's code page when each of its UTF-16 units is one byte there, so
// that a field fitted on the bytes is the fitted text encoded: always on a single-byte page,
// only for ASCII in UTF-8. False, and `bytes` untouched, otherwise.
bool NombreEnBytes(const QString& nombre, TTextFileWriter::CodePage pagina, QByteArray& bytes);
// The names' bytes in the file's code page (NombreEnBytes).
struct TNombresBytes {
    QByteArrayView NOM_CONC, NOM_IPRO, NOM_CCOS, NOM_TNOM;
};

// The text of the amount: general format, 15 significant digits, the regional decimal
// separator; a trailing "-" for every nature but debit ("D").
QString TextoValor(double valor, const QString& natTran, const TFormatSettings& settings);

// The width of the amount field. A longer amount text would lose its leading digits (an amount
// wrong by orders of magnitude), so such a row is a data error, never a cut amount.
constexpr int AnchoValor = 15;
bool ValorCabe(const QString& textoValor);

// Control characters (CR, LF, NUL ...) inside a value would break the file's lines: each one
// becomes a blank, so widths stay exact. True when the text changed.
bool LimpiarControl(QString& texto);

// Cleans the written texts of a row and of its names, counting the values changed, the values
// that hold the field terminator "%" (kept, as fields are fixed-width, but an importer that
// splits at "%" would misread the line) and, given the file's code page, the values with
// characters the page lacks (the writer puts "?" for them).
class TLimpieza {
public:
    explicit TLimpieza(std::optional<TTextFileWriter::CodePage> codePage = std::nullopt);
    std::int32_t ConControl = 0;
    std::int32_t ConTerminador = 0;
    std::int32_t FueraDeLaPagina = 0;
    void Fila(TFilaAgrupada& fila);
    void Nombres(TNombresLinea& nombres);
    // Cleans and counts one value.
    void Contar(QString& texto);
    // Counts one value that is EsAsciiLimpio: it needs no cleaning and the page holds it.
    void ContarAscii(QByteArrayView texto);
    // Adds the counts of another cleaning.
    void Sumar(const TLimpieza& otra)
    {
        ConControl += otra.ConControl;
        ConTerminador += otra.ConTerminador;
        FueraDeLaPagina += otra.FueraDeLaPagina;
    }

private:
    bool FueraDePagina(const QString& texto) const;
    std::optional<TTextFileWriter::CodePage> codePage_;
};

// One line of the file without its line end: 19 fields, each followed by "%".
QString ConstruirLinea(const TFilaAgrupada& fila, const QString& codigo,
                       std::int32_t codigoEmpresa, std::int32_t numeroLinea,
                       const TNombresLinea& nombres, const TFormatSettings& settings);
// Builds the lines of one run: the company's text and each processing date's text are made
// once, and every line reuses one buffer (the reference is valid until the next line).
class TConstructorLinea {
public:
    TConstructorLinea(std::int32_t codigoEmpresa, const TFormatSettings& settings);
    const QString& Linea(const TFilaAgrupada& fila, const QString& codigo,
                         std::int32_t numeroLinea, const TNombresLinea& nombres);
    // The same with the amount's text already made (TextoValor).
    const QString& Linea(const TFilaAgrupada& fila, const QString& codigo,
                         std::int32_t numeroLinea, const TNombresVista& nombres,
                         const QString& textoValor);

    // The same line, with its line end, appended to `out` straight from the texts' bytes: for
    // a row whose texts are EsAsciiLimpio and names NombreEnBytes, when code, amount and date
    // are ASCII too (ASCII is the same in every code page the file may have). False, and
    // nothing appended, otherwise.
    bool LineaAscii(const TFilaBytes& fila, TDateTime fecha, QStringView codigo,
                    std::int32_t numeroLinea, const TNombresBytes& nombres,
                    QStringView textoValor, QByteArray& out);

private:
    const QString& Fecha(TDateTime fecha);

    TFormatSettings settings_;
    QString empresa_;
    QHash<qint64, QString> fechas_;   // by decoded day (YYYYMMDD); a run has a few hundred
    QString linea_;
    QString cuenta_;                  // field 6 before it is fitted
    QByteArray campo_;                // LineaAscii's field before it is fitted
};

}  // namespace interfaz

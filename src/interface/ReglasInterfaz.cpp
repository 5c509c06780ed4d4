// SPDX-License-Identifier: Apache-2.0
#include "ReglasInterfaz.h"

#include "library/UGnLibre.h"
#include "platform/SysUtils.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace interfaz {

namespace {

// Turns a grouped accounting movement into one text line of 19 fields, each closed by "%", and
// holds the rules around it: the grouped query's text, the document code, the count per code and
// the cleaning of texts. Builders write texts as they come, so cleaning has to run before a line
// is built. A line can be built as a QString or directly as bytes; both forms list the same
// fields, widths and fills, so a change to one belongs in the other too. A builder reuses its
// buffers and its cache of dates from line to line, so two threads must not share one.
const QChar D = QLatin1Char('D');
const QChar I = QLatin1Char('I');
const QChar Cero = QLatin1Char('0');
const QChar Blanco = QLatin1Char(' ');
const QChar Terminador = QLatin1Char('%');

// Appends one field and its terminator.
void Campo(QString& linea, const QString& texto)
{
    linea += texto;
    linea += Terminador;
}

void CampoAjustado(QString& linea, int ancho, QStringView texto, QChar truncamiento,
                   QChar relleno, QChar justificacion)
{
    TDtmGnLibre::AgregarCorregido(linea, static_cast<std::int16_t>(ancho), texto, truncamiento,
                                  relleno, justificacion);
    linea += Terminador;
}

// CampoAjustado on bytes, for ASCII texts (one byte a character).
void CampoAjustadoBytes(QByteArray& linea, qsizetype ancho, QByteArrayView texto, char truncamiento,
                        char relleno, char justificacion)
{
    const qsizetype n = texto.size();
    if (n == ancho) {
        linea += texto;
    } else if (n < ancho) {
        // The fill goes opposite the justified side: "42" in 7 with '0' and 'D' gives "0000042",
        // while "123" in 8 with '0' and 'I' gives "12300000".
        if (justificacion == 'D') linea.append(ancho - n, relleno);
        linea += texto;
        if (justificacion == 'I') linea.append(ancho - n, relleno);
    } else if (ancho > 0) {
        // 'D' drops the end and any other value drops the start: "1234567890" in 8 becomes
        // "12345678" or "34567890". A width of 0 leaves just the terminator.
        linea += truncamiento == 'D' ? texto.first(ancho) : texto.last(ancho);
    }
    linea += '%';
}

// The longest 32-bit number, "-2147483648", takes 11 of the 16 characters, so to_chars cannot run
// out of room. The view points into the caller's buffer and has no closing null.
QByteArrayView Digitos(char (&buffer)[16], std::int32_t numero)
{
    return QByteArrayView(buffer, std::to_chars(buffer, buffer + sizeof buffer, numero).ptr - buffer);
}

}  // namespace

// Keeps the low byte of each unit, so a character above U+00FF would silently turn into another
// one; LineaAscii checks its texts first. The view lasts until `buffer` is next changed.
QByteArrayView Latin1(QStringView texto, QByteArray& buffer)
{
    buffer.resize(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i)
        buffer[i] = static_cast<char>(texto[i].unicode());
    return buffer;
}

// False, with `bytes` untouched, for a non-ASCII name in UTF-8: "ñ" takes two bytes there, and
// padding or cutting by bytes would miscount the width or split the character.
bool NombreEnBytes(const QString& nombre, TTextFileWriter::CodePage pagina, QByteArray& bytes)
{
    // The single-byte pages encode every unit on its own, a surrogate too ("?").
    if (pagina == TTextFileWriter::CodePage::Utf8 &&
        std::any_of(nombre.begin(), nombre.end(), [](QChar c) { return c.unicode() >= 0x80; }))
        return false;
    bytes = TTextFileWriter::Encode(nombre, pagina);
    return true;
}

// Bytes from 0x80 up fail whether char is signed (negative, below 0x20) or unsigned (above 0x7e).
// An empty text passes.
bool EsAsciiLimpio(QByteArrayView texto)
{
    return std::all_of(texto.begin(), texto.end(),
                       [](char c) { return c >= 0x20 && c < 0x7f; });
}

bool EsAsciiLimpio(QStringView texto)
{
    return std::all_of(texto.begin(), texto.end(),
                       [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
}

// Searches and cuts the same upper-cased copy, so the positions agree and the filter comes back in
// upper case, literals included: "select * from t where a = 1 order by b" gives "WHERE A = 1 ".
// The result keeps the word WHERE, which callers rely on. It is empty without a WHERE, or when the
// first ORDER BY comes before it.
QString ExtraerFiltro(const QString& commandText)
{
    const QString u = UpperCase(commandText);
    const qsizetype where = u.indexOf(QLatin1String("WHERE"));
    if (where < 0)
        return {};
    const qsizetype orderBy = u.indexOf(QLatin1String("ORDER BY"));
    if (orderBy < 0)
        return u.mid(where);
    return orderBy > where ? u.mid(where, orderBy - where) : QString();
}

// The 13 plain columns of the SELECT are repeated in the GROUP BY; a column added to one must be
// added to the other. With NAT_TRAN among them, debits and credits of the same account stay in
// separate rows.
QString TextoAgrupado(const QString& filtro)
{
    return QStringLiteral(
               " SELECT TIP_CONT, CCO_RELA, COD_CUEN, SUB_CUE1, COD_TREL, FEC_PROC,  COD_CONC, "
               "COD_IPRO, OBS_ERVA, NRO_DOCU, COD_CCOS, CAM_RELA, NAT_TRAN, SUM (VAL_TRAN) AS "
               "VAL_TRAN  FROM NM_NCMOV  ")
           + filtro + QStringLiteral(" GROUP BY TIP_CONT, CCO_RELA, COD_CUEN, SUB_CUE1, ")
           + QStringLiteral(" COD_TREL, FEC_PROC, COD_CONC, COD_IPRO, OBS_ERVA, NRO_DOCU, "
                            "COD_CCOS, CAM_RELA, NAT_TRAN ");
}

// nullopt means the type is unknown, which differs from a code that is present but empty.
std::optional<QString> CodigoDocumento(const QString& tipCont, std::int32_t codigoEmpresa,
                                       int codIpro, const QString& obsErva)
{
    if (tipCont == QLatin1String("N")) {
        // Tested first, so codIpro and obsErva count for just one company.
        if (codigoEmpresa != CompaniaConCodigoPorProceso)
            return QStringLiteral("JN");
        if (codIpro == 1)
            return QStringLiteral("JS");
        if (codIpro == 2)
            return QStringLiteral("JN");
        // Any other process takes its code from the remark's first two characters; a shorter
        // remark gives a shorter code.
        return obsErva.left(2);
    }
    if (tipCont == QLatin1String("S") || tipCont == QLatin1String("A"))
        return QStringLiteral("JF");
    if (tipCont == QLatin1String("P"))
        return QStringLiteral("JP");
    return std::nullopt;
}

// Returns the counter itself for the caller to advance. A code not seen before starts at 0, and
// "js" and "JS" share one counter.
std::int32_t& TContadorLineas::Ultimo(const QString& codigo)
{
    // Codes are nearly always upper case already; only others need a folded copy as the key.
    const bool mayusculas = std::none_of(codigo.begin(), codigo.end(),
                                         [](QChar c) { return c.isLower(); });
    return ultimos_[mayusculas ? codigo : codigo.toUpper()];
}

// The sign of a credit trails: 12.5 is "12.5" for "D" and "12.5-" for any other nature, with the
// decimal separator of `settings`.
QString TextoValor(double valor, const QString& natTran, const TFormatSettings& settings)
{
    QString texto = FloatToStr(valor, settings);
    if (natTran != QLatin1String("D"))
        texto += QLatin1Char('-');
    return texto;
}

// The trailing "-" counts towards the width. Check this before building a line: the amount field
// is cut at its left, so a longer text would lose its leading digits.
bool ValorCabe(const QString& textoValor)
{
    return textoValor.size() <= AnchoValor;
}

namespace {

// Unicode's control characters (category Cc): C0, DEL and C1.
bool EsControl(char16_t u)
{
    return u < 0x20 || (u >= 0x7f && u <= 0x9f);
}

}  // namespace

// True when something was replaced. Each control character becomes one blank, so the length stays:
// "A", tab, "B" becomes "A B".
bool LimpiarControl(QString& texto)
{
    // Looked at through the const view first: writing would copy a text shared with the
    // names' cache on every row.
    const QChar* c = texto.constData();
    if (std::none_of(c, c + texto.size(), [](QChar x) { return EsControl(x.unicode()); }))
        return false;
    for (QChar& x : texto)
        if (EsControl(x.unicode()))
            x = Blanco;
    return true;
}

TLimpieza::TLimpieza(std::optional<TTextFileWriter::CodePage> codePage) : codePage_(codePage) {}

bool TLimpieza::FueraDePagina(const QString& texto) const
{
    // Without a page there is nothing to compare with, and UTF-8 can hold every character.
    if (!codePage_ || *codePage_ == TTextFileWriter::CodePage::Utf8)
        return false;
    // Nearly every value is ASCII, which every page holds: only others are encoded to look.
    if (std::all_of(texto.begin(), texto.end(), [](QChar c) { return c.unicode() < 0x80; }))
        return false;
    // Encoding puts "?" for what the page lacks, so more of them than the text had means a loss.
    // Comparing counts keeps a genuine "?" from being reported.
    return TTextFileWriter::Encode(texto, *codePage_).count('?') != texto.count(QLatin1Char('?'));
}

// Cleans first, so a control character that became a blank is not also counted as outside the
// page. A "%" is counted but stays in the text. One value can add to several counters, but at most
// once to each.
void TLimpieza::Contar(QString& texto)
{
    if (LimpiarControl(texto))
        ++ConControl;
    if (texto.contains(Terminador))
        ++ConTerminador;
    if (FueraDePagina(texto))
        ++FueraDeLaPagina;
}

// Printable ASCII has no control characters and fits every page, so the terminator is all that is
// left to count.
void TLimpieza::ContarAscii(QByteArrayView texto)
{
    if (texto.contains('%'))
        ++ConTerminador;
}

// Changes the row in place, so whatever is built from it afterwards gets the blanks.
void TLimpieza::Fila(TFilaAgrupada& f)
{
    for (QString* texto : {&f.CCO_RELA, &f.COD_CUEN, &f.SUB_CUE1, &f.COD_TREL, &f.OBS_ERVA,
                           &f.NRO_DOCU, &f.CAM_RELA})
        Contar(*texto);
}

void TLimpieza::Nombres(TNombresLinea& n)
{
    for (QString* texto : {&n.NOM_CONC, &n.NOM_IPRO, &n.NOM_CCOS, &n.NOM_TNOM})
        Contar(*texto);
}

// For a single line: the builder is a temporary, and returning by value copies the text before its
// buffer goes away.
QString ConstruirLinea(const TFilaAgrupada& f, const QString& codigo, std::int32_t codigoEmpresa,
                       std::int32_t numeroLinea, const TNombresLinea& n,
                       const TFormatSettings& settings)
{
    return TConstructorLinea(codigoEmpresa, settings).Linea(f, codigo, numeroLinea, n);
}

TConstructorLinea::TConstructorLinea(std::int32_t codigoEmpresa, const TFormatSettings& settings)
    : settings_(settings), empresa_(QString::number(codigoEmpresa))
{
    // With a two-letter code and a ten-character date, the fields and their 19 terminators take
    // 257 characters plus AnchoValor; reserving ahead spares regrowth while the first line is
    // built.
    linea_.reserve(288);
}

const QString& TConstructorLinea::Fecha(TDateTime fecha)
{
    // The key is the day the formatting decodes (after its rounding to the millisecond, and
    // truncating toward the epoch before 1900), never a day computed here another way.
    int anio = 0, mes = 0, dia0 = 0;
    DecodeDate(fecha, anio, mes, dia0);
    // Month and day take two digits each, so no two days share a key: 5 March 2024 is 20240305.
    const qint64 dia = qint64(anio) * 10000 + mes * 100 + dia0;
    auto it = fechas_.find(dia);
    if (it == fechas_.end())
        it = fechas_.insert(dia, FormatDateTime(QStringLiteral("dd/mm/yyyy"), fecha, settings_));
    return *it;
}

const QString& TConstructorLinea::Linea(const TFilaAgrupada& f, const QString& codigo,
                                        std::int32_t numeroLinea, const TNombresLinea& n)
{
    return Linea(f, codigo, numeroLinea, TNombresVista{n.NOM_CONC, n.NOM_IPRO, n.NOM_CCOS, n.NOM_TNOM},
                 TextoValor(f.VAL_TRAN, f.NAT_TRAN, settings_));
}

// The returned reference is to the builder's own buffer, which the next call overwrites. No line
// ending is added here, unlike in LineaAscii.
const QString& TConstructorLinea::Linea(const TFilaAgrupada& f, const QString& codigo,
                                        std::int32_t numeroLinea, const TNombresVista& n,
                                        const QString& textoValor)
{
    QString& linea = linea_;
    linea.truncate(0);   // keeps the buffer of the line before
    cuenta_.truncate(0);
    cuenta_ += f.CCO_RELA;
    cuenta_ += QLatin1Char('.');
    cuenta_ += f.COD_CUEN;
    cuenta_ += QLatin1Char('.');
    cuenta_ += f.SUB_CUE1;

    Campo(linea, codigo);
    CampoAjustado(linea, 8, f.NRO_DOCU, D, Cero, I);
    CampoAjustado(linea, 12, f.CCO_RELA, I, Blanco, D);
    CampoAjustado(linea, 6, f.COD_CUEN, D, Blanco, I);
    CampoAjustado(linea, 8, f.SUB_CUE1, D, Blanco, I);
    // The three parts are joined as they are, without padding, as in "10.1105.05"; when longer
    // than 29 characters, the end is what stays.
    CampoAjustado(linea, 29, cuenta_, I, Blanco, D);
    CampoAjustado(linea, AnchoValor, textoValor, I, Cero, D);
    // Tells an absent COD_TREL from a real one, since the zero fill of the next field turns an
    // empty code into "00000000".
    Campo(linea, f.COD_TREL.isEmpty() ? QStringLiteral(" ") : QStringLiteral("A"));
    CampoAjustado(linea, 8, f.COD_TREL, I, Cero, D);
    Campo(linea, Fecha(f.FEC_PROC));
    CampoAjustado(linea, 30, n.NOM_CONC, D, Blanco, I);
    CampoAjustado(linea, 30, n.NOM_IPRO, D, Blanco, I);
    CampoAjustado(linea, 8, f.COD_TREL, I, Cero, D);
    CampoAjustado(linea, 8, empresa_, I, Blanco, D);
    CampoAjustado(linea, 7, QString::number(numeroLinea), I, Cero, D);
    CampoAjustado(linea, 8, f.COD_CCOS, D, Blanco, I);
    CampoAjustado(linea, 30, n.NOM_CCOS, D, Blanco, I);
    CampoAjustado(linea, 3, f.CAM_RELA, D, Blanco, I);
    CampoAjustado(linea, 30, n.NOM_TNOM, D, Blanco, I);
    return linea;
}

// Appends to `b` without clearing it, so lines can pile up in one buffer. The caller must supply
// the bytes of `f` and `n` with one byte per character, because they are not checked here.
bool TConstructorLinea::LineaAscii(const TFilaBytes& f, TDateTime fecha, QStringView codigo,
                                   std::int32_t numeroLinea, const TNombresBytes& n,
                                   QStringView textoValor, QByteArray& b)
{
    const QString& textoFecha = Fecha(fecha);
    // Decided before `b` is touched, so after a false the caller can build the same row with
    // Linea.
    if (!EsAsciiLimpio(codigo) || !EsAsciiLimpio(textoValor) || !EsAsciiLimpio(textoFecha))
        return false;
    // Field by field as Linea builds them.
    b += Latin1(codigo, campo_);
    b += '%';
    CampoAjustadoBytes(b, 8, f.NRO_DOCU, 'D', '0', 'I');
    CampoAjustadoBytes(b, 12, f.CCO_RELA, 'I', ' ', 'D');
    CampoAjustadoBytes(b, 6, f.COD_CUEN, 'D', ' ', 'I');
    CampoAjustadoBytes(b, 8, f.SUB_CUE1, 'D', ' ', 'I');
    // campo_ is shared scratch: each view of it must be used up before the next Latin1 call
    // refills it, as the amount does right after the account.
    campo_.truncate(0);
    campo_ += f.CCO_RELA;
    campo_ += '.';
    campo_ += f.COD_CUEN;
    campo_ += '.';
    campo_ += f.SUB_CUE1;
    CampoAjustadoBytes(b, 29, campo_, 'I', ' ', 'D');
    CampoAjustadoBytes(b, AnchoValor, Latin1(textoValor, campo_), 'I', '0', 'D');
    b += f.COD_TREL.isEmpty() ? ' ' : 'A';
    b += '%';
    CampoAjustadoBytes(b, 8, f.COD_TREL, 'I', '0', 'D');
    b += Latin1(textoFecha, campo_);
    b += '%';
    CampoAjustadoBytes(b, 30, n.NOM_CONC, 'D', ' ', 'I');
    CampoAjustadoBytes(b, 30, n.NOM_IPRO, 'D', ' ', 'I');
    CampoAjustadoBytes(b, 8, f.COD_TREL, 'I', '0', 'D');
    CampoAjustadoBytes(b, 8, Latin1(empresa_, campo_), 'I', ' ', 'D');
    char digitos[16];
    // Past 9,999,999 just the last seven digits fit.
    CampoAjustadoBytes(b, 7, Digitos(digitos, numeroLinea), 'I', '0', 'D');
    CampoAjustadoBytes(b, 8, f.COD_CCOS, 'D', ' ', 'I');
    CampoAjustadoBytes(b, 30, n.NOM_CCOS, 'D', ' ', 'I');
    CampoAjustadoBytes(b, 3, f.CAM_RELA, 'D', ' ', 'I');
    CampoAjustadoBytes(b, 30, n.NOM_TNOM, 'D', ' ', 'I');
    b += TTextFileWriter::FinDeLinea;
    return true;
}

}  // namespace interfaz

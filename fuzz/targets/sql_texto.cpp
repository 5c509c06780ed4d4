// SPDX-License-Identifier: Apache-2.0
// The SQL text helpers of TDtmGnLibre: SentenciaWhere, VerOrden (its lines form) and
// SepararPalabras. None raises. The WHERE clause is the text's own piece from the first WHERE
// (letters a to z without case) to the first ORDER BY, else GROUP BY, else the end; VerOrden's
// lines are the input's, or the text before the first ORDER BY, and then the new ORDER BY;
// the words are the pieces between spaces that are not blank, in input order. Texts longer
// than 32,767 units are handled whole: padding the text moves nothing.
#include "FuzzInput.h"
#include "library/UGnLibre.h"
#include "platform/Exceptions.h"

namespace {

const QString Relleno(40000, QLatin1Char(' '));  // longer than a 16-bit position reaches

// Where a keyword first stands, letters a to z compared without case, by a plain scan.
qsizetype Buscar(const QString& texto, QLatin1String clave)
{
    const auto mayuscula = [](QChar c) {
        return c >= QLatin1Char('a') && c <= QLatin1Char('z') ? QChar(c.unicode() - 32) : c;
    };
    for (qsizetype i = 0; i + clave.size() <= texto.size(); ++i) {
        qsizetype j = 0;
        while (j < clave.size() && mayuscula(texto[i + j]) == QLatin1Char(clave[j])) ++j;
        if (j == clave.size()) return i;
    }
    return -1;
}

template <class F>
auto SinExcepcion(F f, const QString& texto)
{
    decltype(f()) resultado{};
    FUZZ_CHECK(!fuzz::Raises<Exception>([&] { resultado = f(); }, texto), texto);
    return resultado;
}

void ComprobarWhere(const QString& texto)
{
    const QString clausula =
        SinExcepcion([&] { return TDtmGnLibre::SentenciaWhere(texto); }, texto);
    const qsizetype inicio = Buscar(texto, QLatin1String("WHERE"));
    qsizetype fin = Buscar(texto, QLatin1String("ORDER BY"));
    if (fin < 0) fin = Buscar(texto, QLatin1String("GROUP BY"));
    if (fin < 0) fin = texto.size();
    if (inicio < 0 || fin <= inicio) {
        FUZZ_CHECK(clausula.isEmpty(), texto);
        return;
    }
    FUZZ_CHECK(clausula.size() == fin - inicio, texto);
    FUZZ_CHECK(QStringView(texto).mid(inicio, fin - inicio) == clausula, texto);

    // Whole at any length: blanks before move nothing, blanks after join a clause that ran to
    // the end.
    FUZZ_CHECK(TDtmGnLibre::SentenciaWhere(Relleno + texto) == clausula, texto);
    const QString largo = TDtmGnLibre::SentenciaWhere(texto + Relleno);
    FUZZ_CHECK(largo == (fin == texto.size() ? clausula + Relleno : clausula), texto);
}

// The first line is the ORDER BY list, the others the query's SQL lines.
void ComprobarOrden(const QString& texto)
{
    QStringList lineas = texto.split(QLatin1Char('\n'));
    const QString filtro = lineas.takeFirst();
    const QStringList salida =
        SinExcepcion([&] { return TDtmGnLibre::VerOrden(lineas, filtro); }, texto);

    QString sql;
    for (const QString& l : lineas) sql += l + QStringLiteral("\r\n");
    const qsizetype orden = Buscar(sql, QLatin1String("ORDER BY"));
    const QStringList base = orden >= 0 ? QStringList{sql.left(orden)} : lineas;
    bool blanco = true;
    for (QChar c : filtro) blanco = blanco && fuzz::IsBlank(c);
    const QStringList esperada =
        blanco ? base : base + QStringList{QStringLiteral(" ORDER BY ") + filtro};
    FUZZ_CHECK(salida == esperada, texto);

    // Long SQL: the cut stays where it is.
    if (orden >= 0) {
        const QStringList largas = TDtmGnLibre::VerOrden(QStringList{Relleno} + lineas, filtro);
        FUZZ_CHECK(!largas.isEmpty() && largas[0] == Relleno + QStringLiteral("\r\n") + base[0],
                   texto);
    }
}

void ComprobarPalabras(const QString& texto)
{
    const TArrayPalabras palabras =
        SinExcepcion([&] { return TDtmGnLibre::SepararPalabras(texto); }, texto);
    // In input order, each found after the one before and standing between spaces or ends.
    qsizetype desde = 0;
    for (const QString& p : palabras) {
        FUZZ_CHECK(!p.isEmpty() && !p.contains(QLatin1Char(' ')), texto);
        bool blanca = true;
        for (QChar c : p) blanca = blanca && fuzz::IsBlank(c);
        FUZZ_CHECK(!blanca, texto);
        qsizetype en = texto.indexOf(p, desde);
        while (en >= 0 &&
               ((en > 0 && texto[en - 1] != QLatin1Char(' ')) ||
                (en + p.size() < texto.size() && texto[en + p.size()] != QLatin1Char(' '))))
            en = texto.indexOf(p, en + 1);
        FUZZ_CHECK(en >= 0, texto);
        desde = en + p.size();
    }
    // Nothing else: the pieces between spaces, without the blank ones.
    TArrayPalabras esperadas;
    for (const QString& pieza : texto.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        bool blanca = true;
        for (QChar c : pieza) blanca = blanca && fuzz::IsBlank(c);
        if (!blanca) esperadas << pieza;
    }
    FUZZ_CHECK(palabras == esperadas, texto);
    // Whole at any length.
    FUZZ_CHECK(TDtmGnLibre::SepararPalabras(texto + Relleno + texto) == palabras + palabras, texto);
}

void Comprobar(const QString& texto)
{
    ComprobarWhere(texto);
    ComprobarOrden(texto);
    ComprobarPalabras(texto);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::ForEachText(data, size, Comprobar);
    return 0;
}

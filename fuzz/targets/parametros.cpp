// SPDX-License-Identifier: Apache-2.0
// The host's extra-parameter string through SepararParametros: the split ends, every entry is
// trimmed, holds no double quote and stands in the input; no "AND" entry stays in the list, and
// the condition left in the string is one of them (or empty). A list of words and quoted
// values joined by spaces splits back into that list.
#include "FuzzInput.h"
#include "platform/SysUtils.h"
#include "plugin/SepararParametros.h"

#include <algorithm>

namespace {

bool EsCondicion(const QString& entrada)
{
    return entrada.left(3).compare(QLatin1String("AND"), Qt::CaseInsensitive) == 0;
}

void Comprobar(const QString& texto)
{
    QString S = texto;
    TStringList lista;
    SepararParametros(S, lista);
    // Entries keep the order in which they stand: each is found after the one before.
    qsizetype desde = 0;
    for (int i = 0; i < lista.Count(); ++i) {
        const QString& e = lista[i];
        FUZZ_CHECK(fuzz::IsTrimmed(e), texto);
        FUZZ_CHECK(!e.contains(QLatin1Char('"')), texto);
        FUZZ_CHECK(!EsCondicion(e), texto);
        desde = texto.indexOf(e, desde);
        FUZZ_CHECK(desde >= 0, texto);
        desde += e.size();
    }
    // A blank string is left as it is (the load does not split it).
    if (Trim(texto).isEmpty()) {
        FUZZ_CHECK(S == texto && lista.Count() == 0, texto);
        return;
    }
    FUZZ_CHECK(S.isEmpty() || (EsCondicion(S) && fuzz::IsTrimmed(S) && texto.contains(S)), texto);
    FUZZ_CHECK(!S.contains(QLatin1Char('"')), texto);
}

// Any list of words and quoted values, joined by spaces, splits back into that list: a word is
// the item's visible characters, a value the item's text between quotes; AND items leave it.
void ComprobarLista(const QString& texto)
{
    QString S;
    QStringList esperada;
    QString condicion;
    for (QString item : texto.split(QLatin1Char('\n'))) {
        item.remove(QLatin1Char('"'));
        const bool palabra = !item.isEmpty()
            && std::all_of(item.begin(), item.end(), [](QChar c) { return c.unicode() > 0x20; });
        S += (S.isEmpty() ? QString() : QStringLiteral(" "))
            + (palabra ? item : QLatin1Char('"') + item + QLatin1Char('"'));
        const QString entrada = Trim(item);
        if (!EsCondicion(entrada))
            esperada << entrada;
        else if (condicion.isEmpty())
            condicion = entrada;
    }
    const QString original = S;
    TStringList lista;
    SepararParametros(S, lista);
    FUZZ_CHECK(lista.Count() == esperada.size() && S == condicion, original);
    for (int i = 0; i < lista.Count(); ++i)
        FUZZ_CHECK(lista[i] == esperada[i], original);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ComprobarLista(fuzz::Utf8(data, size));
    fuzz::ForEachText(data, size, Comprobar);
    return 0;
}

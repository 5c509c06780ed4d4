// SPDX-License-Identifier: Apache-2.0
#include "plugin/SepararParametros.h"

#include "platform/SysUtils.h"
#include "suite/session/SessionGlobals.h"

namespace {

const QChar kEspacio = QLatin1Char(' ');
const QChar kComilla = QLatin1Char('"');

bool EsBlanco(QChar c) { return c.unicode() <= 0x20; }

// The text still to be split: the range [inicio, fin) of the original, which is never changed,
// so that taking an item costs its own length and not the rest's (cutting the front of a string
// and trimming the copy was quadratic in the items).
class TResto {
public:
    explicit TResto(const QString& texto) : texto_(texto), fin_(texto.size()) {}

    // Blanks only; the front is not cut here: a first item may begin with a blank (and then is
    // an empty entry).
    bool Vacio() const
    {
        qsizetype i = inicio_;
        while (i < fin_ && EsBlanco(texto_[i]))
            ++i;
        return i >= fin_;
    }
    QString Texto() const { return texto_.mid(inicio_, fin_ - inicio_); }

    // Takes one item off the front.
    void TomarElemento(TStringList& lista)
    {
        // The last character that is no blank: the word in hand ends there.
        qsizetype ultimo = fin_ - 1;
        while (ultimo >= inicio_ && EsBlanco(texto_[ultimo]))
            --ultimo;
        for (qsizetype i = inicio_; i < fin_; ++i) {
            const QChar c = texto_[i];
            if (c == kEspacio) {
                TomarPalabra(i - inicio_, lista);
                return;
            }
            if (c == kComilla) {
                TomarValorEntreComillas(lista);
                return;
            }
            if (i >= ultimo) {
                TomarPalabra(i + 1 - inicio_, lista);
                return;
            }
        }
        // Not reachable for a non-blank rest (its last non-blank character ends a word); kept
        // so that the caller's loop always ends.
        TomarPalabra(fin_ - inicio_, lista);
    }

private:
    // Blanks at both ends go after every item, as Trim would take them.
    void Recortar()
    {
        while (inicio_ < fin_ && EsBlanco(texto_[inicio_]))
            ++inicio_;
        while (fin_ > inicio_ && EsBlanco(texto_[fin_ - 1]))
            --fin_;
    }

    // The word is the rest's first `largo` characters (no quote or space among them).
    void TomarPalabra(qsizetype largo, TStringList& lista)
    {
        lista.Add(Trim(texto_.mid(inicio_, largo)));
        inicio_ += largo;
        Recortar();
    }

    // A quote met: the rest's first character goes (the opening quote when the item starts
    // with it), the value runs to the next quote (none: an empty value, the rest stays to be
    // split), and the rest goes on after it.
    void TomarValorEntreComillas(TStringList& lista)
    {
        ++inicio_;
        if (siguienteComilla_ < inicio_)
            siguienteComilla_ = texto_.indexOf(kComilla, inicio_);
        if (siguienteComilla_ < 0 || siguienteComilla_ >= fin_) {
            siguienteComilla_ = fin_;  // no quote up to the end: not looked for again
            lista.Add(QString());
        } else {
            lista.Add(Trim(texto_.mid(inicio_, siguienteComilla_ - inicio_)));
            inicio_ = siguienteComilla_ + 1;
        }
        Recortar();
    }

    const QString& texto_;
    qsizetype inicio_ = 0;
    qsizetype fin_;
    qsizetype siguienteComilla_ = -1;
};

} // namespace

void SepararParametros(QString& pStParametros, TStringList& pSlParams)
{
    const QString texto = pStParametros;
    TResto resto(texto);
    bool partido = false;
    while (!resto.Vacio()) {
        resto.TomarElemento(pSlParams);
        partido = true;
    }
    // A text of blanks only is left as it was; anything split leaves nothing behind.
    if (partido)
        pStParametros = resto.Texto();
    // The entries that begin with AND leave the list in one pass; the first is the condition.
    QStringList quedan;
    bool condicion = false;
    for (int i = 0; i < pSlParams.Count(); ++i) {
        if (UpperCase(pSlParams[i]).startsWith(QStringLiteral("AND"))) {
            if (!condicion)
                pStParametros = pSlParams[i];
            condicion = true;
        } else {
            quedan << pSlParams[i];
        }
    }
    if (condicion) {
        pSlParams.Clear();
        for (const QString& entrada : std::as_const(quedan))
            pSlParams.Add(entrada);
    }
}

void SepararParametros()
{
    gSlParams = std::make_unique<TStringList>();
    SepararParametros(gStParHpv, *gSlParams);
}

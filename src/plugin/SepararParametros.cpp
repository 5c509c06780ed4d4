#include "plugin/SepararParametros.h"

#include "platform/SysUtils.h"
#include "suite/session/SessionGlobals.h"

namespace {

const QChar kEspacio = QLatin1Char(' ');
const QChar kComilla = QLatin1Char('"');

// A quoted value at the front of S: the opening quote (S's first character) goes, the value runs
// to the next quote (none: empty value, the rest stays to be split), S keeps what follows.
void TomarValorEntreComillas(QString& S, TStringList& lista)
{
    S.remove(0, 1);
    const qsizetype cierre = S.indexOf(kComilla);
    if (cierre < 0) {
        lista.Add(QString());
    } else {
        lista.Add(Trim(S.left(cierre)));
        S.remove(0, cierre + 1);
    }
    S = Trim(S);
}

void TomarPalabra(QString& S, const QString& token, TStringList& lista)
{
    lista.Add(Trim(token));
    const qsizetype at = token.isEmpty() ? -1 : S.indexOf(token);
    if (at >= 0)
        S.remove(at, token.size());
    S = Trim(S);
}

// Takes one item off the front of S.
void TomarElemento(QString& S, TStringList& lista)
{
    QString token;
    // The trimmed token equals the trimmed S exactly when the character in hand is no quote and
    // only blanks follow it; comparing the two at every character was quadratic in the token.
    qsizetype ultimo = S.size() - 1;
    while (ultimo >= 0 && S[ultimo].unicode() <= 0x20)
        --ultimo;
    qsizetype i = -1;
    for (const QChar c : QString(S)) {
        ++i;
        if (c != kEspacio && c != kComilla)
            token += c;
        if (c == kEspacio || (c != kComilla && i >= ultimo)) {
            TomarPalabra(S, token, lista);
            return;
        }
        if (c == kComilla) {
            TomarValorEntreComillas(S, lista);
            return;
        }
    }
    // Not reachable for a non-blank S (its last non-blank character ends a word); kept so that
    // the caller's loop always ends.
    TomarPalabra(S, S, lista);
}

} // namespace

void SepararParametros(QString& pStParametros, TStringList& pSlParams)
{
    QString& S = pStParametros;
    while (!Trim(S).isEmpty())
        TomarElemento(S, pSlParams);
    for (int i = pSlParams.Count() - 1; i >= 0; --i) {
        if (UpperCase(pSlParams[i]).startsWith(QStringLiteral("AND"))) {
            S = pSlParams[i];
            pSlParams.Delete(i);
        }
    }
}

void SepararParametros()
{
    gSlParams = std::make_unique<TStringList>();
    SepararParametros(gStParHpv, *gSlParams);
}

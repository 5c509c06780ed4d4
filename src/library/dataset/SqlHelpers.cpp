// SPDX-License-Identifier: Apache-2.0
// Helpers on SQL text and datasets: the WHERE clause of a command text, a new ORDER BY for a
// direct query, the words of a phrase and a dataset found again through its owner's name.
#include "library/UGnLibre.h"

#include "platform/Exceptions.h"
#include "platform/SysUtils.h"
#include "suite/data/DirectQuery.h"
#include "suite/data/RemoteDataSet.h"
#include "suite/session/Application.h"

namespace {

// As Trim(...).isEmpty(), without a copy of every word looked at.
bool SoloBlancos(QStringView pStTexto)
{
    for (QChar c : pStTexto)
        if (c.unicode() > 0x20) return false;
    return true;
}

}  // namespace

QString TDtmGnLibre::SentenciaWhere(TRemoteDataSet* pQry)
{
    return pQry ? SentenciaWhere(pQry->CommandText()) : QString();
}

QString TDtmGnLibre::SentenciaWhere(const QString& pStTexto)
{
    // UpperCase changes only a to z, so a position in the copy is the position in the original
    // (a full Unicode upper-casing turns "ß" into "SS" and would move the cut).
    const QString mayus = UpperCase(pStTexto);
    const qsizetype inicio = mayus.indexOf(QLatin1String("WHERE"));
    if (inicio < 0) return {};
    qsizetype fin = pStTexto.size();  // one past the last character taken
    const qsizetype grupo = mayus.indexOf(QLatin1String("GROUP BY"));
    if (grupo >= 0) fin = grupo;
    // ORDER BY wins over GROUP BY, so a clause with both keeps its GROUP BY.
    const qsizetype orden = mayus.indexOf(QLatin1String("ORDER BY"));
    if (orden >= 0) fin = orden;
    return fin > inicio ? pStTexto.mid(inicio, fin - inicio) : QString();
}

QStringList TDtmGnLibre::VerOrden(const QStringList& pSlLineas, const QString& pStFiltro)
{
    QStringList lineas = pSlLineas;
    QString texto;
    for (const QString& l : pSlLineas) texto += l + QStringLiteral("\r\n");
    const qsizetype orden = UpperCase(texto).indexOf(QLatin1String("ORDER BY"));
    if (orden >= 0) lineas = QStringList{texto.left(orden)};
    if (!SoloBlancos(pStFiltro)) lineas << QStringLiteral(" ORDER BY ") + pStFiltro;
    return lineas;
}

void TDtmGnLibre::VerOrden(TDirectQuery* pQuery, const QString& pStFiltro)
{
    if (!pQuery) throw Exception(QStringLiteral("VerOrden: no se indicó la consulta"));
    pQuery->Close();
    const QStringList lineas = VerOrden(pQuery->SQL().Lines(), pStFiltro);
    if (lineas != pQuery->SQL().Lines()) pQuery->SQL().Assign(lineas);
    pQuery->Open();
}

TArrayPalabras TDtmGnLibre::SepararPalabras(const QString& pStFrase)
{
    TArrayPalabras palabras;
    qsizetype inicio = 0;
    const auto agregar = [&](qsizetype fin) {
        const QStringView palabra = QStringView(pStFrase).mid(inicio, fin - inicio);
        if (!SoloBlancos(palabra)) palabras << palabra.toString();
    };
    for (qsizetype i = 0; i < pStFrase.size(); ++i) {
        if (pStFrase[i] == QLatin1Char(' ')) {
            agregar(i);
            inicio = i + 1;
        }
    }
    agregar(pStFrase.size());
    return palabras;
}

TDataSet* TDtmGnLibre::BuscarDataset(TDataSet* pDataset)
{
    if (!pDataset || !pDataset->parent()) return nullptr;
    const QString dueno = pDataset->parent()->objectName();
    if (!dueno.contains(QLatin1Char('_'))) return pDataset;
    QObject* contenedor = nullptr;
    for (QObject* c : Application.Components()) {
        if (c->objectName().compare(dueno, Qt::CaseInsensitive) == 0) {
            contenedor = c;
            break;
        }
    }
    // An empty name names no component, as the platform's search by name has it.
    if (!contenedor || pDataset->Name().isEmpty()) return nullptr;
    for (QObject* hijo : contenedor->children()) {
        if (hijo->objectName().compare(pDataset->Name(), Qt::CaseInsensitive) != 0) continue;
        auto* ds = qobject_cast<TDataSet*>(hijo);
        if (!ds) throw EInvalidCast(QStringLiteral("Invalid class typecast"));
        return ds;
    }
    return nullptr;
}

// SPDX-License-Identifier: Apache-2.0
#include "SentenciasRed.h"

#include <QStringList>

namespace SentenciasRed {

// Looks the text up whole in a fixed list, built once on the first call. The match covers each
// character, so another letter case, one space less or a value written in place of a bound name
// gives false, as does an empty text. A change in the library's spacing has to be made here too.
bool Permitida(const QString& sentencia)
{
    // The texts as the library sends them (its log clean-up and process-record removal).
    static const QStringList Permitidas = {
        QStringLiteral(
            " DELETE FROM GN_DLOGE  WHERE (COD_EMPR = :PSM_COD_EMPR)    AND (RMT_LOGP = "
            ":PIN_RMT_LOGP)    AND (UPPER(RTRIM(COD_USUA)) = UPPER(RTRIM(:PST_COD_USUA)))    AND "
            "(UPPER(RTRIM(COD_PROG)) = UPPER(RTRIM(:PST_COD_PROG))) "),
        QStringLiteral(
            " DELETE FROM GN_LOGPR  WHERE (COD_EMPR = :PSM_COD_EMPR)    AND (RMT_LOGP = "
            ":PIN_RMT_LOGP)    AND (UPPER(RTRIM(COD_USUA)) = UPPER(RTRIM(:PST_COD_USUA)))    AND "
            "(UPPER(RTRIM(COD_PROG)) = UPPER(RTRIM(:PST_COD_PROG))) "),
        QStringLiteral(
            " DELETE FROM GN_RGPRO  WHERE (COD_EMPR = :PSM_COD_EMPR) AND        (RMT_IPRO = "
            ":PIN_RMT_IPRO) AND        (UPPER (COD_USUA) = UPPER (:PST_COD_USUA)) AND        "
            "(UPPER (COD_PROG) = UPPER (:PST_COD_PROG)) ")};
    return Permitidas.contains(sentencia, Qt::CaseSensitive);
}

}   // namespace SentenciasRed

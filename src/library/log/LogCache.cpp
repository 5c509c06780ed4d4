// SPDX-License-Identifier: Apache-2.0
// The log's write cache: entries held in QryInsGnDlogeCache and written to GN_DLOGE in batches.
#include "library/UGnLibre.h"

#include "platform/Exceptions.h"
#include "suite/data/CachedQuery.h"
#include "suite/data/DirectDatabase.h"

void TDtmGnLibre::InicLogCache(const QString& pStNomProg, int16_t pSmCodigoEmpresa,
                               int32_t pInSessionID, TDirectDatabase* pDataBase,
                               const QString& pStCodUsua, TDateTime pDtFecProc,
                               const QString& pStSqlQbe, int32_t pInThreadID)
{
    InicLog(pStNomProg, pSmCodigoEmpresa, pInSessionID, pDataBase, pStCodUsua, pDtFecProc,
            pStSqlQbe, pInThreadID);
    gBoCacheLogErrores = true;
}

void TDtmGnLibre::EscribirEnCache(const QString& pStEntrada, bool pBoCortar)
{
    TCachedQuery* cache = QryInsGnDlogeCache;
    if (!cache->Active())
        cache->Open();
    cache->AppendRecord({
        Variant(gStCodUsua),
        Variant::fromDate(Ahora()),
        Variant(QStringLiteral("A")),
        Variant(gSmCodigoEmpresa),
        Variant(gInRmtLogP),
        Variant(gStCodUsua),
        Variant(gStCodProg),
        Variant::fromDate(gDtFecProc),
        Variant::Null(),  // RMT_ERRO: numbered by the server, never written
        Variant(gInRmtThrd),
        Variant(pBoCortar ? pStEntrada.left(LongitudEntrada) : pStEntrada),
    });
    if (cache->ChangeCount() >= LimiteLogCache)
        AplicarLogCache();
}

void TDtmGnLibre::AplicarLogCache()
{
    TCachedQuery* cache = QryInsGnDlogeCache;
    if (cache->ChangeCount() == 0)
        return;
    // Rows that reached the table have left the cache already; failed rows stay pending for the
    // next write, and no database error is raised (the caller asks PendientesLogCache). A stop
    // (EAbort) reaches the caller.
    try {
        if (cache->ApplyUpdates(-1) == 0)
            cache->CommitUpdates();
    } catch (const EDatabaseError&) {
        // No connection to write on: every row stays pending.
    }
}

int TDtmGnLibre::PendientesLogCache() const
{
    return QryInsGnDlogeCache->ChangeCount();
}

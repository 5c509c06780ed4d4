// SPDX-License-Identifier: Apache-2.0
// The non-visual part of the error report: the report's variables and the log rows it shows.
#include "library/UGnLibre.h"

#include "platform/Exceptions.h"
#include "suite/data/RemoteDataSet.h"

// Feeds an error report with its variables and its log rows. RptErroresGetValue answers from the
// module's fields by exact, case-sensitive name and leaves Value untouched for a name it does not
// know; AbrirLogReporte opens the rows through the server of the company dataset.
void TDtmGnLibre::RptErroresGetValue(const QString& VarName, Variant& Value) const
{
    if (VarName == QLatin1String("gStCodUsua"))
        Value = Variant(gStCodUsua);
    else if (VarName == QLatin1String("gStNomProg"))
        Value = Variant(gStCodProg);
    else if (VarName == QLatin1String("gStTituloReporte"))
        Value = Variant(gStTituloRpt.trimmed().isEmpty() ? QStringLiteral("Reporte Errores")
                                                         : gStTituloRpt);
    else if (VarName == QLatin1String("gStRptDefinicion"))
        Value = Variant(gStRptDefinicion);
}

void TDtmGnLibre::AbrirLogReporte(int32_t pInSessionID, TRemoteDataSet* pQryGnEmpre)
{
    if (!pQryGnEmpre) throw EDatabaseError(QStringLiteral("GenerarRptError: no company dataset"));
    QryGnDloge->SetRemoteServer(pQryGnEmpre->RemoteServer());
    QryGnDloge->Close();
    // The company is the module's, while the session comes from the caller, so an earlier session
    // can be shown too.
    QryGnDloge->ParamByName(QStringLiteral("PSM_COD_EMPR")).SetAsSmallInt(gSmCodigoEmpresa);
    QryGnDloge->ParamByName(QStringLiteral("PIN_RMT_LOGP")).SetAsInteger(pInSessionID);
    QryGnDloge->Open();
}

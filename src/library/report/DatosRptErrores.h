// SPDX-License-Identifier: Apache-2.0
// What the error report prints, gathered from the library module and the caller's company
// dataset: the header values (through RptErroresGetValue and the dataset's NOM_EMPR, NIT_EMPR
// and BMP_REPO) and the two bands, read in place from CdsRptErrores and QryGnDloge (TXT_ERRO)
// while the report draws. The datasets must stay open and unchanged while the result is used.
// A program or user code the module does not hold yet is taken from the session globals.
#pragma once

#include "RenderRptErrores.h"
#include "platform/DateTime.h"

class TDataSet;
class TDtmGnLibre;

TDatosRptErrores DatosRptErrores(const TDtmGnLibre& pModulo, const TDataSet* pQryGnEmpre,
                                 TDateTime pDtImpreso);

// A band over the visible rows of a dataset's TXT_ERRO; an empty band when it is closed.
TBandaRptErrores BandaDeDataSet(const TDataSet* pDataSet);

// SPDX-License-Identifier: Apache-2.0
// GenerarRptError: the error report in its preview window.
#include "FrmPreviaRptErrores.h"

#include "library/UGnLibre.h"
#include "library/report/DatosRptErrores.h"
#include "suite/data/RemoteDataSet.h"

#include <QApplication>

void TDtmGnLibre::GenerarRptError(int32_t pInSessionID, TRemoteDataSet* pQryGnEmpre,
                                  bool /*pBoCliente: both lists always print*/)
{
    AbrirLogReporte(pInSessionID, pQryGnEmpre);
    TFrmPreviaRptErrores previa(DatosRptErrores(*this, pQryGnEmpre, Ahora()),
                                QApplication::activeWindow());
    previa.exec();
}

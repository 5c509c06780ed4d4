// SPDX-License-Identifier: Apache-2.0
// The error report written to a PDF file, without a screen.
#include "DatosRptErrores.h"
#include "RenderRptErrores.h"

#include "library/UGnLibre.h"
#include "platform/Exceptions.h"
#include "suite/data/RemoteDataSet.h"

#include <QPdfWriter>
#include <QSaveFile>

// Prints an error report into a PDF on disk, with the report object supplying title, page layout
// and drawing. The session's log is opened first, the report is built from it and the current
// time, and the result goes to the file through a temporary that replaces the target only on
// commit.
void EscribirPdfRptErrores(TRenderRptErrores& pReporte, const QString& pStArchivo)
{
    QSaveFile archivo(pStArchivo);
    if (!archivo.open(QIODevice::WriteOnly))
        throw EInOutError(QStringLiteral("No se puede crear el archivo %1: %2")
                              .arg(pStArchivo, archivo.errorString()));
    {
        // The inner scope destroys the writer before the commit, so the PDF is finished first; an
        // exception while printing skips the commit and leaves any earlier file untouched.
        QPdfWriter pdf(&archivo);
        pdf.setCreator(QStringLiteral("Zelmor"));
        pdf.setTitle(pReporte.Titulo());
        pdf.setResolution(static_cast<int>(TRenderRptErrores::UnidadesPorPulgada));
        pdf.setPageLayout(pReporte.Pagina());
        pReporte.Imprimir(pdf);
    }
    if (!archivo.commit())
        throw EInOutError(QStringLiteral("No se puede escribir el archivo %1: %2")
                              .arg(pStArchivo, archivo.errorString()));
}

void TDtmGnLibre::GenerarRptErrorPdf(int32_t pInSessionID, TRemoteDataSet* pQryGnEmpre,
                                     const QString& pStArchivo)
{
    AbrirLogReporte(pInSessionID, pQryGnEmpre);
    TRenderRptErrores reporte(DatosRptErrores(*this, pQryGnEmpre, Ahora()));
    EscribirPdfRptErrores(reporte, pStArchivo);
}

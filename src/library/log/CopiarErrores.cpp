// SPDX-License-Identifier: Apache-2.0
// Error lists handed over between processes as XML data packets: CopiarErrores reads one into
// the module's own list, ErroresComoPaquete writes that list as one.
#include "library/UGnLibre.h"

#include "platform/DataPacket.h"
#include "platform/Exceptions.h"
#include "suite/data/MemoryDataSet.h"

namespace {

const QString CampoPaquete = QStringLiteral("TEX_EROR");
const QString CampoLista = QStringLiteral("TXT_ERRO");

}  // namespace

void TDtmGnLibre::CopiarErrores(const QString& pStErrores)
{
    // Everything that can refuse the packet runs before the first row is appended.
    const TDataPacket paquete = ReadDataPacket(pStErrores);
    const int campo = paquete.FieldIndex(CampoPaquete);
    if (campo < 0)
        throw EDatabaseError(
            QStringLiteral("Paquete de datos no válido: no tiene el campo %1").arg(CampoPaquete));
    if (!CdsRptErrores->Active())
        throw EDatabaseError(
            QStringLiteral("CopiarErrores: la lista de errores no ha sido iniciada; llame "
                           "primero a InicLog."));

    CdsRptErrorAux->CreateDataSet();
    for (const auto& fila : paquete.Rows)
        CdsRptErrorAux->AppendRecord({fila[campo] ? Variant(*fila[campo]) : Variant::Null()});

    const TField* texto = CdsRptErrorAux->FieldByName(CampoPaquete);
    for (CdsRptErrorAux->First(); !CdsRptErrorAux->Eof(); CdsRptErrorAux->Next())
        CdsRptErrores->AppendRecord({Variant(texto->AsString())});  // cut to the field's 1024
}

QString TDtmGnLibre::ErroresComoPaquete() const
{
    TDataPacket paquete;
    paquete.Fields.push_back({CampoPaquete, QStringLiteral("bin.hex"), QStringLiteral("Text"), 0});
    if (CdsRptErrores->Active()) {
        const TRecordSet& filas = CdsRptErrores->Records();
        const int col = filas.ColumnIndex(CampoLista);
        for (int i = 0; i < CdsRptErrores->RecordCount(); ++i) {
            const int r = CdsRptErrores->RecordIndexOf(i);
            paquete.Rows.push_back({filas.IsNull(r, col)
                                        ? std::optional<QString>()
                                        : std::optional<QString>(filas.AsString(r, col))});
        }
    }
    return QString::fromUtf8(WriteDataPacket(paquete));
}

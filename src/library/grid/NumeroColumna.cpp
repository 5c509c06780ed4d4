// SPDX-License-Identifier: Apache-2.0
// NumeroColumna: the grid column bound to a field. Kept apart in zlibrary_ui, so that the
// library itself maps no GUI library (zelmor-interfaz has no screen).
#include "library/UGnLibre.h"

#include "platform/Exceptions.h"
#include "suite/ui/DBGrid.h"
#include "suite/data/DataSource.h"

int32_t TDtmGnLibre::NumeroColumna(const TDBGrid* Grilla, const QString& NomCampo)
{
    if (!Grilla) throw Exception(QStringLiteral("NumeroColumna: no se indicó la grilla"));
    const QVector<TColumn>& columnas = Grilla->Columns();
    for (qsizetype i = 0; i < columnas.size(); ++i)
        if (columnas[i].FieldName == NomCampo) return static_cast<int32_t>(i);
    // Walking past the last column is the column list's index error.
    throw ERangeError(QStringLiteral("List index out of bounds (%1)").arg(columnas.size()));
}

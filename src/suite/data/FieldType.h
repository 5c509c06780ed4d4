// SPDX-License-Identifier: Apache-2.0
// The dataset layer's field data types and parameter kinds, shared by fields, parameters,
// record sets and the application server. Plain enumerations; no behaviour.
#pragma once

#include "suite/session/Export.h"

#include <QString>

enum TFieldType {
    ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD,
    ftDate, ftTime, ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic,
    ftFmtMemo, ftFixedChar, ftWideString, ftLargeint, ftTimeStamp, ftFMTBcd, ftFixedWideChar,
    ftWideMemo, ftLongWord, ftShortint, ftByte, ftExtended, ftSingle
};

enum TParamType { ptUnknown, ptInput, ptOutput, ptInputOutput, ptResult };

// How a value of the type is held in a record set column.
enum class TStorageKind { Integer, Float, Text, DateTime, Boolean };

ZSUITE_EXPORT TStorageKind StorageKindOf(TFieldType type);
ZSUITE_EXPORT bool IsTextType(TFieldType type);
ZSUITE_EXPORT QString FieldTypeName(TFieldType type);

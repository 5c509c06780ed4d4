// SPDX-License-Identifier: Apache-2.0
#include "FieldType.h"

// Maps each field type to the way a record set column holds it, and to a printable name.
// IsTextType rests on StorageKindOf, so moving a type between the cases also changes how TField
// treats an empty text and which columns TMemoryDataSet cuts to size.
TStorageKind StorageKindOf(TFieldType type)
{
    switch (type) {
    case ftSmallint: case ftInteger: case ftWord: case ftAutoInc: case ftLargeint:
    case ftLongWord: case ftShortint: case ftByte:
        return TStorageKind::Integer;
    case ftFloat: case ftCurrency: case ftBCD: case ftFMTBcd: case ftExtended: case ftSingle:
        return TStorageKind::Float;
    case ftDate: case ftTime: case ftDateTime: case ftTimeStamp:
        return TStorageKind::DateTime;
    case ftBoolean:
        return TStorageKind::Boolean;
    default:
        // Blobs, memos, byte types and ftUnknown count as text too.
        return TStorageKind::Text;
    }
}

bool IsTextType(TFieldType type)
{
    return StorageKindOf(type) == TStorageKind::Text;
}

QString FieldTypeName(TFieldType type)
{
    // Indexed by the enumeration's value, so both orders must agree: ftSmallint is 2 and names[2]
    // is "Smallint".
    static const char* const names[] = {
        "Unknown", "String", "Smallint", "Integer", "Word", "Boolean", "Float", "Currency", "BCD",
        "Date", "Time", "DateTime", "Bytes", "VarBytes", "AutoInc", "Blob", "Memo", "Graphic",
        "FmtMemo", "FixedChar", "WideString", "Largeint", "TimeStamp", "FMTBcd",
        "FixedWideChar", "WideMemo", "LongWord", "Shortint", "Byte", "Extended", "Single"};
    const int index = static_cast<int>(type);
    if (index < 0 || index >= static_cast<int>(sizeof names / sizeof names[0]))
        return QStringLiteral("Unknown");
    return QString::fromLatin1(names[index]);
}

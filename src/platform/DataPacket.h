// SPDX-License-Identifier: Apache-2.0
// TDataPacket: the XML data packet in which client datasets hand their rows over
// (<DATAPACKET Version="2.0"><METADATA><FIELDS><FIELD attrname=.../></FIELDS></METADATA>
// <ROWDATA><ROW NAME="value" .../></ROWDATA></DATAPACKET>). Values travel as attribute text
// with XML character references; an attribute missing from a row is a Null value.
// ReadDataPacket is pure and reads only the bytes it is given: it refuses, with EDatabaseError
// and nothing returned, a packet that is not well formed, declares a DTD or entities, refers to
// an entity other than the predefined ones, repeats METADATA, is larger than
// MaxDataPacketBytes, holds more than MaxDataPacketCells values or more than
// MaxDataPacketAttributes attributes in one element; it never expands entities nor reads
// outside files. A text is measured as the UTF-8 bytes it travels in, as bytes are. Every row
// holds one value per field. WriteDataPacket writes what ReadDataPacket reads and refuses, with
// the same EDatabaseError, a packet beyond the same bounds; characters XML cannot carry
// (controls other than tab, LF and CR, lone surrogates, U+FFFE, U+FFFF) are written as U+FFFD.
// Plain values; thread-safe as values are.
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVector>

#include <optional>

struct TDataPacketField {
    QString Name;       // attrname
    QString FieldType;  // fieldtype: "string", "bin.hex", "i4", ...
    QString SubType;    // SUBTYPE: "Text" for a memo; may be empty
    int Width = 0;      // WIDTH; 0 when not given
};

struct TDataPacket {
    QVector<TDataPacketField> Fields;
    QVector<QVector<std::optional<QString>>> Rows;  // one value per field; nullopt: Null

    int FieldIndex(const QString& name) const;  // case-insensitive; -1 when absent
};

// 64 MB: far above any error list, small enough that a hostile caller cannot exhaust memory.
inline constexpr qsizetype MaxDataPacketBytes = 64 * 1024 * 1024;
// Rows times fields: as many values as a packet of that size can spell out (a value takes at
// least 5 bytes, ' A=""'); empty rows of many fields would otherwise take gigabytes.
inline constexpr qsizetype MaxDataPacketCells = MaxDataPacketBytes / 4;
// Attributes of one element: a row of the widest table SQL Server holds (1,024 columns) and
// its row state fit; the XML reader's time grows with their square.
inline constexpr qsizetype MaxDataPacketAttributes = 1200;

// From bytes (the encoding declared in the packet, UTF-8 by default), or from a text already
// decoded (its encoding declaration is then not consulted).
TDataPacket ReadDataPacket(QByteArrayView xml);
TDataPacket ReadDataPacket(const QString& xml);
QByteArray WriteDataPacket(const TDataPacket& packet);

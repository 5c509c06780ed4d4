// SPDX-License-Identifier: Apache-2.0
#include "DataPacket.h"

#include "Exceptions.h"

#include <QHash>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

[[noreturn]] void Refuse(const QString& why)
{
    throw EDatabaseError(QStringLiteral("Paquete de datos no válido: %1").arg(why));
}

QString Where(const QXmlStreamReader& xml)
{
    return QStringLiteral("%1 (línea %2, columna %3)")
        .arg(xml.errorString())
        .arg(xml.lineNumber())
        .arg(xml.columnNumber());
}

// Reads the next start element inside the current one; false at its end.
bool NextChild(QXmlStreamReader& xml)
{
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
            case QXmlStreamReader::StartElement:
                return true;
            case QXmlStreamReader::EndElement:
                return false;
            case QXmlStreamReader::DTD:
                Refuse(QStringLiteral("declara un DTD o entidades"));
            case QXmlStreamReader::EntityReference:
                Refuse(QStringLiteral("usa la entidad '%1'").arg(xml.name()));
            default:
                break;
        }
    }
    return false;
}

// Field names to their place: hashed, so a packet of many fields or wide rows reads in
// linear time (a search per field was quadratic well inside the size bound).
using FieldPlaces = QHash<QString, int>;

void ReadFields(QXmlStreamReader& xml, TDataPacket& packet, FieldPlaces& places)
{
    QSet<QString> folded;     // FieldIndex's names without case
    while (NextChild(xml)) {  // children of METADATA
        if (xml.name() != QLatin1String("FIELDS")) {
            xml.skipCurrentElement();
            continue;
        }
        while (NextChild(xml)) {
            if (xml.name() != QLatin1String("FIELD")) {
                xml.skipCurrentElement();
                continue;
            }
            const QXmlStreamAttributes a = xml.attributes();
            TDataPacketField f;
            f.Name = a.value(QLatin1String("attrname")).toString();
            if (f.Name.isEmpty()) Refuse(QStringLiteral("un campo sin attrname"));
            const QString key = f.Name.toCaseFolded();
            if (folded.contains(key))
                Refuse(QStringLiteral("el campo %1 está repetido").arg(f.Name));
            folded.insert(key);
            f.FieldType = a.value(QLatin1String("fieldtype")).toString();
            f.SubType = a.value(QLatin1String("SUBTYPE")).toString();
            f.Width = a.value(QLatin1String("WIDTH")).toInt();
            places.insert(f.Name, int(packet.Fields.size()));
            packet.Fields.push_back(f);
            xml.skipCurrentElement();  // nested field definitions are not used here
        }
    }
}

void ReadRows(QXmlStreamReader& xml, TDataPacket& packet, const FieldPlaces& places)
{
    while (NextChild(xml)) {  // children of ROWDATA
        if (xml.name() != QLatin1String("ROW")) {
            xml.skipCurrentElement();
            continue;
        }
        if ((packet.Rows.size() + 1) * packet.Fields.size() > MaxDataPacketCells)
            Refuse(QStringLiteral("tiene más de %1 valores").arg(MaxDataPacketCells));
        QVector<std::optional<QString>> row(packet.Fields.size());
        for (const QXmlStreamAttribute& a : xml.attributes()) {
            const auto place = places.constFind(a.qualifiedName().toString());
            if (place != places.cend()) row[*place] = a.value().toString();
        }
        packet.Rows.push_back(std::move(row));
        xml.skipCurrentElement();
    }
}

}  // namespace

int TDataPacket::FieldIndex(const QString& name) const
{
    for (int i = 0; i < Fields.size(); ++i)
        if (Fields[i].Name.compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

namespace {

void CheckSize(qsizetype size)
{
    if (size > MaxDataPacketBytes)
        Refuse(QStringLiteral("ocupa %1 bytes, más que el máximo de %2")
                   .arg(size)
                   .arg(MaxDataPacketBytes));
}

// QXmlStreamReader compares each attribute of an element with every other one: an element of
// a million attributes would take hours within the size bound. Counts, per stretch between
// two '<' (which no attribute value holds), the '=' outside quoted values: at least the
// attributes of the element that opens it.
class AttributeCounter {
public:
    void Take(char32_t c)
    {
        if (quote_) {
            if (c == quote_) quote_ = 0;
            if (c != '<') return;
        }
        if (c == '<') {
            count_ = 0;
            quote_ = 0;
            afterEquals_ = false;
        } else if (afterEquals_ && (c == '"' || c == '\'')) {
            quote_ = c;
            afterEquals_ = false;
        } else if (c == '=') {
            afterEquals_ = true;
            if (++count_ > MaxDataPacketAttributes)
                Refuse(QStringLiteral("un elemento tiene más de %1 atributos")
                           .arg(MaxDataPacketAttributes));
        } else if (c > ' ') {
            afterEquals_ = false;
        }
    }

private:
    qsizetype count_ = 0;
    char32_t quote_ = 0;
    bool afterEquals_ = false;
};

// The bytes in every encoding the reader may find in them: bytes (UTF-8, Latin-1), UTF-16 and
// UTF-32 units of either order. A unit that is not ASCII in one reading counts in none.
void CheckAttributes(QByteArrayView bytes)
{
    for (const int width : {1, 2, 4}) {
        for (const bool big : {false, true}) {
            if (width == 1 && big) continue;
            AttributeCounter counter;
            for (qsizetype i = 0; i + width <= bytes.size(); i += width) {
                char32_t c = 0;
                for (int b = 0; b < width; ++b)
                    c |= char32_t(uchar(bytes[i + b])) << (8 * (big ? width - 1 - b : b));
                counter.Take(c);
            }
        }
    }
}

void CheckAttributes(const QString& text)
{
    AttributeCounter counter;
    for (const QChar c : text) counter.Take(c.unicode());
}

TDataPacket Read(QXmlStreamReader& xml)
{
    // Packets use no namespaces: "p:A" or "xmlns" are attribute names like any other, read and
    // written back as they stand.
    xml.setNamespaceProcessing(false);
    TDataPacket packet;
    FieldPlaces places;
    bool root = false, metadata = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        if (token == QXmlStreamReader::DTD) Refuse(QStringLiteral("declara un DTD o entidades"));
        if (token == QXmlStreamReader::EntityReference)
            Refuse(QStringLiteral("usa la entidad '%1'").arg(xml.name()));
        if (token != QXmlStreamReader::StartElement) continue;
        if (xml.name() != QLatin1String("DATAPACKET"))
            Refuse(QStringLiteral("el elemento raíz es %1, no DATAPACKET").arg(xml.name()));
        root = true;
        while (NextChild(xml)) {
            if (xml.name() == QLatin1String("METADATA")) {
                // A second one would add fields that the rows read before lack.
                if (metadata) Refuse(QStringLiteral("METADATA aparece más de una vez"));
                ReadFields(xml, packet, places);
                metadata = true;
            } else if (xml.name() == QLatin1String("ROWDATA")) {
                if (!metadata) Refuse(QStringLiteral("ROWDATA llega antes de METADATA"));
                ReadRows(xml, packet, places);
            } else {
                xml.skipCurrentElement();
            }
        }
    }
    if (xml.hasError()) Refuse(Where(xml));
    if (!root) Refuse(QStringLiteral("no contiene DATAPACKET"));
    if (!metadata) Refuse(QStringLiteral("no contiene METADATA"));
    return packet;
}

}  // namespace

TDataPacket ReadDataPacket(QByteArrayView bytes)
{
    CheckSize(bytes.size());
    CheckAttributes(bytes);
    QXmlStreamReader xml(QByteArray::fromRawData(bytes.data(), bytes.size()));
    return Read(xml);
}

namespace {

// The text's size as the UTF-8 bytes the packet travels in, so that both roads count the bound
// the same way; counted only where the units alone do not decide.
qsizetype Utf8Size(const QString& text)
{
    if (text.size() > MaxDataPacketBytes || text.size() * 3 <= MaxDataPacketBytes)
        return text.size();  // beyond the bound already, or within it whatever the characters
    qsizetype bytes = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // A surrogate pair is four bytes, two per half; a lone surrogate becomes three.
        bytes += u < 0x80 ? 1 : u < 0x800 ? 2 : QChar::isSurrogate(u) ? 2 : 3;
    }
    return bytes;
}

}  // namespace

TDataPacket ReadDataPacket(const QString& text)
{
    CheckSize(Utf8Size(text));
    CheckAttributes(text);
    QXmlStreamReader xml(text);
    return Read(xml);
}

namespace {

// XML carries tab, LF, CR, U+0020 to U+FFFD and surrogate pairs only; the writer drops other
// controls, and a lone surrogate derails its encoder for the rest of the packet.
QString Carriable(const QString& text)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const char16_t c = out[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < out.size() && out[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if ((c < 0x20 && c != 0x9 && c != 0xA && c != 0xD) || QChar::isSurrogate(c) || c > 0xFFFD)
            out[i] = QChar(QChar::ReplacementCharacter);
    }
    return out;
}

}  // namespace

QByteArray WriteDataPacket(const TDataPacket& packet)
{
    // The reader's bounds, so that no packet written here is refused there.
    if (packet.Fields.size() > MaxDataPacketAttributes)
        Refuse(QStringLiteral("tiene más de %1 campos").arg(MaxDataPacketAttributes));
    if (qsizetype(packet.Rows.size()) * packet.Fields.size() > MaxDataPacketCells)
        Refuse(QStringLiteral("tiene más de %1 valores").arg(MaxDataPacketCells));
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.writeStartDocument(QStringLiteral("1.0"), true);
    xml.writeStartElement(QStringLiteral("DATAPACKET"));
    xml.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
    xml.writeStartElement(QStringLiteral("METADATA"));
    xml.writeStartElement(QStringLiteral("FIELDS"));
    for (const TDataPacketField& f : packet.Fields) {
        xml.writeEmptyElement(QStringLiteral("FIELD"));
        xml.writeAttribute(QStringLiteral("attrname"), Carriable(f.Name));
        xml.writeAttribute(QStringLiteral("fieldtype"), Carriable(f.FieldType));
        if (!f.SubType.isEmpty())
            xml.writeAttribute(QStringLiteral("SUBTYPE"), Carriable(f.SubType));
        if (f.Width != 0) xml.writeAttribute(QStringLiteral("WIDTH"), QString::number(f.Width));
    }
    xml.writeEndElement();
    xml.writeEmptyElement(QStringLiteral("PARAMS"));
    xml.writeEndElement();
    xml.writeStartElement(QStringLiteral("ROWDATA"));
    for (const auto& row : packet.Rows) {
        xml.writeEmptyElement(QStringLiteral("ROW"));
        for (int i = 0; i < packet.Fields.size() && i < row.size(); ++i)
            if (row[i]) xml.writeAttribute(packet.Fields[i].Name, Carriable(*row[i]));
    }
    xml.writeEndDocument();
    CheckSize(out.size());
    return out;
}

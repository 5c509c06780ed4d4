// SPDX-License-Identifier: Apache-2.0
// The XML data packet: reading what client datasets hand over, refusing what is not a packet or
// could make the reader expand entities or read files, and the writer's round trip.
#include "platform/DataPacket.h"

#include "platform/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// Line ends inside the value are written as character references, since an XML reader turns raw
// ones in an attribute into blanks. The second row leaves out TEX_EROR to stand for a Null, and
// its RowState attribute matches no declared field.
const char* const Paquete = R"(<?xml version="1.0" standalone="yes"?>)"
                            R"(<DATAPACKET Version="2.0"><METADATA><FIELDS>)"
                            R"(<FIELD attrname="TEX_EROR" fieldtype="bin.hex" SUBTYPE="Text"/>)"
                            R"(<FIELD attrname="NUM" fieldtype="i4"/>)"
                            R"(</FIELDS><PARAMS/></METADATA><ROWDATA>)"
                            R"(<ROW TEX_EROR="&lt;b&gt;12&lt;/b&gt;  uno&#013;&#010;dos" NUM="1"/>)"
                            R"(<ROW RowState="4" NUM="2"/>)"
                            R"(</ROWDATA></DATAPACKET>)";

TEST(DataPacket, ReadsFieldsRowsCharacterReferencesAndNulls)
{
    const TDataPacket p = ReadDataPacket(QByteArrayView(Paquete));
    // ASSERT, not EXPECT: the lines below index the list and would read past its end if a field
    // were missing.
    ASSERT_EQ(p.Fields.size(), 2);
    EXPECT_EQ(p.Fields[0].Name, "TEX_EROR");
    EXPECT_EQ(p.Fields[0].FieldType, "bin.hex");
    EXPECT_EQ(p.Fields[0].SubType, "Text");
    // The lookup ignores case: the packet declares the name in capitals.
    EXPECT_EQ(p.FieldIndex("tex_eror"), 0);
    ASSERT_EQ(p.Rows.size(), 2);
    EXPECT_EQ(p.Rows[0][0].value(), "<b>12</b>  uno\r\ndos");
    EXPECT_EQ(p.Rows[0][1].value(), "1");
    EXPECT_FALSE(p.Rows[1][0].has_value());  // attribute absent: Null
    // The overload taking a QString must read the same packet, here with the XML already decoded.
    EXPECT_EQ(ReadDataPacket(QString::fromUtf8(Paquete)).Rows.size(), 2);
}

// A document to refuse, with the name that identifies it in a failure message.
struct Rechazo {
    const char* Nombre;
    QByteArray Xml;
};

TEST(DataPacket, RefusesWhatIsNoPacketOrCouldExpandEntities)
{
    // "Dtd" declares an entity without using it and "UndeclaredEntity" uses one without a DTD, so
    // each half must be refused by itself. "TwoRoots" starts with a well-formed packet, so reading
    // cannot stop at its closing tag.
    const Rechazo casos[] = {
        {"Empty", ""},
        {"NotXml", "TEX_EROR=hola"},
        {"Unclosed", R"(<DATAPACKET Version="2.0"><METADATA><FIELDS>)"},
        {"OtherRoot", R"(<DATA><METADATA/></DATA>)"},
        {"NoMetadata", R"(<DATAPACKET Version="2.0"><ROWDATA/></DATAPACKET>)"},
        {"Dtd", R"(<!DOCTYPE DATAPACKET [<!ENTITY a "x">]><DATAPACKET><METADATA/></DATAPACKET>)"},
        {"ExternalEntity",
         R"(<!DOCTYPE d [<!ENTITY x SYSTEM "file:///etc/passwd">]><DATAPACKET><METADATA/>)"
         R"(<ROWDATA><ROW TEX_EROR="&x;"/></ROWDATA></DATAPACKET>)"},
        {"UndeclaredEntity",
         R"(<DATAPACKET><METADATA><FIELDS><FIELD attrname="TEX_EROR"/></FIELDS></METADATA>)"
         R"(<ROWDATA><ROW TEX_EROR="&x;"/></ROWDATA></DATAPACKET>)"},
        {"FieldWithoutName",
         R"(<DATAPACKET><METADATA><FIELDS><FIELD/></FIELDS></METADATA></DATAPACKET>)"},
        {"TwoRoots", R"(<DATAPACKET><METADATA/></DATAPACKET><DATAPACKET/>)"},
    };
    // EXPECT lets the loop go on, so one run reports every case that is not refused with
    // EDatabaseError.
    for (const Rechazo& c : casos)
        EXPECT_THROW(ReadDataPacket(QByteArrayView(c.Xml)), EDatabaseError) << c.Nombre;
}

TEST(DataPacket, RefusesAPacketAboveTheBoundBeforeParsing)
{
    // One byte above the bound and nothing but blanks. This would be refused as XML too, so the
    // message is checked to show that it was the size that stopped it.
    const QByteArray grande(MaxDataPacketBytes + 1, ' ');
    try {
        ReadDataPacket(QByteArrayView(grande));
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains("máximo")) << e.what();
    }
}

// The same bound on both roads, counted in the bytes the packet travels in: a text of 33 M
// ASCII characters read as 66 MB and was refused, its bytes were not; and the writer wrote
// packets beyond the bound, which the reader then refused.
TEST(DataPacket, Regression_BoundDifferedByRoadAndTheWriterPassedIt)
{
    TDataPacket paquete;
    paquete.Fields.push_back({QStringLiteral("A"), QStringLiteral("string"), {}, 0});
    paquete.Rows.push_back({QString(33 * 1024 * 1024, QLatin1Char('a'))});
    const QByteArray bytes = WriteDataPacket(paquete);
    EXPECT_EQ(ReadDataPacket(QByteArrayView(bytes)).Rows.size(), 1);
    EXPECT_EQ(ReadDataPacket(QString::fromUtf8(bytes)).Rows.size(), 1);

    // Two bytes a character in UTF-8: just past the bound.
    paquete.Rows[0][0] = QString(MaxDataPacketBytes / 2 + 1, QChar(0xE9));
    try {
        WriteDataPacket(paquete);
        ADD_FAILURE() << "written";
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains("máximo")) << e.what();
    }
    EXPECT_THROW(ReadDataPacket(*paquete.Rows[0][0]), EDatabaseError);
}

TEST(DataPacket, RefusesEmptyRowsOfManyFieldsBeyondTheValueBound)
{
    // 130 KB that would have taken half a gigabyte of Null values.
    const int campos = 4096;
    QByteArray xml = "<DATAPACKET><METADATA><FIELDS>";
    for (int i = 0; i < campos; ++i) xml += "<FIELD attrname=\"C" + QByteArray::number(i) + "\"/>";
    xml += "</FIELDS></METADATA><ROWDATA>";
    // The loop runs quotient plus one times, so rows times 4096 fields always passes the bound,
    // whatever its value. Each <ROW/> is six bytes that stand for 4096 values.
    for (qsizetype i = 0; i <= MaxDataPacketCells / campos; ++i) xml += "<ROW/>";
    xml += "</ROWDATA></DATAPACKET>";
    EXPECT_THROW(ReadDataPacket(QByteArrayView(xml)), EDatabaseError);
}

// The reader's attribute check is quadratic: a million attributes took hours.
TEST(DataPacket, RefusesAnElementOfTooManyAttributesInAnyEncoding)
{
    // Blanks around the equals sign, single quotes, and an equals sign and a double quote inside
    // each value: counting any of those characters without following the quotes would give a wrong
    // number of attributes.
    const auto paquete = [](qsizetype atributos) {
        QString xml = QStringLiteral("<DATAPACKET><METADATA/><ROWDATA><ROW");
        for (qsizetype i = 0; i < atributos; ++i) xml += QStringLiteral(" a%1 = 'x=\"'").arg(i);
        return xml + QStringLiteral("/></ROWDATA></DATAPACKET>");
    };
    // Exactly the limit must still be read, in both overloads; one more is refused below.
    const QString ancho = paquete(MaxDataPacketAttributes);
    EXPECT_NO_THROW(ReadDataPacket(ancho));
    EXPECT_NO_THROW(ReadDataPacket(QByteArrayView(ancho.toUtf8())));
    const QString demasiado = paquete(MaxDataPacketAttributes + 1);
    // The raw UTF-16 units in the machine's byte order, with no byte order mark. size() counts
    // 16-bit units, hence the factor of two. A zero byte beside each ASCII character hides the
    // markup from a plain byte search.
    const QByteArray utf16(reinterpret_cast<const char*>(demasiado.utf16()), demasiado.size() * 2);
    EXPECT_THROW(ReadDataPacket(demasiado), EDatabaseError);
    EXPECT_THROW(ReadDataPacket(QByteArrayView(demasiado.toUtf8())), EDatabaseError);
    EXPECT_THROW(ReadDataPacket(QByteArrayView(utf16)), EDatabaseError);
}

TEST(DataPacket, WriterRoundTripKeepsLineEndsBlanksMarkupAndNonAscii)
{
    TDataPacket p;
    p.Fields.push_back({"TEX_EROR", "bin.hex", "Text", 0});
    // Holds both kinds of quote, markup, a tab, a double blank and letters outside ASCII, all of
    // which an attribute value can lose or damage unless escaped.
    const QString texto = QStringLiteral("<b>A-7</b>  Año \"ñandú\" & 'ü'\r\n\tsegunda  línea €");
    p.Rows.push_back({texto});
    // Null and the empty string are different values: the first must come back without a value,
    // the second as "".
    p.Rows.push_back({std::nullopt});
    p.Rows.push_back({QString()});
    const QByteArray xml = WriteDataPacket(p);
    EXPECT_TRUE(xml.contains("<DATAPACKET Version=\"2.0\">")) << xml.constData();
    // The references are what keep the line end; written raw, it would be read back as blanks.
    EXPECT_TRUE(xml.contains("&#13;&#10;")) << xml.constData();
    const TDataPacket leido = ReadDataPacket(QByteArrayView(xml));
    ASSERT_EQ(leido.Rows.size(), 3);
    EXPECT_EQ(leido.Rows[0][0].value(), texto);
    EXPECT_FALSE(leido.Rows[1][0].has_value());
    EXPECT_EQ(leido.Rows[2][0].value(), "");
    EXPECT_EQ(leido.Fields[0].SubType, "Text");
}

}  // namespace

namespace {

// Random byte flips, cuts and insertions of a valid packet: each either reads or is refused
// with EDatabaseError, never anything else (the cases a fuzz target would start from).
TEST(DataPacket, MutatedPacketsReadOrAreRefused)
{
    const QByteArray base(Paquete);
    // A fixed seed gives the same 3000 packets on each run, so a failure can be repeated.
    std::uint32_t estado = 12345;
    const auto azar = [&estado](std::uint32_t n) {
        // Unsigned arithmetic wraps at 32 bits by design. The low eight bits are dropped because
        // they repeat with short periods in this kind of generator. The result is from 0 to n - 1,
        // so n must not be zero.
        estado = estado * 1664525u + 1013904223u;
        return (estado >> 8) % n;
    };
    const char especiales[] = "<>&;#\"'=/!?[]x0";
    for (int i = 0; i < 3000; ++i) {
        QByteArray xml = base;
        for (int cambios = 1 + int(azar(4)); cambios > 0; --cambios) {
            const int en = int(azar(std::uint32_t(xml.size())));
            switch (azar(3)) {
            // The minus one leaves out the string's closing zero byte.
            case 0: xml[en] = especiales[azar(sizeof especiales - 1)]; break;
            // Cuts 0 to 7 bytes; a cut reaching past the end stops at the end.
            case 1: xml.remove(en, int(azar(8))); break;
            default: xml.insert(en, especiales[azar(sizeof especiales - 1)]);
            }
            // Keeps at least one byte, as the next change would otherwise call azar(0) and divide
            // by zero.
            if (xml.isEmpty()) xml = "<";
        }
        // Any other exception leaves the loop and makes the test fail.
        try {
            (void)ReadDataPacket(QByteArrayView(xml));
        } catch (const EDatabaseError&) {
        }
    }
}

}  // namespace

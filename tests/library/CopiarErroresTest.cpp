// SPDX-License-Identifier: Apache-2.0
// CopiarErrores: an error list handed over as a data packet joins the module's own list; a
// packet that is refused appends nothing. The writing side reads back unchanged.
#include "library/UGnLibre.h"

#include "platform/Exceptions.h"
#include "suite/data/MemoryDataSet.h"

#include <gtest/gtest.h>

namespace {

// Feeds XML data packets to CopiarErrores and compares the rows of CdsRptErrores afterwards. A
// packet is loaded into CdsRptErrorAux, and its TEX_EROR values end up as TXT_ERRO rows, which
// Lista reads. PaqueteDe inserts its rows without escaping, so callers write the XML entities
// themselves and can also pass invalid ones. The list must be open before copying, through
// CreateDataSet or InicLog.
QString PaqueteDe(const QStringList& filas)
{
    QString xml = QStringLiteral(
        "<?xml version=\"1.0\" standalone=\"yes\"?><DATAPACKET Version=\"2.0\"><METADATA>"
        "<FIELDS><FIELD attrname=\"TEX_EROR\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/></FIELDS>"
        "<PARAMS/></METADATA><ROWDATA>");
    for (const QString& f : filas) xml += QStringLiteral("<ROW TEX_EROR=\"%1\"/>").arg(f);
    return xml + QStringLiteral("</ROWDATA></DATAPACKET>");
}

// Walks the dataset in its own order and leaves its cursor at the end.
QStringList Lista(TMemoryDataSet* ds)
{
    QStringList filas;
    for (ds->First(); !ds->Eof(); ds->Next()) filas << ds->FieldByName("TXT_ERRO")->AsString();
    return filas;
}

class CopiarErrores : public testing::Test {
protected:
    void SetUp() override
    {
        modulo.CdsRptErrores->CreateDataSet();
        // This row shows that copied entries are added after existing ones, and that a refused
        // packet leaves the list as it was.
        modulo.CdsRptErrores->AppendRecord({Variant("propio")});
    }
    TDtmGnLibre modulo;
};

TEST_F(CopiarErrores, TwiceWithThreeRowsGivesSixMoreAfterTheOwnRows)
{
    // The line break is written as character references because an XML parser turns a literal one
    // inside an attribute into blanks. The double blank must survive as well.
    const QString paquete = PaqueteDe({"uno", "&lt;b&gt;2&lt;/b&gt;  dos&#013;&#010;bis", "tres"});
    modulo.CopiarErrores(paquete);
    modulo.CopiarErrores(paquete);
    const QStringList filas = Lista(modulo.CdsRptErrores);
    // One own row plus two copies of three; rows 4 to 6 repeat rows 1 to 3.
    ASSERT_EQ(filas.size(), 7);
    EXPECT_EQ(filas[0], "propio");
    EXPECT_EQ(filas[2], "<b>2</b>  dos\r\nbis");
    EXPECT_EQ(filas.mid(4), filas.mid(1, 3));
    EXPECT_EQ(modulo.CdsRptErrorAux->RecordCount(), 3);  // the last packet only
}

TEST_F(CopiarErrores, LongEntryIsCutTo1024AndANullOneIsEmpty)
{
    modulo.CopiarErrores(PaqueteDe({QString(1500, QLatin1Char('x'))}) + QString());
    // A ROW without the TEX_EROR attribute is a null entry: it still adds a row, with empty text.
    // The packet also lacks the XML declaration and PARAMS, and is accepted.
    modulo.CopiarErrores(
        QStringLiteral("<DATAPACKET Version=\"2.0\"><METADATA><FIELDS><FIELD attrname=\"TEX_EROR\" "
                       "fieldtype=\"bin.hex\" SUBTYPE=\"Text\"/></FIELDS></METADATA><ROWDATA><ROW/>"
                       "</ROWDATA></DATAPACKET>"));
    const QStringList filas = Lista(modulo.CdsRptErrores);
    ASSERT_EQ(filas.size(), 3);
    EXPECT_EQ(filas[1].size(), 1024);
    EXPECT_EQ(filas[2], "");
}

TEST_F(CopiarErrores, RefusedPacketsAppendNothing)
{
    // In order: text that is not XML, a packet cut inside its FIELD tag, a packet without the
    // expected column, an external entity, and an undefined entity. The fourth drops the XML
    // declaration, which may stand only at the very start, before the DOCTYPE. The last has a good
    // first row, so it shows that nothing is appended from a packet that fails halfway.
    const QString casos[] = {
        QStringLiteral("no es un paquete"),
        PaqueteDe({"uno"}).left(120),
        PaqueteDe({"uno"}).replace("TEX_EROR", "OTRO"),
        QStringLiteral("<!DOCTYPE x [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>") +
            PaqueteDe({"&e;"}).mid(
                QStringLiteral("<?xml version=\"1.0\" standalone=\"yes\"?>").size()),
        PaqueteDe({"uno", "&e;"}),
    };
    for (const QString& c : casos) {
        EXPECT_THROW(modulo.CopiarErrores(c), EDatabaseError) << c.toStdString();
        // The same module serves all the cases, so a row left by one would also show in the next.
        EXPECT_EQ(Lista(modulo.CdsRptErrores), QStringList({"propio"})) << c.toStdString();
    }
}

TEST_F(CopiarErrores, ListHandedOverAndReadBackKeepsLineEndsAndNonAscii)
{
    modulo.CdsRptErrores->AppendRecord(
        {Variant(QStringLiteral("<b>A-7</b>  Año ñandú\r\nlínea 2 & <3"))});
    TDtmGnLibre otro;
    // This list starts empty, so after the copy it must equal the source list, including its
    // "propio" row.
    otro.CdsRptErrores->CreateDataSet();
    otro.CopiarErrores(modulo.ErroresComoPaquete());
    EXPECT_EQ(Lista(otro.CdsRptErrores), Lista(modulo.CdsRptErrores));
}

// It said "CdsRptErrores: Cannot perform this operation on a closed dataset".
TEST(CopiarErroresSinLista, Regression_BeforeInicLogTheMessageNamedNoStep)
{
    TDtmGnLibre modulo;
    try {
        modulo.CopiarErrores(PaqueteDe({"uno"}));
        ADD_FAILURE() << "no error";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QString::fromUtf8("CopiarErrores: la lista de errores no ha sido "
                                                 "iniciada; llame primero a InicLog."));
    }
    // The call is refused before the packet is loaded, so the auxiliary dataset stays closed.
    EXPECT_FALSE(modulo.CdsRptErrorAux->Active());
    // InicLog opens the list, after which the same packet is accepted and gives the single row.
    modulo.InicLog();
    modulo.CopiarErrores(PaqueteDe({"uno"}));
    EXPECT_EQ(Lista(modulo.CdsRptErrores), QStringList{"uno"});
}

// 40,000 entries of 1,000 characters are a 40 MB packet, within the 64 MB bound; the text road
// counted two bytes a character and refused what ErroresComoPaquete had written.
TEST_F(CopiarErrores, Regression_ListWithinTheBoundWasRefusedAsText)
{
    const QString entrada(1000, QLatin1Char('e'));
    for (int i = 0; i < 40000; ++i)
        modulo.CdsRptErrores->AppendRecord({Variant(entrada)});
    TDtmGnLibre otro;
    otro.CdsRptErrores->CreateDataSet();
    otro.CopiarErrores(modulo.ErroresComoPaquete());
    // The 40,000 entries plus the "propio" row from SetUp.
    EXPECT_EQ(otro.CdsRptErrores->RecordCount(), 40001);
}

}  // namespace

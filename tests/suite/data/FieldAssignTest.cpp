// SPDX-License-Identifier: Apache-2.0
// Assigning a field of the current row: the value lands in that row only, converted to the
// field's type; an empty text clears a field that is not a text; no row, no assignment.
#include "platform/Exceptions.h"
#include "suite/data/DataSet.h"

#include <gtest/gtest.h>

namespace {

class FieldAssign : public testing::Test {
protected:
    void SetUp() override
    {
        TRecordSet rows;
        rows.AddColumn({"NOMBRE", ftString, 30});
        rows.AddColumn({"CODIGO", ftSmallint, 0});
        for (int i = 0; i < 3; ++i) {
            rows.AppendText(0, QString::fromUtf8("fila %1 ñ").arg(i));
            rows.AppendInteger(1, i);
            rows.EndRow();
        }
        ds.SetRecords(rows);
        ds.Open();
        ds.Next();   // the middle row
    }

    QString Nombre(int row) const { return ds.FieldByName("NOMBRE")->AsStringAt(row); }

    TClientDataSet ds;
};

TEST_F(FieldAssign, WritesTheCurrentRowOnly)
{
    ds.FieldByName("NOMBRE")->SetAsString(QString::fromUtf8("MEDELLÍN, un nombre más largo"));
    ds.FieldByName("CODIGO")->SetAsString("12");
    EXPECT_EQ(Nombre(0), QString::fromUtf8("fila 0 ñ"));
    EXPECT_EQ(Nombre(1), QString::fromUtf8("MEDELLÍN, un nombre más largo"));
    EXPECT_EQ(Nombre(2), QString::fromUtf8("fila 2 ñ"));
    EXPECT_EQ(ds.FieldByName("CODIGO")->AsInteger(), 12);
    EXPECT_EQ(ds.FieldByName("CODIGO")->AsVariantAt(2), Variant(2));
}

TEST_F(FieldAssign, EmptyTextClearsANumberAndEmptiesAText)
{
    ds.FieldByName("CODIGO")->SetAsString("");
    ds.FieldByName("NOMBRE")->SetAsString("");
    EXPECT_TRUE(ds.FieldByName("CODIGO")->IsNull());
    EXPECT_FALSE(ds.FieldByName("NOMBRE")->IsNull());
    EXPECT_EQ(ds.FieldByName("NOMBRE")->AsString(), "");
}

TEST_F(FieldAssign, TextThatIsNoNumberAndMissingRowsRaise)
{
    EXPECT_THROW(ds.FieldByName("CODIGO")->SetAsString("doce"), Exception);
    EXPECT_EQ(ds.FieldByName("CODIGO")->AsInteger(), 1);
    ds.Close();
    EXPECT_THROW(ds.FieldByName("NOMBRE")->SetAsString("x"), EDatabaseError);
}

}  // namespace

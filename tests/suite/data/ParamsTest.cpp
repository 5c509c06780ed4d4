// SPDX-License-Identifier: Apache-2.0
#include "suite/data/Params.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

// Checks how parameters are found in SQL text and how their type, value and position behave
// afterwards. Parsing builds the list, setters give it types and values, and a later parse of new
// text carries over what still applies.
TEST(Params, ParseSqlKeepsValueAndTypeOfParametersThatStay)
{
    TParams params;
    params.ParseSQL(QStringLiteral("WHERE A = :P_COD_EMPR AND B = :P_COD_CONC"));
    params.ParamByName(QStringLiteral("P_COD_EMPR")).SetAsSmallInt(5);
    // The new text sets the order, drops P_COD_CONC and matches p_cod_empr regardless of case, so
    // its value 5 moves from position 0 to 1.
    params.ParseSQL(QStringLiteral("WHERE B = :P_COD_IPRO AND A = :p_cod_empr"));
    ASSERT_EQ(params.Count(), 2);
    EXPECT_EQ(params[0].Name(), QStringLiteral("P_COD_IPRO"));
    EXPECT_TRUE(params[0].IsNull());
    EXPECT_EQ(params[1].DataType(), ftSmallint);
    EXPECT_EQ(params[1].AsInteger(), 5);
}

TEST(Params, TypedSettersDeclareTheirType)
{
    TParam p(QStringLiteral("X"));
    EXPECT_TRUE(p.IsNull());
    EXPECT_EQ(p.ParamType(), ptInput);
    p.SetAsDateTime(EncodeDate(2024, 2, 29));
    EXPECT_EQ(p.DataType(), ftDateTime);
    EXPECT_EQ(p.Value().kind(), Variant::Kind::Date);
    p.SetAsString(QStringLiteral("A"));
    EXPECT_EQ(p.DataType(), ftString);
    p.SetAsFloat(0.005);
    EXPECT_EQ(p.DataType(), ftFloat);
    p.Clear();
    EXPECT_TRUE(p.IsNull());
    EXPECT_EQ(p.DataType(), ftFloat);
}

TEST(Params, SmallIntKeepsLowSixteenBitsWithSign)
{
    TParam p;
    p.SetAsSmallInt(70000);   // 70000 - 65536
    EXPECT_EQ(p.AsInteger(), 4464);
    // One below the smallest value, it wraps round: -32769 + 65536 = 32767.
    p.SetAsSmallInt(-32769);
    EXPECT_EQ(p.AsInteger(), 32767);
}

TEST(Params, SetValueKeepsADeclaredType)
{
    TParams params;
    params.CreateParam(ftSmallint, QStringLiteral("P"));
    params[0].SetValue(Variant(QStringLiteral("7")));
    EXPECT_EQ(params[0].DataType(), ftSmallint);
    TParam unknown;
    // With no type declared, the value's own kind decides.
    unknown.SetValue(Variant::fromDate(1.5));
    EXPECT_EQ(unknown.DataType(), ftDateTime);
}

TEST(Params, BadNameOrPositionRaises)
{
    TParams params;
    params.ParseSQL(QStringLiteral(":A"));
    EXPECT_THROW(params.ParamByName(QStringLiteral("B")), EDatabaseError);
    // One parameter was parsed, so position 1 is just past the end.
    EXPECT_THROW(params[1], ERangeError);
    EXPECT_EQ(params.FindParam(QStringLiteral("B")), nullptr);
}

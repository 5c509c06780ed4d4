// SPDX-License-Identifier: Apache-2.0
#include "suite/data/DataSet.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

namespace {

// Countries as the political-division lookup reads them: code 0 is the "none" row.
TRecordSet Countries()
{
    // The column order is fixed: the appends below address the columns by index, 0 to 2, so a new
    // column belongs at the end.
    TRecordSet rs;
    rs.AddColumn({"cod_pais", ftSmallint, 0});
    rs.AddColumn({"nom_pais", ftFixedChar, 30});
    rs.AddColumn({"cod_dpto", ftSmallint, 0});
    // Names carry trailing blanks to ten characters, as a fixed-width column delivers them, while
    // the tests expect them without. Country 57 appears twice with different cod_dpto values, so
    // only a two-field key can single out the fourth row.
    const struct { int pais; const char* nombre; int dpto; } rows[] = {
        {0, "NINGUNO   ", 0}, {57, "COLOMBIA  ", 5}, {58, "VENEZUELA ", 5}, {57, "COLOMBIA  ", 11}};
    for (const auto& r : rows) {
        rs.AppendInteger(0, r.pais);
        rs.AppendText(1, QString::fromLatin1(r.nombre));
        rs.AppendInteger(2, r.dpto);
        rs.EndRow();
    }
    return rs;
}

class DataSetTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The name shows up in results: it prefixes the names of persistent fields and the text of
        // errors. The dataset stays closed here, so each test can add fields, filters or handlers
        // before it opens.
        ds.SetName(QStringLiteral("QryPais"));
        ds.SetRecords(Countries());
    }
    TClientDataSet ds;
};

TEST_F(DataSetTest, WalksAllRows)
{
    ds.Open();
    EXPECT_TRUE(ds.Active());
    EXPECT_EQ(ds.RecordCount(), 4);
    QStringList names;
    for (ds.First(); !ds.Eof(); ds.Next())
        names << ds.FieldByName(QStringLiteral("nom_pais"))->AsString();
    EXPECT_EQ(names, (QStringList{"NINGUNO", "COLOMBIA", "VENEZUELA", "COLOMBIA"}));
    // Running off the end leaves the cursor on the last row, so the record number stays 4 and does
    // not become 5.
    EXPECT_EQ(ds.RecNo(), 4);
}

TEST_F(DataSetTest, EmptyResultIsAtEof)
{
    // Replaces the fixture's rows with a result that has neither columns nor rows. Record numbers
    // start at 1, so 0 means there is no current row.
    ds.SetRecords(TRecordSet());
    ds.Open();
    EXPECT_TRUE(ds.IsEmpty());
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.RecNo(), 0);
}

TEST_F(DataSetTest, ClosedDatasetReadsNullFieldsAndRefusesToMove)
{
    // A field added by hand exists before the dataset opens, which is what lets it be read while
    // closed: it is null and its integer value is 0.
    TField* f = ds.AddField({QStringLiteral("cod_pais"), ftSmallint, 0, false, {}, false});
    EXPECT_TRUE(f->IsNull());
    EXPECT_EQ(f->AsInteger(), 0);
    EXPECT_THROW(ds.Next(), EDatabaseError);
}

TEST_F(DataSetTest, EventsFollowOpenAndClose)
{
    QStringList events;
    // The handlers note the row count at the moment they run. "close 0" therefore shows that the
    // rows are already gone when AfterClose fires.
    ds.AfterOpen = [&](TDataSet* d) { events << QStringLiteral("open %1").arg(d->RecordCount()); };
    ds.AfterClose = [&](TDataSet* d) { events << QStringLiteral("close %1").arg(d->RecordCount()); };
    ds.Open();
    ds.Open();   // already open: nothing happens
    ds.Close();
    ds.Close();
    EXPECT_EQ(events, (QStringList{"open 4", "close 0"}));
}

struct LocateCase {
    const char* name;
    // Field names separated by semicolons; values holds a single value for one name and an array
    // in the same order for several.
    const char* fields;
    Variant values;
    bool found;
    // Row expected to be current after the call; for a failed search that is row 2, where the test
    // starts.
    int recNo;
};

class LocateTest : public DataSetTest, public testing::WithParamInterface<LocateCase> {};

TEST_P(LocateTest, FindsExactMatchesOnly)
{
    ds.Open();
    // Starting from row 2 separates a failed search that stays put from one that falls back to the
    // first row.
    ds.Next();
    EXPECT_EQ(ds.Locate(QString::fromLatin1(GetParam().fields), GetParam().values), GetParam().found);
    EXPECT_EQ(ds.RecNo(), GetParam().recNo);
}

// Rows 2 and 4 both hold country 57, so the key 57 and 11 must pass over row 2, whose cod_dpto is
// 5, and stop at row 4. In the last case 58 and 11 both occur, but in different rows, so nothing
// matches. The lambda turns each name into the test's suffix, so names must be unique and free of
// blanks.
INSTANTIATE_TEST_SUITE_P(
    DataSet, LocateTest,
    testing::Values(
        LocateCase{"OneField", "cod_pais", Variant(58), true, 3},
        LocateCase{"TwoFields", "cod_pais;cod_dpto", VarArrayOf({Variant(57), Variant(11)}), true, 4},
        LocateCase{"TwoFieldsBlanksAroundNames", " cod_pais ; cod_dpto ", VarArrayOf({57, 11}), true, 4},
        LocateCase{"NumberAsText", "cod_pais", Variant("58"), true, 3},
        LocateCase{"FixedTextWithoutBlanks", "nom_pais", Variant("VENEZUELA"), true, 3},
        LocateCase{"CaseMatters", "nom_pais", Variant("venezuela"), false, 2},
        LocateCase{"PrefixIsNoMatch", "nom_pais", Variant("VENE"), false, 2},
        LocateCase{"NotFoundStays", "cod_pais;cod_dpto", VarArrayOf({58, 11}), false, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataSetTest, LocateWithTooFewValuesRaises)
{
    ds.Open();
    // One value for two names is an error, and so is an unknown field name; neither is reported as
    // a plain "not found".
    EXPECT_THROW(ds.Locate(QStringLiteral("cod_pais;cod_dpto"), Variant(57)), EDatabaseError);
    EXPECT_THROW(ds.Locate(QStringLiteral("nada"), Variant(57)), EDatabaseError);
}

struct FilterCase {
    const char* name;
    const char* filter;
    int count;
};

class FilterTest : public DataSetTest, public testing::WithParamInterface<FilterCase> {};

TEST_P(FilterTest, KeepsMatchingRows)
{
    // The filter is in place before the open, so the first count already leaves out the rejected
    // rows.
    ds.SetFilter(QString::fromLatin1(GetParam().filter));
    ds.SetFiltered(true);
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), GetParam().count);
}

// Of the two rows with country 57, "<> 11" drops the one with cod_dpto 11 and leaves one. "<= 5"
// keeps the values 0, 5 and 5. The text literal matches although the stored names end in blanks,
// and an empty filter keeps all rows even when switched on.
INSTANTIATE_TEST_SUITE_P(
    DataSet, FilterTest,
    testing::Values(FilterCase{"CountryAboveZero", "cod_pais > 0", 3},
                    FilterCase{"And", "cod_pais > 0 AND cod_dpto = 11", 1},
                    FilterCase{"ParenthesisedAnd", "(cod_pais = 57) and (cod_dpto <> 11)", 1},
                    FilterCase{"TextLiteral", "nom_pais = 'COLOMBIA'", 2},
                    FilterCase{"LessOrEqual", "cod_dpto <= 5", 3},
                    FilterCase{"Empty", "", 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DataSetTest, FilterFlagOffShowsAllRowsAndLocateSkipsFilteredRows)
{
    ds.SetFilter(QStringLiteral("cod_pais > 0"));
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), 4);
    // Switching the filter on while the dataset is open takes effect at once, without reopening.
    ds.SetFiltered(true);
    EXPECT_EQ(ds.RecordCount(), 3);
    EXPECT_FALSE(ds.Locate(QStringLiteral("cod_pais"), Variant(0)));
    // The cursor was on the row the filter now hides, so it has moved to the first visible one,
    // and the failed search left it there.
    EXPECT_EQ(ds.FieldByName(QStringLiteral("nom_pais"))->AsString(), QStringLiteral("COLOMBIA"));
}

TEST_F(DataSetTest, UnsupportedFilterRaisesOnOpen)
{
    // Setting an unsupported expression and switching it on must not raise while the dataset is
    // closed; the error comes from the open, which then leaves the dataset inactive.
    ds.SetFilter(QStringLiteral("cod_pais > 0 OR cod_dpto = 1"));
    ds.SetFiltered(true);
    EXPECT_THROW(ds.Open(), EDatabaseError);
    EXPECT_FALSE(ds.Active());
}

TEST_F(DataSetTest, PersistentFieldsKeepNamesTypesAndLabels)
{
    TField* nombre = ds.AddField({QStringLiteral("nom_pais"), ftFixedChar, 30, true,
                                  QStringLiteral("Nombre País"), false});
    // The field name is the dataset's name followed directly by the column's.
    EXPECT_EQ(nombre->Name(), QStringLiteral("QryPaisnom_pais"));
    ds.Open();
    // One persistent field is enough to replace the automatic ones: the other two columns of the
    // result get no field.
    EXPECT_EQ(ds.FieldCount(), 1);
    EXPECT_EQ(nombre->DisplayLabel(), QStringLiteral("Nombre País"));
    EXPECT_EQ(nombre->AsString(), QStringLiteral("NINGUNO"));
    EXPECT_EQ(ds.FindField(QStringLiteral("cod_pais")), nullptr);
    // Closing keeps persistent fields, so they need not be added again before the next open.
    ds.Close();
    EXPECT_EQ(ds.FieldCount(), 1);
}

TEST_F(DataSetTest, PersistentFieldMissingFromResultFailsTheOpen)
{
    ds.AddField({QStringLiteral("nom_mpio"), ftString, 30, false, {}, false});
    try {
        ds.Open();
        FAIL() << "opened";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("QryPais: Field 'nom_mpio' not found"));
    }
    EXPECT_FALSE(ds.Active());
}

TEST_F(DataSetTest, PersistentFieldConvertsTheColumn)
{
    // The declared type wins over the column's: the smallint 57 is read as a double.
    ds.AddField({QStringLiteral("cod_pais"), ftFloat, 0, false, {}, false});
    ds.Open();
    ds.Next();
    EXPECT_EQ(ds.Fields(0)->AsVariant().kind(), Variant::Kind::Double);
    EXPECT_DOUBLE_EQ(ds.Fields(0)->AsFloat(), 57.0);
}

TEST_F(DataSetTest, FieldsAtRowReadTheVisibleRows)
{
    ds.SetFilter(QStringLiteral("cod_pais > 0"));
    ds.SetFiltered(true);
    ds.Open();
    TField* nombre = ds.FieldByName(QStringLiteral("NOM_PAIS"));
    // Row indexes here start at 0 and count visible rows only: 0 is COLOMBIA, 1 VENEZUELA, 2
    // COLOMBIA again. Index 3 reads as null instead of raising. The lookup above also shows that
    // field names ignore case.
    EXPECT_EQ(nombre->AsStringAt(1), QStringLiteral("VENEZUELA"));
    EXPECT_TRUE(nombre->IsNullAt(3));   // beyond the visible rows
}

}  // namespace

// SPDX-License-Identifier: Apache-2.0
#include "QtTestApp.h"

#include "suite/data/DataSet.h"
#include "suite/ui/DBGrid.h"
#include "suite/ui/DataSetModel.h"
#include "suite/data/DataSource.h"

#include <QHeaderView>

namespace {

// Feeds record sets built in memory to a TDBGrid and checks what the grid shows. Data goes from
// the record set into a TClientDataSet, through a TDataSource, to the grid's model, where the
// tests read row counts, titles and cell values as a view would. The fixture links that chain
// while the dataset is still closed; a test then sets the records and opens it, in that order.
// Other checks cover what depends on the widget itself, such as column widths, wrapped titles and
// cut text.
TRecordSet Movimientos(int count)
{
    TRecordSet rows;
    rows.AddColumn({QStringLiteral("TIP_CONT"), ftString, 1});
    rows.AddColumn({QStringLiteral("VAL_TRAN"), ftFloat, 0});
    rows.AddColumn({QStringLiteral("COD_CUEN"), ftString, 20});
    rows.Reserve(count);
    // Row i holds D for even i and C for odd, the amount i + 0.5 and the account 510506 + i. Row 2
    // is thus D, 2.5 and "510508".
    for (int i = 0; i < count; ++i) {
        rows.AppendText(0, i % 2 ? u"C" : u"D");
        rows.AppendFloat(1, i + 0.5);
        rows.AppendText(2, QString::number(510506 + i));
        rows.EndRow();
    }
    return rows;
}

class DBGridTest : public testing::Test {
protected:
    void SetUp() override
    {
        dataset.SetName(QStringLiteral("QryNmIbrax"));
        source.SetDataSet(&dataset);
        grid.SetDataSource(&source);
        // The order differs on purpose from that of the records, where COD_CUEN comes last. A
        // width of -1 asks for the header's default section size.
        grid.SetColumns({{QStringLiteral("COD_CUEN"), 90}, {QStringLiteral("VAL_TRAN"), -1}});
    }

    // Members are destroyed in reverse order, so the grid goes before the source and the source
    // before the dataset it reads.
    TClientDataSet dataset;
    TDataSource source;
    TDBGrid grid;
};

TEST_F(DBGridTest, ClosedDatasetShowsNoRows)
{
    EXPECT_EQ(grid.model()->rowCount(), 0);
    EXPECT_EQ(grid.model()->columnCount(), 2);
}

TEST(DBGridRegression, PersistentFieldTitlesShowBeforeTheFirstQuery)
{
    TClientDataSet dataset;
    // The field is defined by hand and no records are ever set, so the title can come only from
    // this definition.
    dataset.AddField({QStringLiteral("TIP_CONT"), ftFixedChar, 1, true,
                      QStringLiteral("Tipo Documento"), false});
    TDataSource source;
    source.SetDataSet(&dataset);
    TDBGrid grid;
    grid.SetDataSource(&source);
    grid.SetColumns({{QStringLiteral("TIP_CONT"), -1}});
    EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal).toString(),
              QStringLiteral("Tipo Documento"));
    EXPECT_EQ(grid.model()->rowCount(), 0);
}

TEST_F(DBGridTest, ColumnsInOrderWithLabelsAndWidths)
{
    dataset.SetRecords(Movimientos(3));
    dataset.Open();
    // Set once the dataset is open, when the field exists. The other column gets no label and
    // falls back to its field name.
    dataset.FieldByName(QStringLiteral("VAL_TRAN"))->SetDisplayLabel(QStringLiteral("Valor"));
    QAbstractItemModel* model = grid.model();
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("COD_CUEN"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Valor"));
    EXPECT_EQ(model->data(model->index(2, 0)).toString(), QStringLiteral("510508"));
    EXPECT_EQ(grid.columnWidth(0), 90);
    EXPECT_EQ(grid.columnWidth(1), grid.horizontalHeader()->defaultSectionSize());
    // The model gives the alignment as an integer, which has to be turned back into flags before
    // it can be tested.
    const auto numeric = Qt::Alignment(model->data(model->index(0, 1), Qt::TextAlignmentRole).toInt());
    EXPECT_TRUE(numeric & Qt::AlignRight);
}

TEST_F(DBGridTest, FollowsOpenAndClose)
{
    dataset.SetRecords(Movimientos(4));
    dataset.Open();
    EXPECT_EQ(grid.model()->rowCount(), 4);
    dataset.Close();
    EXPECT_EQ(grid.model()->rowCount(), 0);
}

TEST_F(DBGridTest, MissingFieldShowsEmptyInsteadOfFailing)
{
    // The records have no such field. The cell must yield an invalid value and the title the
    // requested name, with no exception from either.
    grid.SetColumns({{QStringLiteral("NO_EXISTE"), 64}});
    dataset.SetRecords(Movimientos(1));
    dataset.Open();
    EXPECT_FALSE(grid.model()->data(grid.model()->index(0, 0)).isValid());
    EXPECT_EQ(grid.model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("NO_EXISTE"));
}

TEST_F(DBGridTest, AllFieldsWhenNoColumnsAreGiven)
{
    // An empty list stands for all the fields, so the three columns of the records appear instead
    // of the two chosen in SetUp.
    grid.SetColumns({});
    dataset.SetRecords(Movimientos(1));
    dataset.Open();
    EXPECT_EQ(grid.model()->columnCount(), 3);
}

TEST_F(DBGridTest, MillionRowsAreReadOnlyWhereAsked)
{
    dataset.SetRecords(Movimientos(1'000'000));
    dataset.Open();
    QAbstractItemModel* model = grid.model();
    ASSERT_EQ(model->rowCount(), 1'000'000);
    // Reads just the last row, whose account is 510506 + 999999 = 1510505.
    EXPECT_EQ(model->data(model->index(999'999, 0)).toString(), QString::number(510506 + 999'999));
    // With fixed heights the view need not measure the contents of a million rows.
    EXPECT_EQ(grid.verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
}

TEST_F(DBGridTest, DatasetReleasedFirstLeavesAnEmptyGrid)
{
    // Deleted while the source, a fixture member, is still linked to it. The grid must drop to
    // zero rows rather than read the released dataset.
    auto* shortLived = new TClientDataSet;
    shortLived->SetRecords(Movimientos(2));
    shortLived->Open();
    source.SetDataSet(shortLived);
    EXPECT_EQ(grid.model()->rowCount(), 2);
    delete shortLived;
    EXPECT_EQ(grid.model()->rowCount(), 0);
}

} // namespace

namespace {

TEST_F(DBGridTest, AmountsShowWithThousandsAndTwoDecimalsInTheGridOnly)
{
    // The third value is the display format. Its comma and point mark grouping and decimals, while
    // the signs shown follow the locale.
    grid.SetColumns({{QStringLiteral("VAL_TRAN"), -1, QStringLiteral("#,##0.00")}});
    TRecordSet rows;
    rows.AddColumn({QStringLiteral("VAL_TRAN"), ftFloat, 0});
    rows.AppendFloat(0, 1424631);
    rows.EndRow();
    rows.AppendFloat(0, 169193.325);
    rows.EndRow();
    dataset.SetRecords(rows);
    dataset.Open();
    QAbstractItemModel* model = grid.model();
    // The tests run in the C locale, which names no regional settings: the suite's es_CO.
    EXPECT_EQ(model->data(model->index(0, 0)).toString(), QStringLiteral("1.424.631,00"));
    // The third decimal is rounded, not cut: 169193.325 shows as 169.193,33.
    EXPECT_EQ(model->data(model->index(1, 0)).toString(), QStringLiteral("169.193,33"));
    // Moves to the first record before the field is read. The format belongs to the grid column,
    // so the field's own text stays plain.
    dataset.First();
    EXPECT_EQ(dataset.FieldByName(QStringLiteral("VAL_TRAN"))->AsString(), QStringLiteral("1424631"));
}

TEST_F(DBGridTest, TitlesWrapInsteadOfBeingCutAndNoWordIsCut)
{
    // Both columns get the same width, but the first title has a blank to wrap at and the second
    // is a single long word.
    grid.SetColumns({{QStringLiteral("COD_CUEN"), 64}, {QStringLiteral("TIP_CONT"), 64}});
    dataset.SetRecords(Movimientos(1));
    dataset.Open();
    dataset.FieldByName(QStringLiteral("COD_CUEN"))->SetDisplayLabel(QStringLiteral("Cuenta Auxiliar"));
    dataset.FieldByName(QStringLiteral("TIP_CONT"))
        ->SetDisplayLabel(QStringLiteral("Identificaciónlarguísima"));
    grid.SetColumns(grid.Columns());   // titles are read when the columns are bound
    const QFontMetrics fm = grid.horizontalHeader()->fontMetrics();
    EXPECT_EQ(grid.columnWidth(0), 64) << "a title that wraps keeps the column's width";
    // The header must have room for at least two lines of text for the wrapped title.
    EXPECT_GE(grid.horizontalHeader()->height(), 2 * fm.height());
    // A word that cannot wrap widens its column beyond the 64 asked for, with some room to spare
    // around the text.
    EXPECT_GT(grid.columnWidth(1), fm.horizontalAdvance(QStringLiteral("Identificaciónlarguísima")));
}

TEST_F(DBGridTest, OnlyACutValueHasATooltip)
{
    TRecordSet rows;
    rows.AddColumn({QStringLiteral("COD_CUEN"), ftString, 60});
    rows.AppendText(0, u"1");
    rows.EndRow();
    rows.AppendText(0, u"una cuenta con un nombre demasiado largo para la columna");
    rows.EndRow();
    dataset.SetRecords(rows);
    dataset.Open();
    grid.resize(300, 200);
    grid.show();
    QAbstractItemModel* model = grid.model();
    // The column keeps the 90 pixels from SetUp: enough for "1", which gives an empty text, but
    // not for the long value, which is returned whole.
    EXPECT_TRUE(grid.CutText(model->index(0, 0)).isEmpty());
    EXPECT_EQ(grid.CutText(model->index(1, 0)),
              QStringLiteral("una cuenta con un nombre demasiado largo para la columna"));
}

}  // namespace

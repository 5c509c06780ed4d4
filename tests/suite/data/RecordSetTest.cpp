// SPDX-License-Identifier: Apache-2.0
#include "suite/data/RecordSet.h"
#include "platform/Exceptions.h"

#include <gtest/gtest.h>

namespace {

TRecordSet MovementLikeRecords(int rows)
{
    // The movement query's columns with values of typical length.
    const TColumnInfo columns[] = {
        {"TIP_CONT", ftFixedChar, 1}, {"CCO_RELA", ftString, 30}, {"COD_CUEN", ftString, 30},
        {"SUB_CUE1", ftString, 20}, {"VAL_TRAN", ftFloat, 0}, {"COD_TREL", ftString, 30},
        {"FEC_PROC", ftDateTime, 0}, {"COD_CONC", ftSmallint, 0}, {"COD_IPRO", ftSmallint, 0},
        {"OBS_ERVA", ftString, 250}, {"NRO_DOCU", ftString, 20}, {"COD_CCOS", ftSmallint, 0},
        {"CAM_RELA", ftFixedChar, 20}, {"NAT_TRAN", ftFixedChar, 1}, {"COD_EMPR", ftSmallint, 0}};
    TRecordSet rs;
    for (const auto& c : columns)
        rs.AddColumn(c);
    for (int r = 0; r < rows; ++r) {
        rs.AppendText(0, u"D");
        rs.AppendText(1, u"UN-0042");
        rs.AppendText(2, u"5105060001");
        rs.AppendText(3, u"000123");
        rs.AppendFloat(4, 1234567.89);
        rs.AppendText(5, u"900123456");
        // A date-time column takes the date as a number of days, so it is appended as a float.
        rs.AppendFloat(6, EncodeDate(2024, 1, 31));
        rs.AppendInteger(7, 101);
        rs.AppendInteger(8, 3);
        rs.AppendText(9, u"Nómina quincenal de enero, empleado 12345");
        rs.AppendText(10, u"NC-2024-00017");
        rs.AppendInteger(11, 7);
        rs.AppendText(12, u"QUINCENAL");
        rs.AppendText(13, u"D");
        rs.AppendInteger(14, 1);
        rs.EndRow();
    }
    return rs;
}

}  // namespace

TEST(RecordSet, MovementRowsStayUnderFourHundredBytes)
{
    const int rows = 10000;
    const TRecordSet rs = MovementLikeRecords(rows);
    // An average over 10,000 rows spreads the fixed costs thin; the limit amounts to 4,000,000
    // bytes for the whole set.
    EXPECT_LT(rs.MemoryUsage() / rows, 400u);
    EXPECT_EQ(rs.AsString(rows - 1, 9), QStringLiteral("Nómina quincenal de enero, empleado 12345"));
}

TEST(RecordSet, NullsAreKeptPerValue)
{
    TRecordSet rs;
    rs.AddColumn({"A", ftInteger, 0});
    rs.AddColumn({"B", ftString, 10});
    for (int r = 0; r < 130; ++r) {   // beyond two words of null bits
        // Multiples of 3 are Null in A and multiples of 5 in B, so there are rows with both,
        // either and no Null, and a mix-up between the columns would show.
        r % 3 == 0 ? rs.AppendNull(0) : rs.AppendInteger(0, r);
        r % 5 == 0 ? rs.AppendNull(1) : rs.AppendText(1, QString::number(r));
        rs.EndRow();
    }
    for (int r = 0; r < 130; ++r) {
        EXPECT_EQ(rs.IsNull(r, 0), r % 3 == 0) << r;
        EXPECT_EQ(rs.IsNull(r, 1), r % 5 == 0) << r;
        if (r % 5 != 0) {
            EXPECT_EQ(rs.AsString(r, 1), QString::number(r));
        }
    }
    EXPECT_TRUE(rs.AsVariant(0, 0).isNull());
    // Row 128 is the first one in the third 64-bit word, and 128 % 3 = 2, so it holds a value.
    EXPECT_EQ(rs.AsInteger(128, 0), 128);
}

TEST(RecordSet, WallClockTextIntoDateTimeColumn)
{
    TRecordSet rs;
    rs.AddColumn({"F", ftDateTime, 0});
    rs.AppendText(0, u"2024-02-29 23:59:59");
    rs.EndRow();
    rs.AppendText(0, u"2024-03-01");
    rs.EndRow();
    EXPECT_DOUBLE_EQ(rs.AsDateTime(0, 0), EncodeDate(2024, 2, 29) + EncodeTime(23, 59, 59, 0));
    EXPECT_DOUBLE_EQ(rs.AsDateTime(1, 0), EncodeDate(2024, 3, 1));
    // A text that is no wall-clock time is kept as the engine gave it (the column turns into
    // texts, the dates before it in their wall-clock form); read as a date it names its place.
    rs.AppendText(0, u"ayer");
    rs.EndRow();
    EXPECT_EQ(rs.AsString(2, 0), QStringLiteral("ayer"));
    EXPECT_DOUBLE_EQ(rs.AsDateTime(1, 0), EncodeDate(2024, 3, 1));
    try {
        rs.AsDateTime(2, 0);
        ADD_FAILURE() << "read as a date";
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'ayer' no es una fecha (columna F, fila 3)"));
    }
    // An edit of a date column still refuses it.
    TRecordSet editado;
    editado.AddColumn({"F", ftDateTime, 0});
    editado.AppendText(0, u"2024-03-01");
    editado.EndRow();
    EXPECT_THROW(editado.SetValue(0, 0, Variant("29/02/2024")), EConvertError);
}

TEST(RecordSet, ConvertColumnChangesTheKind)
{
    TRecordSet rs;
    rs.AddColumn({"F", ftString, 0});
    rs.AppendText(0, u"2024-01-01 00:00:00");
    rs.EndRow();
    rs.AppendNull(0);
    rs.EndRow();
    // Converts the values already stored, not just the column's description: the text becomes a
    // date and the Null in row 1 stays a Null.
    rs.ConvertColumn(0, ftDateTime);
    EXPECT_EQ(rs.Column(0).DataType, ftDateTime);
    EXPECT_EQ(rs.AsVariant(0, 0).kind(), Variant::Kind::Date);
    EXPECT_TRUE(rs.IsNull(1, 0));
}

TEST(RecordSet, IncompleteRowRaises)
{
    TRecordSet rs;
    rs.AddColumn({"A", ftInteger, 0});
    rs.AddColumn({"B", ftInteger, 0});
    rs.AppendInteger(0, 1);
    // Column B has no value for this row. Closing it anyway would leave the columns with different
    // lengths, so a missing value has to be appended as a Null.
    EXPECT_THROW(rs.EndRow(), EDatabaseError);
}

TEST(RecordSetRegression, FloatAfterIntegersWidensTheColumnInsteadOfTruncating)
{
    TRecordSet rs;
    rs.AddColumn({QStringLiteral("VAL_TRAN"), ftInteger, 0});
    rs.AppendInteger(0, 100);
    rs.EndRow();
    rs.AppendNull(0);
    rs.EndRow();
    // The column held integers until now. It turns into ftFloat as a whole, so the earlier 100
    // reads as 100.0 and the Null is kept. The new value has a fraction and is too large for 32
    // bits, so storing it as an integer would show.
    rs.AppendFloat(0, 123456789012.25);
    rs.EndRow();
    EXPECT_EQ(rs.Column(0).DataType, ftFloat);
    EXPECT_DOUBLE_EQ(rs.AsFloat(0, 0), 100.0);
    EXPECT_TRUE(rs.IsNull(1, 0));
    EXPECT_DOUBLE_EQ(rs.AsFloat(2, 0), 123456789012.25);
}

// SQLite types values, not columns: a table without its checks holds 'x' in a SMALLINT column.
// The text is kept, for the reader to refuse with its row, and the numbers before it read as
// they were.
TEST(RecordSetRegression, TextInANumericColumnStoppedTheQueryWithAConversionError)
{
    for (const TFieldType tipo : {ftSmallint, ftFloat}) {
        SCOPED_TRACE(tipo == ftSmallint ? "integer" : "float");
        TRecordSet rs;
        rs.AddColumn({QStringLiteral("COD_IPRO"), tipo, 0});
        tipo == ftSmallint ? rs.AppendInteger(0, 7) : rs.AppendFloat(0, 7.5);
        rs.EndRow();
        rs.AppendNull(0);
        rs.EndRow();
        rs.AppendText(0, u"x");
        rs.EndRow();
        rs.AppendText(0, u"12");
        rs.EndRow();
        EXPECT_EQ(rs.Column(0).DataType, ftString);
        EXPECT_EQ(rs.AsString(0, 0), tipo == ftSmallint ? QStringLiteral("7") : QStringLiteral("7.5"));
        EXPECT_TRUE(rs.IsNull(1, 0));
        EXPECT_EQ(rs.AsString(2, 0), QStringLiteral("x"));
        EXPECT_THROW(rs.AsInteger(2, 0), EConvertError);
        EXPECT_EQ(rs.AsInteger(3, 0), 12);
    }
    // The same texts in a text column that a SMALLINT field converts when the dataset opens.
    TRecordSet rs;
    rs.AddColumn({QStringLiteral("COD_IPRO"), ftString, 0});
    for (const char16_t* v : {u"7", u"x"}) {
        rs.AppendText(0, v);
        rs.EndRow();
    }
    rs.ConvertColumn(0, ftSmallint);
    EXPECT_EQ(rs.AsInteger(0, 0), 7);
    EXPECT_EQ(rs.AsString(1, 0), QStringLiteral("x"));
}

namespace {

// Two pieces of the same columns, every kind and a Null in each, and an order that takes rows
// from both.
std::vector<TRecordSet> DosPiezas()
{
    std::vector<TRecordSet> piezas(2);
    for (int p = 0; p < 2; ++p) {
        TRecordSet& rs = piezas[size_t(p)];
        rs.AddColumn({"T", ftString, 20});
        rs.AddColumn({"S", ftSmallint, 0});
        rs.AddColumn({"F", ftFloat, 0});
        rs.AddColumn({"D", ftDateTime, 0});
        for (int r = 0; r < 70; ++r) {   // beyond one word of null bits
            // The shift by p puts the Nulls on different rows: 0, 7, 14 and so on in piece 0, but
            // 6, 13, 20 and so on in piece 1. Reading the Null bits of the wrong piece is
            // therefore noticed.
            const bool nulo = (r + p) % 7 == 0;
            nulo ? rs.AppendNull(0) : rs.AppendText(0, QStringLiteral("Año %1-%2").arg(p).arg(r));
            nulo ? rs.AppendNull(1) : rs.AppendInteger(1, p * 100 + r);
            rs.AppendFloat(2, p + r / 4.0);
            rs.AppendFloat(3, EncodeDate(2024, 2, 29) + r);
            rs.EndRow();
        }
    }
    return piezas;
}

std::vector<TRecordSet::TRowOf> Alternadas()
{
    std::vector<TRecordSet::TRowOf> filas;
    // Goes backwards and takes odd rows from piece 1 and even rows from piece 0: {1, 69}, {0, 68},
    // down to {0, 0}. With the repeated row below, that makes 71 rows.
    for (int r = 69; r >= 0; --r)
        filas.push_back({r % 2, r});
    filas.push_back({0, 0});   // a row may come twice
    return filas;
}

}  // namespace

// A text that is no number in a SMALLINT column (SQLite keeps it as text) failed the whole
// result with "Could not convert variant ...": the column now holds texts, the numbers before
// and after read as before, and reading that text as a number names its value, column and row.
TEST(RecordSetRegression, TextInANumericColumnFailedTheWholeResult)
{
    for (const TFieldType tipo : {ftSmallint, ftFloat}) {
        TRecordSet rs;
        rs.AddColumn({QStringLiteral("COD_IPRO"), tipo, 0});
        rs.AppendInteger(0, 7);
        rs.EndRow();
        rs.AppendNull(0);
        rs.EndRow();
        rs.AppendUtf8(0, "x", 1);
        rs.EndRow();
        rs.AppendText(0, u"12");
        rs.EndRow();
        EXPECT_EQ(rs.AsInteger(0, 0), 7);
        EXPECT_TRUE(rs.IsNull(1, 0));
        EXPECT_EQ(rs.AsString(2, 0), QStringLiteral("x"));
        EXPECT_EQ(rs.AsInteger(3, 0), 12);
        try {
            rs.AsInteger(2, 0);
            ADD_FAILURE() << "read as a number";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("'x' no es un número (columna COD_IPRO, fila 3)"));
        }
        EXPECT_THROW(rs.AsFloat(2, 0), EConvertError);
        // A field of the declared type over it converts what converts and leaves the text.
        rs.ConvertColumn(0, tipo);
        EXPECT_EQ(rs.AsInteger(3, 0), 12);
        EXPECT_THROW(rs.AsInteger(2, 0), EConvertError);
    }
}

TEST(RecordSet, MergedReadsEveryValueAsTheGatheredCopy)
{
    // Merged takes over the pieces moved into it, so Gather works on an equal set of its own.
    std::vector<TRecordSet> a = DosPiezas(), b = DosPiezas();
    const TRecordSet gathered = TRecordSet::Gather(a, Alternadas());
    const TRecordSet merged = TRecordSet::Merged(std::move(b), Alternadas());
    ASSERT_EQ(merged.RowCount(), gathered.RowCount());
    ASSERT_EQ(merged.ColumnCount(), 4);
    EXPECT_EQ(merged.Column(1).DataType, ftSmallint);
    // One text serves for all the reads, so ReadString must replace the old content each time,
    // also when the value is a Null.
    QString texto;
    for (int r = 0; r < merged.RowCount(); ++r)
        for (int c = 0; c < merged.ColumnCount(); ++c) {
            SCOPED_TRACE(testing::Message() << "row " << r << " column " << c);
            EXPECT_EQ(merged.IsNull(r, c), gathered.IsNull(r, c));
            EXPECT_EQ(merged.AsString(r, c), gathered.AsString(r, c));
            EXPECT_EQ(merged.AsBytes(r, c), gathered.AsBytes(r, c));
            EXPECT_EQ(merged.AsVariant(r, c).kind(), gathered.AsVariant(r, c).kind());
            EXPECT_EQ(TRecordSet::CompareValues(merged, r, gathered, r, c), 0);
            merged.ReadString(r, c, texto);
            EXPECT_EQ(texto, gathered.AsString(r, c));
        }
    // Merged row 3 is {0, 66}, which has no Null: the float is 66 / 4.0 = 16.5, the integer 66,
    // and the date 66 days after 29 February 2024.
    EXPECT_DOUBLE_EQ(merged.AsFloat(3, 2), gathered.AsFloat(3, 2));
    EXPECT_DOUBLE_EQ(merged.AsDateTime(3, 3), gathered.AsDateTime(3, 3));
    EXPECT_EQ(merged.AsInteger(3, 1), gathered.AsInteger(3, 1));
    // Row 0 is {1, 69}, a Null in the first column because (69 + 1) % 7 = 0; row 1 is {0, 68} and
    // holds a text.
    EXPECT_LT(TRecordSet::CompareRows(merged, 0, merged, 1, 4), 0);   // a Null first
    EXPECT_THROW(merged.AsString(merged.RowCount(), 0), ERangeError);
    EXPECT_GT(merged.MemoryUsage(), 0u);
}

TEST(RecordSet, AChangeToACopyOfAMergedRecordSetLeavesTheOthersAsTheyWere)
{
    const TRecordSet merged = TRecordSet::Merged(DosPiezas(), Alternadas());
    const QString primera = merged.AsString(0, 0);
    TRecordSet editado = merged;
    // Row 0 is a Null in this column, so the edit also has to turn a Null into a value in the copy
    // alone.
    editado.SetValue(0, 0, Variant(QStringLiteral("cambiado")));
    TRecordSet ampliado = merged;
    // The added row is a copy of row 1 and lands at the old RowCount, after the rows that came
    // from the pieces.
    ampliado.AppendRow(merged, 1);
    TRecordSet convertido = merged;
    convertido.ConvertColumn(1, ftString);
    EXPECT_EQ(editado.AsString(0, 0), QStringLiteral("cambiado"));
    EXPECT_EQ(editado.AsString(1, 0), merged.AsString(1, 0));
    EXPECT_EQ(ampliado.RowCount(), merged.RowCount() + 1);
    EXPECT_EQ(ampliado.AsString(merged.RowCount(), 0), merged.AsString(1, 0));
    // Row 1 is used because row 0 is Null in this column and would not show the column's kind.
    EXPECT_EQ(convertido.AsVariant(1, 1).kind(), Variant::Kind::String);
    // The source is read again after all three changes: its first text and its SmallInt column
    // must be what they were, whatever the copies share with it.
    EXPECT_EQ(merged.AsString(0, 0), primera);
    EXPECT_EQ(merged.AsVariant(1, 1).kind(), Variant::Kind::SmallInt);
}

TEST(RecordSet, MergedPiecesOfDifferentTypesAreGathered)
{
    // One piece's sums came as integers: the values are copied and the column widened, as
    // appending them would.
    std::vector<TRecordSet> piezas(2);
    piezas[0].AddColumn({"V", ftInteger, 0});
    piezas[1].AddColumn({"V", ftFloat, 0});
    piezas[0].AppendInteger(0, 100);
    piezas[1].AppendFloat(0, 10.5);
    piezas[0].EndRow();
    piezas[1].EndRow();
    const TRecordSet rs = TRecordSet::Merged(std::move(piezas), {{0, 0}, {1, 0}});
    // The float piece decides the type for both rows, so the integer 100 of piece 0 comes back as
    // a Double.
    EXPECT_EQ(rs.Column(0).DataType, ftFloat);
    EXPECT_EQ(rs.AsVariant(0, 0).kind(), Variant::Kind::Double);
    EXPECT_DOUBLE_EQ(rs.AsFloat(1, 0), 10.5);
}

namespace {

void ExpectSameValues(const TRecordSet& a, const TRecordSet& b)
{
    ASSERT_EQ(a.RowCount(), b.RowCount());
    ASSERT_EQ(a.ColumnCount(), b.ColumnCount());
    for (int c = 0; c < a.ColumnCount(); ++c) {
        EXPECT_EQ(a.Column(c).Name, b.Column(c).Name);
        EXPECT_EQ(a.Column(c).DataType, b.Column(c).DataType);
        EXPECT_EQ(a.Column(c).Size, b.Column(c).Size);
        for (int r = 0; r < a.RowCount(); ++r) {
            SCOPED_TRACE(testing::Message() << "row " << r << " column " << c);
            EXPECT_EQ(a.IsNull(r, c), b.IsNull(r, c));
            EXPECT_EQ(a.AsBytes(r, c), b.AsBytes(r, c));
            EXPECT_EQ(a.AsVariant(r, c).kind(), b.AsVariant(r, c).kind());
        }
    }
}

}  // namespace

// A block kept in the temporary file reads back as it was kept: every kind, Nulls past one word
// of null bits, texts outside ASCII, a column widened from integers and one turned into texts.
TEST(RecordSet, SerializedBlockReadsBackAsItWas)
{
    std::vector<TRecordSet> piezas = DosPiezas();
    TRecordSet ensanchada;
    ensanchada.AddColumn({"V", ftInteger, 0});
    ensanchada.AddColumn({"N", ftSmallint, 0});
    for (int r = 0; r < 3; ++r) {
        ensanchada.AppendInteger(0, r);
        r == 1 ? ensanchada.AppendStoredText(1, "12,50", 5) : ensanchada.AppendInteger(1, r);
        ensanchada.EndRow();
    }
    ensanchada.AppendFloat(0, 0.5);
    ensanchada.AppendNull(1);
    ensanchada.EndRow();
    TRecordSet vacia;
    vacia.AddColumn({"T", ftString, 10});
    const TRecordSet merged = TRecordSet::Merged(DosPiezas(), Alternadas());
    for (const TRecordSet* rs : std::vector<const TRecordSet*>{&piezas[0], &ensanchada, &vacia, &merged}) {
        QByteArray bytes;
        rs->Serializar(bytes);
        ExpectSameValues(TRecordSet::Deserializar(bytes), *rs);
    }
}

TEST(RecordSet, DamagedBlockBytesAreRefusedNotRead)
{
    QByteArray bytes;
    DosPiezas()[0].Serializar(bytes);
    QByteArray otraMarca = bytes;
    otraMarca[0] = 'X';
    QByteArray filasDeMas = bytes;
    filasDeMas[8] = char(0x7f);   // the row count no longer agrees with the columns
    for (const QByteArray& danado : {bytes.left(bytes.size() - 1), bytes + 'x', otraMarca,
                                     filasDeMas, QByteArray()})
        EXPECT_THROW(TRecordSet::Deserializar(danado), EInOutError);
}

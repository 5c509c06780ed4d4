// SPDX-License-Identifier: Apache-2.0
// The values of the network road: variants and record sets come back exactly as they went.
#include "appserver/red/CodecRed.h"
#include "platform/Exceptions.h"

#include "servidor_aplicacion.pb.h"

#include <gtest/gtest.h>

namespace {

// Columns are added in the order of the braces, so a column's place in the list is the index the
// tests later pass to the Append calls and to valores().
TRecordSet ConColumnas(std::initializer_list<TColumnInfo> columnas)
{
    TRecordSet rs;
    for (const TColumnInfo& c : columnas)
        rs.AddColumn(c);
    return rs;
}

// The same columns' types, nulls and stored bytes.
void ExpectIguales(const TRecordSet& vuelta, const TRecordSet& rs)
{
    // The counts come first because the loops run over the sizes of rs and index vuelta with them.
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_EQ(vuelta.RowCount(), rs.RowCount());
    ASSERT_EQ(vuelta.ColumnCount(), rs.ColumnCount());
    for (int c = 0; c < rs.ColumnCount(); ++c) {
        EXPECT_EQ(vuelta.Column(c).DataType, rs.Column(c).DataType);
        for (int r = 0; r < rs.RowCount(); ++r) {
            // Nulls are compared apart from the bytes, so a Null that came back as an empty text
            // is reported even if both give no bytes.
            ASSERT_EQ(vuelta.IsNull(r, c), rs.IsNull(r, c)) << r << "," << c;
            ASSERT_EQ(vuelta.AsBytes(r, c), rs.AsBytes(r, c)) << r << "," << c;
        }
    }
}

TEST(CodecRedTest, EveryVariantKindComesBackOfItsKindAndValue)
{
    struct Caso {
        const char* Nombre;
        Variant Valor;
    };
    // Several values would be damaged by a detour through another type: 9007199254740993 is 2^53 +
    // 1, which a double cannot hold, and 18446744073709551615 is 2^64 - 1, past any signed 64-bit
    // integer.
    const Caso casos[] = {
        {"empty", Variant()},
        {"null", Variant::Null()},
        {"smallint", Variant(int16_t(-340))},
        {"byte", Variant(uint8_t(200))},
        {"integer", Variant(-7)},
        {"int64", Variant(9007199254740993LL)},
        {"uint64", Variant(18446744073709551615ULL)},
        {"single", Variant(1.25f)},
        {"double", Variant(0.1)},
        {"currency", Variant::fromCurrencyScaled(123456789)},
        {"date", Variant::fromDate(45321.75)},
        {"boolean", Variant(true)},
        {"text", Variant(QString::fromUtf8("Ñandú €"))},
        {"array", VarArrayOf({170, Variant::Null(), VarArrayOf({"a", 2.5})})},
    };
    for (const Caso& c : casos) {
        zelmor::red::Valor v;
        CodecRed::EscribirValor(c.Valor, v);
        const Variant vuelta = CodecRed::LeerValor(v);
        // The kind is checked by itself, so the test does not depend on how Equals treats equal
        // values of different kinds.
        EXPECT_EQ(vuelta.kind(), c.Valor.kind()) << c.Nombre;
        EXPECT_TRUE(Variant::Equals(vuelta, c.Valor)) << c.Nombre;
    }
}

TEST(CodecRedTest, ARecordSetInSeveralChunksIsTheSameRecordSet)
{
    TRecordSet rs = ConColumnas({{"I", ftSmallint, 0},
                                 {"F", ftFloat, 0},
                                 {"D", ftDateTime, 0},
                                 {"T", ftString, 30},
                                 {"B", ftBlob, 0}});
    // The Nulls fall on different rows in each column: rows 0, 3, 6 and 9 of I, rows 0, 4 and 8 of
    // D, rows 0 and 5 of T. Chunks of three rows thus carry different mixtures of Nulls and
    // values.
    for (int r = 0; r < 10; ++r) {
        r % 3 == 0 ? rs.AppendNull(0) : rs.AppendInteger(0, r - 5);
        rs.AppendFloat(1, r / 3.0);
        r % 4 == 0 ? rs.AppendNull(2) : rs.AppendFloat(2, 45000 + r + 0.5);
        r % 5 == 0 ? rs.AppendNull(3) : rs.AppendText(3, QString::fromUtf8("fila ñ %1").arg(r));
        // 0xFF is never valid in UTF-8 and 0x00 would end a C string, so the bytes survive only if
        // they travel by length. Even rows store a length of 0, an empty value and not a Null.
        const char bytes[] = {char(0xFF), char(0x00), char(r)};
        rs.AppendUtf8(4, bytes, r % 2 ? 3 : 0);
        rs.EndRow();
    }
    CodecRed::TLectorTrozos lector;
    int trozos = 0;
    // Ten rows at three a chunk give 3, 3, 3 and 1, so the fourth call is the one that must arrive
    // marked as last.
    ASSERT_TRUE(CodecRed::EnviarTrozos(rs, 3, [&](const zelmor::red::Trozo& t, bool ultimo) {
        ++trozos;
        EXPECT_EQ(ultimo, trozos == 4);
        zelmor::red::Trozo copia;   // as the wire carries it
        EXPECT_TRUE(copia.ParseFromString(t.SerializeAsString()));
        lector.Agregar(copia);
        return true;
    }));
    EXPECT_EQ(trozos, 4);
    ExpectIguales(lector.Tomar(), rs);
}

TEST(CodecRedTest, LongTextsMakeShorterChunksWithinTheMessageLimit)
{
    TRecordSet rs;
    rs.AddColumn({"B", ftBlob, 0});
    // Each value is 716,800 bytes. Two make 1,433,600 and three 2,150,400, and the expected 2, 2,
    // 1 shows that the chunk closes before the third, long before the 4096 rows asked for.
    const QByteArray foto(700 * 1024, 'x');
    for (int r = 0; r < 5; ++r) {
        rs.AppendUtf8(0, foto.constData(), int(foto.size()));
        rs.EndRow();
    }
    std::vector<int> filas;
    CodecRed::EnviarTrozos(rs, 4096, [&](const zelmor::red::Trozo& t, bool) {
        filas.push_back(t.filas());
        EXPECT_LT(t.ByteSizeLong(), size_t(4) << 20);
        return true;
    });
    EXPECT_EQ(filas, (std::vector<int>{2, 2, 1}));
}

TEST(CodecRedTest, ATextColumnOfFewValuesTravelsEachValueOnceAndComesBackTheSame)
{
    TRecordSet rs = ConColumnas({{"Pocos", ftString, 20},
                                 {"Todos", ftString, 20},
                                 {"Nulos", ftString, 20},
                                 {"Foto", ftBlob, 0}});
    const char foto[] = {'a', '\0', char(0xFF)};
    for (int r = 0; r < 1000; ++r) {
        // The remainder of r by 4 picks the value: 0, 1 and 2 take the three texts, the empty one
        // among them, and 3 appends a Null. The column has three distinct texts however many rows
        // there are.
        const QString pocos[] = {QString::fromUtf8("Nómina €"), QString(), QStringLiteral("x")};
        r % 4 == 3 ? rs.AppendNull(0) : rs.AppendText(0, pocos[r % 4]);
        rs.AppendText(1, QStringLiteral("v%1").arg(r));
        rs.AppendNull(2);
        rs.AppendUtf8(3, foto, r % 2 ? 3 : 0);
        rs.EndRow();
    }
    zelmor::red::Trozo trozo;
    // 4096 is above the 1000 rows, so the one chunk holds the whole set and its counts can be
    // checked directly.
    ASSERT_TRUE(CodecRed::UnTrozo(rs, 4096, trozo));
    EXPECT_EQ(trozo.valores(0).largos_size(), 3);   // "Nómina €", "" and "x", once each
    // One byte for each row, the 250 Null rows included.
    EXPECT_EQ(trozo.valores(0).indices().size(), 1000u);
    EXPECT_TRUE(trozo.valores(1).indices().empty());   // a thousand values: each as it is
    EXPECT_EQ(trozo.valores(3).largos_size(), 2);
    CodecRed::TLectorTrozos lector;
    lector.Agregar(trozo);
    ExpectIguales(lector.Tomar(), rs);

    // A place past the values is a malformed message, not a read beyond them.
    zelmor::red::Trozo malo = trozo;
    (*malo.mutable_valores(0)->mutable_indices())[0] = char(3);
    // The three values have places 0 to 2, so 3 is the first one outside. A new reader is used so
    // that nothing read from the good chunk takes part.
    CodecRed::TLectorTrozos otro;
    EXPECT_THROW(otro.Agregar(malo), EDatabaseError);
}

TEST(CodecRedTest, AChunkWhoseValuesDoNotMatchItsRowsIsRefused)
{
    TRecordSet rs;
    rs.AddColumn({"T", ftString, 10});
    rs.AppendText(0, QStringLiteral("abc"));
    rs.EndRow();
    zelmor::red::Trozo trozo;
    // One row under a limit of 10 makes a single chunk. It is copied out of the callback to serve
    // as the sound original for every case.
    CodecRed::EnviarTrozos(rs, 10, [&](const zelmor::red::Trozo& t, bool) {
        trozo = t;
        return true;
    });
    struct Caso {
        const char* Nombre;
        std::function<void(zelmor::red::Trozo&)> Estropear;
    };
    // The sound chunk holds one row, one column and the three bytes of "abc". Each case breaks one
    // of these agreements on a fresh copy, so the damage does not add up from case to case.
    const Caso casos[] = {
        {"more rows than values", [](auto& t) { t.set_filas(2); }},
        {"text bytes short", [](auto& t) { t.mutable_valores(0)->set_textos("a"); }},
        {"a column missing", [](auto& t) { t.clear_valores(); }},
    };
    for (const Caso& c : casos) {
        zelmor::red::Trozo malo = trozo;
        c.Estropear(malo);
        CodecRed::TLectorTrozos lector;
        EXPECT_THROW(lector.Agregar(malo), EDatabaseError) << c.Nombre;
    }
}

}   // namespace

// SPDX-License-Identifier: Apache-2.0
#include "suite/session/WideString.h"

#include <gtest/gtest.h>

#include <cstring>

#include <ostream>

namespace {

// Checks the memory layout of a WideString and its conversion from and to QString. The variable
// points at UTF-16 units, with their length in bytes stored in the four bytes before them and a
// zero unit after them. The tests release what they hold with SysFreeString, and null must read as
// an empty string.
struct WideCase {
    const char* name;
    QString text;
};

void PrintTo(const WideCase& c, std::ostream* os)
{
    *os << c.name;
}

class WideStringRoundTrip : public testing::TestWithParam<WideCase> {};

TEST_P(WideStringRoundTrip, BlockHoldsByteLengthUnitsAndTerminator)
{
    const QString& text = GetParam().text;
    WideString w = QStringToWideString(text);
    ASSERT_NE(w, nullptr);
    uint32_t prefix = 0;
    // Copied with memcpy, which reads the prefix without breaking the aliasing rules.
    std::memcpy(&prefix, reinterpret_cast<char*>(w) - sizeof(uint32_t), sizeof prefix);
    // Bytes here, units in the next check: "ZNmIbrax" gives 16 and 8.
    EXPECT_EQ(prefix, uint32_t(text.size() * 2));
    EXPECT_EQ(SysStringLen(w), uint32_t(text.size()));
    EXPECT_EQ(w[text.size()], u'\0');
    EXPECT_EQ(WideStringToQString(w), text);
    SysFreeString(w);
}

// SurrogatePair has four units for three characters. EmbeddedZero keeps its three units only if
// the length comes from the prefix and not from a search for the first zero.
INSTANTIATE_TEST_SUITE_P(
    Texts, WideStringRoundTrip,
    testing::Values(WideCase{"Empty", QString()}, WideCase{"Ascii", QStringLiteral("ZNmIbrax")},
                    WideCase{"Accents", QStringLiteral("GESTIÓN Y ADMÓN. Nómina")},
                    WideCase{"SurrogatePair", QString::fromUtf16(u"a\U0001F600b")},
                    WideCase{"EmbeddedZero", QString(QStringLiteral("a")) + QChar(0) + QStringLiteral("b")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WideString, NullReadsAsEmpty)
{
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_TRUE(WideStringToQString(nullptr).isEmpty());
    EXPECT_TRUE(WideCharToQString(nullptr).isEmpty());
    SysFreeString(nullptr);   // ignored
}

TEST(WideString, AllocWithoutUnitsGivesZeros)
{
    WideString w = SysAllocStringLen(nullptr, 3);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(SysStringLen(w), 3u);
    EXPECT_EQ(w[0], u'\0');
    EXPECT_EQ(w[3], u'\0');
    SysFreeString(w);
}

TEST(WideString, LengthWhoseByteCountOverflowsIsRefused)
{
    // 0x80000000 units of two bytes are 2^32 bytes, which wraps to 0 in the 32-bit prefix.
    EXPECT_EQ(SysAllocStringLen(nullptr, 0x80000000u), nullptr);
}

TEST(WideString, AssignReplacesWhatTheVariableHeld)
{
    WideString w = QStringToWideString(QStringLiteral("old"));
    AssignWideString(&w, QStringLiteral("nuevo"));
    EXPECT_EQ(WideStringToQString(w), QStringLiteral("nuevo"));
    AssignWideString(&w, QString());
    EXPECT_EQ(SysStringLen(w), 0u);
    SysFreeString(w);
    AssignWideString(nullptr, QStringLiteral("x"));   // no variable: nothing to do
}

} // namespace

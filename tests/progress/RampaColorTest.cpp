// SPDX-License-Identifier: Apache-2.0
#include "progress/RampaColor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct RampCase {
    const char* name;
    int count;
    int completions;
    std::vector<TColor> colours;   // after each completion
};

void PrintTo(const RampCase& c, std::ostream* os) { *os << c.name; }

const RampCase kRamps[] = {
    {"four_items", 4, 4,
     {RGBColor(127, 255, 0), RGBColor(255, 255, 0), RGBColor(255, 127, 0), RGBColor(255, 0, 0)}},
    // Step 510: the only completion has ratio 1, so green drops straight to black.
    {"one_item", 1, 1, {RGBColor(0, 0, 0)}},
    // Odd counts never reach full red: the half-way point falls between two items.
    {"three_items", 3, 3, {RGBColor(170, 255, 0), RGBColor(170, 85, 0), RGBColor(170, 0, 0)}},
    {"completions_beyond_count", 2, 4,
     {RGBColor(255, 255, 0), RGBColor(255, 0, 0), RGBColor(255, 0, 0), RGBColor(255, 0, 0)}},
    // No items: no step, so the bar stays green instead of dividing by zero.
    {"zero_items_divide_by_zero", 0, 2, {RGBColor(0, 255, 0), RGBColor(0, 255, 0)}},
};

class ColourRamp : public testing::TestWithParam<RampCase> {};

TEST_P(ColourRamp, ColourAfterEachCompletion)
{
    const RampCase& c = GetParam();
    TRampaColor rampa;
    rampa.Iniciar(c.count);
    EXPECT_EQ(rampa.Color(), RGBColor(0, 255, 0));
    for (int i = 0; i < c.completions; ++i) {
        const int progreso = std::min(i + 1, c.count);   // what the gauge reads back
        rampa.Avanzar(progreso, c.count);
        EXPECT_EQ(rampa.Color(), c.colours[size_t(i)]) << "after completion " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(Ramps, ColourRamp, testing::ValuesIn(kRamps),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ColourRamp, StepIs510DividedByTheCount)
{
    EXPECT_DOUBLE_EQ(PasosDeColor(4), 127.5);
    EXPECT_DOUBLE_EQ(PasosDeColor(1), 510.0);
    EXPECT_DOUBLE_EQ(PasosDeColor(1000), 0.51);
}

TEST(ColourRamp, RestartsFromGreen)
{
    TRampaColor rampa;
    rampa.Iniciar(1);
    rampa.Avanzar(1, 1);
    rampa.Iniciar(10);
    EXPECT_EQ(rampa.Color(), RGBColor(0, 255, 0));
    EXPECT_DOUBLE_EQ(rampa.Pasos(), 51.0);
}

TEST(Colours, ComponentsTruncateAndKeepTheirLowEightBits)
{
    EXPECT_EQ(ColorDeComponentes(127.99, 0, 0), RGBColor(127, 0, 0));
    EXPECT_EQ(ColorDeComponentes(0, 0, 255), 0xFF0000);
    EXPECT_EQ(ColorDeComponentes(0, 255, 0), 0x00FF00);
    EXPECT_EQ(ColorDeComponentes(256, 0, 0), RGBColor(0, 0, 0));
    EXPECT_EQ(RojoDe(RGBColor(1, 2, 3)), 1);
    EXPECT_EQ(VerdeDe(RGBColor(1, 2, 3)), 2);
    EXPECT_EQ(AzulDe(RGBColor(1, 2, 3)), 3);
}

}  // namespace

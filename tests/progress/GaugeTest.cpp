// SPDX-License-Identifier: Apache-2.0
#include "progress/Gauge.h"

#include "platform/Exceptions.h"

#include <QEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <string>

namespace {

struct ClampCase {
    const char* name;
    int max;
    int progress;
    int expected;
    int percent;
};

void PrintTo(const ClampCase& c, std::ostream* os) { *os << c.name; }

const ClampCase kClamps[] = {
    {"inside", 10, 3, 3, 30},
    {"at_maximum", 10, 10, 10, 100},
    {"above_maximum", 10, 11, 10, 100},
    {"below_minimum", 10, -5, 0, 0},
    {"one_third_truncates", 3, 1, 1, 33},
    {"empty_range", 0, 5, 0, 0},
    {"largest_range", 2147483647, 2147483647, 2147483647, 100},
};

class GaugeClamp : public testing::TestWithParam<ClampCase> {};

TEST_P(GaugeClamp, ProgressReadsBackClamped)
{
    const ClampCase& c = GetParam();
    TGauge gauge;
    gauge.SetMaxValue(c.max);
    gauge.SetProgress(c.progress);
    EXPECT_EQ(gauge.Progress(), c.expected);
    EXPECT_EQ(gauge.MaxValue(), c.max);
    EXPECT_EQ(gauge.PercentDone(), c.percent);
}

INSTANTIATE_TEST_SUITE_P(Clamps, GaugeClamp, testing::ValuesIn(kClamps),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Gauge, LoweringTheMaximumClampsTheProgress)
{
    TGauge gauge;
    gauge.SetMaxValue(10);
    gauge.SetProgress(8);
    gauge.SetMaxValue(5);
    EXPECT_EQ(gauge.Progress(), 5);
}

TEST(Gauge, MaximumBelowMinimumIsOutOfRangeAndChangesNothing)
{
    TGauge gauge;
    gauge.SetMaxValue(10);
    gauge.SetProgress(4);
    try {
        gauge.SetMaxValue(-1);
        FAIL() << "no error";
    } catch (const ERangeError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Value must be between 0 and 2147483647"));
    }
    EXPECT_EQ(gauge.MaxValue(), 10);
    EXPECT_EQ(gauge.Progress(), 4);
}

TEST(Gauge, MinimumAboveMaximumIsOutOfRange)
{
    TGauge gauge;
    gauge.SetMaxValue(10);
    EXPECT_THROW(gauge.SetMinValue(11), ERangeError);
    EXPECT_EQ(gauge.MinValue(), 0);
    gauge.SetMinValue(10);   // equal is a valid, empty range
    EXPECT_EQ(gauge.Progress(), 10);
    EXPECT_EQ(gauge.PercentDone(), 0);
}

TEST(Gauge, DefaultsAndColour)
{
    TGauge gauge;
    EXPECT_EQ(gauge.MinValue(), 0);
    EXPECT_EQ(gauge.MaxValue(), 100);
    EXPECT_EQ(gauge.Progress(), 0);
    EXPECT_EQ(gauge.BackColor(), RGBColor(255, 255, 255));
    gauge.SetForeColor(RGBColor(0, 0, 255));
    EXPECT_EQ(gauge.ForeColor(), RGBColor(0, 0, 255));
}

}  // namespace

namespace {

class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// A long loop moves the bar once per item; only a new whole percentage or colour is worth a paint.
TEST(Gauge, RepaintsOnlyWhenThePercentageOrColourChanges)
{
    TGauge gauge;
    gauge.resize(100, 10);
    gauge.SetMaxValue(1000);
    gauge.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&gauge));
    PaintCounter counter;
    gauge.installEventFilter(&counter);
    for (int i = 1; i <= 9; ++i)
        gauge.SetProgress(i);   // still 0 %
    EXPECT_EQ(counter.paints, 0);
    gauge.SetProgress(10);      // 1 %
    EXPECT_EQ(counter.paints, 1);
    gauge.SetForeColor(RGBColor(255, 0, 0));
    EXPECT_EQ(counter.paints, 2);
    gauge.SetForeColor(RGBColor(255, 0, 0));   // unchanged
    EXPECT_EQ(counter.paints, 2);
}

// Regression: the percentage was drawn in the background's white over the filled part, hard to
// read on the red end of the ramp; each part now takes black or white as its colour asks.
TEST(Gauge, RegressionPercentageWasWhiteOnRed)
{
    struct {
        TColor fondo;
        TColor texto;
    } const casos[] = {
        {RGBColor(0, 255, 0), RGBColor(0, 0, 0)},         // start green
        {RGBColor(255, 255, 0), RGBColor(0, 0, 0)},       // yellow, half way
        {RGBColor(255, 0, 0), RGBColor(0, 0, 0)},         // red, the end of the ramp
        {RGBColor(0, 0, 0), RGBColor(255, 255, 255)},     // a run of one item
        {RGBColor(0, 0, 255), RGBColor(255, 255, 255)},   // finished blue
        {RGBColor(255, 255, 255), RGBColor(0, 0, 0)},     // the empty part
    };
    for (const auto& c : casos)
        EXPECT_EQ(ColorTextoSobre(c.fondo), c.texto) << std::hex << c.fondo;
}

}  // namespace

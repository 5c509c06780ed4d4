// SPDX-License-Identifier: Apache-2.0
// TGauge: a horizontal progress bar with an integer minimum, maximum and progress, a fore colour
// for the filled part on a white background, and the whole percentage done drawn in the middle.
// Progress is clamped into minimum..maximum; a maximum below the minimum (or a minimum above the
// maximum) is refused with ERangeError and leaves the gauge as it was. The bar repaints only
// when its whole percentage or its colour changes. User-interface thread only.
#pragma once

#include "progress/Colores.h"

#include <QWidget>

extern const QString SOutOfRange;   // "Value must be between %1 and %2"

class TGauge : public QWidget {
public:
    explicit TGauge(QWidget* parent = nullptr);

    int MinValue() const { return FMinValue; }
    int MaxValue() const { return FMaxValue; }
    int Progress() const { return FProgress; }
    TColor ForeColor() const { return FForeColor; }
    TColor BackColor() const { return FBackColor; }
    // Whole percent of the range done, 0 for an empty range.
    int PercentDone() const;

    void SetMinValue(int Value);
    void SetMaxValue(int Value);
    void SetProgress(int Value);
    void SetForeColor(TColor Value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // Applies a change of range or progress, repainting if the percentage moved.
    void Cambiar(int pMinValue, int pMaxValue, int pProgress);

    int FMinValue = 0;
    int FMaxValue = 100;
    int FProgress = 0;
    TColor FForeColor = RGBColor(0, 0, 0);
    TColor FBackColor = RGBColor(255, 255, 255);
};

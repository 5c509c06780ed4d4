// SPDX-License-Identifier: Apache-2.0
#include "progress/Gauge.h"

#include "platform/Exceptions.h"

#include <QPainter>

#include <algorithm>
#include <limits>

// The range setters check the order of the limits, then hand over to Cambiar, as SetProgress does
// directly; it stores the values and repaints if the percentage moved. Painting works out the fill
// and text afresh from the stored fields. SetForeColor repaints by itself, since a colour leaves
// the percentage unchanged.
const QString SOutOfRange = QStringLiteral("Value must be between %1 and %2");

TGauge::TGauge(QWidget* parent) : QWidget(parent) {}

int TGauge::PercentDone() const
{
    // Widened before subtracting: limits of -2000000000 and 2000000000 span 4000000000, more than
    // a 32-bit int holds.
    const qint64 rango = qint64(FMaxValue) - FMinValue;
    if (rango == 0)
        return 0;
    return int((qint64(FProgress) - FMinValue) * 100 / rango);
}

void TGauge::SetMinValue(int Value)
{
    if (Value > FMaxValue)
        throw ERangeError(SOutOfRange.arg(std::numeric_limits<int>::min()).arg(FMaxValue));
    Cambiar(Value, FMaxValue, FProgress);
}

void TGauge::SetMaxValue(int Value)
{
    if (Value < FMinValue)
        throw ERangeError(SOutOfRange.arg(FMinValue).arg(std::numeric_limits<int>::max()));
    Cambiar(FMinValue, Value, FProgress);
}

void TGauge::SetProgress(int Value)
{
    Cambiar(FMinValue, FMaxValue, Value);
}

void TGauge::SetForeColor(TColor Value)
{
    if (Value == FForeColor)
        return;
    FForeColor = Value;
    repaint();
}

void TGauge::Cambiar(int pMinValue, int pMaxValue, int pProgress)
{
    // Taken before the fields change, since PercentDone reads them.
    const int antes = PercentDone();
    FMinValue = pMinValue;
    FMaxValue = pMaxValue;
    // std::clamp needs ordered bounds, which the setters' checks ensure. Lowering the maximum from
    // 100 to 40 pulls a progress of 70 down to 40.
    FProgress = std::clamp(pProgress, FMinValue, FMaxValue);
    if (PercentDone() != antes)
        repaint();
}

void TGauge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AQColor(FBackColor));
    const qint64 rango = qint64(FMaxValue) - FMinValue;
    const int lleno = rango == 0 ? 0 : int((qint64(FProgress) - FMinValue) * width() / rango);
    const QRect relleno(0, 0, lleno, height());
    painter.fillRect(relleno, AQColor(FForeColor));
    // The percentage stays readable on both parts: on each, black or white as its colour asks
    // (white on a red fill was hard to read).
    const QString texto = QString::number(PercentDone()) + QLatin1Char('%');
    painter.setFont(font());
    painter.setPen(AQColor(ColorTextoSobre(FBackColor)));
    // The same centred text is drawn twice, clipped to each part in turn, so a digit crossing the
    // edge changes colour there.
    painter.setClipRect(rect().adjusted(lleno, 0, 0, 0));
    painter.drawText(rect(), Qt::AlignCenter, texto);
    painter.setPen(AQColor(ColorTextoSobre(FForeColor)));
    painter.setClipRect(relleno);
    painter.drawText(rect(), Qt::AlignCenter, texto);
}

// SPDX-License-Identifier: Apache-2.0
// Escala: the suite's form descriptions give their geometry in pixels at 96 pixels per inch for
// a font whose text height is 14 pixels. These functions scale that geometry by the logical dpi
// of the screen a widget is on and choose the font that keeps the proportions, so that a layout
// holds on any screen. Pure apart from reading the screen's dpi and the installed fonts.
// User-interface thread only (fonts need a QGuiApplication).
#pragma once

#include "suite/session/Export.h"

#include <QFont>
#include <QRect>
#include <QString>

class QWidget;

namespace Escala {

// The logical dpi of the widget's screen over 96 (1 without a screen).
ZSUITE_EXPORT double Factor(const QWidget* widget);
ZSUITE_EXPORT int Px(int pixeles, double factor);
ZSUITE_EXPORT QRect Px(const QRect& area, double factor);
ZSUITE_EXPORT QSize Px(const QSize& tamano, double factor);

// The largest size of `familia` whose text height (ascent plus descent) is at most
// `alturaTexto` pixels; never below 6 pixels.
ZSUITE_EXPORT QFont FuentePorAltura(const QString& familia, int alturaTexto);
// The font of the suite's forms: Arial (an Arial-metric font where Arial itself is missing) with
// a text height of 14 pixels at 96 dpi, scaled by `factor`.
ZSUITE_EXPORT QFont FuenteFormulario(double factor);
// "Arial" with the given character height (the em, as the descriptions' negative heights mean).
ZSUITE_EXPORT QFont FuentePixeles(int pixeles, double factor);

}  // namespace Escala

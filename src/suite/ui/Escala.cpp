// SPDX-License-Identifier: Apache-2.0
#include "suite/ui/Escala.h"

#include <QFontMetrics>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

const QString FamiliaSuite = QStringLiteral("Arial");
constexpr int AlturaTextoFormulario = 14;

}  // namespace

namespace Escala {

// A null widget counts as 96 dpi, and a dpi of zero or less gives 1; 120 dpi gives 1.25.
double Factor(const QWidget* widget)
{
    const int dpi = widget ? widget->logicalDpiY() : 96;
    return dpi > 0 ? dpi / 96.0 : 1.0;
}

// Halves round away from zero: 14 * 1.25 = 17.5 gives 18.
int Px(int pixeles, double factor) { return int(std::lround(pixeles * factor)); }

QRect Px(const QRect& area, double factor)
{
    return {Px(area.x(), factor), Px(area.y(), factor), Px(area.width(), factor),
            Px(area.height(), factor)};
}

QSize Px(const QSize& tamano, double factor)
{
    return {Px(tamano.width(), factor), Px(tamano.height(), factor)};
}

QFont FuentePorAltura(const QString& familia, int alturaTexto)
{
    QFont fuente(familia);
    fuente.setStyleHint(QFont::SansSerif);
    int tamano = 6;
    // The limit of four times the height ends the search for a font that never gets too tall; for
    // a height of 1 the loop does not run and 6 stands.
    for (int prueba = 6; prueba <= 4 * alturaTexto; ++prueba) {
        fuente.setPixelSize(prueba);
        if (QFontMetrics(fuente).height() > alturaTexto) break;
        tamano = prueba;
    }
    // The font still holds the last size tried, which may be the one that was too tall.
    fuente.setPixelSize(tamano);
    return fuente;
}

QFont FuenteFormulario(double factor)
{
    return FuentePorAltura(FamiliaSuite, Px(AlturaTextoFormulario, factor));
}

QFont FuentePixeles(int pixeles, double factor)
{
    QFont fuente(FamiliaSuite);
    fuente.setStyleHint(QFont::SansSerif);
    // Qt refuses pixel sizes of zero or less.
    fuente.setPixelSize(std::max(1, Px(pixeles, factor)));
    return fuente;
}

}  // namespace Escala

// SPDX-License-Identifier: Apache-2.0
#include "QtTestApp.h"

#include "platform/TraduccionesQt.h"
#include "suite/ui/Anclaje.h"
#include "suite/ui/Escala.h"
#include "suite/ui/FrmFormaProcesos.h"

#include <QDialog>
#include <QFontMetrics>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>

namespace {

// Checks the look of the process form: font and sizes that follow the DPI factor, anchored
// controls that follow their parent, the controls a fresh form hides, what stays usable during a
// run, and Qt's own texts in Spanish. The tests build real widgets, so they need the QApplication
// that QtTestApp.h sets up. Visibility is asked with isVisibleTo, which answers for a form that
// was never shown.
TEST(Escala, FormFontHasTheDescriptionsTextHeightScaledByDpi)
{
    for (const double factor : {1.0, 1.5, 2.0}) {
        const QFont fuente = Escala::FuenteFormulario(factor);
        const int altura = Escala::Px(14, factor);
        EXPECT_LE(QFontMetrics(fuente).height(), altura) << factor;
        // One pixel more must overflow the height, so the two checks together pin the largest size
        // that fits; at factor 1.5 the limit is 14 * 1.5 = 21.
        QFont mayor = fuente;
        mayor.setPixelSize(fuente.pixelSize() + 1);
        EXPECT_GT(QFontMetrics(mayor).height(), altura) << "not the largest that fits: " << factor;
    }
    // The width 73 * 1.5 is 109.5 and is expected as 110; the other three values come out whole.
    EXPECT_EQ(Escala::Px(QRect(16, 32, 73, 22), 1.5), QRect(24, 48, 110, 33));
}

TEST(TAnclaje, ControlsKeepTheirDistanceToTheAnchoredEdges)
{
    QWidget padre;
    auto* todo = new QWidget(&padre);
    todo->setGeometry(10, 20, 100, 50);  // anchored on every side
    auto* derecha = new QWidget(&padre);
    derecha->setGeometry(150, 5, 30, 10);  // anchored right only: moves
    TAnclaje anclaje(&padre, QSize(200, 100));
    anclaje.Anclar(todo, Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge);
    anclaje.Anclar(derecha, Qt::RightEdge | Qt::TopEdge);
    // The parent grows by 100 by 60. The control held on all sides takes that as size, the other
    // moves 100 to the right and keeps its width.
    padre.resize(300, 160);
    anclaje.Aplicar();
    EXPECT_EQ(todo->geometry(), QRect(10, 20, 200, 110));
    EXPECT_EQ(derecha->geometry(), QRect(250, 5, 30, 10));
    EXPECT_EQ(padre.minimumSize(), QSize(200, 100)) << "smaller, the scroll box scrolls";
}

TEST(TFrmFormaProcesos, FrameUsesTheFormFontAndShowsTheTitleInsteadOfAnEmptyMenu)
{
    TFrmFormaProcesos form;
    EXPECT_EQ(form.font().pixelSize(), Escala::FuenteFormulario(form.FactorEscala()).pixelSize());
    EXPECT_FALSE(form.MnMnuPrincipal->isVisibleTo(&form));
    EXPECT_FALSE(form.ProgressBar1->isVisibleTo(&form)) << "an idle bar looks broken";
    EXPECT_FALSE(form.BtnDetener->isVisibleTo(&form));
}

TEST(TFrmFormaProcesos, RunDisablesTheFormButNotTheWindowsItOwns)
{
    TFrmFormaProcesos form;
    // Qt disables all children of a disabled widget, owned windows included. Disabling the whole
    // form would therefore kill this button, so the scroll area and the accept panel are disabled
    // instead.
    auto* progreso = new QDialog(&form);  // as the progress window is
    auto* detener = new QPushButton(progreso);
    form.SetEnProceso(true);
    EXPECT_FALSE(form.ScBFrm->isEnabled());
    EXPECT_FALSE(form.PnlOkCancel->isEnabled());
    EXPECT_TRUE(detener->isEnabled());
    form.IniciarEspera(QStringLiteral("Consultando..."));
    EXPECT_TRUE(form.BtnDetener->isEnabled()) << "the form's own stop button stays live";
    form.TerminarEspera();
    form.SetEnProceso(false);
    EXPECT_TRUE(form.ScBFrm->isEnabled());
    EXPECT_TRUE(form.PnlOkCancel->isEnabled());
}

TEST(InstalarTraduccionesQt, QtsOwnTextsComeInSpanish)
{
    ASSERT_TRUE(InstalarTraduccionesQt()) << "qtbase_es.qm of qt6-translations-l10n";
    EXPECT_TRUE(InstalarTraduccionesQt()) << "a second call keeps the first";
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Ver en:"));
    EXPECT_NE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

}  // namespace

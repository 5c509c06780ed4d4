// SPDX-License-Identifier: Apache-2.0
#include "progress/UINFOP50.h"

#include "platform/Exceptions.h"
#include "progress/Gauge.h"
#include "suite/ui/FrmFormaProcesos.h"
#include "suite/ui/MessageBox.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Runs the progress window through whole processes and checks the labels, gauge and buttons a user
// would see. A run is Inicializar, then an announcement and a completion per item while
// ContinuarProceso holds, then Finalizar. The window takes the time from a function that reads the
// fixture's ahora_, so a test decides how long each step lasts by moving that value between calls.
// Controls are looked up by object name, which makes those names part of what the tests fix.
constexpr TDateTime kInicio = 45351.5;   // 2024-02-29 12:00
// One millisecond as a fraction of a day, the unit of TDateTime.
constexpr double kMs = 1.0 / MSecsPerDay;

class InfoP50 : public testing::Test {
protected:
    // The lambda reads ahora_ at each call, so a later change reaches the window without telling
    // it. Members are initialised in declaration order, so ahora_ and owner_ must stay declared
    // before frm_: the constructor gets the owner's pointer and may already ask for the time.
    InfoP50()
        : owner_(std::make_unique<QWidget>()),
          frm_(new TFrmInfoP50(owner_.get(), [this] { return ahora_; }))
    {
    }

    // A missing label is reported by name and read as empty text, so the test goes on to its other
    // checks instead of crashing on a null pointer.
    QString Texto(const char* nombre) const
    {
        auto* etiqueta = frm_->findChild<QLabel*>(QLatin1String(nombre));
        EXPECT_NE(etiqueta, nullptr) << nombre;
        return etiqueta ? etiqueta->text() : QString();
    }
    QPushButton* Boton(const char* nombre) const
    {
        return frm_->findChild<QPushButton*>(QLatin1String(nombre));
    }
    TGauge* Barra() const { return frm_->findChild<TGauge*>(QStringLiteral("GBarraDeAvance")); }
    // Looks up by the common base class, so the layout table can name panels, labels, buttons and
    // the gauge alike.
    QWidget* Control(const char* nombre) const
    {
        return frm_->findChild<QWidget*>(QLatin1String(nombre));
    }
    // The press and release are delivered before this returns, so the button's handler has run by
    // the next statement.
    void Clic(const char* nombre) { QTest::mouseClick(Boton(nombre), Qt::LeftButton); }
    // Moves only the clock. The window sees the new time when a later call makes it read the
    // clock, so a label does not change here.
    void Avanzar(qint64 ms) { ahora_ += double(ms) * kMs; }

    TDateTime ahora_ = kInicio;
    std::unique_ptr<QWidget> owner_;
    TFrmInfoP50* frm_;   // owned by owner_
};

TEST_F(InfoP50, CreationIsHiddenWithNamesInTheValueLabels)
{
    EXPECT_FALSE(frm_->isVisible());
    EXPECT_EQ(frm_->parent(), owner_.get());
    // The run flag starts false: a window that was never initialised tells its caller not to
    // continue.
    EXPECT_FALSE(frm_->ContinuarProceso());
    EXPECT_TRUE(frm_->VerDetalles());
    EXPECT_EQ(frm_->windowTitle(), QStringLiteral("Información del Proceso"));
    EXPECT_EQ(frm_->size(), QSize(507, 181));
    // Until a full Inicializar clears them, the value labels show their own object names.
    for (const char* nombre : {"LNombreItemActual", "LItemActual", "LMensajeDelProceso",
                               "LUltimoError", "LNumeroDeErroresProducidos", "LUltimoTiempo",
                               "LTiempoTranscurrido"})
        EXPECT_EQ(Texto(nombre), QLatin1String(nombre));
    EXPECT_TRUE(Boton("BSalir")->isEnabled());
    EXPECT_TRUE(Boton("BDetenerProceso")->isEnabled());
    EXPECT_EQ(Barra()->ForeColor(), RGBColor(0, 255, 0));
}

struct LayoutCase {
    const char* name;
    QRect area;   // an empty size: sized to its text, only the position is checked
    // A value label's caption: where this font is wider than the form's, the value starts 4
    // pixels after it (keeping its right edge) instead of touching it.
    const char* titulo = nullptr;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

// Positions are relative to each control's parent, which is why PSuperior1 starts at y 15 inside
// GBTiempos. The three bands stack without a gap: PSuperior ends at 89 where GBTiempos starts, and
// 89 + 60 = 149 is where PInferior starts.
const LayoutCase kLayout[] = {
    {"PSuperior", {0, 0, 507, 89}},
    {"LNombreItemActual", {8, 8, 331, 13}},
    {"LItemActual", {352, 8, 137, 13}},
    {"LMensaje", {8, 24, 0, 0}},
    {"LMensajeDelProceso", {120, 24, 377, 13}, "LMensaje"},
    {"LUltimo", {8, 40, 0, 0}},
    {"LUltimoError", {72, 40, 417, 25}, "LUltimo"},
    {"LErrores", {8, 72, 0, 0}},
    {"LNumeroDeErroresProducidos", {160, 72, 0, 0}, "LErrores"},
    {"GBTiempos", {0, 89, 507, 60}},
    {"PSuperior1", {2, 15, 503, 26}},
    {"LUltimoT", {5, -1, 0, 0}},
    {"LTmpTrn", {7, 12, 0, 0}},
    {"LUltimoTiempo", {144, 0, 129, 13}, "LUltimoT"},
    {"LTiempoTranscurrido", {144, 12, 137, 13}, "LTmpTrn"},
    {"PInferior1", {2, 41, 503, 17}},
    {"GBarraDeAvance", {4, 2, 493, 11}},
    {"PInferior", {0, 149, 507, 31}},
    {"SBVerDetalles", {194, 5, 95, 25}},
    {"BDetenerProceso", {294, 5, 131, 25}},
    {"BSalir", {430, 5, 75, 25}},
};

class InfoP50Layout : public InfoP50, public testing::WithParamInterface<LayoutCase> {};

TEST_P(InfoP50Layout, PositionAndSize)
{
    // A copy, because the expected rectangle may be moved below to suit the font in use.
    LayoutCase c = GetParam();
    QWidget* control = Control(c.name);
    ASSERT_NE(control, nullptr);
    if (c.titulo) {
        // QRect::right() is left + width - 1, so + 5 leaves four free pixels. A caption at 8 that
        // is 120 wide has right 127, and the value starts at 132. setLeft keeps the right edge:
        // LMensajeDelProceso ends at 496, so its width goes from 377 to 365.
        const int izquierda = Control(c.titulo)->geometry().right() + 5;
        if (c.area.left() < izquierda)
            c.area.setLeft(izquierda);
    }
    // An entry of size 0 x 0 still counts as empty after setLeft, since moving the left edge to
    // the right only makes its width negative. Its adjusted position is what gets compared.
    if (c.area.isEmpty())
        EXPECT_EQ(control->pos(), c.area.topLeft());
    else
        EXPECT_EQ(control->geometry(), c.area);
}

INSTANTIATE_TEST_SUITE_P(Controls, InfoP50Layout, testing::ValuesIn(kLayout),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(InfoP50, TextsOfTheForm)
{
    EXPECT_EQ(Texto("LMensaje"), QStringLiteral("Mensaje del Proceso:"));
    EXPECT_EQ(Texto("LUltimo"), QStringLiteral("Ultimo Error:"));
    EXPECT_EQ(Texto("LErrores"), QStringLiteral("Número de errores producidos:"));
    EXPECT_EQ(Texto("LUltimoT"), QStringLiteral("Ultimo tiempo Registrado:"));
    EXPECT_EQ(Texto("LTmpTrn"), QStringLiteral("Tiempo Transcurrido:"));
    EXPECT_EQ(frm_->findChild<QGroupBox*>(QStringLiteral("GBTiempos"))->title(),
              QStringLiteral(" Estadísticas "));
    EXPECT_EQ(Boton("SBVerDetalles")->text(), QStringLiteral("&Ver Detalles"));
    EXPECT_EQ(Boton("BDetenerProceso")->text(), QStringLiteral("Detener Proceso"));
    EXPECT_EQ(Boton("BSalir")->text(), QStringLiteral("&Salir"));
}

// Regression: the bar's 8-pixel font drew the percentage about 6 pixels high.
TEST_F(InfoP50, RegressionPercentageTextWasAboutSixPixelsHigh)
{
    // The tight rectangle measures the drawn glyphs, not the line height, which would include
    // space above and below them. It has to fit in the bar, 11 pixels high in the layout table.
    const QRect digitos = QFontMetrics(Barra()->font()).tightBoundingRect(QStringLiteral("100%"));
    EXPECT_GE(digitos.height(), 8);
    EXPECT_LE(digitos.height(), Barra()->height());
    EXPECT_TRUE(Barra()->font().bold());
}

TEST_F(InfoP50, FullInicializarPreparesTheRun)
{
    // With true, the call clears what an earlier run left, raises the run flag and shows the
    // window. The exit button is disabled and the stop button enabled, so during a run the way out
    // is to stop it.
    frm_->Inicializar(10, true);
    EXPECT_TRUE(frm_->isVisible());
    EXPECT_EQ(Texto("LItemActual"), QStringLiteral("0 de 10"));
    EXPECT_EQ(Texto("LNumeroDeErroresProducidos"), QStringLiteral("0"));
    EXPECT_EQ(Texto("LUltimoTiempo"), QStringLiteral("00m:00s:00ms"));
    EXPECT_EQ(Texto("LTiempoTranscurrido"), QStringLiteral("0h:00m:00s"));
    EXPECT_EQ(Texto("LMensajeDelProceso"), QString());
    EXPECT_EQ(Texto("LUltimoError"), QString());
    EXPECT_EQ(Texto("LNombreItemActual"), QString());
    EXPECT_EQ(Barra()->Progress(), 0);
    EXPECT_EQ(Barra()->MaxValue(), 10);
    EXPECT_EQ(Barra()->ForeColor(), RGBColor(0, 255, 0));
    EXPECT_TRUE(Boton("BDetenerProceso")->isEnabled());
    EXPECT_FALSE(Boton("BSalir")->isEnabled());
    EXPECT_TRUE(frm_->ContinuarProceso());
}

// An announcement without a number adds one to the counter, and one with a number sets it: 1, 2,
// then 7 and 9. A completion moves only the bar, so completing with 3 puts the gauge at 3 and
// leaves the counter at 9.
TEST_F(InfoP50, AnnouncementsMoveTheCounterAndCompletionsDoNot)
{
    frm_->Inicializar(10, true);
    frm_->NombreItemActual(QStringLiteral("A"));
    EXPECT_EQ(Texto("LItemActual"), QStringLiteral("1 de 10"));
    frm_->ItemActualTerminado();
    EXPECT_EQ(Texto("LItemActual"), QStringLiteral("1 de 10"));
    frm_->EmpleadoActual(41.6L, QStringLiteral("PEREZ"));
    EXPECT_EQ(Texto("LItemActual"), QStringLiteral("2 de 10"));
    EXPECT_EQ(Texto("LNombreItemActual"), QStringLiteral("42   PEREZ"));
    frm_->NombreItemActual(QStringLiteral("B"), 7);
    EXPECT_EQ(Texto("LItemActual"), QStringLiteral("7 de 10"));
    frm_->EmpleadoActual(0.0L, QStringLiteral("X"), 9);
    EXPECT_EQ(Texto("LItemActual"), QStringLiteral("9 de 10"));
    EXPECT_EQ(Texto("LNombreItemActual"), QStringLiteral("0   X"));
    frm_->EmpleadoActualTerminado(3);
    EXPECT_EQ(frm_->ItemActual(), 9);
    EXPECT_EQ(Barra()->Progress(), 3);
}

// Between refreshes the item's name stays the one shown, while the counter moves with the bar's
// whole percents (it once read "1 de 650413" beside a bar at 6%); the end shows the last of both.
TEST_F(InfoP50, ThrottledRefreshKeepsTheItemShownAndTheCounterWithTheBar)
{
    frm_->SetIntervaloRefresco(3600 * 1000);   // nothing is due again within the test
    frm_->Inicializar(1000, true);
    // Announces and completes items desde to hasta - 1. The counter is one ahead of the index in
    // the name: item C0 is number 1.
    const auto hacer = [&](int desde, int hasta) {
        for (int i = desde; i < hasta; ++i) {
            frm_->EmpleadoActual(0, QStringLiteral("C%1").arg(i));
            frm_->EmpleadoActualTerminado();
        }
    };
    // Five of 1000 is half a percent, so after the first announcement neither label is drawn
    // again.
    hacer(0, 5);   // below one percent
    EXPECT_EQ(Texto("LNombreItemActual"), QStringLiteral("0   C0"));
    EXPECT_EQ(Texto("LItemActual"), QStringLiteral("1 de 1000"));
    // The tenth completion makes 10 * 100 / 1000 = 1 percent and redraws the counter at 10. Items
    // 11 to 15 stay within that percent, so the text remains at 10.
    hacer(5, 15);  // the bar reached 1% at the tenth
    EXPECT_EQ(Texto("LNombreItemActual"), QStringLiteral("0   C0"));
    EXPECT_EQ(Texto("LItemActual"), QStringLiteral("10 de 1000"));
    // The real count and the gauge keep up with each item; just the texts lag behind.
    EXPECT_EQ(frm_->ItemActual(), 15);
    EXPECT_EQ(Barra()->Progress(), 15);
    // Finalizar draws what the throttle held back: count 15 and C14, the last name announced.
    frm_->Finalizar();
    EXPECT_EQ(Texto("LItemActual"), QStringLiteral("15 de 1000"));
    EXPECT_EQ(Texto("LNombreItemActual"), QStringLiteral("0   C14"));
}

// Regression: an announcement between two refreshes skipped the item label, so the error line
// named the item announced before it.
TEST_F(InfoP50, RegressionUltimoErrorNamedAStaleItemBetweenRefreshes)
{
    frm_->SetIntervaloRefresco(3600 * 1000);
    frm_->Inicializar(5, true);
    frm_->NombreItemActual(QStringLiteral("A"));
    frm_->ItemActualTerminado();
    // This name arrives before a refresh is due, so the label may still show A. UltimoError has to
    // bring the label up to date before it builds its text.
    frm_->NombreItemActual(QStringLiteral("B"));
    frm_->UltimoError(QStringLiteral("omitido"));
    EXPECT_EQ(Texto("LUltimoError"), QStringLiteral("B: omitido"));
    EXPECT_EQ(Texto("LNombreItemActual"), QStringLiteral("B"));
    frm_->ItemActualTerminado();
    // The 4 is the item's position, and the 7 is the identification shown in its name. The error
    // line uses the name, and ItemActual gives the position.
    frm_->EmpleadoActual(7, QStringLiteral("C"), 4);
    frm_->UltimoError(QStringLiteral("otro"));
    EXPECT_EQ(Texto("LUltimoError"), QStringLiteral("7   C: otro"));
    EXPECT_EQ(frm_->ItemActual(), 4);
    EXPECT_EQ(frm_->NumeroDeErroresProducidos(), 2);
}

// The calling order of a long process, with the clock moved between the calls.
TEST_F(InfoP50, RunInOrderShowsTimesProgressAndColours)
{
    // Four items make a colour step of 510 / 4 = 127.5. Red rises to 127 and 255 over the first
    // half, then green falls to 127 and 0; the fractions are cut.
    const TColor esperados[] = {RGBColor(127, 255, 0), RGBColor(255, 255, 0),
                                RGBColor(255, 127, 0), RGBColor(255, 0, 0)};
    frm_->Inicializar(4, true);
    frm_->MensajeDelProceso(QStringLiteral("Generando Interfaz Contable..."));
    EXPECT_EQ(Texto("LMensajeDelProceso"), QStringLiteral("Generando Interfaz Contable..."));
    Avanzar(250);   // before the first announcement: not part of the process time
    // The same condition a real caller uses: the flag is read before each item, so a stop takes
    // effect between items and not in the middle of one.
    for (int i = 0; i < 4 && frm_->ContinuarProceso(); ++i) {
        frm_->EmpleadoActual(0, QStringLiteral("CUENTA%1").arg(i + 1));
        Avanzar(65042);   // 1 min 5.042 s per item
        frm_->EmpleadoActualTerminado();
        EXPECT_EQ(Texto("LUltimoTiempo"), QStringLiteral("1m:5s:42ms"));
        EXPECT_EQ(Barra()->Progress(), i + 1);
        EXPECT_EQ(Barra()->ForeColor(), esperados[i]) << "item " << i + 1;
    }
    // 4 * 65042 ms = 260168 ms, which is 4 min 20.168 s; the label cuts the fraction. The next
    // second gives 4 min 21.168 s at Finalizar.
    EXPECT_EQ(Texto("LTiempoTranscurrido"), QStringLiteral("0h:04m:20s"));
    EXPECT_EQ(Texto("LItemActual"), QStringLiteral("4 de 4"));
    Avanzar(1000);
    frm_->Finalizar();
    EXPECT_EQ(Texto("LTiempoTranscurrido"), QStringLiteral("0h:04m:21s"));
    EXPECT_EQ(Texto("LMensajeDelProceso"), QStringLiteral("PROCESO TERMINADO"));
    // The extra second belongs to the whole process. Finalizar updates the elapsed time and leaves
    // the last item's time as its completion set it.
    EXPECT_EQ(Texto("LUltimoTiempo"), QStringLiteral("1m:5s:42ms"));
    // Blue marks the end of the run and is not on the ramp, whose last colour here was red.
    EXPECT_EQ(Barra()->ForeColor(), RGBColor(0, 0, 255));
    EXPECT_TRUE(Boton("BSalir")->isEnabled());
    EXPECT_FALSE(Boton("BDetenerProceso")->isEnabled());
    Clic("BSalir");
    EXPECT_FALSE(frm_->isVisible());
}

// With one item the only completion lands past the half-way point of the ramp. Green is taken down
// to 0 and red was never raised, hence black; Finalizar then sets its own colour whatever the ramp
// reached.
TEST_F(InfoP50, OneItemTurnsBlackThenBlue)
{
    frm_->Inicializar(1, true);
    frm_->NombreItemActual(QStringLiteral("A"));
    frm_->ItemActualTerminado();
    EXPECT_EQ(Barra()->ForeColor(), RGBColor(0, 0, 0));
    frm_->Finalizar();
    EXPECT_EQ(Barra()->ForeColor(), RGBColor(0, 0, 255));
}

TEST_F(InfoP50, CompletionsBeyondTheCountKeepTheBarFull)
{
    frm_->Inicializar(2, true);
    // Twice as many completions as the count: the gauge stops at its maximum of 2, and the colour,
    // which follows the gauge, stays at full red.
    for (int i = 0; i < 4; ++i) {
        frm_->NombreItemActual(QStringLiteral("A"));
        frm_->ItemActualTerminado();
    }
    EXPECT_EQ(Barra()->Progress(), 2);
    EXPECT_EQ(Barra()->ForeColor(), RGBColor(255, 0, 0));
}

TEST_F(InfoP50, UltimoErrorNamesTheItemAndCounts)
{
    frm_->Inicializar(3, true);
    frm_->NombreItemActual(QStringLiteral("A"));
    frm_->UltimoError(QStringLiteral("E"));
    EXPECT_EQ(Texto("LUltimoError"), QStringLiteral("A: E"));
    EXPECT_EQ(Texto("LNumeroDeErroresProducidos"), QStringLiteral("1"));
    // An empty message clears the error line and is not counted as an error, so the total remains
    // 1.
    frm_->UltimoError(QString());
    EXPECT_EQ(Texto("LUltimoError"), QString());
    EXPECT_EQ(frm_->NumeroDeErroresProducidos(), 1);
}

TEST_F(InfoP50, StopButtonClearsTheFlagAndFreezesTheMessage)
{
    frm_->Inicializar(3, true);
    Clic("BDetenerProceso");
    EXPECT_FALSE(frm_->ContinuarProceso());
    EXPECT_EQ(Texto("LMensajeDelProceso"), QStringLiteral("DETENIENDO EL PROCESO..."));
    // Once a stop is asked for, later messages are ignored, among them the closing text of
    // Finalizar. The user goes on seeing that the process was stopped and did not complete. The
    // buttons and the blue bar change as in a normal end.
    frm_->MensajeDelProceso(QStringLiteral("otro"));
    EXPECT_EQ(Texto("LMensajeDelProceso"), QStringLiteral("DETENIENDO EL PROCESO..."));
    frm_->Finalizar();
    EXPECT_EQ(Texto("LMensajeDelProceso"), QStringLiteral("DETENIENDO EL PROCESO..."));
    EXPECT_TRUE(Boton("BSalir")->isEnabled());
    EXPECT_EQ(Barra()->ForeColor(), RGBColor(0, 0, 255));
}

// The click is queued before the loop starts; it can only reach the window through the event
// processing of an announcement.
TEST_F(InfoP50, StopClickedDuringTheLoopEndsItAtTheNextItem)
{
    frm_->Inicializar(10, true);
    // frm_ is the timer's context object, so the pending click is dropped if the window is
    // destroyed first.
    QTimer::singleShot(0, frm_, [this] { Clic("BDetenerProceso"); });
    int procesados = 0;
    // The limit of 10 ends the loop even if the click never arrives, so the test would fail on the
    // count and not hang.
    while (frm_->ContinuarProceso() && procesados < 10) {
        frm_->NombreItemActual(QStringLiteral("item"));
        frm_->ItemActualTerminado();
        ++procesados;
    }
    // The flag is still true at the first check. The click is handled inside the first
    // announcement, that item is completed all the same, and the second check ends the loop.
    EXPECT_EQ(procesados, 1);
    EXPECT_FALSE(frm_->ContinuarProceso());
}

// Esc of a dialog would hide the window and its stop button with the run going on.
struct CierreCase {
    const char* nombre;
    bool conEsc;      // Esc, else the title bar's close
    bool respuesta;   // the answer to the question
};

class InfoP50Cierre : public InfoP50, public testing::WithParamInterface<CierreCase> {};

// Regression: closing from the title bar hid the window while the run went on with no stop
// left. During a run the title bar and Esc are the stop button behind a question; "yes" stops
// and the window goes at Finalizar, "no" changes nothing.
TEST_P(InfoP50Cierre, RegressionTitleBarCloseHidTheRunningWindowWithItsStop)
{
    const CierreCase& c = GetParam();
    // The test keeps its own reference to the recorder, to read the questions that the window
    // asked through it.
    auto mensajes = std::make_shared<TRecordingMessageBox>();
    const TMessageBoxScope alcance(mensajes);
    // Set before the window is closed, because the question is answered within the close itself.
    mensajes->ConfirmAnswer = c.respuesta;
    frm_->Inicializar(3, true);
    frm_->NombreItemActual(QStringLiteral("A"));
    if (c.conEsc)
        QTest::keyClick(frm_, Qt::Key_Escape);
    else
        frm_->close();
    // Compares the whole list, so a second question or another text would fail too.
    EXPECT_EQ(mensajes->Confirmations, QStringList{TFrmFormaProcesos::SMsgProcesoEnCurso});
    EXPECT_TRUE(frm_->isVisible()) << "the run is still going";
    // Yes acts as the stop button and clears the flag; no leaves the run as it was.
    EXPECT_EQ(frm_->ContinuarProceso(), !c.respuesta);
    frm_->Finalizar();
    // After a yes the close was only put off, so Finalizar carries it out. After a no the window
    // stays open with its results until the user leaves it.
    EXPECT_EQ(frm_->isVisible(), !c.respuesta);
    // Once the run is over Esc is the exit button, with no question.
    QTest::keyClick(frm_, Qt::Key_Escape);
    EXPECT_FALSE(frm_->isVisible());
    EXPECT_EQ(mensajes->Confirmations.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Caminos, InfoP50Cierre,
                         testing::Values(CierreCase{"TituloNo", false, false},
                                         CierreCase{"TituloSi", false, true},
                                         CierreCase{"EscNo", true, false},
                                         CierreCase{"EscSi", true, true}),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST_F(InfoP50, CloseWhileStoppingAsksNothingAndHidesAtTheEnd)
{
    auto mensajes = std::make_shared<TRecordingMessageBox>();
    const TMessageBoxScope alcance(mensajes);
    frm_->Inicializar(3, true);
    // The stop has already been requested, so there is nothing left to ask. The close is
    // remembered and takes effect at Finalizar, after the loop has ended.
    Clic("BDetenerProceso");
    QTest::keyClick(frm_, Qt::Key_Escape);
    EXPECT_TRUE(frm_->isVisible()) << "stopping: the loop still has to end";
    EXPECT_TRUE(mensajes->Confirmations.isEmpty());
    frm_->Finalizar();
    EXPECT_FALSE(frm_->isVisible());
}

TEST_F(InfoP50, ButtonsShowTheKeyboardFocus)
{
    frm_->Inicializar(3, true);
    // A widget has the keyboard focus only while its window is active, so without this line the
    // hasFocus check could fail for reasons unrelated to the button.
    QApplication::setActiveWindow(frm_);
    QPushButton* boton = Boton("SBVerDetalles");
    boton->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(boton->hasFocus());
    // Pictures the same button with and without focus. The test fixes no particular drawing, just
    // that the two differ.
    const QImage enfocado = boton->grab().toImage();
    frm_->setFocus();
    Boton("BDetenerProceso")->setFocus(Qt::TabFocusReason);
    EXPECT_NE(boton->grab().toImage(), enfocado) << "focus drawn on the flat button";
}

TEST_F(InfoP50, DetailsPressedTwiceRestoresTheHeights)
{
    frm_->Inicializar(3, true);
    auto* grupo = frm_->findChild<QGroupBox*>(QStringLiteral("GBTiempos"));
    Clic("SBVerDetalles");
    EXPECT_FALSE(frm_->VerDetalles());
    // The 115 pixels are the two hidden panels: PSuperior with 89 and PSuperior1 with 26. The
    // second is inside the group, so the group loses 26 as well and is left at 34. What lay below
    // moves up by the same amounts: PInferior1 from 41 to 15, and PInferior from 149 to 34.
    EXPECT_EQ(frm_->height(), 181 - 115);
    EXPECT_EQ(grupo->height(), 60 - 26);
    // isHidden tells that the panel itself was hidden, whereas isVisible would also be false
    // because of a hidden parent.
    EXPECT_TRUE(Control("PSuperior")->isHidden());
    EXPECT_TRUE(Control("PSuperior1")->isHidden());
    EXPECT_EQ(grupo->pos(), QPoint(0, 0));
    EXPECT_EQ(Control("PInferior1")->pos(), QPoint(2, 15));
    EXPECT_EQ(Control("PInferior")->pos(), QPoint(0, 34));
    Clic("SBVerDetalles");
    EXPECT_TRUE(frm_->VerDetalles());
    EXPECT_EQ(frm_->height(), 181);
    EXPECT_EQ(grupo->geometry(), QRect(0, 89, 507, 60));
    EXPECT_EQ(Control("PInferior1")->pos(), QPoint(2, 41));
    EXPECT_EQ(Control("PInferior")->pos(), QPoint(0, 149));
    EXPECT_FALSE(Control("PSuperior")->isHidden());
    EXPECT_EQ(Boton("SBVerDetalles")->text(), QStringLiteral("&Ver Detalles"));
}

TEST_F(InfoP50, NextStageKeepsErrorsTimesAndProcessStart)
{
    frm_->Inicializar(3, true);
    frm_->NombreItemActual(QStringLiteral("A"));
    frm_->UltimoError(QStringLiteral("E"));
    Avanzar(2000);
    frm_->ItemActualTerminado();
    // With false a new stage starts: the counter, the bar, its maximum and its colour are reset.
    // The errors, the last time and the start of the process carry over, so several stages read as
    // one process.
    frm_->Inicializar(5, false);
    EXPECT_EQ(Texto("LItemActual"), QStringLiteral("0 de 5"));
    EXPECT_EQ(Barra()->Progress(), 0);
    EXPECT_EQ(Barra()->MaxValue(), 5);
    EXPECT_EQ(Barra()->ForeColor(), RGBColor(0, 255, 0));
    EXPECT_EQ(Texto("LUltimoError"), QStringLiteral("A: E"));
    EXPECT_EQ(Texto("LNumeroDeErroresProducidos"), QStringLiteral("1"));
    EXPECT_EQ(Texto("LUltimoTiempo"), QStringLiteral("0m:2s:0ms"));
    EXPECT_FALSE(Boton("BSalir")->isEnabled());
    // This second falls between stages and still counts: 2 s of the first stage + 1 s = 3 s. Had
    // the second stage's announcement set a new start, the label would show 0 s.
    Avanzar(1000);
    frm_->NombreItemActual(QStringLiteral("B"));
    frm_->ItemActualTerminado();
    EXPECT_EQ(Texto("LTiempoTranscurrido"), QStringLiteral("0h:00m:03s"));   // from the first stage
}

TEST_F(InfoP50, FirstInicializarWithoutResetLeavesTheProcessStopped)
{
    // Without the reset the run flag is not raised, so the window treats the process as stopped.
    // That is why the message is ignored and the label keeps its object name.
    frm_->Inicializar(4, false);
    EXPECT_FALSE(frm_->ContinuarProceso());
    frm_->MensajeDelProceso(QStringLiteral("M"));
    EXPECT_EQ(Texto("LMensajeDelProceso"), QStringLiteral("LMensajeDelProceso"));
}

TEST_F(InfoP50, NegativeCountIsRefusedByTheGaugeAndTheWindowStaysHidden)
{
    // The order inside Inicializar shows here: the counter text and the run flag are set before
    // the gauge refuses the maximum, and the window would be shown after it. A caller that catches
    // the error therefore finds ContinuarProceso true.
    EXPECT_THROW(frm_->Inicializar(-1, true), ERangeError);
    EXPECT_FALSE(frm_->isVisible());
    // Steps before the gauge have run.
    EXPECT_EQ(Texto("LItemActual"), QStringLiteral("0 de -1"));
    EXPECT_TRUE(frm_->ContinuarProceso());
}

TEST_F(InfoP50, ContinuarProcesoIsWritable)
{
    // Uses the interface, as a process that knows nothing of the window would, so the caller can
    // end a run itself without the stop button.
    IInfoProceso& info = *frm_;
    info.Inicializar(2, true);
    info.SetContinuarProceso(false);
    EXPECT_FALSE(info.ContinuarProceso());
}

}  // namespace

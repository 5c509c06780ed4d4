// SPDX-License-Identifier: Apache-2.0
// The selection form as a keyboard user meets it, and the progress window's end under the end
// message: offscreen, on the fixture database.
#include "FormaPrueba.h"

#include "suite/ui/ZrFecha.h"

#include "../suite/ui/QtTestApp.h"

#include "interface/DNmIbrax.h"
#include "interface/UNmIbrax.h"
#include "platform/SysUtils.h"
#include "progress/UINFOP50.h"
#include "suite/ui/DBGrid.h"
#include "suite/ui/MessageBox.h"
#include "suite/ui/SaveDialog.h"
#include "suite/ui/ZRDBQbe.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <string>

namespace {

// The form shown and active, so that focus, Tab and shortcuts behave as on a screen.
class UNmIbraxTeclado : public testing::Test, protected TFormaPrueba {
protected:
    void SetUp() override
    {
        CrearForma();
        form->show();
        QApplication::setActiveWindow(form.get());
        FechasDeEnero();
    }

    QWidget* Foco() const { return QApplication::focusWidget(); }
    QString NombreDelFoco() const { return Foco() ? Foco()->objectName() : QString(); }
    void Enfocar(QWidget* w)
    {
        w->setFocus(Qt::OtherFocusReason);
        ASSERT_EQ(Foco(), w);
    }
    void Tecla(Qt::Key tecla, Qt::KeyboardModifiers mod = Qt::NoModifier)
    {
        QTest::keyClick(Foco(), tecla, mod);
    }
    // A key press whose event carries a text of its own (several characters, an accent).
    void Texto(QWidget* w, const QString& texto)
    {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, texto);
        QApplication::sendEvent(w, &press);
    }
    void Confirmar(QWidget* w, const QString& preedicion, const QString& confirmado)
    {
        QInputMethodEvent previo(preedicion, {});
        QApplication::sendEvent(w, &previo);
        QInputMethodEvent fin;
        fin.setCommitString(confirmado);
        QApplication::sendEvent(w, &fin);
    }
};

// Regression: the key filter saw only one-character key presses, so text that came another
// way (an input method's commit, a key event with several characters, a paste) went in whole.
TEST_F(UNmIbraxTeclado, RegressionDateEditsLetInTextThatCameOtherThanAsOneKeyPress)
{
    QLineEdit* edit = form->EdtFecInic;
    Enfocar(edit);
    edit->clear();
    Confirmar(edit, QStringLiteral("\u00b4"), QStringLiteral("\u00e1"));   // ´ then a
    EXPECT_EQ(edit->text(), QString());
    Confirmar(edit, QString(), QStringLiteral("1a"));
    EXPECT_EQ(edit->text(), QStringLiteral("1"));
    Texto(edit, QStringLiteral("7a"));
    EXPECT_EQ(edit->text(), QStringLiteral("17"));
    Texto(edit, QStringLiteral("\u00f1"));
    EXPECT_EQ(edit->text(), QStringLiteral("17"));
    QGuiApplication::clipboard()->setText(QStringLiteral(" /01x/2026 "));
    Tecla(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QStringLiteral("17/01/2026"));
    EXPECT_EQ(edit->cursorPosition(), edit->text().size());
    // The form's own texts (today, a picked date) stay whole.
    edit->setText(DateToStr(Date()));
    EXPECT_EQ(edit->text(), DateToStr(Date()));
}

// The filter is for typed characters: editing shortcuts pass.
TEST_F(UNmIbraxTeclado, EditingShortcutsPassTheDateFilter)
{
    QLineEdit* edit = form->EdtFecFina;
    Enfocar(edit);
    const QString fecha = edit->text();
    Tecla(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(edit->selectedText(), fecha);
    Tecla(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), fecha);
    Tecla(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QString());
    Tecla(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), fecha);
    Tecla(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit->text(), QString());
}

struct EnterCase {
    const char* name;
    const char* foco;   // object name of the focused control
    bool abierto;       // the movement query is open afterwards
    const char* error;  // the message the guard shows, if any
};

void PrintTo(const EnterCase& c, std::ostream* os) { *os << c.name; }

class UNmIbraxEnter : public UNmIbraxTeclado, public testing::WithParamInterface<EnterCase> {};

// Enter in a date edit runs the query; Enter on a focused button presses it.
TEST_P(UNmIbraxEnter, RunsTheCommandOfTheFocusedControl)
{
    const EnterCase& c = GetParam();
    if (QString::fromLatin1(c.foco) == QLatin1String("BtnLimpiar"))
        form->ZRDBQbe1->Consultar();
    Enfocar(form->findChild<QWidget*>(QLatin1String(c.foco)));
    Tecla(Qt::Key_Return);
    EXPECT_EQ(dtm->QryNmIbrax->Active(), c.abierto);
    if (c.abierto)
        EXPECT_EQ(form->LblNroRegistro->text(), QStringLiteral("Nro. de Registros: 11"));
    EXPECT_EQ(mensajes->Errors, c.error ? QStringList{QString::fromUtf8(c.error)} : QStringList());
}

INSTANTIATE_TEST_SUITE_P(
    Foco, UNmIbraxEnter,
    testing::Values(EnterCase{"StartDate", "EdtFecInic", true, nullptr},
                    EnterCase{"EndDate", "EdtFecFina", true, nullptr},
                    EnterCase{"Consultar", "BtnConsultar", true, nullptr},
                    EnterCase{"Limpiar", "BtnLimpiar", false, nullptr},
                    EnterCase{"Aceptar", "BitBtnAcepta", false,
                              "Debe seleccionar registros para procesar..."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UNmIbraxTeclado, EnterOnAnInvalidDateShowsTheErrorAndQueriesNothing)
{
    Enfocar(form->EdtFecInic);
    form->EdtFecInic->setText(QStringLiteral("31/31/2026"));
    Tecla(Qt::Key_Enter);
    EXPECT_FALSE(dtm->QryNmIbrax->Active());
    EXPECT_EQ(mensajes->Errors.size(), 1);
}

// Regression: an invisible stop (the scroll box) sat between the end date and Consultar, and
// Tab moved between the grid's cells instead of leaving it.
TEST_F(UNmIbraxTeclado, RegressionTabStoppedOnTheScrollBoxAndStayedInTheGrid)
{
    form->ZRDBQbe1->Consultar();
    Enfocar(form->EdtFecInic);
    QStringList orden;
    for (int i = 0; i < 6; ++i) {
        Tecla(Qt::Key_Tab);
        orden << NombreDelFoco();
    }
    EXPECT_EQ(orden, (QStringList{"EdtFecFina", "DBGrid1", "BitBtnAcepta", "BtnConsultar",
                                  "BtnLimpiar", "EdtFecInic"}))
        << "the window's order, top left first";
    Enfocar(form->DBGrid1);
    form->DBGrid1->setCurrentIndex(form->DBGrid1->model()->index(0, 0));
    Tecla(Qt::Key_Tab);
    EXPECT_EQ(NombreDelFoco(), QStringLiteral("BitBtnAcepta"));
    Tecla(Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(NombreDelFoco(), QStringLiteral("DBGrid1"));
}

// Regression: the query disables the form while it runs, which took the focus out of the date
// edit; after Enter the user typed into nothing.
TEST_F(UNmIbraxTeclado, RegressionFocusLeftTheDateEditDuringTheQuery)
{
    Enfocar(form->EdtFecFina);
    Tecla(Qt::Key_Return);
    EXPECT_TRUE(dtm->QryNmIbrax->Active());
    EXPECT_EQ(Foco(), form->EdtFecFina);
}

TEST_F(UNmIbraxTeclado, FirstFocusIsTheStartDate)
{
    QTest::qWait(10);
    EXPECT_EQ(QApplication::focusWidget(), form->EdtFecInic);
}

struct CalendarioCase {
    const char* nombre;
    Qt::Key tecla;
    Qt::KeyboardModifiers mod;
};

class UNmIbraxCalendario : public UNmIbraxTeclado,
                           public testing::WithParamInterface<CalendarioCase> {};

// The calendar from the keyboard, on the date of its edit.
TEST_P(UNmIbraxCalendario, OpensTheEditsCalendarOnItsDate)
{
    for (auto [edit, boton] : {std::pair{form->EdtFecInic, form->ZrFecInic},
                               std::pair{form->EdtFecFina, form->ZrFecFina}}) {
        Enfocar(edit);
        Tecla(GetParam().tecla, GetParam().mod);
        EXPECT_TRUE(boton->CalendarioVisible()) << edit->objectName().toStdString();
        TDateTime fecha = 0;
        ASSERT_TRUE(TryStrToDate(edit->text(), fecha));
        int a = 0, m = 0, d = 0;
        DecodeDate(fecha, a, m, d);
        EXPECT_EQ(boton->Calendario()->selectedDate(), QDate(a, m, d));
        boton->SeleccionarFecha(QDate(2026, 3, 15));
        EXPECT_EQ(edit->text(), DateToStr(EncodeDate(2026, 3, 15)));
    }
}

INSTANTIATE_TEST_SUITE_P(Teclas, UNmIbraxCalendario,
                         testing::Values(CalendarioCase{"F4", Qt::Key_F4, Qt::NoModifier},
                                         CalendarioCase{"AltAbajo", Qt::Key_Down, Qt::AltModifier}),
                         [](const auto& info) { return std::string(info.param.nombre); });

// Regression: DtsNmIbrax was the form's own; the grid shows the data module's.
TEST_F(UNmIbraxTeclado, RegressionGridBoundToADataSourceOfTheForm)
{
    EXPECT_EQ(form->DBGrid1->DataSource(), dtm->DtsNmIbrax);
    EXPECT_EQ(form->findChild<QObject*>(QStringLiteral("DtsNmIbrax")), nullptr);
}

// What the end message is shown over: the progress window, if one is on screen.
class TMensajeSobreVentana : public TRecordingMessageBox {
public:
    explicit TMensajeSobreVentana(QWidget* forma) : forma_(forma) {}
    void Information(QWidget* parent, const QString& message) override
    {
        Anotar();
        TRecordingMessageBox::Information(parent, message);
    }
    void Warning(QWidget* parent, const QString& message) override
    {
        Anotar();
        TRecordingMessageBox::Warning(parent, message);
    }
    QStringList Debajo;   // per message: the window's message label, or "" when none shows

private:
    void Anotar()
    {
        auto* ventana = forma_->findChild<TFrmInfoP50*>();
        auto* mensaje = ventana ? ventana->findChild<QLabel*>(QStringLiteral("LMensajeDelProceso"))
                                : nullptr;
        Debajo << (ventana && ventana->isVisible() && mensaje ? mensaje->text() : QString());
    }
    QWidget* forma_;
};

// Regression: a short run freed the progress window before the end message, so its final
// state ("PROCESO TERMINADO", the blue bar) only flashed; the message now sits over it, and
// the window goes with the message.
TEST_F(UNmIbraxTeclado, RegressionProgressWindowsFinalStateOnlyFlashed)
{
    auto sobre = std::make_shared<TMensajeSobreVentana>(form.get());
    TMessageBoxScope alcance{sobre};
    form->ZRDBQbe1->Consultar();
    dialogo->Answer = dir.filePath(QStringLiteral("salida.txt"));
    form->BitBtnAceptaClick();
    ASSERT_EQ(sobre->Debajo.size(), 1);
    EXPECT_EQ(sobre->Debajo[0], QStringLiteral("PROCESO TERMINADO"));
    EXPECT_EQ(form->findChild<TFrmInfoP50*>(), nullptr);
}

}  // namespace

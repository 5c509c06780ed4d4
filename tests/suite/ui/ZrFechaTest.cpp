// SPDX-License-Identifier: Apache-2.0
#include "QtTestApp.h"

#include "platform/Exceptions.h"

#include "platform/SysUtils.h"
#include "suite/ui/MessageBox.h"
#include "suite/ui/ZrFecha.h"

#include <QCalendarWidget>
#include <QTest>

namespace {

// Drives a date-picking button with mouse clicks, direct calls and signals emitted on its
// calendar, then checks its text, the selected day and the recorded errors. Each test gets a
// fresh, visible button and its own message recorder. Expected texts use the shared date
// conversion, so no date format is hard-coded.
QString Texto(const QDate& date)
{
    return DateToStr(QDateToDateTime(date));
}

class ZrFechaTest : public testing::Test {
protected:
    void SetUp() override { button.show(); }

    // Order matters: scope is built from messages, and reverse destruction removes the button
    // while both still exist.
    std::shared_ptr<TRecordingMessageBox> messages = std::make_shared<TRecordingMessageBox>();
    TMessageBoxScope scope{messages};
    TZrFecha button;
};

TEST_F(ZrFechaTest, UnknownUntilADateIsPicked)
{
    EXPECT_EQ(button.Fecha(), QStringLiteral("Unknown"));
    EXPECT_TRUE(button.autoRaise());
    EXPECT_FALSE(button.icon().isNull());
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_TRUE(button.CalendarioVisible());
    EXPECT_EQ(button.Fecha(), QStringLiteral("Unknown"));
}

TEST_F(ZrFechaTest, ClickEventFollowsThePickWithTheDate)
{
    QString seen;
    button.OnClick = [&](QObject* sender) {
        EXPECT_EQ(sender, &button);
        seen = button.Fecha();
    };
    QTest::mouseClick(&button, Qt::LeftButton);
    const QDate leapDay(2024, 2, 29);
    // Emitting the signal replaces clicking a day cell. The handler copies the text, so seen
    // matches only if the date was stored before OnClick ran.
    emit button.Calendario()->clicked(leapDay);
    EXPECT_EQ(seen, Texto(leapDay));
    EXPECT_EQ(button.Fecha(), Texto(leapDay));
    EXPECT_FALSE(button.CalendarioVisible());
}

TEST_F(ZrFechaTest, MouseDownMaySetTheDateTheCalendarOpensOn)
{
    const QDate monthEnd(2023, 1, 31);
    int downs = 0;
    button.OnMouseDown = [&](QObject*, Qt::MouseButton pressed, Qt::KeyboardModifiers, int, int) {
        ++downs;
        EXPECT_EQ(pressed, Qt::LeftButton);
        button.SetFecha(Texto(monthEnd));
    };
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(button.Calendario()->selectedDate(), monthEnd);
}

TEST_F(ZrFechaTest, TextThatIsNoDateOpensOnToday)
{
    // Neither day nor month can be 99, so this text fits no field order.
    button.SetFecha(QStringLiteral("99/99/9999"));
    button.MostrarCalendario();
    EXPECT_EQ(button.Calendario()->selectedDate(), QDate::currentDate());
    EXPECT_TRUE(messages->Errors.isEmpty());
}

TEST_F(ZrFechaTest, FailingClickHandlerIsReportedNotThrown)
{
    button.OnClick = [](QObject*) { throw Exception(QStringLiteral("Fecha final no válida.")); };
    button.MostrarCalendario();
    // Uses activated, not clicked, so this signal must reach OnClick too; the exception text must
    // be the sole recorded error.
    emit button.Calendario()->activated(QDate(2024, 12, 31));
    EXPECT_EQ(messages->Errors, QStringList{QStringLiteral("Fecha final no válida.")});
}

} // namespace

// SPDX-License-Identifier: Apache-2.0
#include "QtTestApp.h"

#include "suite/ui/EventGuard.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <stdexcept>

#include <ostream>

namespace {

// Pins down how Guard turns whatever a handler throws into a message box and a false result, so
// that no exception leaves a Qt slot. The fixture installs a recording message box through
// TMessageBoxScope; Guard reports to the box installed at that moment, and the tests read the
// recorded errors. The last two tests use scopes of their own, one with a box that itself throws
// and one with two nested scopes.
class EventGuardTest : public testing::Test {
protected:
    std::shared_ptr<TRecordingMessageBox> messages = std::make_shared<TRecordingMessageBox>();
    TMessageBoxScope scope{messages};
};

// One handler with the outcome expected of Guard; an empty errors list means that no message may
// be shown.
struct GuardCase {
    const char* name;
    std::function<void()> handler;
    // False for each handler that throws, the silent abort included, so a caller can still tell
    // that the work did not finish.
    bool ok;
    QStringList errors;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const GuardCase& c, std::ostream* os)
{
    *os << c.name;
}

class GuardCases : public EventGuardTest, public testing::WithParamInterface<GuardCase> {};

TEST_P(GuardCases, ExceptionBecomesItsMessage)
{
    EXPECT_EQ(Guard(nullptr, GetParam().handler), GetParam().ok);
    EXPECT_EQ(messages->Errors, GetParam().errors);
}

// EAbort gives false without a message. The thrown 42 has no text to show, so the fixed
// SUnknownException is expected in its place.
INSTANTIATE_TEST_SUITE_P(
    Handlers, GuardCases,
    testing::Values(
        GuardCase{"NoException", [] {}, true, {}},
        GuardCase{"PlatformException",
                  [] { throw EConvertError(QStringLiteral("'x' no es una fecha válida")); }, false,
                  {QStringLiteral("'x' no es una fecha válida")}},
        GuardCase{"SpanishMessage",
                  [] { throw Exception(QStringLiteral("Fecha inicial no válida.")); }, false,
                  {QStringLiteral("Fecha inicial no válida.")}},
        GuardCase{"AbortIsSilent", [] { throw EAbort(QStringLiteral("stop")); }, false, {}},
        GuardCase{"StandardException", [] { throw std::runtime_error("disk full"); }, false,
                  {QStringLiteral("disk full")}},
        GuardCase{"AnythingElse", [] { throw 42; }, false, {SUnknownException}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EventGuardTest, HandlerStopsWhereItThrew)
{
    int steps = 0;
    Guard(nullptr, [&] {
        ++steps;
        throw Exception(QStringLiteral("fallo"));
        ++steps;   // never reached
    });
    EXPECT_EQ(steps, 1);
}

TEST_F(EventGuardTest, ExceptionInAClickNeverReachesTheEventLoop)
{
    QPushButton button;
    button.setText(QStringLiteral("Aceptar"));
    // Guard sits inside the slot because Qt does not support exceptions that pass through its
    // event loop.
    QObject::connect(&button, &QPushButton::clicked, [&] {
        Guard(&button, [] { throw EDatabaseError(QStringLiteral("Servidor no disponible")); });
    });
    button.show();
    QTest::mouseClick(&button, Qt::LeftButton);
    // The second click shows that the first failure left the button and its connection working,
    // hence two equal messages.
    QTest::mouseClick(&button, Qt::LeftButton);
    EXPECT_EQ(messages->Errors, QStringList(2, QStringLiteral("Servidor no disponible")));
    EXPECT_EQ(button.text(), QStringLiteral("Aceptar"));
}

class ThrowingMessageBox : public TRecordingMessageBox {
public:
    void Error(QWidget*, const QString&) override { throw std::runtime_error("no screen"); }
};

TEST(EventGuard, MessageBoxThatThrowsIsSwallowed)
{
    TMessageBoxScope scope(std::make_shared<ThrowingMessageBox>());
    // Two exceptions arise here: the handler's own, then the one from Error while the first is
    // being reported. Guard must hold back both.
    EXPECT_FALSE(Guard(nullptr, [] { throw Exception(QStringLiteral("x")); }));
}

TEST(MessageBoxes, ScopePutsThePreviousBack)
{
    auto outer = std::make_shared<TRecordingMessageBox>();
    TMessageBoxScope a(outer);
    {
        auto inner = std::make_shared<TRecordingMessageBox>();
        TMessageBoxScope b(inner);
        MessageBoxes().Information(nullptr, QStringLiteral("uno"));
        EXPECT_EQ(inner->Informations, QStringList{QStringLiteral("uno")});
    }
    // The inner scope has ended, so this goes to outer, which must hold "dos" alone because "uno"
    // went to inner.
    MessageBoxes().Information(nullptr, QStringLiteral("dos"));
    EXPECT_EQ(outer->Informations, QStringList{QStringLiteral("dos")});
}

} // namespace

/*
 * Checks that EjecutarProtegido runs a handler and turns whatever it throws into a shown message,
 * letting nothing escape. The fixture swaps the process-wide reporter for one that collects
 * messages, and puts the old one back after each test.
 */
#include "progress/EventoProtegido.h"

#include "platform/Exceptions.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class EventGuard : public testing::Test {
protected:
    void SetUp() override
    {
        anterior_ = SetMostrarError([this](QWidget*, const QString& m) { mensajes_ << m; });
    }
    void TearDown() override { SetMostrarError(anterior_); }

    QStringList mensajes_;
    TMostrarError anterior_;
};

TEST_F(EventGuard, ShowsThePlatformMessageAndSwallowsTheException)
{
    EXPECT_NO_THROW(EjecutarProtegido(nullptr, [] { throw EConvertError("Fecha inicial no válida."); }));
    EXPECT_EQ(mensajes_, QStringList{QStringLiteral("Fecha inicial no válida.")});
}

TEST_F(EventGuard, StandardAndUnknownExceptionsAreShownToo)
{
    EjecutarProtegido(nullptr, [] { throw std::runtime_error("sin memoria"); });
    EjecutarProtegido(nullptr, [] { throw 42; });
    // An int carries no message, so for the second throw the text just has to be non-empty.
    ASSERT_EQ(mensajes_.size(), 2);
    EXPECT_EQ(mensajes_[0], QStringLiteral("sin memoria"));
    EXPECT_FALSE(mensajes_[1].isEmpty());
}

TEST_F(EventGuard, AHandlerThatSucceedsShowsNothing)
{
    bool corrio = false;
    EjecutarProtegido(nullptr, [&] { corrio = true; });
    EXPECT_TRUE(corrio);
    EXPECT_TRUE(mensajes_.isEmpty());
}

TEST_F(EventGuard, AFailingReporterDoesNotEscapeEither)
{
    // Replaces the fixture's reporter; anterior_ still holds the one from before SetUp, so
    // TearDown restores correctly.
    SetMostrarError([](QWidget*, const QString&) { throw std::runtime_error("x"); });
    EXPECT_NO_THROW(EjecutarProtegido(nullptr, [] { throw Exception("y"); }));
}

}  // namespace

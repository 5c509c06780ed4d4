// SPDX-License-Identifier: Apache-2.0
#include "QtTestApp.h"

#include "suite/session/Application.h"

#include <QPointer>
#include <QWidget>

namespace {

// Checks how the global Application object keeps windows and modules: it lists them in order of
// insertion, deletes them in reverse, and forgets those removed or deleted elsewhere. The tests
// share that one object, so each must leave its list empty and its tag at zero for the next.
TEST(TApplication, OwnsWindowsAndModulesAndReleasesLastFirst)
{
    QStringList order;
    auto* module = new QObject;
    auto* window = new QWidget;
    // The handlers write to a local list by reference, so both objects must be destroyed before
    // the test ends.
    QObject::connect(module, &QObject::destroyed, [&] { order << "module"; });
    QObject::connect(window, &QObject::destroyed, [&] { order << "window"; });
    Application.InsertComponent(module);
    Application.InsertComponent(window);

    // A module can have the application as its QObject parent, but a widget accepts only another
    // widget, so the window is held through the component list alone.
    EXPECT_EQ(module->parent(), &Application);
    EXPECT_EQ(window->parentWidget(), nullptr);   // a window stays top-level
    EXPECT_EQ(Application.Components(), (QList<QObject*>{module, window}));

    Application.ReleaseComponents();
    EXPECT_EQ(order, (QStringList{"window", "module"}));
    EXPECT_TRUE(Application.Components().isEmpty());
}

TEST(TApplication, ObjectDeletedElsewhereLeavesTheList)
{
    auto* window = new QWidget;
    Application.InsertComponent(window);
    delete window;
    EXPECT_TRUE(Application.Components().isEmpty());
    Application.ReleaseComponents();   // nothing left, nothing deleted twice
}

TEST(TApplication, RemoveGivesOwnershipBack)
{
    // Lives on the stack: if the application still owned it, a later release would delete an
    // object that was never allocated with new.
    QObject module;
    Application.InsertComponent(&module);
    Application.RemoveComponent(&module);
    EXPECT_EQ(module.parent(), nullptr);
    EXPECT_FALSE(Application.Owns(&module));
}

TEST(TApplication, TagCarriesTheCompanyCode)
{
    Application.SetTag(340);
    EXPECT_EQ(Application.Tag(), 340);
    Application.SetTag(-1);
    EXPECT_EQ(Application.Tag(), -1);
    // Puts the shared tag back for the tests that follow.
    Application.SetTag(0);
}

} // namespace

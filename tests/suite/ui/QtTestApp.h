// SPDX-License-Identifier: Apache-2.0
// One QApplication for a test binary that builds widgets (the shared test main makes none).
// Include it in every test file that needs one; the environment is registered once.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

class QtTestApp : public testing::Environment {
public:
    void SetUp() override
    {
        if (!QCoreApplication::instance())
            app_ = std::make_unique<QApplication>(argc_, argv_);
    }
    void TearDown() override { app_.reset(); }

    static void Register()
    {
        static bool registered = [] {
            testing::AddGlobalTestEnvironment(new QtTestApp);
            return true;
        }();
        (void)registered;
    }

private:
    int argc_ = 1;
    char name_[8] = "tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

// Registers the environment before main runs.
inline const bool kQtTestAppRegistered = (QtTestApp::Register(), true);

// SPDX-License-Identifier: Apache-2.0
// Test entry point shared by every test binary: a QCoreApplication-free start, so tests that
// need a QApplication create their own and the rest run without one.
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

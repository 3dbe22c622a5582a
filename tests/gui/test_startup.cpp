/*
 * Constructs the main window and checks its title without showing it.
 */
#include "Fish10.h"

#include <gtest/gtest.h>

TEST(MainWindow, Caption) {
    TForm1 window;
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Klevora Statistics 3.0"));
}

// The window tests run the real windows on Qt's offscreen platform, with the
// dialog layer answering instead of the user.

#include "application.h"
#include "dialogs.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    KlevoraApplication app(argc, argv);
    Dialogs::setTestMode(true);
    return RUN_ALL_TESTS();
}

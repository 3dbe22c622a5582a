// The windows on a real X server under a real window manager, which
// run_under_wm.sh has started; the dialog layer answers instead of the user.

#include "application.h"
#include "dialogs.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", QByteArray("xcb"));
    testing::InitGoogleTest(&argc, argv);
    KlevoraApplication app(argc, argv);
    Dialogs::setTestMode(true);
    return RUN_ALL_TESTS();
}

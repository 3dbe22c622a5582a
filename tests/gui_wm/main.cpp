// The windows on a real X server under a real window manager, which
// run_under_wm.sh has started; the dialog layer answers instead of the user.

#include "application.h"
#include "dialogs.h"
#include "remembered.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", QByteArray("xcb"));
    testing::InitGoogleTest(&argc, argv);
    KlevoraApplication app(argc, argv);
    // Window places the program remembers go to a folder of this run's own:
    // none of the user's moves the windows, and the tests move none of theirs.
    QTemporaryDir settings;
    if (!settings.isValid()) return 1;
    remembered::keepIn(settings.path());
    Dialogs::setTestMode(true);
    return RUN_ALL_TESTS();
}

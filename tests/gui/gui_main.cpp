// The window tests run the real windows on Qt's offscreen platform, with the
// dialog layer answering instead of the user.

#include "application.h"
#include "dialogs.h"
#include "remembered.h"

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Qt's offscreen screen is 800 by 600 unless told otherwise, smaller than
    // the main window; the windows are tested on a screen they fit.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen") {
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + KLEVORA_OFFSCREEN_SCREEN);
    }
    testing::InitGoogleTest(&argc, argv);
    KlevoraApplication app(argc, argv);
    // The remembered logs and window places of a test run go to a folder of
    // the run's own, never into the settings of whoever runs the tests.
    QTemporaryDir settings;
    if (!settings.isValid()) return 1;
    remembered::keepIn(settings.path());
    // Each test starts as a first run: nothing remembered from another test.
    struct ForgetSettings : testing::EmptyTestEventListener {
        void OnTestStart(const testing::TestInfo&) override { QSettings().clear(); }
    };
    testing::UnitTest::GetInstance()->listeners().Append(new ForgetSettings);
    Dialogs::setTestMode(true);
    return RUN_ALL_TESTS();
}

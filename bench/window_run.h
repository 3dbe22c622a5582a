#pragma once

#include "Fish10.h"
#include "dialogs.h"
#include "remembered.h"
#include "text.h"

#include <QAction>
#include <QApplication>
#include <QTemporaryDir>

#include <ctime>
#include <filesystem>
#include <iostream>

namespace bench {

// The processor seconds this process has spent since start.
inline double cpuSince(std::clock_t start) {
    return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

// One window benchmark's process: the dialog layer answering instead of the
// player, what the program remembers kept apart from the user's (a run opens
// logs, which would fill the user's recent logs), and the main window shown.
class WindowRun {
public:
    WindowRun() {
        Dialogs::setTestMode(true);
        window.show();
        QApplication::processEvents();
    }

    // Queues log for «Открыть» and chooses the menu item, as the player does.
    void chooseOpen(const std::filesystem::path& log) {
        Dialogs::queueFile(kl::qt::fromPath(log));
        window.findChild<QAction*>(QStringLiteral("Open"))->trigger();
    }

    // Opens log and lets the window settle; false, said on the error
    // stream, when no catch was loaded.
    bool open(const std::filesystem::path& log) {
        chooseOpen(log);
        QApplication::processEvents();
        if (window.loadedLog().catches().rowCount() > 0) return true;
        std::cerr << "the log did not load\n";
        return false;
    }

private:
    // Before the window, which reads its place from there as it is built.
    struct KeptApart {
        QTemporaryDir folder;
        KeptApart() { remembered::keepIn(folder.path()); }
    } settings_;

public:
    TForm1 window;
};

}  // namespace bench

/*
 * Picks the log to open from the arguments, or the last one opened, and leaves the opening to a
 * zero-delay timer on the window.
 */
#include "command_line_open.h"

#include "Fish10.h"
#include "app_state.h"
#include "command_line.h"

#include <QPointer>
#include <QTimer>

void openLogFromCommandLine(TForm1& window, const QStringList& arguments) {
    const QString log = logFileFromArguments(arguments, appState().workingFolder);
    if (log.isEmpty()) return;
    // The path is captured by value because the arguments may be gone when the timer fires.
    QTimer::singleShot(0, &window, [target = QPointer<TForm1>(&window), log] {
        if (target) target->OpenFile(log);
    });
}

void openLogAtStart(TForm1& window, const QStringList& arguments) {
    if (!logFileFromArguments(arguments, appState().workingFolder).isEmpty()) {
        openLogFromCommandLine(window, arguments);
        return;
    }
    QTimer::singleShot(0, &window, [target = QPointer<TForm1>(&window)] {
        if (target) target->OpenLastLog();
    });
}

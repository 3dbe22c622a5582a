/*
 * Turns the program's arguments into at most one queued call on the main window; the entry points
 * differ in what happens when no log is named: nothing, or the last log.
 */
#include "command_line_open.h"

#include "Fish10.h"
#include "app_state.h"
#include "command_line.h"

#include <QPointer>
#include <QTimer>

namespace {

void openSoon(TForm1& window, const QString& log) {
    // The lambda holds its own copy of the path, because the caller's string may be gone when the
    // timer fires.
    QTimer::singleShot(0, &window, [target = QPointer<TForm1>(&window), log] {
        if (target) target->OpenFile(log);
    });
}

}  // namespace

void openLogFromCommandLine(TForm1& window, const QStringList& arguments) {
    const QString log = logFileFromArguments(arguments, appState().workingFolder);
    if (!log.isEmpty()) openSoon(window, log);
}

void openLogAtStart(TForm1& window, const QStringList& arguments) {
    openAtStart(window, logFileFromArguments(arguments, appState().workingFolder));
}

void openAtStart(TForm1& window, const QString& log) {
    if (!log.isEmpty()) {
        openSoon(window, log);
        return;
    }
    QTimer::singleShot(0, &window, [target = QPointer<TForm1>(&window)] {
        if (target) target->OpenLastLog();
    });
}

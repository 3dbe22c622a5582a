#pragma once

#include <QString>
#include <QStringList>

class TForm1;

// `klevora-stats PATH`: opens the log as if it had been chosen in the open
// dialog, as soon as the event loop runs, so that its notices and error
// reports stand over the main window as the dialog's do. No path, nothing.
void openLogFromCommandLine(TForm1& window, const QStringList& arguments);

// At start: the log named on the command line, or else the log opened last
// when it is still there (TForm1::OpenLastLog), once the event loop runs.
void openLogAtStart(TForm1& window, const QStringList& arguments);
// The same for a log already taken from the command line (an absolute
// path, or empty for none).
void openAtStart(TForm1& window, const QString& log);

#pragma once

#include <QString>
#include <QStringList>

// What `klevora-stats [--documents] [--] [LOG]` asks for.
struct CommandLine {
    enum class Action {
        Run,     // start the window
        Help,    // the usage text on standard output, success
        Refuse,  // the usage text on standard error, failure
    };
    Action action = Action::Run;
    // The log to open at start, as an absolute path written with the
    // system's own separators; empty when none is named.
    QString log;
    // Notes and workbooks go to the player's documents (documentsFolder).
    bool documents = false;
    // Why a command line is refused, one line to put above the usage text.
    QString problem;
    // An option of no meaning here, which the toolkit may yet take as its
    // own (-platform, -style, …) once it has started.
    bool unknownOption = false;
};

// arguments[0] is the program. A relative log is taken from workingFolder.
CommandLine parseCommandLine(const QStringList& arguments, const QString& workingFolder);

// The log named on the command line, as parseCommandLine gives it; an empty
// text when none is named or the command line is refused. The toolkit's own
// options are gone by then.
QString logFileFromArguments(const QStringList& arguments, const QString& workingFolder);

// The short Russian usage text, ending in a line break.
QString usageText();

// The exit status of a run that only answered its command line.
constexpr int kUsageRefused = 2;

// «Документы/Klevora Statistics»: the player's documents folder with a folder
// of the program's own in it, made when missing; an empty text when there is
// no documents folder or it cannot be made.
QString documentsFolder();

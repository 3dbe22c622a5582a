// The composition root: the one place that knows every layer. It sits above
// the windows (src/ui), which sit above start-up and the dialog layer
// (src/app), which sit above the core; nothing below includes what is above.

#include "Fish10.h"
#include "app_state.h"
#include "application.h"
#include "command_line.h"
#include "command_line_open.h"
#include "console.h"
#include "dialogs.h"
#include "start_report.h"

#include <memory>

namespace {

QStringList rawArguments(int argc, char** argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

bool wantsNoWindow(const CommandLine& line) { return line.action != CommandLine::Action::Run; }

int exitStatus(const CommandLine& line) { return line.action == CommandLine::Action::Help ? 0 : kUsageRefused; }

QString answerText(const CommandLine& line) {
    return line.problem.isEmpty() ? usageText() : line.problem + u'\n' + usageText();
}

bool printAnswer(const CommandLine& line) {
    return writeToConsole(line.action == CommandLine::Action::Help ? ConsoleStream::Output : ConsoleStream::Error,
                          answerText(line));
}

}  // namespace

int main(int argc, char** argv) {
    // Before the toolkit starts, so that the usage text needs no display.
    // An option unknown here may be the toolkit's own, which it takes out
    // of the arguments once started: only then is such a line refused.
    const CommandLine early = parseCommandLine(rawArguments(argc, argv), {});
    const bool answerNow = early.action == CommandLine::Action::Help ||
                           (early.action == CommandLine::Action::Refuse && !early.unknownOption);
    if (answerNow && printAnswer(early)) return exitStatus(early);

    KlevoraApplication app(argc, argv);
    // A relative log is named from the folder the program was started in,
    // whichever folder it then works in.
    const CommandLine line = parseCommandLine(QCoreApplication::arguments(), appState().workingFolder);
    if (wantsNoWindow(line)) {
        // A Windows program started from no console has only a box to say it in.
        if (!printAnswer(line)) Dialogs::notice(nullptr, answerText(line));
        return exitStatus(line);
    }
    if (line.documents) {
        const QString documents = documentsFolder();
        if (!documents.isEmpty()) {
            appState().workingFolder = documents;
        } else {
            writeToConsole(ConsoleStream::Error,
                           QStringLiteral("klevora-stats: папку «Документы/Klevora Statistics» создать не удалось; "
                                          "заметки и книги рекордов остаются в папке запуска.\n"));
        }
    }
    // Without its main window the program has nothing to offer: an error
    // while building it is reported and ends the run.
    std::unique_ptr<TForm1> window;
    try {
        window = std::make_unique<TForm1>();
    } catch (...) {
        reportCurrentException();
        return 1;
    }
    window->show();
    openAtStart(*window, line.log);
    reportStartWhenAsked(*window, [shown = window.get()] { return shown->isLoading(); });
    return app.exec();
}

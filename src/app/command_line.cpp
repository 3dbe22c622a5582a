/*
 * Turns the program's arguments into a CommandLine. One pass gathers the options and a single log
 * name; whether to run, help or refuse is settled only after it, so help wins from either side of
 * a mistake. The log's path is filled in just for a run that goes ahead. The usage text and the
 * folder under the user's documents are made independently of the parsing.
 */
#include "command_line.h"

#include <QDir>
#include <QStandardPaths>

CommandLine parseCommandLine(const QStringList& arguments, const QString& workingFolder) {
    CommandLine line;
    // The first problem stays: for "--bad a b" the message is about "--bad", and the second name
    // adds nothing.
    const auto refuse = [&line](const QString& problem) {
        if (line.action == CommandLine::Action::Refuse) return;
        line.action = CommandLine::Action::Refuse;
        line.problem = problem;
    };
    QString named;
    bool help = false;
    bool onlyNames = false;
    for (qsizetype at = 1; at < arguments.size(); ++at) {
        const QString& argument = arguments[at];
        // A lone "-" is refused as an unknown option, unless "--" came before it.
        if (!onlyNames && argument.startsWith(u'-')) {
            if (argument == QStringLiteral("--")) {
                // What follows is a log's name, even one that starts with a dash.
                onlyNames = true;
            } else if (argument == QStringLiteral("--help") || argument == QStringLiteral("-h")) {
                help = true;
            } else if (argument == QStringLiteral("--documents")) {
                line.documents = true;
            } else {
                line.unknownOption = true;
                refuse(QStringLiteral("Неизвестный параметр «%1».").arg(argument));
            }
            continue;
        }
        // An empty argument names nothing, as a desktop's empty %f does.
        if (argument.isEmpty()) continue;
        if (!named.isEmpty()) {
            refuse(QStringLiteral("Можно назвать только один журнал."));
            continue;
        }
        named = argument;
    }
    // Asked for help, the user gets it, whatever else the line holds.
    if (help) {
        // This overrides a refusal, but unknownOption and documents keep what the pass set.
        line.action = CommandLine::Action::Help;
        line.problem.clear();
    }
    if (line.action == CommandLine::Action::Run && !named.isEmpty()) {
        // From /home/u/game, "../logs/a.txt" becomes /home/u/logs/a.txt; an absolute name ignores
        // the folder. Nothing here checks that the file exists.
        line.log = QDir::toNativeSeparators(QDir::cleanPath(QDir(workingFolder).absoluteFilePath(named)));
    }
    return line;
}

QString logFileFromArguments(const QStringList& arguments, const QString& workingFolder) {
    return parseCommandLine(arguments, workingFolder).log;
}

QString usageText() {
    return QStringLiteral(
        "Использование: klevora-stats [--documents] [--] [ЖУРНАЛ]\n"
        "Статистика улова по журналу игры Klevora 3.0 (Fishlog.txt).\n"
        "\n"
        "  ЖУРНАЛ       журнал, который открыть при запуске; без него открывается\n"
        "               журнал, открытый последним\n"
        "  --documents  хранить заметки по рыбам и книги рекордов в папке\n"
        "               «Документы/Klevora Statistics», а не в папке запуска\n"
        "  -h, --help   показать эту справку и выйти\n"
        "  --           дальше только имя журнала, даже если оно начинается с «-»\n");
}

QString documentsFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty()) return {};
    const QString folder = QDir(documents).filePath(QStringLiteral("Klevora Statistics"));
    // mkpath also succeeds when the folder already exists, so only a failure to create it gives
    // the empty result here.
    if (!QDir().mkpath(folder)) return {};
    return QDir::toNativeSeparators(QDir::cleanPath(folder));
}

// What every command does with its whole command line and its output.

#include "cli_runner.h"

#include "../xls_read_back.h"

#include <gtest/gtest.h>

#include <filesystem>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

const char* const kLog = "Щука:700:Мотыль:Озеро:Берег:01.01.2024:05-10:3\n";

#ifndef _WIN32
// Enough catch lines that their output cannot all sit in a pipe's buffer.
std::string bigLog() {
    std::string log;
    for (int i = 0; i < 20000; ++i) log += "Щука:" + std::to_string(100 + i) + ":Мотыль:Озеро:Берег:01.01.2024:05-10:3\n";
    return log;
}

struct ShellRun {
    int exitCode = -1;
    std::string err;
};

// Runs fishlog with standard output sent where the shell text says.
ShellRun runWithOutput(const std::vector<std::string>& args, const std::string& redirection) {
    const TempFolder capture("fishlog-shell");
    const std::string err = capture.path("err");
    std::string command = shellQuote(FISHLOG_EXE);
    for (const auto& arg : args) command += " " + shellQuote(arg);
    command += " </dev/null 2>" + shellQuote(err) + redirection;
    const int status = std::system(command.c_str());
    ShellRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = readBytes(err);
    return run;
}

// Runs fishlog writing into a pipe whose reader has gone before it starts:
// its very first write fails, however little it has to say.
ShellRun runIntoClosedPipe(const std::vector<std::string>& args) {
    const TempFolder capture("fishlog-pipe");
    const std::string err = capture.path("err");
    int ends[2];
    if (::pipe(ends) != 0) return {};
    ::close(ends[0]);
    std::vector<std::string> argv = {FISHLOG_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (std::string& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        const int input = ::open("/dev/null", O_RDONLY);
        const int errors = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (input < 0 || errors < 0 || ::dup2(input, 0) < 0 || ::dup2(ends[1], 1) < 0 || ::dup2(errors, 2) < 0) {
            ::_exit(126);
        }
        ::execv(pointers[0], pointers.data());
        ::_exit(127);
    }
    ::close(ends[1]);
    ShellRun run;
    int status = 0;
    if (child > 0 && ::waitpid(child, &status, 0) == child) {
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    run.err = readBytes(err);
    return run;
}

#endif

}  // namespace

TEST(FishlogCommandLine, EveryArgumentIsCheckedBeforeAnythingIsRead) {
    TempFolder folder;
    // The log does not exist: a command that read it before checking its
    // command line would say "Файл не открывается." and exit 1.
    const std::string log = folder.path("нет/Fishlog.txt");
    const std::string book = folder.path("out.xls");
    const std::string dir = folder.path();
    struct Case {
        std::vector<std::string> args;
        std::string named;  // what the message must name
    };
    const Case cases[] = {
        {{"summary", "--bogus", log}, "--bogus"},
        {{"summary", log, "-x"}, "-x"},
        {{"summary", "--help"}, "--help"},
        {{"select", log, "-x"}, "-x"},
        {{"select", log, "--species=Щука"}, "--species=Щука"},
        {{"select", "--help", log}, "--help"},
        {{"bait", log, "--species", "Щука", "-v"}, "-v"},
        {{"bait", "--help"}, "--help"},
        {{"records", log, book, "--bogus"}, "--bogus"},
        {{"records", "-q", log, book}, "-q"},
        {{"records", log, "-"}, "'-'"},
        {{"records", log, "-книга.xls"}, "-книга.xls"},
        {{"records", "--help"}, "--help"},
        {{"find", "--help"}, "--help"},
        {{"find", dir, "--help"}, "--help"},
        {{"find", "-r", dir}, "-r"},
        {{"find", "-"}, "'-'"},
        {{"find", dir, "-name"}, "-name"},
        {{"--bogus"}, "--bogus"},
        {{"--help", "extra"}, "extra"},
        {{"--help", "select"}, "select"},
        {{"-h", "--bogus"}, "--bogus"},
        {{"help", "find"}, "find"},
    };
    for (const Case& c : cases) {
        const CliResult r = runFishlog(c.args);
        const std::string what = c.args[0] + " " + c.named;
        EXPECT_EQ(r.exitCode, 2) << what << ": " << r.err;
        EXPECT_EQ(r.out, "") << what;
        EXPECT_EQ(splitLines(r.err).size(), 1u) << what << ": " << r.err;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << what << ": " << r.err;
        EXPECT_FALSE(std::filesystem::exists(book)) << what;
    }
}

// A Windows console shows fishlog's own output in Russian, but a program fed
// through a pipe writes the UTF-8 bytes in the console's OEM page: the help
// names the switch, the same help on every system.
TEST(FishlogCommandLine, HelpSaysHowToReadRussianThroughAPipeInAWindowsConsole) {
    const CliResult help = runFishlog({"--help"});
    EXPECT_EQ(help.exitCode, 0) << help.err;
    EXPECT_NE(help.out.find("В консоли Windows"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("chcp 65001"), std::string::npos) << help.out;
}

TEST(FishlogCommandLine, ALoneDashIsALogNotAnOption) {
    // Standard input is empty here: each command does what it does with an
    // empty log file, exactly.
    TempFolder folder;
    const std::string empty = folder.write("empty.txt", "");
    const std::vector<std::string> cases[] = {
        {"summary", "-"},
        {"select", "-", "--species", "Щука"},
        {"bait", "-", "--bait", "Мотыль"},
        {"chart", "-", "--by", "hour"},
    };
    for (std::vector<std::string> args : cases) {
        const CliResult fromInput = runFishlog(args);
        args[1] = empty;
        const CliResult fromFile = runFishlog(args);
        ASSERT_EQ(fromFile.exitCode, 0) << args[0] << ": " << fromFile.err;
        EXPECT_EQ(fromInput.exitCode, 0) << args[0] << ": " << fromInput.err;
        EXPECT_EQ(fromInput.out, fromFile.out) << args[0];
        EXPECT_EQ(fromInput.err, fromFile.err) << args[0];
    }
}

TEST(FishlogCommandLine, AnOptionsValueIsNeverEmptyNorLikeAnOption) {
    // Run in a folder that holds only the log: a value taken for a file name
    // would leave a file there.
    TempFolder folder;
    folder.write("Fishlog.txt", kLog);
    struct Command {
        std::vector<std::string> args;  // a whole command line that runs
        std::vector<std::pair<std::string, std::vector<std::string>>> options;  // each with good values
    };
    const std::vector<std::pair<std::string, std::vector<std::string>>> criteria = {
        {"--species", {"Щука"}},  {"--bait", {"Мотыль"}},    {"--base", {"Озеро"}},
        {"--location", {"6.Островки"}}, {"--weight", {"1", "900"}}, {"--time", {"1", "23"}},
        {"--depth", {"1", "10"}},
    };
    auto withOutput = criteria;
    withOutput.push_back({"--output", {"out.txt"}});
    auto withBy = criteria;
    withBy.push_back({"--by", {"hour"}});
    const Command commands[] = {
        {{"select", "Fishlog.txt"}, withOutput},
        {{"chart", "Fishlog.txt"}, withBy},
        {{"bait", "Fishlog.txt"}, {{"--species", {"Щука"}}, {"--bait", {"Мотыль"}}}},
        {{"records", "Fishlog.txt", "out.xls"}, {{"--player", {"Игрок"}}}},
    };
    // What each bad value must be called in the message.
    const std::pair<std::string, std::string> badValues[] = {
        {"-x", "'-x'"}, {"--bogus", "'--bogus'"}, {"-", "'-'"}, {"-1", "'-1'"}, {"", "пустое значение"},
    };
    for (const Command& command : commands) {
        for (const auto& [option, good] : command.options) {
            for (std::size_t position = 0; position < good.size(); ++position) {
                for (const auto& [bad, named] : badValues) {
                    std::vector<std::string> args = command.args;
                    args.push_back(option);
                    for (std::size_t k = 0; k < good.size(); ++k) args.push_back(k == position ? bad : good[k]);
                    // chart needs its kind; bait one criterion: both are given after the bad value.
                    if (command.args[0] == "chart" && option != "--by") args.insert(args.end(), {"--by", "hour"});
                    const std::string what = command.args[0] + " " + option + " #" + std::to_string(position) +
                                             " '" + bad + "'";
                    const CliResult r = runFishlog(args, folder.path());
                    EXPECT_EQ(r.exitCode, 2) << what << ": " << r.err;
                    EXPECT_EQ(r.out, "") << what;
                    EXPECT_EQ(splitLines(r.err).size(), 1u) << what << ": " << r.err;
                    EXPECT_NE(r.err.find(option), std::string::npos) << what << ": " << r.err;
                    EXPECT_NE(r.err.find(named), std::string::npos) << what << ": " << r.err;
                    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.root()), {}), 1) << what;
                }
            }
        }
    }
    // records' workbook argument is no option, but no more a name when empty.
    const CliResult emptyBook = runFishlog({"records", "Fishlog.txt", ""}, folder.path());
    EXPECT_EQ(emptyBook.exitCode, 2) << emptyBook.err;
    EXPECT_EQ(splitLines(emptyBook.err).size(), 1u) << emptyBook.err;
}

#ifndef _WIN32
// /dev/full, closed pipes and the shell are POSIX.
TEST(FishlogCommandLine, OutputThatCannotBeWrittenIsAnError) {
    TempFolder folder;
    const std::string log = folder.write("Игрок/Fishlog.txt", kLog);
    const std::string big = folder.write("big/Fishlog.txt", bigLog());
    // The last line: select's count lines on standard error may come before it.
    const auto lastLine = [](const std::string& err) {
        const auto lines = splitLines(err);
        return lines.empty() ? std::string() : lines.back();
    };
    const std::string expected = "fishlog: не удаётся записать стандартный вывод";
    if (std::filesystem::exists("/dev/full")) {
        const std::vector<std::string> cases[] = {
            {"--help"},
            {"summary", log},
            {"select", log, "--species", "Щука"},
            {"bait", log, "--species", "Щука"},
            {"find", folder.path()},
        };
        for (const auto& args : cases) {
            const ShellRun run = runWithOutput(args, " >/dev/full");
            EXPECT_EQ(run.exitCode, 1) << args[0];
            EXPECT_EQ(lastLine(run.err), expected) << args[0] << ": " << run.err;
        }
    }
    // A reader that went away: the writer is told so by the failed write, and
    // is not killed silently by the signal.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"select", big, "--species", "Щука"}, {"summary", log}, {"--help"}}) {
        const ShellRun run = runIntoClosedPipe(args);
        EXPECT_EQ(run.exitCode, 1) << args[0];
        EXPECT_EQ(lastLine(run.err), expected) << args[0] << ": " << run.err;
    }
}
#endif

TEST(FishlogRecords, PlayerComesFromTheLogsWholePath) {
    TempFolder folder;
    folder.write("Игрок/Fishlog.txt", kLog);
    std::filesystem::create_directories(folder / "Игрок/sub");
    const std::string book = folder.path("out.xls");
    struct Case {
        std::string workDir;
        std::string log;
    };
    const Case cases[] = {
        {"Игрок", "./Fishlog.txt"},
        {"Игрок", "././Fishlog.txt"},
        {"Игрок/sub", "../Fishlog.txt"},
        {"Игрок", "sub/../Fishlog.txt"},
        {"Игрок/sub", ".././Fishlog.txt"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(book);
        const CliResult r = runFishlog({"records", c.log, book}, folder.path(c.workDir));
        ASSERT_EQ(r.exitCode, 0) << c.log << ": " << r.err;
#ifdef _WIN32
        // No workbook reader under Windows: the name's UTF-16 text among the workbook's strings.
        const std::string name16("\x18\x04\x33\x04\x40\x04\x3E\x04\x3A\x04", 10);
        EXPECT_NE(readBytes(book).find(name16), std::string::npos) << c.workDir << " " << c.log;
#else
        EXPECT_EQ(readXlsBack(book).starting("cell 0 1 "), std::vector<std::string>{"cell 0 1 text \"Игрок\""})
            << c.workDir << " " << c.log;
#endif
    }
}

TEST(FishlogRecords, ARefusedSaveSaysWhatTheWindowSays) {
    TempFolder folder;
    const std::string log = folder.write("Игрок/Fishlog.txt", kLog);
    // Not even root makes a file under a regular file.
    const std::string plain = folder.write("plain.txt", "text");
    const std::string targets[] = {plain + "/out.xls", folder.path("нет/out.xls")};
    for (const std::string& target : targets) {
        const CliResult r = runFishlog({"records", log, target});
        EXPECT_EQ(r.exitCode, 1) << target;
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "Не забудьте сохранить сделанные изменения !\n") << target;
    }
    EXPECT_EQ(readBytes(plain), "text");
}

TEST(CliFind, AFolderThatIsNoneIsAnError) {
    TempFolder folder;
    const std::string plain = folder.write("Fishlog.txt", "");
    for (const std::string& target : {folder.path("нет"), folder.path("нет") + "/", plain}) {
        const CliResult r = runFishlog({"find", target});
        EXPECT_EQ(r.exitCode, 1) << target;
        EXPECT_EQ(r.out, "") << target;
        EXPECT_EQ(splitLines(r.err).size(), 1u) << target << ": " << r.err;
        EXPECT_NE(r.err.find(target), std::string::npos) << r.err;
    }
}

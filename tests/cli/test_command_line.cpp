// What every command does with its whole command line and its output.

#include "cli_runner.h"

#include "../xls_read_back.h"

#include <gtest/gtest.h>

#include <filesystem>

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
ShellRun runWithOutput(const std::vector<std::string>& args, const std::string& redirection, bool pipeToExitedReader) {
    const TempFolder capture("fishlog-shell");
    const std::string err = capture.path("err");
    const std::string code = capture.path("code");
    std::string command = shellQuote(FISHLOG_EXE);
    for (const auto& arg : args) command += " " + shellQuote(arg);
    command += " </dev/null 2>" + shellQuote(err) + redirection;
    // The reader of a pipe that has already gone: `true` reads nothing.
    if (pipeToExitedReader) command = "(" + command + "; echo $? >" + shellQuote(code) + ") | true";
    const int status = std::system(command.c_str());
    ShellRun run;
    if (pipeToExitedReader) {
        const std::string text = readBytes(code);
        run.exitCode = text.empty() ? -1 : std::stoi(text);
    } else {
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

TEST(FishlogCommandLine, ALoneDashIsALogNotAnOption) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"summary", "-"}, {"select", "-", "--species", "Щука"}, {"bait", "-", "--bait", "Мотыль"}}) {
        const CliResult r = runFishlog(args);
        EXPECT_NE(r.exitCode, 2) << args[0] << ": " << r.err;
        EXPECT_EQ(r.err.find("неизвестный параметр"), std::string::npos) << args[0] << ": " << r.err;
    }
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
            const ShellRun run = runWithOutput(args, " >/dev/full", false);
            EXPECT_EQ(run.exitCode, 1) << args[0];
            EXPECT_EQ(lastLine(run.err), expected) << args[0] << ": " << run.err;
        }
    }
    // A reader that went away: the writer is told so by the failed write, and
    // is not killed silently by the signal.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"select", big, "--species", "Щука"}, {"summary", big}}) {
        const ShellRun run = runWithOutput(args, "", true);
        if (args[0] == "summary") {
            // Its few lines fit in the pipe's buffer: they may well be written.
            EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 1) << run.exitCode;
            continue;
        }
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

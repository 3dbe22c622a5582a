// The window program's command line, run as a user runs it from a shell.

#include "../cli/cli_runner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string kUsageStart = "Использование: klevora-stats [--documents] [--] [ЖУРНАЛ]\n";

// The program with nothing of a desktop around it: no display, no platform
// named, so that any window it tried to open would fail the run.
CliResult runWithoutDisplay(const std::vector<std::string>& args) {
    std::vector<std::string> command = {"-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "QT_QPA_PLATFORM",
                                        KLEVORA_STATS_EXE};
    command.insert(command.end(), args.begin(), args.end());
    return runProgram("env", command);
}

// A whole start, offscreen, in folder home: the program shows its window,
// writes what it shows to the report and closes.
CliResult runToReport(const TempFolder& home, const std::vector<std::string>& args, const std::string& workDir) {
    std::vector<std::string> command = {"HOME=" + home.path(),
                                        "XDG_CONFIG_HOME=" + home.path("config"),
                                        "QT_QPA_PLATFORM=offscreen",
                                        "KLEVORA_START_REPORT=" + home.path("report.txt"),
                                        "timeout",
                                        "120",
                                        KLEVORA_STATS_EXE};
    command.insert(command.end(), args.begin(), args.end());
    return runProgram("env", command, workDir);
}

}  // namespace

TEST(ProgramCommandLine, HelpPrintsTheUsageAndOpensNoWindow) {
    for (const char* option : {"--help", "-h"}) {
        const CliResult result = runWithoutDisplay({option});
        EXPECT_EQ(result.exitCode, 0) << option;
        EXPECT_EQ(result.out.rfind(kUsageStart, 0), 0u) << option << ": " << result.out;
        EXPECT_NE(result.out.find("--documents"), std::string::npos) << option;
        EXPECT_EQ(result.err, "") << option;
    }
    // Never taken for a log of that name.
    const CliResult named = runWithoutDisplay({"--documents", "--help"});
    EXPECT_EQ(named.exitCode, 0);
    EXPECT_EQ(named.out.find("Файл не открывается"), std::string::npos);
}

TEST(ProgramCommandLine, ARefusedLineGetsTheUsageOnStandardError) {
    const TempFolder folder("klevora-args");
    const struct {
        std::vector<std::string> args;
        std::string problem;
    } cases[] = {
        {{"a/Fishlog.txt", "b/Fishlog.txt"}, "Можно назвать только один журнал.\n"},
        {{"--documents", "a/Fishlog.txt", "--", "b/Fishlog.txt"}, "Можно назвать только один журнал.\n"},
        {{"--verbose"}, "Неизвестный параметр «--verbose».\n"},
        {{"-x", "Fishlog.txt"}, "Неизвестный параметр «-x».\n"},
    };
    for (const auto& c : cases) {
        // An option of no meaning to the program may be the toolkit's, which
        // only a started toolkit can tell: those runs have a platform.
        std::vector<std::string> command = {"QT_QPA_PLATFORM=offscreen", "XDG_CONFIG_HOME=" + folder.path("config"),
                                            KLEVORA_STATS_EXE};
        command.insert(command.end(), c.args.begin(), c.args.end());
        const CliResult result = runProgram("env", command, folder.path());
        EXPECT_EQ(result.exitCode, 2) << c.problem;
        EXPECT_EQ(result.out, "") << c.problem;
        const std::size_t at = result.err.find(c.problem + kUsageStart);
        EXPECT_NE(at, std::string::npos) << result.err;
    }
    // Two logs need no toolkit to be refused.
    const CliResult bare = runWithoutDisplay({"a/Fishlog.txt", "b/Fishlog.txt"});
    EXPECT_EQ(bare.exitCode, 2);
    EXPECT_EQ(bare.err.rfind("Можно назвать только один журнал.\n" + kUsageStart, 0), 0u) << bare.err;
}

TEST(ProgramCommandLine, ALogWhoseNameStartsWithADashFollowsTwoDashes) {
    const TempFolder home("klevora-home");
    home.write("-Fishlog.txt", "Щука:1250:Живец:Озеро:Северный берег:01.05.2024:05-10:3\r\n"
                               "Окунь:300:Червь:Волга:Островки:02.05.2024:06-20:12\r\n");
    const CliResult result = runToReport(home, {"--", "-Fishlog.txt"}, home.path());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const std::string report = readBytes(home / "report.txt");
    EXPECT_NE(report.find("Название рыбы\trows=2"), std::string::npos) << report;
}

TEST(ProgramCommandLine, DocumentsStartsInTheProgramsFolderOfTheDocuments) {
    const TempFolder home("klevora-home");
    const auto folder = home / "Documents" / "Klevora Statistics";
    ASSERT_FALSE(std::filesystem::exists(folder));
    home.write("Рыбак/Fishlog.txt", "Щука:1250:Живец:Озеро:Северный берег:01.05.2024:05-10:3\r\n");
    // The log is named from where the program was started.
    const CliResult result = runToReport(home, {"--documents", "Рыбак/Fishlog.txt"}, home.path());
    ASSERT_EQ(result.exitCode, 0) << result.err;
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    const std::string report = readBytes(home / "report.txt");
    EXPECT_NE(report.find("Название рыбы\trows=1"), std::string::npos) << report;
}

// A log handed to fishlog on standard input ("-"), through a pipe or
// redirected from a file, on every system: read as bytes to its very end,
// and answered with the very bytes a named file gets. On Windows this is
// what the console setup guards: a text-mode stream would stop at a 0x1A
// byte and turn line ends into CR LF on the way in and out.

#include "cli_runner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// CR LF line ends, as the game writes them, and a 0x1A byte (Ctrl+Z, the
// old end-of-text mark) inside a field of the second line.
const std::string kLog =
    "Щука:700:Живец:Волга:Островки:01.05.2024:05-10:30\r\n"
    "Щука:900:Мот\x1Aыль:Волга:Островки:01.05.2024:06-10:40\r\n"
    "Ёрш:15:Мотыль:Волга:Островки:01.05.2024:07-10:50\r\n";

const InputWay kWays[] = {InputWay::Pipe, InputWay::File};

const char* wayName(InputWay way) { return way == InputWay::Pipe ? "pipe" : "file"; }

}  // namespace

TEST(FishlogStandardInput, EveryCommandGetsFromStandardInputWhatItGetsFromTheFile) {
    TempFolder folder;
    const std::string log = folder.write("Fishlog.txt", kLog);
    const std::vector<std::vector<std::string>> commands = {
        {"summary"},
        {"select", "--species", "Щука"},
        {"chart", "--by", "hour"},
        {"chart", "--by", "bait", "--species", "Щука"},
        {"totals", "--by", "species"},
    };
    for (const auto& words : commands) {
        std::vector<std::string> fromFile = {words[0], log};
        std::vector<std::string> fromInput = {words[0], "-"};
        for (std::size_t i = 1; i < words.size(); ++i) {
            fromFile.push_back(words[i]);
            fromInput.push_back(words[i]);
        }
        const CliResult expected = runFishlog(fromFile);
        ASSERT_EQ(expected.exitCode, 0) << words[0] << ": " << expected.err;
        ASSERT_FALSE(expected.out.empty()) << words[0];
        for (const InputWay way : kWays) {
            const CliResult result = runFishlogWithInput(fromInput, kLog, way);
            EXPECT_EQ(result.exitCode, 0) << words[0] << " " << wayName(way) << ": " << result.err;
            EXPECT_EQ(result.out, expected.out) << words[0] << " " << wayName(way);
            EXPECT_EQ(result.err, expected.err) << words[0] << " " << wayName(way);
        }
    }
}

// The count says whether the line after the 0x1A byte was read; the output
// has no CR, whatever the system, since every line fishlog prints ends in LF.
TEST(FishlogStandardInput, ACtrlZByteAndCrLfLineEndsAreReadAsBytesAndLinesEndInLf) {
    for (const InputWay way : kWays) {
        const CliResult result = runFishlogWithInput({"summary", "-"}, kLog, way);
        ASSERT_EQ(result.exitCode, 0) << wayName(way) << ": " << result.err;
        const auto lines = splitLines(result.out);
        ASSERT_EQ(lines.size(), 251u) << wayName(way);
        EXPECT_EQ(lines[0], "Всего выловлено рыбы: 3 штуки") << wayName(way);
        EXPECT_EQ(lines[122], "Щука всего поймано: 2 шт") << wayName(way);
        EXPECT_EQ(result.out.find('\r'), std::string::npos) << wayName(way);
        EXPECT_EQ(result.err, "") << wayName(way);
    }
    // The selected rows come out byte for byte, the 0x1A byte included,
    // each line ended by LF alone.
    for (const InputWay way : kWays) {
        const CliResult result = runFishlogWithInput({"select", "-", "--species", "Щука"}, kLog, way);
        EXPECT_EQ(result.exitCode, 0) << wayName(way) << ": " << result.err;
        EXPECT_EQ(result.out,
                  "Щука:700:Живец:Волга:Островки:01.05.2024:05-10:30\n"
                  "Щука:900:Мот\x1Aыль:Волга:Островки:01.05.2024:06-10:40\n")
            << wayName(way);
    }
}

TEST(FishlogStandardInput, ABadWeightOnStandardInputStopsAsInAFile) {
    for (const InputWay way : kWays) {
        const CliResult result = runFishlogWithInput({"summary", "-"}, "Щука:700:a\nЩука:12 :a\n", way);
        EXPECT_EQ(result.exitCode, 1) << wayName(way);
        EXPECT_EQ(result.out, "") << wayName(way);
        EXPECT_EQ(result.err, "'12 ' is not a valid integer value.\n") << wayName(way);
    }
}

// Several read buffers' worth: a row far down a long stream is still found.
TEST(FishlogStandardInput, ARowLateInALongStreamIsSelected) {
    std::string log;
    for (int i = 0; i < 60000; ++i) log += "Окунь:300:Опарыш:Вуокса:Островки:01.05.2024:22-10:40\r\n";
    log += "Щука:0042:Мот\x1Aыль:Волга:Островки:01.05.2024:05-10:30\r\n";
    for (int i = 0; i < 60000; ++i) log += "Окунь:300:Опарыш:Вуокса:Островки:01.05.2024:22-10:40\r\n";
    TempFolder folder;
    const CliResult expected = runFishlog({"select", folder.write("Fishlog.txt", log), "--species", "Щука"});
    ASSERT_EQ(expected.exitCode, 0) << expected.err;
    ASSERT_EQ(splitLines(expected.out).size(), 1u);
    for (const InputWay way : kWays) {
        const CliResult result = runFishlogWithInput({"select", "-", "--species", "Щука"}, log, way);
        EXPECT_EQ(result.exitCode, 0) << wayName(way);
        EXPECT_EQ(result.out, expected.out) << wayName(way);
        EXPECT_EQ(result.err, expected.err) << wayName(way);
    }
}

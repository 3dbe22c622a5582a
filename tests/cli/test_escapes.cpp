// Text from outside the tool (a log's fields, the names of files) may hold
// bytes a terminal obeys or a script splits lines at; fishlog prints them as
// backslash escapes, never raw.

#include "cli_runner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

TEST(FishlogMessages, ALogsFieldReachesStandardErrorEscaped) {
    TempFolder folder;
    struct Case {
        std::string weight;  // as the log holds it
        std::string shown;   // as the message quotes it
    };
    const Case cases[] = {
        // Would retitle the terminal's window, ring its bell and clear its screen.
        {"\033]0;PWNED\007\033[2J", "\\033]0;PWNED\\007\\033[2J"},
        {"1\t2", "1\\0112"},
        {"1\r2", "1\\0152"},
        {"1\1772", "1\\1772"},
        {"1\xC2\x9B" "2", "1\\302\\2332"},  // U+009B, the one-character form of ESC [
        {"12 кг", "12 кг"},                // printable text stays as it is
    };
    for (const Case& c : cases) {
        const std::string log = folder.write("Fishlog.txt", "Щука:" + c.weight + ":Мотыль:a:b:c:d:e\n");
        const CliResult r = runFishlog({"summary", log});
        EXPECT_EQ(r.exitCode, 1) << c.shown;
        EXPECT_EQ(r.out, "") << c.shown;
        EXPECT_EQ(r.err, "'" + c.shown + "' is not a valid integer value.\n");
    }
}

TEST(FishlogMessages, AValueOnTheCommandLineIsQuotedEscaped) {
    const CliResult r = runFishlog({"select", "-", "--species", "Щу\nка\033[2J"});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "fishlog select: --species: 'Щу\\012ка\\033[2J' нет в списке\n");
}

#ifndef _WIN32
// Names with control bytes cannot be made on Windows.
TEST(CliFind, APathWithControlBytesIsOneLineEscaped) {
    TempFolder folder;
    struct Case {
        std::string folder;  // as the file system holds it
        std::string shown;   // as find prints it
    };
    const Case cases[] = {
        {"a\nb", "a\\012b"},
        {"tab\there", "tab\\011here"},
        {"\033]0;PWNED\007", "\\033]0;PWNED\\007"},
        {"c\\033", "c\\134033"},  // a backslash of the name, not an escape
        {"x\xFF\xC2\x9By", "x\\377\\302\\233y"},
        {"Рыбак", "Рыбак"},
    };
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        folder.write("top/" + c.folder + "/Fishlog.txt", "");
        expected.push_back(folder.path("top") + "/" + c.shown + "/Fishlog.txt");
    }
    const CliResult r = runFishlog({"find", folder.path("top")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    auto lines = splitLines(r.out);
    std::sort(lines.begin(), lines.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(lines, expected);
}
#endif

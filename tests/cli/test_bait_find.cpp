/*
 * Runs the fishlog program's bait and find commands and checks exit code, standard output and
 * standard error. Each test builds its files in its own TempFolder, passes their paths to
 * runFishlog and compares the returned CliResult, so the tests share nothing but the constant
 * kLog. Exit code 0 means an answer, even an empty one; 1 means a log or folder that cannot be
 * used; 2 means a wrong command line.
 */
#include "cli_runner.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// The rows mix names from the program's lists with near misses. The fish with a trailing blank is
// a list entry and the same name without it is not, so a count that trimmed names or ignored case
// would give other numbers in the tests below.
const char* const kLog =
    "Щука:1000:Мотыль:Волга:Турбаза:d:05-10:10\r\n"
    "Щука:1200:Червь:Волга:Турбаза:d:05-10:10\r\n"
    "Атлантический Осетр :5000:Мотыль:Волга:Турбаза:d:05-10:10\r\n"
    "Щука:900:Мотыль:Волга:Турбаза:d:05-10:10\r\n"
    "Щука:700:Живец:Волга:Турбаза:d:05-10:10\r\n"
    "Атлантический Осетр:5200:Мотыль:Волга:Турбаза:d:05-10:10\r\n";

}  // namespace

TEST(CliBait, ListsOneSpeciesOrOneBait) {
    TempFolder dir;
    const std::string log = dir.write("Fishlog.txt", kLog);
    struct Case {
        std::string option, value, out;
    };
    // Four rows are "Щука", but its table adds up to 3 because "Живец" is no list name. Four rows
    // have "Мотыль", yet 3 are counted, as the fish at 5200 lacks the list's trailing blank. That
    // blank is printed too, hence three spaces before the dashes there. "Сом" is on the list but
    // not in the log: an empty answer, not an error.
    const Case cases[] = {
        {"--species", "Щука", "Мотыль  --  2 шт\nЧервь  --  1 шт\n"},
        {"--bait", "Мотыль", "Атлантический Осетр   --  1 шт\nЩука  --  2 шт\n"},
        {"--species", "Атлантический Осетр ", "Мотыль  --  1 шт\n"},
        {"--species", "Сом", ""},
        {"--bait", "живец", ""},  // the log's "Живец" differs in case
    };
    for (const Case& c : cases) {
        const CliResult r = runFishlog({"bait", log, c.option, c.value});
        EXPECT_EQ(r.exitCode, 0) << c.value << r.err;
        EXPECT_EQ(r.out, c.out) << c.value;
        EXPECT_EQ(r.err, "") << c.value;
    }
    // Options may come before the log.
    EXPECT_EQ(runFishlog({"bait", "--species", "Щука", log}).out, "Мотыль  --  2 шт\nЧервь  --  1 шт\n");
}

TEST(CliBait, BothOrNeitherGiveTheWindowsNotice) {
    TempFolder dir;
    const std::string log = dir.write("Fishlog.txt", kLog);
    // The two notices come without the "fishlog bait: " prefix that a value off the list gets, so
    // err is compared whole.
    const CliResult both = runFishlog({"bait", log, "--species", "Щука", "--bait", "Мотыль"});
    EXPECT_EQ(both.exitCode, 2);
    EXPECT_EQ(both.out, "");
    EXPECT_EQ(both.err, "Выберите только один критерий!\n");
    const CliResult neither = runFishlog({"bait", log});
    EXPECT_EQ(neither.exitCode, 2);
    EXPECT_EQ(neither.out, "");
    EXPECT_EQ(neither.err, "Выберите хотя бы один критерий!\n");
}

TEST(CliBait, WrongCommandLines) {
    TempFolder dir;
    const std::string log = dir.write("Fishlog.txt", kLog);
    // Braces initialise each list in place, which keeps its strings alive as long as the array.
    // Lists copied into a std::vector would be left pointing at destroyed strings.
    const std::initializer_list<std::string> cases[] = {
        {"bait"},
        {"bait", "--species", "Щука"},
        {"bait", log, "--species"},
        {"bait", log, "--species", "Щука", "--species", "Сом"},
        {"bait", log, "--species", "щука"},          // no list entry
        {"bait", log, "--species", "Атлантический Осетр"},  // the entry has a trailing blank
        {"bait", log, "--bait", "Живец"},
        {"bait", log, "--color", "red"},
        {"bait", log, log, "--species", "Щука"},
    };
    for (const auto& args : cases) {
        const CliResult r = runFishlog(args);
        // The label is the last argument, reached through begin() because an initializer_list has
        // no index operator: offset 0 for {"bait"}, offset 5 for the repeated --species.
        EXPECT_EQ(r.exitCode, 2) << *(args.begin() + (args.size() > 1 ? args.size() - 1 : 0));
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(splitLines(r.err).size(), 1u) << r.err;
    }
}

TEST(CliBait, AValueOffTheListIsRefusedAsSelectRefusesIt) {
    TempFolder dir;
    const std::string log = dir.write("Fishlog.txt", kLog);
    struct Case {
        std::string option, value;
    };
    // The program's list decides, not the log: "Живец" occurs in kLog and is still refused.
    const Case cases[] = {{"--species", "щука"}, {"--bait", "Живец"}};
    for (const Case& c : cases) {
        // The first case gives "--species: 'щука' нет в списке". Just the command's name in front
        // differs between bait and select, so a change of wording has to reach both.
        const std::string message = c.option + ": '" + c.value + "' нет в списке\n";
        const CliResult bait = runFishlog({"bait", log, c.option, c.value});
        EXPECT_EQ(bait.exitCode, 2) << c.value;
        EXPECT_EQ(bait.err, "fishlog bait: " + message);
        const CliResult select = runFishlog({"select", log, c.option, c.value});
        EXPECT_EQ(select.exitCode, 2) << c.value;
        EXPECT_EQ(select.err, "fishlog select: " + message);
    }
}

TEST(CliBait, DataErrors) {
    TempFolder dir;
    const CliResult missing = runFishlog({"bait", dir.path("none.txt"), "--species", "Щука"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.err, "Файл не открывается.\n");
    // The first row converts and would count one "Мотыль", so the empty output shows that nothing
    // is printed before the bad row is met. In the second row the blank after 12 makes the weight
    // fail.
    const std::string bad = dir.write("bad.txt", "Щука:100:Мотыль:a:b:c:d:e\nЩука:12 :Мотыль:a:b:c:d:e\n");
    const CliResult stopped = runFishlog({"bait", bad, "--species", "Щука"});
    EXPECT_EQ(stopped.exitCode, 1);
    EXPECT_EQ(stopped.out, "");
    EXPECT_EQ(stopped.err, "'12 ' is not a valid integer value.\n");
}

TEST(CliFind, PrintsEveryPathFound) {
    TempFolder dir;
    // The files are empty because find goes by names. The two spellings lie in different folders,
    // so both can exist on a file system that ignores case.
    dir.write("Games/Klevora/Player/Fishlog.txt", "");
    dir.write("Games/Klevora/Other/fishlog.txt", "");
    dir.write("Games/.cache/Fishlog.txt", "");
    dir.write("GamesOld/Fishlog.txt", "");
    dir.write("Games/notes.txt", "");
    const std::string games = dir.path("Games");

    CliResult r = runFishlog({"find", games + native("/")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    auto lines = splitLines(r.out);
    // The order of a folder walk is not fixed, so the lines are sorted; "." sorts before "K".
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{games + native("/.cache/Fishlog.txt"),
                                               games + native("/Klevora/Player/Fishlog.txt")}));

    // Without the trailing separator it is the same folder, not every name beginning with "Games".
    EXPECT_EQ(runFishlog({"find", games}).out, r.out);

    // The third argument replaces the default name and must match in case: this finds the file in
    // Other and not the one in Player.
    r = runFishlog({"find", games, "fishlog.txt"});
    EXPECT_EQ(r.out, games + native("/Klevora/Other/fishlog.txt\n"));
    r = runFishlog({"find", games, "notes.txt"});
    EXPECT_EQ(r.out, games + native("/notes.txt\n"));
}

// A relative folder prints full paths, as the finder window lists them,
// never "./B/Fishlog.txt".
TEST(CliFind, RelativeFoldersPrintFullPaths) {
    TempFolder dir;
    dir.write("Игры/Рыбак/B/Fishlog.txt", "");
    dir.write("Игры/Другой/Fishlog.txt", "");
    // The working folder as the system names it, links resolved.
    const std::string here = utf8Text(std::filesystem::canonical(dir / "Игры/Рыбак"));
    const std::string games = utf8Text(std::filesystem::canonical(dir / "Игры"));
    const std::string inHere = here + native("/B/Fishlog.txt\n");
    const std::string inOther = games + native("/Другой/Fishlog.txt\n");
    struct Case {
        std::string folder;
        std::vector<std::string> lines;
    };
    // The first four spellings lead to the same single file, so "." and ".." have to be resolved
    // before printing. From ".." the walk starts at "Игры" and meets both logs.
    const Case cases[] = {
        {".", {inHere}},
        {"./", {inHere}},
        {"B", {inHere}},
        {"./B/../B/", {inHere}},
        {"..", {inHere, inOther}},
        {"../Другой", {inOther}},
    };
    for (const Case& c : cases) {
        const CliResult r = runFishlog({"find", c.folder}, here);
        EXPECT_EQ(r.exitCode, 0) << c.folder << ": " << r.err;
        std::vector<std::string> lines;
        // splitLines drops the line ends, while inHere and inOther carry one, so it is put back
        // before comparing.
        for (const std::string& line : splitLines(r.out)) lines.push_back(line + "\n");
        std::sort(lines.begin(), lines.end());
        std::vector<std::string> expected = c.lines;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(lines, expected) << c.folder;
    }
}

TEST(CliFind, CyrillicFoldersAndNamesInArgumentsAndOutput) {
    TempFolder dir;
    dir.write("Игры/Рыбак/Улов.txt", "");
    dir.write("Игры/Рыбак/Fishlog.txt", "");
    const CliResult r = runFishlog({"find", dir.path("Игры"), "Улов.txt"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, dir.path("Игры") + native("/Рыбак/Улов.txt\n"));
    EXPECT_EQ(r.err, "");
}

TEST(CliFind, NothingFoundIsNoError) {
    TempFolder dir;
    dir.write("empty/other.txt", "");
    // The folder does hold a file, but none with the default name. This is the counterpart of the
    // next test, where the folder itself is missing.
    const CliResult r = runFishlog({"find", dir.path("empty") + "/"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "");
}

TEST(CliFind, FolderThatIsNoFolderIsAnError) {
    TempFolder dir;
    const std::string file = dir.write("Games/notes.txt", "");
    // "Gam" is the beginning of an existing name and must not be taken as a pattern for "Games".
    for (const std::string& folder : {dir.path("missing"), dir.path("missing") + "/", file, dir.path("Gam")}) {
        const CliResult r = runFishlog({"find", folder});
        EXPECT_EQ(r.exitCode, 1) << folder;
        EXPECT_EQ(r.out, "") << folder;
        EXPECT_EQ(splitLines(r.err).size(), 1u) << r.err;
    }
}

TEST(CliFind, WrongCommandLines) {
    TempFolder dir;
    // An empty folder or name is refused as a wrong command line; it does not fall back to the
    // working folder or to the default name.
    const std::initializer_list<std::string> cases[] = {
        {"find"},
        {"find", ""},
        {"find", dir.path(), ""},
        {"find", dir.path(), "Fishlog.txt", "extra"},
    };
    for (const auto& args : cases) {
        const CliResult r = runFishlog(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(splitLines(r.err).size(), 1u) << r.err;
    }
}

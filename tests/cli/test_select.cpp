/*
 * Runs fishlog's select command on logs in temporary folders and checks three things together: the
 * chosen lines on standard output, the count and heaviest weight on standard error, and the exit
 * code. Expected lines are given as row numbers of one shared six-line log and turned into text by
 * small helpers. Exit code 2 stands for a wrong command line and 1 for bad data, a reversed range
 * or a failed save. The later tests are about all or nothing: a query stopped late leaves standard
 * output and the --output file as they were, also with redirected output, full or read-only disks
 * and links in shared folders.
 */
#include "cli_runner.h"

#include "../as_nobody.h"
#ifndef _WIN32
#include "../small_file_system.h"
#endif

#include "catch_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace {

// Line ends are mixed on purpose: CRLF, a bare LF and none after the last row. Row 2 has the
// weight as 0700, and the times lie on both sides of midnight, including 24-00 and 00-30, for the
// queries by hour.
const char* const kLog =
    "Щука:500:Мотыль:Волга:Островки:d0:05-10:100\r\n"                // 0
    "Окунь:300:Опарыш:Вуокса:Островки:d1:22-10:40\r\n"               // 1
    "Щука:0700:Мотыль:Сара:Затон:d2:23-59:250\r\n"                   // 2
    "Атлантический Осетр :2500:Опарыш:Сара:Островки:d3:24-00:350\n"  // 3
    "Щука:900:Опарыш:Волга:Затон:d4:00-30:1000\n"                    // 4
    "Окунь:120:Мотыль:Волга:Островки:d5:02-00:12";                   // 5, no line end

// The same rows as fishlog prints them: no line ends, and 0700 has become 700. The index is the
// row number noted beside the log above.
const std::vector<std::string> kLines = {
    "Щука:500:Мотыль:Волга:Островки:d0:05-10:100",
    "Окунь:300:Опарыш:Вуокса:Островки:d1:22-10:40",
    "Щука:700:Мотыль:Сара:Затон:d2:23-59:250",
    "Атлантический Осетр :2500:Опарыш:Сара:Островки:d3:24-00:350",
    "Щука:900:Опарыш:Волга:Затон:d4:00-30:1000",
    "Окунь:120:Мотыль:Волга:Островки:d5:02-00:12",
};

// The rows must be given in the log's order, since the tests compare the lines in sequence. The
// index is not checked, so it has to stay within 0 to 5.
std::vector<std::string> linesOf(std::initializer_list<int> rows) {
    std::vector<std::string> lines;
    for (int row : rows) lines.push_back(kLines[static_cast<std::size_t>(row)]);
    return lines;
}

// The arguments are taken by value, so putting "select" in front leaves the caller's list as it
// was.
CliResult runSelect(std::vector<std::string> args) {
    args.insert(args.begin(), "select");
    return runFishlog(args);
}

// The report expected on standard error after a selection with at least one catch; an empty one
// prints nothing there. Keeping it off standard output leaves the log's lines alone in that
// stream.
std::string summary(std::size_t count, int heaviest) {
    return "Кол-во выловленной рыбы с заданными параметрами:  " + std::to_string(count) +
           " штук\nМакс. вес рыбы по заданным параметрам:  " + std::to_string(heaviest) + " гр\n";
}

}  // namespace

TEST(FishlogSelect, CriteriaAsTheControlsTakeThem) {
    TempFolder folder;
    const auto log = folder.write("Fishlog.txt", kLog);
    struct Case {
        std::vector<std::string> options;
        std::vector<std::string> lines;
        int heaviest;
    };
    // Bounds are inclusive: weights 300 to 700 take the catches of exactly 300 and 700. Several
    // criteria must all hold. Hours may run past midnight: from 22 to 3 takes 22-10, 23-59, 24-00,
    // 00-30 and 02-00 but not 05-10. The number in "6.Островки" does not take part in the match,
    // so 6 and 7 both find the log's "Островки".
    const Case cases[] = {
        {{"--species", "Щука"}, linesOf({0, 2, 4}), 900},
        {{"--species", "Атлантический Осетр "}, linesOf({3}), 2500},
        {{"--bait", "Опарыш"}, linesOf({1, 3, 4}), 2500},
        {{"--base", "Сара"}, linesOf({2, 3}), 2500},
        {{"--location", "6.Островки"}, linesOf({0, 1, 3, 5}), 2500},
        {{"--location", "7.Островки", "--base", "Волга"}, linesOf({0, 5}), 500},
        {{"--weight", "300", "0700"}, linesOf({0, 1, 2}), 700},
        {{"--weight", "0", "300"}, linesOf({1, 5}), 300},
        {{"--depth", "40", "250"}, linesOf({0, 1, 2}), 700},
        {{"--time", "22", "3"}, linesOf({1, 2, 3, 4, 5}), 2500},
        {{"--time", "5", "6"}, linesOf({0}), 500},
        {{"--time", "30", "3"}, linesOf({3, 4, 5}), 2500},  // 30 becomes 24
        {{"--time", "99", "24"}, linesOf({0, 1, 2, 3, 4, 5}), 2500},
        {{"--species", "Щука", "--time", "05", "01"}, linesOf({0, 2, 4}), 900},
        {{"--weight", "1", "9999999", "--species", "Окунь", "--depth", "0", "9999"}, linesOf({1, 5}), 300},
    };
    for (const auto& test : cases) {
        std::vector<std::string> args = {log};
        args.insert(args.end(), test.options.begin(), test.options.end());
        const CliResult result = runSelect(args);
        // Reads two options, so a case needs at least that many.
        const std::string label = test.options[0] + " " + test.options[1];
        EXPECT_EQ(result.exitCode, 0) << label;
        EXPECT_EQ(splitLines(result.out), test.lines) << label;
        EXPECT_EQ(result.err, summary(test.lines.size(), test.heaviest)) << label;
    }

    // Options may come before the log too.
    const CliResult first = runSelect({"--base", "Сара", log});
    EXPECT_EQ(splitLines(first.out), linesOf({2, 3}));
}

TEST(FishlogSelect, NothingSelectedPrintsNothing) {
    TempFolder folder;
    const auto log = folder.write("Fishlog.txt", kLog);
    // "Арапаима" is a species the command accepts but this log lacks, so it ends with 0, while an
    // unknown name is a usage error. The argument counts 1, 3 and 10 tell the three cases apart in
    // a failure message.
    for (const auto& options : std::vector<std::vector<std::string>>{
             {},  // no criterion in force
             {"--species", "Арапаима"},
             {"--weight", "0", "0", "--depth", "0", "0", "--time", "0", "0"},  // all at 0: none in force
         }) {
        std::vector<std::string> args = {log};
        args.insert(args.end(), options.begin(), options.end());
        const CliResult result = runSelect(args);
        EXPECT_EQ(result.exitCode, 0) << args.size();
        EXPECT_EQ(result.out, "") << args.size();
        EXPECT_EQ(result.err, "") << args.size();
    }
}

TEST(FishlogSelect, UsageErrors) {
    TempFolder folder;
    const auto log = folder.write("Fishlog.txt", kLog);
    // The number cases sit just past the accepted lengths: 8 digits for a weight where 9999999
    // passes, 5 for a depth where 9999 passes, 3 for an hour where 99 passes. Signs, fractions and
    // empty values are refused as well. Names must match their list exactly, in letter case and in
    // trailing blanks.
    const std::vector<std::vector<std::string>> cases = {
        {"--weight", "1", "ab"},
        {"--weight", "12345678", "0"},
        {"--weight", "-1", "5"},
        {"--weight", "", "5"},
        {"--weight", "5"},
        {"--depth", "12345", "0"},
        {"--depth", "1.5", "3"},
        {"--time", "1", "123"},
        {"--time", "+1", "5"},
        {"--species", "Щукаа"},
        {"--species", "Атлантический Осетр"},  // the list's entry ends in a blank
        {"--species"},
        {"--bait", "мотыль"},
        {"--base", "Волга "},
        {"--location", "Островки"},  // the drop-down shows the number too
        {"--colour", "red"},
        {"--species", "Щука", "--species", "Окунь"},
        {"--output"},
        {"extra.txt"},
    };
    for (const auto& options : cases) {
        std::vector<std::string> args = {log};
        args.insert(args.end(), options.begin(), options.end());
        const CliResult result = runSelect(args);
        EXPECT_EQ(result.exitCode, 2) << options[0];
        EXPECT_EQ(result.out, "") << options[0];
        // One line of error per wrong command, with no usage text after it.
        EXPECT_EQ(splitLines(result.err).size(), 1u) << options[0] << ": " << result.err;
    }
    EXPECT_EQ(runSelect({}).exitCode, 2);
    // "Щука" belongs to --species, so no argument is left to be the log.
    EXPECT_EQ(runSelect({"--species", "Щука"}).exitCode, 2);
}

TEST(FishlogSelect, DataErrors) {
    TempFolder folder;
    const auto log = folder.write("Fishlog.txt", kLog);
    const auto out = folder.path("out.txt");

    // A reversed range of weights or depths is an error with code 1, not a usage error, and an
    // upper bound of 0 beside a lower one of 1000 counts as reversed. Hours differ: there a larger
    // first value means a span over midnight.
    CliResult result = runSelect({log, "--weight", "1000", "0", "--output", out});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "Введите правильные параметры!!!\n");
    result = runSelect({log, "--depth", "300", "200"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "Введите правильные параметры!!!\n");

    // A bad depth ends even a query on another field, with nothing printed or written.
    const auto badDepth = folder.write("bad.txt", std::string(kLog) + "\nЛещ:100:a:b:c:d:05-00:1,5\n");
    // The added row needs the "\n" in front, as the shared log ends without one and the row would
    // otherwise join the last catch. It is a bream, which the query does not ask for, and still
    // stops it.
    result = runSelect({badDepth, "--species", "Щука", "--output", out});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "'1,5' is not a valid integer value.\n");
    // Holds for the reversed range above too, which named the same file.
    EXPECT_FALSE(std::filesystem::exists(out));

    // The time has no "-", and the error quotes an empty value, not "0500". The query sets no
    // hours, so times are checked even when no criterion needs them.
    const auto badTime = folder.write("badtime.txt", "Щука:100:a:b:c:d:0500:10\n");
    result = runSelect({badTime, "--species", "Щука"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "'' is not a valid integer value.\n");

    result = runSelect({folder.path("нет.txt"), "--species", "Щука"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.err, "Файл не открывается.\n");

    // The first row is good and matches, so the empty standard output shows that nothing is
    // printed before the whole log has been read.
    const auto badWeight = folder.write("badweight.txt", "Щука:700:a:b:c:d:05-00:1\nЩука:12 :a\n");
    result = runSelect({badWeight, "--species", "Щука"});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "'12 ' is not a valid integer value.\n");
}

TEST(FishlogSelect, OutputFileRoundTrip) {
    TempFolder folder;
    const auto log = folder.write("Fishlog.txt", kLog);
    const auto out = folder.path("selection.txt");
    folder.write("selection.txt", "old contents that must go\n");

    const CliResult first = runSelect({log, "--location", "6.Островки", "--output", out});
    ASSERT_EQ(first.exitCode, 0);
    std::string expected;
    // The saved file has CRLF after each line, the last one included, whatever the log used.
    for (const auto& line : linesOf({0, 1, 3, 5})) expected += line + "\r\n";
    EXPECT_EQ(readBytes(out), expected);

    // Loading the saved file gives the same catches back, and saving again the same bytes.
    kl::CatchStore store;
    kl::CatchTally tally;
    kl::loadCatchLog(out, store, tally);
    ASSERT_EQ(store.rowCount(), 4u);
    // Row 2 of the saved file is row 3 of the log, since the selection was rows 0, 1, 3 and 5.
    EXPECT_EQ(kl::formatCatchLine(store, 2), kLines[3]);
    const auto again = folder.path("again.txt");
    // Reads the first run's result as its log. The other number before the same location must make
    // no difference.
    const CliResult second = runSelect({out, "--location", "7.Островки", "--output", again});
    EXPECT_EQ(second.out, first.out);
    EXPECT_EQ(second.err, first.err);
    EXPECT_EQ(readBytes(again), expected);

    // An empty selection writes no file and leaves an existing one as it was.
    const auto none = folder.path("none.txt");
    EXPECT_EQ(runSelect({log, "--species", "Арапаима", "--output", none}).exitCode, 0);
    EXPECT_FALSE(std::filesystem::exists(none));
    EXPECT_EQ(runSelect({log, "--species", "Арапаима", "--output", out}).exitCode, 0);
    EXPECT_EQ(readBytes(out), expected);

    // A file that cannot be written is a data error.
    const CliResult blocked = runSelect({log, "--species", "Щука", "--output", folder.path("no/such/dir/x.txt")});
    EXPECT_EQ(blocked.exitCode, 1);
    EXPECT_EQ(blocked.out, "");
}

// A selection long enough that standard output is held in a temporary file
// and the file of --output is well begun when a row at the very end stops
// the query: nothing reaches standard output, the earlier file stays whole,
// nothing is left beside it, and the log's or the query's error is the one
// reported, before the save's own.
TEST(FishlogSelect, ErrorAfterALongSelectionLeavesNothingBehind) {
    TempFolder folder;
    std::string body;
    std::string lines;
    std::string saved;
    // One row is 66 bytes in UTF-8, so with its line end 150000 of them come to about 10 MB, well
    // over the 2 MiB asserted below. The printed and the saved text differ only in the line end.
    for (int i = 0; i < 150000; ++i) {
        body += kLines[0] + "\n";
        lines += kLines[0] + "\n";
        saved += kLines[0] + "\r\n";
    }
    ASSERT_GT(lines.size(), std::size_t{2} << 20);
    const auto out = folder.write("out.txt", "earlier");
    const auto blocked = folder.path("no/such/dir/x.txt");
    struct Case {
        const char* name;
        std::string ending;
        std::string target;
        int exitCode;
        std::string err;
    };
    // In the third case two things are wrong at once, the weight and the target, and the weight is
    // the one reported. The last case has the same target with a good log, which proves that the
    // target alone does fail.
    const Case cases[] = {
        {"bad depth", "Щука:100:a:b:c:d:05-00:1,5\n", out, 1, "'1,5' is not a valid integer value.\n"},
        {"bad weight", "Щука:12 :a\n", out, 1, "'12 ' is not a valid integer value.\n"},
        {"bad weight, file not to be saved", "Щука:12 :a\n", blocked, 1, "'12 ' is not a valid integer value.\n"},
        {"no error, file not to be saved", "", blocked, 1,
         "Не удается записать файл " + native(blocked) + ": нет доступа к папке или недопустимое имя.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each pass rewrites the log with its own last row, while out.txt stays from before the
        // loop, so any earlier damage would show in the later passes too.
        const auto log = folder.write("Fishlog.txt", body + c.ending);
        const CliResult result = runSelect({log, "--species", "Щука", "--output", c.target});
        EXPECT_EQ(result.exitCode, c.exitCode);
        EXPECT_TRUE(result.out.empty()) << result.out.size() << " bytes on standard output";
        EXPECT_EQ(result.err, c.err);
        EXPECT_EQ(readBytes(out), "earlier");
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.root())) {
            names.insert(entry.path().filename().string());
        }
        // A temporary file would appear here as an extra name, and so would a folder "no" created
        // for the blocked target.
        EXPECT_EQ(names, (std::set<std::string>{"Fishlog.txt", "out.txt"}));
    }

    const auto log = folder.write("Fishlog.txt", body);
    const CliResult result = runSelect({log, "--species", "Щука", "--output", out});
    EXPECT_EQ(result.exitCode, 0);
    // Compared inside EXPECT_TRUE so that a failure prints a size and not megabytes of text.
    EXPECT_TRUE(result.out == lines) << result.out.size() << " bytes on standard output";
    EXPECT_EQ(result.err, summary(150000, 500));
    EXPECT_TRUE(readBytes(out) == saved);
}

#ifndef _WIN32
// Wherever standard output goes, a query stopped at the log's last row
// leaves it as it was, and a query that ends well adds its lines once: to a
// file of its own, to one appended to, through a pipe, to one shared with
// standard error, and to the very log being read, appended to. One line in
// the middle is longer than what is held in memory at a time.
TEST(FishlogSelect, StandardOutputIsWholeOrUntouchedWhereverItGoes) {
    TempFolder folder;
    std::string body;
    for (int i = 0; i < 150000; ++i) {
        body += kLines[0] + "\n";
        // The long line holds 3 MiB in its bait field. It is a pike, so it is selected, and its
        // 400 grams stay below the 500 of the others: the summary becomes 150001 catches with 500
        // as the heaviest.
        if (i == 75000) body += "Щука:400:" + std::string(std::size_t{3} << 20, 'x') + ":Волга:Затон:d9:05-00:100\n";
    }
    // Every row is a pike, has no leading zeros and ends in "\n", so the expected output is the
    // log's text itself.
    const std::string& lines = body;
    const std::string badEnd = "Щука:100:a:b:c:d:05-00:1,5\n";
    const std::string badDepth = "'1,5' is not a valid integer value.\n";
    const std::string counts = summary(150001, 500);

    struct Case {
        const char* name;
        const char* redirect;  // $LOG, $OUT and $ERR stand for the files
        bool toLog;            // the output's file is the log
        std::string before;    // in the output's file beforehand
        bool stderrShared;
    };
    // Where ">" is used the text beforehand is empty, because the shell cuts the file to nothing
    // before fishlog starts. Only ">>" can show that earlier contents survive.
    const Case cases[] = {
        {"a file of its own", ">\"$OUT\" 2>\"$ERR\"", false, "", false},
        {"a file appended to", ">>\"$OUT\" 2>\"$ERR\"", false, "earlier\n", false},
        {"a pipe", "2>\"$ERR\" | cat >\"$OUT\"", false, "", false},
        {"a file shared with standard error", ">\"$OUT\" 2>&1", false, "", true},
        {"the log itself, appended to", ">>\"$LOG\" 2>\"$ERR\"", true, "", false},
    };
    for (const Case& c : cases) {
        for (const bool stops : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (stops ? ", stopped" : ", ended well"));
            const std::string logText = body + (stops ? badEnd : "");
            const auto log = folder.write("Fishlog.txt", logText);
            const auto out = folder.write("out.txt", c.before);
            const auto err = folder.write("err.txt", "");
            // Without pipefail the pipe case would give cat's exit code, 0, and hide the 1 of a
            // stopped query. bash is named outright since std::system uses sh, which may not know
            // that option. The whole command is quoted once more for that outer shell, so $LOG,
            // $OUT and $ERR are expanded by bash.
            const std::string command = "set -o pipefail; LOG=" + shellQuote(log) + " OUT=" + shellQuote(out) + " ERR=" +
                                        shellQuote(err) + "; " + shellQuote(FISHLOG_EXE) +
                                        " select \"$LOG\" --species Щука </dev/null " + c.redirect;
            const int status = std::system(("bash -c " + shellQuote(command)).c_str());
            // WEXITSTATUS means something only after a normal exit.
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), stops ? 1 : 0);
            const std::string said = stops ? badDepth : counts;
            const std::string shown = readBytes(c.toLog ? log : out);
            // Earlier text first, then the lines once if the query ended well, then the message if
            // both streams share the file. For the log itself a good run gives its text twice:
            // what fishlog appends must not be read as further catches.
            const std::string expected =
                (c.toLog ? logText : c.before) + (stops ? "" : lines) + (c.stderrShared ? said : "");
            EXPECT_TRUE(shown == expected) << shown.size() << " bytes, not " << expected.size();
            if (!c.stderrShared) {
                EXPECT_EQ(readBytes(err), said);
            }
        }
    }
}
#endif

#ifndef _WIN32
// Root saving into a shared folder like /tmp, where another user made a
// folder on the way a link to root's own private folder: the file named
// there is not root's file behind the link, and that file stays as it was.
TEST(FishlogSelect, OutputThroughAnotherUsersFolderLinkIsRefused) {
    if (!runningAsRoot()) GTEST_SKIP() << "a link owned by another user can only be made by root";
    struct Case {
        const char* name;
        bool linkByNobody;
        int exitCode;
    };
    // The second case is the control: the same folders, modes and path with root as the link's
    // owner must save. The refusal is thus tied to who owns the link.
    const Case cases[] = {
        {"another user's link", true, 1},
        {"root's own link", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const auto log = folder.write("Fishlog.txt", kLog);
        const auto victim = folder.write("private/victim.txt", "secret");
        std::filesystem::permissions(folder / "private", std::filesystem::perms::owner_all);
        std::filesystem::permissions(victim, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        std::filesystem::create_directory(folder / "st");
        std::filesystem::permissions(folder / "st", static_cast<std::filesystem::perms>(01777));
        std::filesystem::create_directory_symlink("../private", folder / "st/dirlink");
        if (c.linkByNobody) giveToNobody(folder / "st/dirlink");

        const CliResult result = runSelect({log, "--species", "Щука", "--output", folder.path("st/dirlink/victim.txt")});
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        if (c.linkByNobody) {
            EXPECT_NE(result.err.find("ссылку в общей папке оставил другой пользователь"), std::string::npos)
                << result.err;
            EXPECT_EQ(readBytes(victim), "secret");
        } else {
            // With root's link the save goes through it and replaces the private file, which now
            // begins with the log's first pike.
            EXPECT_EQ(readBytes(victim).rfind(kLines[0] + "\r\n", 0), 0u);
        }
        // The victim file alone, whether saved or refused: no temporary file stays beside it.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "private"), {}), 1);
    }
}
#endif

#ifndef _WIN32
// A saved selection on a disk too full for a temporary file still replaces a
// longer one there, in place; on a read-only disk fishlog says what stops it.
TEST(FishlogSelect, OutputOnFullAndReadOnlyDisks) {
    TempFolder folder;
    const auto log = folder.write("Fishlog.txt", kLog);
    // Declared after the temporary folder, so it is destroyed first, while the folder holding its
    // mount point is still there.
    SmallFileSystem disk(folder / "disk", 1024 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << "no small file system can be mounted here: " << disk.error();
    // Written once the disk is mounted, so it lies on the small disk. Its 200 KiB are far more
    // than the three new lines need, which is why they fit into its space with nothing free.
    const auto out = folder.write("disk/out.txt", std::string(200 * 1024, 'x'));
    const std::string expected = kLines[0] + "\r\n" + kLines[2] + "\r\n" + kLines[4] + "\r\n";

    disk.fillLeaving(0);
    CliResult result = runSelect({log, "--species", "Щука", "--output", out});
    // Called for its effect, not as a question: the filler goes, but out.txt has to stay, as it is
    // read next.
    disk.empty();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(readBytes(out), expected);

    if (!disk.makeReadOnly()) GTEST_SKIP() << "the file system cannot be made read-only: " << std::strerror(errno);
    // An existing file and a new name are both tried, as replacing and creating may fail at
    // different steps, yet the reason given must be the same.
    for (const auto& target : {out, folder.path("disk/new.txt")}) {
        SCOPED_TRACE(target);
        result = runSelect({log, "--species", "Окунь", "--output", target});
        EXPECT_EQ(result.exitCode, 1);
        EXPECT_NE(result.err.find("диск доступен только для чтения"), std::string::npos) << result.err;
    }
    EXPECT_EQ(readBytes(out), expected);
    // Just out.txt: neither the full disk nor the read-only one was left with a temporary file or
    // new.txt.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "disk"), {}), 1);
}
#endif

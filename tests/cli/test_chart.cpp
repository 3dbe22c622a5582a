#include "cli_runner.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

// Every row converts, so the selection query runs to its end over it.
const char* const kLog =
    "Щука:500:Мотыль:Волга:Островки:d0:05-10:100\r\n"
    "Окунь:300:Опарыш:Вуокса:Островки:d1:22-10:40\r\n"
    "Щука:700:Мотыль:Сара:Затон:d2:23-59:250\r\n"
    "Атлантический Осетр :2500:Опарыш:Сара:Островки:d3:24-00:350\n"  // hour 24: no key
    "Щука:900:мотыль:Волга:Затон:d4:00-30:1000\n"                    // bait in no list
    "Окунь:120:Мотыль:Волга :Островки:d5:05-00:12\n"                 // base in no list
    "Атлантический Осетр:100:Мотыль:Волга:Островки:d6:05-00:12";     // species without the list's blank

// Rows the selection query stops on; without a criterion no query runs.
const char* const kBadHours =
    "Щука:500:Мотыль:Волга:Островки:d0:05-10:100\n"
    "Щука:500:Мотыль:Волга:Островки:d0:ab-10:100\n"
    "Щука:500:Мотыль:Волга:Островки:d0:0510:100\n";

using Lines = std::vector<std::string>;

// Takes the arguments by value because it puts the command's name in front; callers pass only what
// follows "chart".
CliResult runChart(std::vector<std::string> args) {
    args.insert(args.begin(), "chart");
    return runFishlog(args);
}

// The 24 hour lines, zero but for the hours given.
Lines hourLines(const std::map<int, int>& counts) {
    Lines lines;
    for (int hour = 0; hour < 24; ++hour) {
        // An hour missing from the map is printed as 0, while a key outside 0 to 23 would be
        // dropped silently, so rows without an hour have to go through withNoKey.
        const auto it = counts.find(hour);
        lines.push_back(std::to_string(hour) + "\t" + std::to_string(it == counts.end() ? 0 : it->second));
    }
    return lines;
}

// The "-" line comes last and exists only when some row lacks a key, so this is called for nonzero
// counts only.
Lines withNoKey(Lines lines, int count) {
    lines.push_back("-\t" + std::to_string(count));
    return lines;
}

}  // namespace

TEST(FishlogChart, EveryCompleteRowByEachKind) {
    TempFolder folder;
    const auto log = folder.write("Fishlog.txt", kLog);
    struct Case {
        const char* kind;
        Lines lines;
    };
    // Each list adds up to the seven rows of kLog, and each kind has a different row under "-". By
    // hour, 05 occurs three times and 00, 22 and 23 once each, which leaves the row with hour 24.
    // By bait, "Мотыль" has four rows and "Опарыш" two, which leaves the lower-case "мотыль".
    const Case cases[] = {
        {"hour", withNoKey(hourLines({{0, 1}, {5, 3}, {22, 1}, {23, 1}}), 1)},
        {"bait", withNoKey({"Мотыль\t4", "Опарыш\t2"}, 1)},
        {"base", withNoKey({"Волга\t3", "Вуокса\t1", "Сара\t2"}, 1)},
        {"species", withNoKey({"Атлантический Осетр \t1", "Окунь\t2", "Щука\t3"}, 1)},
    };
    for (const Case& c : cases) {
        const CliResult result = runChart({log, "--by", c.kind});
        EXPECT_EQ(result.exitCode, 0) << c.kind;
        EXPECT_EQ(splitLines(result.out), c.lines) << c.kind;
        EXPECT_EQ(result.err, "") << c.kind;
    }
    // The option may come first; the log is not an option.
    EXPECT_EQ(runChart({"--by", "base", log}).out, runChart({log, "--by", "base"}).out);

    // Rows that would stop a query are counted under "-" when no criterion is given.
    const auto bad = folder.write("bad.txt", kBadHours);
    // Only "05-10" yields an hour; "ab-10" and "0510" make up the 2 under "-".
    const CliResult hours = runChart({bad, "--by", "hour"});
    EXPECT_EQ(hours.exitCode, 0);
    EXPECT_EQ(splitLines(hours.out), withNoKey(hourLines({{5, 1}}), 2));
}

TEST(FishlogChart, CriteriaCountWhatSelectSelects) {
    TempFolder folder;
    const auto log = folder.write("Fishlog.txt", kLog);
    struct Case {
        std::vector<std::string> options;
        const char* kind;
        Lines lines;
    };
    // Some cases rest on edges. Time 22 to 3 runs over midnight and takes hours 22, 23, 24 and 00,
    // so the row that has no hour key still counts for its species. Weight 100 to 500 includes
    // both ends: the rows of 500 and 100 give "Волга" its 2, 300 gives "Вуокса" 1, and 120 falls
    // under "-" because its base ends in a blank. "Арапаима" is a valid entry without catches, so
    // its chart is empty.
    const Case cases[] = {
        {{"--species", "Щука"}, "bait", withNoKey({"Мотыль\t2"}, 1)},
        {{"--species", "Щука"}, "hour", hourLines({{0, 1}, {5, 1}, {23, 1}})},
        {{"--time", "22", "3"}, "species", {"Атлантический Осетр \t1", "Окунь\t1", "Щука\t2"}},
        {{"--location", "6.Островки", "--weight", "100", "500"}, "base", withNoKey({"Волга\t2", "Вуокса\t1"}, 1)},
        {{"--depth", "1", "99"}, "hour", hourLines({{5, 2}, {22, 1}})},
        {{"--bait", "Опарыш"}, "hour", withNoKey(hourLines({{22, 1}}), 1)},
        {{"--species", "Арапаима"}, "species", {}},
        // Given but not in force: select selects nothing, so nothing is counted.
        {{"--weight", "0", "0"}, "hour", hourLines({})},
        {{"--weight", "0", "0"}, "bait", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {log, "--by", c.kind};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const CliResult result = runChart(args);
        const Lines& expected = c.lines;
        EXPECT_EQ(result.exitCode, 0) << c.options[0] << " " << c.kind;
        EXPECT_EQ(splitLines(result.out), expected) << c.options[0] << " " << c.kind;
        EXPECT_EQ(result.err, "") << c.options[0] << " " << c.kind;

        // The rows counted are the rows select prints.
        std::vector<std::string> selectArgs = {"select", log};
        selectArgs.insert(selectArgs.end(), c.options.begin(), c.options.end());
        const CliResult selected = runFishlog(selectArgs);
        int total = 0;
        // Adds up the number after each tab, the "-" line included, since select prints those rows
        // too.
        for (const std::string& line : splitLines(result.out)) total += std::stoi(line.substr(line.find('\t') + 1));
        // An hour chart that counts nothing is not compared. Here that is only the "--weight 0 0"
        // case, whose options are compared through the bait chart that follows it.
        if (std::string(c.kind) != "hour" || total > 0) {
            EXPECT_EQ(static_cast<std::size_t>(total), splitLines(selected.out).size()) << c.options[0];
        }
    }
}

TEST(FishlogChart, RefusedOrStoppedQueryAsInSelect) {
    TempFolder folder;
    const auto log = folder.write("Fishlog.txt", kLog);
    const auto bad = folder.write("bad.txt", kBadHours);
    const auto badWeight = folder.write("badweight.txt", "Щука:700:a:b:c:d:05-00:1\nЩука:12 :a\n");
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // Limits in the wrong order exit with 1, as data errors do, not with 2. A bad hour stops the
    // run only once a criterion makes the query read it, but a bad weight stops it even without
    // one, as the badWeight case shows.
    const Case cases[] = {
        {{log, "--by", "hour", "--weight", "1000", "0"}, "Введите правильные параметры!!!\n"},
        {{log, "--by", "bait", "--depth", "300", "200"}, "Введите правильные параметры!!!\n"},
        {{bad, "--by", "species", "--species", "Щука"}, "'ab' is not a valid integer value.\n"},
        {{badWeight, "--by", "hour"}, "'12 ' is not a valid integer value.\n"},
        {{folder.path("нет.txt"), "--by", "hour"}, "Файл не открывается.\n"},
    };
    for (const Case& c : cases) {
        const CliResult result = runChart(c.args);
        EXPECT_EQ(result.exitCode, 1) << c.err;
        EXPECT_EQ(result.out, "") << c.err;
        EXPECT_EQ(result.err, c.err);
        // select says and does the same with the same criteria.
        std::vector<std::string> selectArgs = {"select", c.args[0]};
        // Skips the log, "--by" and the kind, so every case must begin with exactly these three;
        // what follows are the criteria, if there are any.
        selectArgs.insert(selectArgs.end(), c.args.begin() + 3, c.args.end());
        const CliResult selected = runFishlog(selectArgs);
        EXPECT_EQ(selected.exitCode, 1) << c.err;
        EXPECT_EQ(selected.err, c.err);
    }
}

TEST(FishlogChart, EmptyLog) {
    TempFolder folder;
    const auto log = folder.write("Fishlog.txt", "");
    const CliResult hours = runChart({log, "--by", "hour"});
    EXPECT_EQ(hours.exitCode, 0);
    // An empty log still gives all 24 hours at zero, whereas the other kinds list only keys that
    // occur and so print nothing.
    EXPECT_EQ(splitLines(hours.out), hourLines({}));
    for (const char* kind : {"bait", "base", "species"}) {
        const CliResult result = runChart({log, "--by", kind});
        EXPECT_EQ(result.exitCode, 0) << kind;
        EXPECT_EQ(result.out, "") << kind;
        EXPECT_EQ(result.err, "") << kind;
    }
}

TEST(FishlogChart, UsageErrors) {
    TempFolder folder;
    const auto log = folder.write("Fishlog.txt", kLog);
    const std::vector<std::vector<std::string>> cases = {
        {log},                                     // no --by
        {"--by", "hour"},                          // no log
        {log, "--by"},                             // no value
        {log, "--by", "hours"},                    // no such kind
        {log, "--by", "Hour"},
        {log, "--by", "hour", "--by", "bait"},     // twice
        {log, "--by", "hour", "-x"},               // unknown options, short and long
        {log, "--by", "hour", "--colour", "red"},
        {log, "--by", "hour", "--output", "x"},    // select's, not chart's
        {"-log.txt", "--by", "hour"},              // a name that begins with "-" is an option
        {log, "--by", "hour", "extra.txt"},
        {log, "--by", "hour", "--species", "Щукаа"},
        {log, "--by", "hour", "--time", "1", "123"},
        {log, "--by", "hour", "--weight", "5"},
        {log, "--by", "month", "--sort"},          // the order's value missing, or none of the two
        {log, "--by", "month", "--sort", "size"},
        {log, "--by", "month", "--sort", "count", "--sort", "list"},
        {log, "--by", "weekday", "--from", "31.02.2024"},  // no day of the calendar
        {log, "--by", "weekday", "--to", "2024-01-01"},
        {log, "--by", "weekday", "--from", "02.01.2024", "--to", "01.01.2024"},  // from after to
        {log, "--by", "weekday", "--from"},
    };
    for (const auto& args : cases) {
        const CliResult result = runChart(args);
        const std::string label = args.size() > 2 ? args[args.size() - 2] + " " + args.back() : args.back();
        EXPECT_EQ(result.exitCode, 2) << label;
        EXPECT_EQ(result.out, "") << label;
        EXPECT_EQ(splitLines(result.err).size(), 1u) << label << ": " << result.err;
        EXPECT_EQ(result.err.rfind("fishlog chart: ", 0), 0u) << label << ": " << result.err;
    }

    // A file whose name begins with "-" is reached as ./-name; a lone "-"
    // is standard input, never an option.
    folder.write("-log.txt", kLog);
    const CliResult dashed = runFishlog({"chart", "./-log.txt", "--by", "base"}, folder.path());
    EXPECT_EQ(dashed.exitCode, 0) << dashed.err;
    EXPECT_EQ(dashed.out, runChart({log, "--by", "base"}).out);
    // Standard input is empty here: the 24 hours of an empty log.
    const CliResult input = runChart({"-", "--by", "hour"});
    EXPECT_EQ(input.exitCode, 0) << input.err;
    EXPECT_EQ(splitLines(input.out), hourLines({}));
    EXPECT_EQ(input.err, "");
}

#ifndef _WIN32
// /dev/full and the shell are POSIX.
TEST(FishlogChart, OutputThatCannotBeWrittenIsAnError) {
    TempFolder folder;
    const auto log = folder.write("Fishlog.txt", kLog);
    const std::string err = folder.path("err");
    const std::string command = shellQuote(FISHLOG_EXE) + " chart " + shellQuote(log) +
                                " --by hour >/dev/full 2>" + shellQuote(err);
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_FALSE(readBytes(err).empty());
}
#endif

namespace {

// Real dates, for the kinds that read them.
const char* const kDatedLog =
    "Щука:500:Мотыль:Волга:Островки:01.01.2024:05-10:100\n"         // Monday
    "Окунь:300:Опарыш:Вуокса:Трехречье:02.01.2024:22-10:40\n"       // Tuesday
    "Щука:700:Мотыль:Сара:Трехречье:02.01.2024:23-59:250\n"
    "Щука:2500:Мотыль:Сара:7.Островки:15.02.2024:23-59:-5\n"        // a list entry is no name; negative depth
    "Щука:900:мотыль:Волга:Островки:вчера:00-30:ab\n"               // no date; depth does not convert
    "Окунь:120:Мотыль:Волга:Островки:31.12.2023:05-00:12\n";        // Sunday

}  // namespace

TEST(FishlogChart, NewKindsInEachOrder) {
    TempFolder folder;
    const auto log = folder.write("Fishlog.txt", kDatedLog);
    struct Case {
        std::vector<std::string> args;
        Lines lines;
    };
    const Case cases[] = {
        {{"--by", "location"}, {"Трехречье\t2", "Островки\t3", "-\t1"}},
        {{"--by", "location", "--sort", "count"}, {"Островки\t3", "Трехречье\t2", "-\t1"}},
        {{"--by", "depth"}, {"0-99\t2", "100-199\t1", "200-299\t1", "-\t2"}},
        {{"--by", "depth", "--sort", "count"}, {"0-99\t2", "100-199\t1", "200-299\t1", "-\t2"}},
        // 120 to 2500 grams: bands of 200 from 0.
        {{"--by", "weight"},
         {"0-199\t1", "200-399\t1", "400-599\t1", "600-799\t1", "800-999\t1", "1000-1199\t0", "1200-1399\t0",
          "1400-1599\t0", "1600-1799\t0", "1800-1999\t0", "2000-2199\t0", "2200-2399\t0", "2400-2599\t1"}},
        {{"--by", "month"}, {"2023-12\t1", "2024-01\t3", "2024-02\t1", "-\t1"}},
        {{"--by", "month", "--sort", "count"}, {"2024-01\t3", "2023-12\t1", "2024-02\t1", "-\t1"}},
        {{"--by", "weekday"}, {"пн\t1", "вт\t2", "ср\t0", "чт\t1", "пт\t0", "сб\t0", "вс\t1", "-\t1"}},
        {{"--by", "weekday", "--sort", "count"},
         {"вт\t2", "пн\t1", "чт\t1", "вс\t1", "ср\t0", "пт\t0", "сб\t0", "-\t1"}},
        {{"--by", "hour", "--sort", "count"},
         [] {
             Lines lines = {"5\t2", "23\t2", "0\t1", "22\t1"};
             for (int hour = 1; hour < 23; ++hour) {
                 if (hour != 5 && hour != 22) lines.push_back(std::to_string(hour) + "\t0");
             }
             return lines;
         }()},
        {{"--by", "species", "--sort", "list"}, {"Окунь\t2", "Щука\t4"}},
        {{"--by", "species", "--sort", "count"}, {"Щука\t4", "Окунь\t2"}},
        // The period after the criteria; an unreadable date lies in no period.
        {{"--by", "weekday", "--from", "01.01.2024", "--to", "02.01.2024"},
         {"пн\t1", "вт\t2", "ср\t0", "чт\t0", "пт\t0", "сб\t0", "вс\t0"}},
        {{"--by", "month", "--to", "01.01.2024"}, {"2023-12\t1", "2024-01\t1"}},
        {{"--by", "bait", "--from", "01.01.2030"}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {log};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliResult result = runChart(args);
        std::string label;
        for (const std::string& arg : c.args) label += arg + " ";
        EXPECT_EQ(result.exitCode, 0) << label << result.err;
        EXPECT_EQ(splitLines(result.out), c.lines) << label;
        EXPECT_EQ(result.err, "") << label;
    }

    // With criteria, the period counts among the rows they select (a query
    // stops on a depth that does not convert, so that row is left out here).
    std::string converting = kDatedLog;
    const std::size_t bad = converting.find("Щука:900");
    converting.erase(bad, converting.find('\n', bad) + 1 - bad);
    const CliResult selected =
        runChart({folder.write("Converting.txt", converting), "--by", "day", "--from", "02.01.2024", "--species", "Щука"});
    EXPECT_EQ(selected.exitCode, 0) << selected.err;
    EXPECT_EQ(splitLines(selected.out), (Lines{"02.01.2024\t1", "15.02.2024\t1"}));
}

TEST(FishlogChart, HelpNamesTheNewKinds) {
    const CliResult help = runFishlog({"--help"});
    for (const char* word : {"location", "depth", "weight", "month", "weekday", "--sort count"}) {
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    }
    TempFolder folder;
    const CliResult wrong = runChart({folder.write("Fishlog.txt", kDatedLog), "--by", "year"});
    EXPECT_NE(wrong.err.find("weekday"), std::string::npos) << wrong.err;
}

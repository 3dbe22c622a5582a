/*
 * Checks fishlog's totals command, which sums the catches of a log by day or by species, as a user
 * runs it. Fixed logs with hand-worked tables cover selection, periods, refusals, usage errors and
 * CSV; random logs are loaded into the core library as well, and the program must print the lines
 * the core makes from the same text. Most runs go through one helper that puts the command word in
 * front, so the cases list just the words after it. Exit code 0 covers an empty table too, 1 means
 * a refused query or an unusable log, 2 wrong usage.
 */
#include "cli_runner.h"
#include "../csv_read_back.h"
#include "../log_text.h"

#include "catch_log.h"
#include "catch_totals.h"
#include "reference_lists.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

// Two outings, the second across midnight, and a date the game never writes.
const char* const kLog =
    "Щука:1000:Мотыль:Волга:Островки:31.12.2023:05-10:100\r\n"
    "Окунь:301:Опарыш:Вуокса:Островки:31.12.2023:23-50:40\r\n"
    "Окунь:300:Опарыш:Вуокса:Островки:01.01.2024:00-10:40\r\n"
    "Щука:2500:Мотыль:Сара:Затон:01.01.2024:00-40:250\n"
    "Рак:20:мотыль:Волга:Затон:вчера:12-00:1000\n"
    "Атлантический Осетр :0042:Мотыль:Волга :Островки:10.06.2023:05-00:12";

using Lines = std::vector<std::string>;

// Takes the words by value because it inserts the command in front, leaving the caller's list as
// it was for labels and further runs.
CliResult runTotals(std::vector<std::string> args) {
    args.insert(args.begin(), "totals");
    return runFishlog(args);
}

}  // namespace

TEST(FishlogTotals, DaysAndSpeciesOfTheLogOrOfTheSelection) {
    TempFolder folder;
    const auto log = folder.write("Fishlog.txt", kLog);
    struct Case {
        std::vector<std::string> args;
        Lines lines;
    };
    // Day rows hold date, count, total, average, heaviest species and its weight; species rows
    // hold name, count, total, average and heaviest weight. Averages round a half up: on
    // 31.12.2023, 1000 + 301 = 1301 over 2 is 650.5, printed as 651. Days run newest first with
    // the unreadable date last. Species run by count, and on a tie Окунь precedes Щука although it
    // is lighter and comes later in the log. The hours 23 to 1 wrap past midnight and take the
    // rows at 23-50, 00-10 and 00-40.
    const Case cases[] = {
        {{log, "--by", "day"},
         {"01.01.2024\t2\t2800\t1400\tЩука\t2500", "31.12.2023\t2\t1301\t651\tЩука\t1000",
          "10.06.2023\t1\t42\t42\tАтлантический Осетр \t42", "вчера\t1\t20\t20\tРак\t20"}},
        {{"--by", "species", log},
         {"Окунь\t2\t601\t301\t301", "Щука\t2\t3500\t1750\t2500", "Атлантический Осетр \t1\t42\t42\t42",
          "Рак\t1\t20\t20\t20"}},
        {{log, "--by", "species", "--day", "31.12.2023"}, {"Окунь\t1\t301\t301\t301", "Щука\t1\t1000\t1000\t1000"}},
        {{log, "--day", "вчера", "--by", "species"}, {"Рак\t1\t20\t20\t20"}},
        {{log, "--by", "species", "--day", "02.01.2024"}, {}},
        {{log, "--by", "species", "--day", "1.1.2024"}, {}},  // a date is matched as the log writes it
        // Criteria: the rows select selects.
        {{log, "--by", "day", "--species", "Окунь"},
         {"01.01.2024\t1\t300\t300\tОкунь\t300", "31.12.2023\t1\t301\t301\tОкунь\t301"}},
        {{log, "--by", "species", "--time", "23", "1"}, {"Окунь\t2\t601\t301\t301", "Щука\t1\t2500\t2500\t2500"}},
        {{log, "--by", "species", "--day", "01.01.2024", "--weight", "1000", "9999999"}, {"Щука\t1\t2500\t2500\t2500"}},
        {{log, "--by", "day", "--species", "Арапаима"}, {}},
        {{log, "--by", "day", "--weight", "0", "0"}, {}},  // given but not in force: select selects nothing
        // A period, ends included, across the year's end; the unreadable date lies in none.
        {{log, "--by", "day", "--from", "31.12.2023", "--to", "01.01.2024"},
         {"01.01.2024\t2\t2800\t1400\tЩука\t2500", "31.12.2023\t2\t1301\t651\tЩука\t1000"}},
        {{log, "--by", "day", "--to", "31.12.2023"},
         {"31.12.2023\t2\t1301\t651\tЩука\t1000", "10.06.2023\t1\t42\t42\tАтлантический Осетр \t42"}},
        {{log, "--by", "day", "--from", "01.01.2024"}, {"01.01.2024\t2\t2800\t1400\tЩука\t2500"}},
        {{log, "--by", "day", "--from", "01.01.2000", "--to", "31.12.2099"},
         {"01.01.2024\t2\t2800\t1400\tЩука\t2500", "31.12.2023\t2\t1301\t651\tЩука\t1000",
          "10.06.2023\t1\t42\t42\tАтлантический Осетр \t42"}},
        {{log, "--by", "species", "--from", "11.06.2023", "--to", "30.12.2023"}, {}},
        // After the criteria, to the rows they select; with one day's species.
        {{log, "--by", "species", "--species", "Окунь", "--to", "31.12.2023"}, {"Окунь\t1\t301\t301\t301"}},
        {{log, "--by", "species", "--day", "01.01.2024", "--from", "01.01.2024", "--to", "01.01.2024"},
         {"Окунь\t1\t300\t300\t300", "Щука\t1\t2500\t2500\t2500"}},
        {{log, "--by", "species", "--day", "вчера", "--from", "01.01.2000"}, {}},
    };
    for (const Case& c : cases) {
        const CliResult result = runTotals(c.args);
        std::string label;
        for (const auto& arg : c.args) label += arg + " ";
        // A selection without rows is a success that prints nothing, not an error. Арапаима is
        // such a case: a species the program knows but this log lacks.
        EXPECT_EQ(result.exitCode, 0) << label << result.err;
        EXPECT_EQ(splitLines(result.out), c.lines) << label;
        EXPECT_EQ(result.err, "") << label;
    }
    // The chart of days: oldest first, the unreadable date last.
    const CliResult chart = runFishlog({"chart", log, "--by", "day"});
    EXPECT_EQ(chart.exitCode, 0);
    // Readable dates run the opposite way to the totals table, while the unreadable one stays last
    // in both.
    EXPECT_EQ(splitLines(chart.out), (Lines{"10.06.2023\t1", "31.12.2023\t2", "01.01.2024\t2", "вчера\t1"}));
    const CliResult chartSelected = runFishlog({"chart", log, "--by", "day", "--bait", "Опарыш"});
    // The bait picks the two Окунь rows, one on either side of midnight, so they count for
    // different days.
    EXPECT_EQ(splitLines(chartSelected.out), (Lines{"31.12.2023\t1", "01.01.2024\t1"}));
}

TEST(FishlogTotals, AgreesWithTheCoreOnRandomLogs) {
    TempFolder folder;
    // The fixed seed makes the generator's numbers repeat from run to run. Calls to random()
    // within one expression may still be made in an order the compiler picks, so the logs can
    // differ between builds; that does no harm, since core and program are given the same text.
    std::mt19937 random(2024);
    // 29.02.2023 is no day of the calendar while 29.02.2024 is one, so the list mixes real dates
    // with a false one, a word and an empty field.
    const std::vector<std::string> dates = {"01.06.2024", "02.06.2024", "31.12.2023", "01.01.2024", "вчера",
                                            "29.02.2023", "",           "29.02.2024"};
    const auto species = kl::speciesList();
    for (int round = 0; round < 4; ++round) {
        std::string log;
        const int lines = 50 + static_cast<int>(random() % 400);
        for (int i = 0; i < lines; ++i) {
            // About one weight in 40 is the largest 32-bit integer, so two of them on one day or
            // species already overflow a 32-bit sum. The others run from -5 to 8994, which brings
            // in zero and negative weights.
            const std::int64_t weight = random() % 40 == 0 ? std::numeric_limits<std::int32_t>::max()
                                                           : static_cast<std::int64_t>(random() % 9000) - 5;
            log += std::string(species[random() % 15]) + ":" + std::to_string(weight) + ":Мотыль:Волга:Островки:" +
                   dates[random() % dates.size()] + ":" + std::to_string(random() % 24) + "-00:10\r\n";
        }
        const auto path = folder.write("random" + std::to_string(round) + ".txt", log);
        kl::CatchStore store;
        kl::CatchTally tally;
        loadLogText(log, store, tally);
        // One call without options gives both tables, by day and by species.
        const kl::CatchTotals totals = kl::catchTotals(store);

        EXPECT_EQ(splitLines(runTotals({path, "--by", "day"}).out), kl::dayTotalsLines(totals.days)) << round;
        EXPECT_EQ(splitLines(runTotals({path, "--by", "species"}).out), kl::speciesTotalsLines(totals.species))
            << round;
        // Asks for the species of each day the core found, unreadable dates included, since --day
        // compares the text of the date. The core gets the same day through its options.
        for (std::size_t day = 0; day < totals.days.size(); ++day) {
            if (totals.days[day].key.empty()) continue;  // an empty argument is no date to ask for
            EXPECT_EQ(splitLines(runTotals({path, "--by", "species", "--day", std::string(totals.days[day].key)}).out),
                      kl::speciesTotalsLines(kl::catchTotals(store, {.day = std::string(totals.days[day].key)}).species))
                << round << " " << totals.days[day].key;
        }
    }
}

TEST(FishlogTotals, RefusedOrStoppedQueryAsInSelect) {
    TempFolder folder;
    const auto log = folder.write("Fishlog.txt", kLog);
    // The second row has a weight that parses but the hour 'ab', so it is the reading of the time
    // that stops this query. In the next log it is the weight '12 ' with its trailing space.
    const auto bad = folder.write("bad.txt", "Щука:500:a:b:c:01.01.2024:05-10:100\nЩука:500:a:b:c:d:ab-10:100\n");
    const auto badWeight = folder.write("badweight.txt", "Щука:700:a:b:c:d:05-00:1\nЩука:12 :a\n");
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // Each case must begin with the log, --by and its value, because the loop below cuts off
    // exactly these three words to build the select command. Ranges given the wrong way round,
    // such as 1000 to 0, are refused with exit code 1 and not as wrong usage.
    const Case cases[] = {
        {{log, "--by", "day", "--weight", "1000", "0"}, "Введите правильные параметры!!!\n"},
        {{log, "--by", "species", "--depth", "300", "200"}, "Введите правильные параметры!!!\n"},
        {{bad, "--by", "day", "--species", "Щука"}, "'ab' is not a valid integer value.\n"},
        {{badWeight, "--by", "day"}, "'12 ' is not a valid integer value.\n"},
        {{folder.path("нет.txt"), "--by", "species"}, "Файл не открывается.\n"},
    };
    for (const Case& c : cases) {
        const CliResult result = runTotals(c.args);
        EXPECT_EQ(result.exitCode, 1) << c.err;
        EXPECT_EQ(result.out, "") << c.err;
        EXPECT_EQ(result.err, c.err);
        std::vector<std::string> selectArgs = {"select", c.args[0]};
        // The words after the first three are the criteria: log, --by, day, --weight, 1000, 0
        // becomes select, log, --weight, 1000, 0. With no criteria left, as for the bad weight,
        // select is run on the log alone and must still stop with the same message.
        selectArgs.insert(selectArgs.end(), c.args.begin() + 3, c.args.end());
        EXPECT_EQ(runFishlog(selectArgs).err, c.err);
    }
}

TEST(FishlogTotals, UsageErrors) {
    TempFolder folder;
    const auto log = folder.write("Fishlog.txt", kLog);
    // These are wrong whatever the log holds. An unknown species such as Щукаа belongs here,
    // unlike a known one that was not caught, and so does a period that starts after its end.
    const std::vector<std::vector<std::string>> cases = {
        {log},                                          // no --by
        {"--by", "day"},                                // no log
        {log, "--by"},                                  // no value
        {log, "--by", "days"},                          // no such table
        {log, "--by", "hour"},                          // a chart's kind, not a table
        {log, "--by", "day", "--by", "species"},        // twice
        {log, "--by", "day", "--day", "01.01.2024"},    // --day only with species
        {log, "--by", "species", "--day"},              // no date
        {log, "--by", "species", "--day", "01.01.2024", "--day", "02.01.2024"},
        {log, "--by", "day", "-x"},
        {log, "--by", "day", "--output", "x"},          // select's, not totals'
        {"-log.txt", "--by", "day"},
        {log, "--by", "day", "extra.txt"},
        {log, "--by", "day", "--species", "Щукаа"},
        {log, "--by", "day", "--weight", "5"},
        {log, "--by", "day", "--from"},                     // no date
        {log, "--by", "day", "--from", "31.02.2024"},       // no day of the calendar
        {log, "--by", "day", "--to", "1.1.2024"},           // not DD.MM.YYYY
        {log, "--by", "day", "--to", "вчера"},
        {log, "--by", "day", "--from", "02.01.2024", "--to", "01.01.2024"},  // after its end
        {log, "--by", "day", "--from", "01.01.2024", "--from", "02.01.2024"},
        {log, "--by", "day", "--csv", "--csv"},
        {log, "--by", "day", "--csv", "x"},                 // a second log
    };
    for (const auto& args : cases) {
        const CliResult result = runTotals(args);
        std::string label;
        for (const auto& arg : args) label += arg + " ";
        EXPECT_EQ(result.exitCode, 2) << label;
        EXPECT_EQ(result.out, "") << label;
        EXPECT_EQ(splitLines(result.err).size(), 1u) << label << ": " << result.err;
        // rfind with position 0 tests whether the message starts with the prefix. Together with
        // the check before it, this makes the answer one line that names the command.
        EXPECT_EQ(result.err.rfind("fishlog totals: ", 0), 0u) << label << ": " << result.err;
    }
    const CliResult chart = runFishlog({"chart", log, "--by", "days"});
    EXPECT_EQ(chart.exitCode, 2);
    EXPECT_NE(chart.err.find("day"), std::string::npos) << chart.err;  // the message names the kinds there are

    // Standard input is a log like any other.
    folder.write("-log.txt", kLog);
    // A bare -log.txt is refused among the cases above; with ./ in front the same name is taken as
    // a path. It is relative, so the run is given the folder. The log has the same text as
    // Fishlog.txt, so both tables must be equal.
    const CliResult dashed = runFishlog({"totals", "./-log.txt", "--by", "day"}, folder.path());
    EXPECT_EQ(dashed.exitCode, 0) << dashed.err;
    EXPECT_EQ(dashed.out, runTotals({log, "--by", "day"}).out);
}

TEST(FishlogTotals, HelpNamesTheCommands) {
    const CliResult help = runFishlog({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("totals ЖУРНАЛ --by day|species [--day ДАТА] [условия] [--from ДАТА] [--to ДАТА]"),
              std::string::npos);
    EXPECT_NE(help.out.find("totals --csv"), std::string::npos);
    // The same header as the CSV of days prints, so a change to the columns has to be made in the
    // help as well.
    EXPECT_NE(help.out.find("Дата;Уловов;Общий вес, гр;Средний вес, гр;Самая тяжёлая;Её вес, гр"), std::string::npos);
    EXPECT_NE(help.out.find("chart ЖУРНАЛ --by hour|bait|base|species|day"), std::string::npos);
}

// The tables as a spreadsheet reads them: the header as the contract gives
// it, the fields a spreadsheet would take apart quoted, read back whole.
TEST(FishlogTotals, CsvIsTheTablesForASpreadsheet) {
    TempFolder folder;
    // The fixed log ends without a line end, so one is added before the extra row. That row has a
    // semicolon in the species and a quote in the date, the two characters that would break a
    // field in this format.
    const auto log = folder.write("Fishlog.txt", std::string(kLog) + "\r\nЩу;ка:7:Мотыль:Волга:Затон:01.0\"1.2024:01-00:5\r\n");
    const CliResult days = runTotals({log, "--by", "day", "--csv", "--to", "31.12.2023"});
    EXPECT_EQ(days.exitCode, 0) << days.err;
    // Byte for byte: a UTF-8 byte-order mark, semicolons between fields, CR LF after each row. The
    // extra row's date cannot be read, so it lies outside the period and is missing here.
    EXPECT_EQ(days.out, "\xEF\xBB\xBFДата;Уловов;Общий вес, гр;Средний вес, гр;Самая тяжёлая;Её вес, гр\r\n"
                        "31.12.2023;2;1301;651;Щука;1000\r\n"
                        "10.06.2023;1;42;42;Атлантический Осетр ;42\r\n");
    const CliResult empty = runTotals({log, "--by", "species", "--csv", "--from", "01.01.2030"});
    EXPECT_EQ(empty.exitCode, 0) << empty.err;
    // An empty table still has its mark and header, where the tab-separated form prints nothing.
    EXPECT_EQ(empty.out, "\xEF\xBB\xBFВид;Уловов;Общий вес, гр;Средний вес, гр;Самая тяжёлая, гр\r\n");
    // Stopped or refused: nothing at all, the header neither.
    const CliResult refused = runTotals({log, "--by", "day", "--csv", "--weight", "9", "1"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.out, "");

    KLEVORA_NEEDS_CSV_READER();
    for (const bool byDay : {true, false}) {
        const CliResult printed = runTotals({log, "--by", byDay ? "day" : "species", "--csv"});
        ASSERT_EQ(printed.exitCode, 0) << printed.err;
        const auto file = folder.path(byDay ? "days.csv" : "species.csv");
        // Binary mode keeps the CR LF as printed on Windows too. The stream is a temporary, so the
        // file is written out and closed at the end of this statement, before the reader opens it.
        std::ofstream(file, std::ios::binary) << printed.out;
        const CsvReadBack back = readCsvBack(file);
        ASSERT_EQ(back.exitCode, 0) << back.errors;
        EXPECT_TRUE(back.byteOrderMark);
        // Every line of the tab-separated table, field for field.
        CsvRows expected = {byDay ? std::vector<std::string>{"Дата", "Уловов", "Общий вес, гр", "Средний вес, гр",
                                                             "Самая тяжёлая", "Её вес, гр"}
                                  : std::vector<std::string>{"Вид", "Уловов", "Общий вес, гр", "Средний вес, гр",
                                                             "Самая тяжёлая, гр"}};
        for (const std::string& text : splitLines(runTotals({log, "--by", byDay ? "day" : "species"}).out)) {
            std::vector<std::string> fields;
            std::size_t start = 0;
            // Cuts the line at its tabs: "Рак\t1\t20\t20\t20" gives four fields in the loop, and
            // the text after the last tab is added behind it. Empty fields and trailing spaces
            // stay, as in 'Атлантический Осетр '.
            for (std::size_t tab; (tab = text.find('\t', start)) != std::string::npos; start = tab + 1) {
                fields.push_back(text.substr(start, tab - start));
            }
            fields.push_back(text.substr(start));
            expected.push_back(fields);
        }
        EXPECT_EQ(back.rows, expected);
        // Reading back shows that the values survive, not how they were written. This looks for
        // the quoted form itself: the field in quotes and a quote inside it doubled, so
        // 01.0"1.2024 is printed as "01.0""1.2024".
        const bool quoted = printed.out.find(byDay ? "\"01.0\"\"1.2024\";1;7;7;\"Щу;ка\";7\r\n"
                                                   : "\"Щу;ка\";1;7;7;7\r\n") != std::string::npos;
        EXPECT_TRUE(quoted) << printed.out;
    }
}

// A period over random logs of dates across month and year ends and of
// unreadable ones: the core's totals of the rows it takes.
TEST(FishlogTotals, PeriodsAgreeWithTheCoreOnRandomLogs) {
    TempFolder folder;
    std::mt19937 random(31);
    // The last three cannot fall in a period: February has no 31st, вчера is no date, and 1.1.2024
    // is not written as DD.MM.YYYY.
    const std::vector<std::string> dates = {"30.11.2023", "01.12.2023", "31.12.2023", "01.01.2024", "31.01.2024",
                                            "01.02.2024", "29.02.2024", "31.02.2024", "вчера",      "1.1.2024"};
    const auto species = kl::speciesList();
    using std::chrono::year;
    // Wrapped in an optional because either end of a period may be left open, which is passed as
    // nullopt.
    const auto day = [](int d, unsigned m, int y) { return std::optional(year{y} / std::chrono::month{m} / d); };
    struct Period {
        std::vector<std::string> args;
        kl::CatchPeriod period;
    };
    // Each period stands twice, as the program's words and as the core's value, and the two must
    // be kept in step. The ends are dates the logs contain, so an end wrongly left out would show;
    // for December 2023 the days just outside, 30.11.2023 and 01.01.2024, occur as well.
    const Period periods[] = {
        {{"--from", "01.12.2023", "--to", "31.12.2023"}, kl::CatchPeriod::between(day(1, 12, 2023), day(31, 12, 2023))},
        {{"--from", "31.12.2023", "--to", "01.02.2024"}, kl::CatchPeriod::between(day(31, 12, 2023), day(1, 2, 2024))},
        {{"--to", "31.01.2024"}, kl::CatchPeriod::between(std::nullopt, day(31, 1, 2024))},
        {{"--from", "29.02.2024"}, kl::CatchPeriod::between(day(29, 2, 2024), std::nullopt)},
    };
    for (int round = 0; round < 3; ++round) {
        std::string log;
        const int lines = 50 + static_cast<int>(random() % 300);
        for (int i = 0; i < lines; ++i) {
            log += std::string(species[random() % 12]) + ":" + std::to_string(random() % 9000) +
                   ":Мотыль:Волга:Островки:" + dates[random() % dates.size()] + ":" + std::to_string(random() % 24) +
                   "-00:10\r\n";
        }
        const auto path = folder.write("random" + std::to_string(round) + ".txt", log);
        kl::CatchStore store;
        kl::CatchTally tally;
        loadLogText(log, store, tally);
        for (const Period& p : periods) {
            kl::TotalsOptions options;
            options.period = p.period;
            const kl::CatchTotals totals = kl::catchTotals(store, options);
            std::vector<std::string> args = {path, "--by", "day"};
            args.insert(args.end(), p.args.begin(), p.args.end());
            EXPECT_EQ(splitLines(runTotals(args).out), kl::dayTotalsLines(totals.days)) << round << " " << p.args[1];
            // Index 2 holds the value of --by, after the log and --by itself. Replacing it asks
            // for the other table over the same period.
            args[2] = "species";
            EXPECT_EQ(splitLines(runTotals(args).out), kl::speciesTotalsLines(totals.species)) << round;
        }
    }
}

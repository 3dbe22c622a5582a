/*
 * Checks the bests command: the heaviest catch of each species, the catches of one species from
 * the heaviest down, and the species still missing, each as tab-separated text or as a CSV table.
 * Tests write a log into a TempFolder, go through runBests to runFishlog and compare exit code,
 * output and error text. Expected lists of missing species are computed from kl::speciesList(), so
 * they follow that list when it changes. The CSV test first compares the printed bytes, then saves
 * the output and parses it with readCsvBack.
 */
#include "cli_runner.h"

#include "../csv_read_back.h"

#include "reference_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

// The parameters are not in the order of the row: the date comes before the bait and the time, so
// that these two can be left to their defaults. The base, the location and the depth of 100 are
// the same in each row built here.
std::string line(const std::string& species, const std::string& weight, const std::string& date,
                 const std::string& bait = "Мотыль", const std::string& time = "12-00") {
    return species + ":" + weight + ":" + bait + ":Волга:Островки:" + date + ":" + time + ":100\n";
}

// Ties of weight, a name in no list first, dates over a year's end, a leap
// day and dates that do not read.
const std::string kLog = line("Ерш обыкновенный", "40", "вчера") + line("Сом", "700", "31.12.2023", "Опарыш") +
                         line("Щука", "500", "01.01.2024") + line("Щука", "900", "29.02.2024", "Опарыш") +
                         line("Щука", "900", "01.03.2024") + line("Сом", "0700", "02.01.2024") +
                         line("Окунь", "-5", "30.02.2024");

// The arguments are taken by value, so putting the command in front leaves the caller's case
// untouched for its label.
CliResult runBests(std::vector<std::string> args) {
    args.insert(args.begin(), "bests");
    return runFishlog(args);
}

// The result keeps the order of the species list whatever the order of caught, so comparing with
// it checks the order of the output too. A caught name that is not on the list changes nothing.
Lines missingBut(const Lines& caught) {
    Lines lines;
    for (const std::string_view name : kl::speciesList()) {
        if (std::find(caught.begin(), caught.end(), std::string(name)) == caught.end()) lines.emplace_back(name);
    }
    return lines;
}

}  // namespace

TEST(FishlogBests, TableHeaviestAndMissingWithPeriods) {
    TempFolder folder;
    const auto log = folder.write("Fishlog.txt", kLog);
    struct Case {
        std::vector<std::string> args;
        Lines lines;
    };
    // Species come in list order, with the unlisted "Ерш обыкновенный" last although its row is
    // first. The last column counts the rows: "Щука" has 500, 900 and 900, so 3, and the first of
    // the two 900s is shown. Weights are compared and printed as numbers, so "0700" ties with 700.
    // The day 30.02.2024 does not exist: "Окунь" counts as caught without a period, but is missing
    // again once --from is given. With --species each row is listed and the count column falls
    // away.
    const Case cases[] = {
        {{log},
         {"Окунь\t-5\tМотыль\tВолга\tОстровки\t30.02.2024\t12-00\t100\t1",
          "Сом\t700\tОпарыш\tВолга\tОстровки\t31.12.2023\t12-00\t100\t2",
          "Щука\t900\tОпарыш\tВолга\tОстровки\t29.02.2024\t12-00\t100\t3",
          "Ерш обыкновенный\t40\tМотыль\tВолга\tОстровки\tвчера\t12-00\t100\t1"}},
        // Across the year's end, ends included; unreadable dates in no period.
        {{log, "--from", "31.12.2023", "--to", "01.01.2024"},
         {"Сом\t700\tОпарыш\tВолга\tОстровки\t31.12.2023\t12-00\t100\t1",
          "Щука\t500\tМотыль\tВолга\tОстровки\t01.01.2024\t12-00\t100\t1"}},
        {{log, "--from", "01.03.2024"}, {"Щука\t900\tМотыль\tВолга\tОстровки\t01.03.2024\t12-00\t100\t1"}},
        {{log, "--to", "29.02.2024", "--from", "29.02.2024"},
         {"Щука\t900\tОпарыш\tВолга\tОстровки\t29.02.2024\t12-00\t100\t1"}},
        {{log, "--from", "01.01.2030"}, {}},
        {{log, "--species", "Щука"},
         {"Щука\t900\tОпарыш\tВолга\tОстровки\t29.02.2024\t12-00\t100",
          "Щука\t900\tМотыль\tВолга\tОстровки\t01.03.2024\t12-00\t100",
          "Щука\t500\tМотыль\tВолга\tОстровки\t01.01.2024\t12-00\t100"}},
        {{log, "--species", "Щука", "--to", "31.01.2024"}, {"Щука\t500\tМотыль\tВолга\tОстровки\t01.01.2024\t12-00\t100"}},
        {{log, "--species", "Сазан"}, {}},
        {{log, "--missing"}, missingBut({"Окунь", "Сом", "Щука"})},
        {{log, "--missing", "--from", "01.03.2024"}, missingBut({"Щука"})},
        // Criteria as select's: the rows it selects.
        {{log, "--bait", "Опарыш"},
         {"Сом\t700\tОпарыш\tВолга\tОстровки\t31.12.2023\t12-00\t100\t1",
          "Щука\t900\tОпарыш\tВолга\tОстровки\t29.02.2024\t12-00\t100\t1"}},
        {{log, "--weight", "600", "800", "--species", "Сом"},
         {"Сом\t700\tОпарыш\tВолга\tОстровки\t31.12.2023\t12-00\t100",
          "Сом\t700\tМотыль\tВолга\tОстровки\t02.01.2024\t12-00\t100"}},
    };
    for (const Case& c : cases) {
        std::string label;
        for (const auto& arg : c.args) label += arg + " ";
        const CliResult result = runBests(c.args);
        EXPECT_EQ(result.exitCode, 0) << label << result.err;
        // The order of the lines is part of what is checked, so nothing is sorted here.
        EXPECT_EQ(splitLines(result.out), c.lines) << label;
        EXPECT_EQ(result.err, "") << label;
    }
    // An empty log: nothing caught, every species still to catch.
    const auto empty = folder.write("empty.txt", "");
    EXPECT_EQ(runBests({empty}).out, "");
    // With nothing caught, missingBut returns the whole species list.
    EXPECT_EQ(splitLines(runBests({empty, "--missing"}).out), missingBut({}));
    // Standard input is a log like any other.
    EXPECT_EQ(runFishlogWithInput({"bests", "-"}, kLog, InputWay::Pipe).out, runBests({log}).out);
}

TEST(FishlogBests, RefusedOrStoppedAsSelect) {
    TempFolder folder;
    const auto log = folder.write("Fishlog.txt", kLog);
    // The second row has a weight that converts but an hour, "ab", that does not. Such a row stops
    // a query, yet does no harm when no criterion is given, as the end of this test shows.
    const auto bad = folder.write("bad.txt", line("Щука", "500", "01.01.2024") + line("Щука", "5", "d", "Мотыль", "ab-10"));
    // The weight "12 " fails while the log is read, so this log stops the command even with
    // --missing and no criterion.
    const auto badWeight = folder.write("badweight.txt", line("Щука", "500", "01.01.2024") + "Щука:12 :a\n");
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // A range whose first number exceeds its second, such as 1000 to 0, gives exit code 1 and a
    // notice without the command's name. A period the wrong way round is a usage error with exit
    // code 2, as the next test has it.
    const Case cases[] = {
        {{log, "--weight", "1000", "0"}, "Введите правильные параметры!!!\n"},
        {{log, "--species", "Щука", "--depth", "300", "200"}, "Введите правильные параметры!!!\n"},
        {{bad, "--bait", "Мотыль"}, "'ab' is not a valid integer value.\n"},
        {{badWeight, "--missing"}, "'12 ' is not a valid integer value.\n"},
        {{folder.path("нет.txt")}, "Файл не открывается.\n"},
    };
    for (const Case& c : cases) {
        const CliResult result = runBests(c.args);
        EXPECT_EQ(result.exitCode, 1) << c.err;
        EXPECT_EQ(result.out, "") << c.err;
        EXPECT_EQ(result.err, c.err);
    }
    // Without a criterion no query runs, so a row it would stop on is counted.
    EXPECT_EQ(runBests({bad}).exitCode, 0);
}

TEST(FishlogBests, UsageErrors) {
    TempFolder folder;
    const auto log = folder.write("Fishlog.txt", kLog);
    // Dates need two digits for day and month and must exist: 29.02.2023 is refused, while
    // 29.02.2024 is accepted in the table test above. --weight takes two numbers, so one is too
    // few. "-log.txt" is read as an option because of its dash, unlike a lone "-", which is
    // standard input.
    const std::vector<std::vector<std::string>> cases = {
        {},                                                  // no log
        {log, "--species", "Щукаа"},                         // no such species
        {log, "--species", "Щука", "--missing"},             // one or the other
        {log, "--missing", "--missing"},
        {log, "--from"},                                     // no date
        {log, "--from", "1.1.2024"},
        {log, "--from", "29.02.2023"},                       // no such day
        {log, "--to", "31.04.2024"},
        {log, "--to", "вчера"},
        {log, "--from", "02.01.2024", "--to", "01.01.2024"}, // the wrong way round
        {log, "--from", "01.01.2024", "--from", "02.01.2024"},
        {log, "--csv", "--csv"},
        {log, "--by", "day"},
        {log, "--weight", "5"},
        {log, "extra.txt"},
        {"-log.txt"},
    };
    for (const auto& args : cases) {
        const CliResult result = runBests(args);
        std::string label;
        for (const auto& arg : args) label += arg + " ";
        EXPECT_EQ(result.exitCode, 2) << label;
        EXPECT_EQ(result.out, "") << label;
        EXPECT_EQ(splitLines(result.err).size(), 1u) << label << ": " << result.err;
        // rfind with start position 0 can match at the beginning alone, so this tests that the
        // message starts with the prefix.
        EXPECT_EQ(result.err.rfind("fishlog bests: ", 0), 0u) << label << ": " << result.err;
    }
}

TEST(FishlogBests, HelpNamesTheCommand) {
    const CliResult help = runFishlog({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    // The usage line is matched to the letter, so a new option or another order in the help text
    // has to be repeated here.
    EXPECT_NE(help.out.find("bests ЖУРНАЛ [--species НАЗВАНИЕ] [--missing] [условия] [--from ДАТА] [--to ДАТА]"),
              std::string::npos);
}

namespace {

// Fields a spreadsheet would take apart or run: ";", '"', a bait that reads
// as a formula; a species twice, so that its count is 2.
const std::string kCsvLog = "Щука:2500:Жив;ец:Волга:Островки:03.05.2024:22-05:7\n"
                            "Щука:900:=1+1:Волга:Остр\"овки:04.05.2024:23-40:4\n"
                            "Лещ:900:Червь:Озеро:Берег:05.05.2024:06-00:012\n";
// This is the UTF-8 byte order mark. It is a std::string and not a bare pointer so that + can join
// it to the literals below.
const std::string kBom = "\xEF\xBB\xBF";

}  // namespace

TEST(FishlogBests, CsvTablesOfTheBestsTheHeaviestAndTheMissing) {
    TempFolder folder;
    const auto log = folder.write("Fishlog.txt", kCsvLog);
    struct Case {
        std::vector<std::string> args;
        std::string table;
    };
    // The log catches two species, so their names are left out and the rest keep the list's order.
    std::string missing = kBom + "Вид\r\n";
    for (const std::string_view name : kl::speciesList()) {
        if (name != "Щука" && name != "Лещ") missing += std::string(name) + "\r\n";
    }
    // A field with ";" or a quote is put in quotes and an inner quote is doubled; "=1+1" gets an
    // apostrophe in front so that a spreadsheet takes it as text. "Вес, гр" stays bare because the
    // comma is not the separator. The depth 012 keeps its zero, unlike a weight.
    const Case cases[] = {
        {{log, "--csv"},
         kBom + "Вид;Вес, гр;Наживка;База;Локация;Дата;Время;Глубина;Уловов\r\n"
                "Лещ;900;Червь;Озеро;Берег;05.05.2024;06-00;012;1\r\n"
                "Щука;2500;\"Жив;ец\";Волга;Островки;03.05.2024;22-05;7;2\r\n"},
        {{"--csv", log, "--species", "Щука"},
         kBom + "Вид;Вес, гр;Наживка;База;Локация;Дата;Время;Глубина\r\n"
                "Щука;2500;\"Жив;ец\";Волга;Островки;03.05.2024;22-05;7\r\n"
                "Щука;900;'=1+1;Волга;\"Остр\"\"овки\";04.05.2024;23-40;4\r\n"},
        {{log, "--missing", "--csv"}, missing},
        // Nothing counted is still a table: the header says what it is.
        {{log, "--csv", "--from", "01.01.2030"}, kBom + "Вид;Вес, гр;Наживка;База;Локация;Дата;Время;Глубина;Уловов\r\n"},
        {{log, "--csv", "--species", "Сазан"}, kBom + "Вид;Вес, гр;Наживка;База;Локация;Дата;Время;Глубина\r\n"},
        {{log, "--csv", "--base", "Волга", "--missing"}, [&] {
             // "Лещ" was caught at "Озеро", so with the base "Волга" it is missing again and
             // "Щука" alone is skipped.
             std::string text = kBom + "Вид\r\n";
             for (const std::string_view name : kl::speciesList()) {
                 if (name != "Щука") text += std::string(name) + "\r\n";
             }
             return text;
         }()},
    };
    for (const Case& c : cases) {
        std::string label;
        for (const auto& arg : c.args) label += arg + " ";
        const CliResult result = runBests(c.args);
        EXPECT_EQ(result.exitCode, 0) << label << result.err;
        // The whole text is compared, not split lines, so the byte order mark and each CRLF count.
        EXPECT_EQ(result.out, c.table) << label;
        EXPECT_EQ(result.err, "") << label;
    }

    // A refused query prints no part of a table.
    const CliResult reversed = runBests({log, "--csv", "--weight", "500", "100"});
    EXPECT_EQ(reversed.exitCode, 1);
    // Not even the header may appear, in contrast to a query that runs and selects nothing.
    EXPECT_EQ(reversed.out, "");

    // The checks above compare bytes and need no reader; those below depend on readCsvBack.
    KLEVORA_NEEDS_CSV_READER();
    const auto printed = folder / "heaviest.csv";
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before it is read back. Binary mode keeps Windows from turning "\r\n" into "\r\r\n".
    std::ofstream(printed, std::ios::binary) << runBests({log, "--species", "Щука", "--csv"}).out;
    const CsvReadBack back = readCsvBack(printed);
    ASSERT_EQ(back.exitCode, 0) << back.errors;
    EXPECT_TRUE(back.byteOrderMark);
    // Reading back removes the quotes and the doubling, but the apostrophe before "=1+1" remains,
    // being part of the field.
    EXPECT_EQ(back.rows, (CsvRows{
                             {"Вид", "Вес, гр", "Наживка", "База", "Локация", "Дата", "Время", "Глубина"},
                             {"Щука", "2500", "Жив;ец", "Волга", "Островки", "03.05.2024", "22-05", "7"},
                             {"Щука", "900", "'=1+1", "Волга", "Остр\"овки", "04.05.2024", "23-40", "4"},
                         }));
    const auto bests = folder / "bests.csv";
    std::ofstream(bests, std::ios::binary) << runBests({log, "--csv"}).out;
    const CsvReadBack bestsBack = readCsvBack(bests);
    ASSERT_EQ(bestsBack.exitCode, 0) << bestsBack.errors;
    // The header and two species make 3 rows. The test must stop here on any other number, since
    // rows[0] and rows[2] are used next.
    ASSERT_EQ(bestsBack.rows.size(), 3u);
    EXPECT_EQ(bestsBack.rows[0].back(), "Уловов");
    EXPECT_EQ(bestsBack.rows[2], (std::vector<std::string>{"Щука", "2500", "Жив;ец", "Волга", "Островки", "03.05.2024",
                                                           "22-05", "7", "2"}));
}

TEST(FishlogBests, HelpTellsOfTheTable) {
    const CliResult help = runFishlog({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("[--csv]"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("bests --csv"), std::string::npos) << help.out;
    // The help quotes the header of the full table, so a changed column has to be changed in both
    // places.
    EXPECT_NE(help.out.find("Вид;Вес, гр;Наживка;База;Локация;Дата;Время;Глубина;Уловов"), std::string::npos) << help.out;
}

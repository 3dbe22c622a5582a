#include "cli_runner.h"

#include "reference_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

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

CliResult runBests(std::vector<std::string> args) {
    args.insert(args.begin(), "bests");
    return runFishlog(args);
}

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
        EXPECT_EQ(splitLines(result.out), c.lines) << label;
        EXPECT_EQ(result.err, "") << label;
    }
    // An empty log: nothing caught, every species still to catch.
    const auto empty = folder.write("empty.txt", "");
    EXPECT_EQ(runBests({empty}).out, "");
    EXPECT_EQ(splitLines(runBests({empty, "--missing"}).out), missingBut({}));
    // Standard input is a log like any other.
    EXPECT_EQ(runFishlogWithInput({"bests", "-"}, kLog, InputWay::Pipe).out, runBests({log}).out);
}

TEST(FishlogBests, RefusedOrStoppedAsSelect) {
    TempFolder folder;
    const auto log = folder.write("Fishlog.txt", kLog);
    const auto bad = folder.write("bad.txt", line("Щука", "500", "01.01.2024") + line("Щука", "5", "d", "Мотыль", "ab-10"));
    const auto badWeight = folder.write("badweight.txt", line("Щука", "500", "01.01.2024") + "Щука:12 :a\n");
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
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
        {log, "--csv"},                                      // not yet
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
        EXPECT_EQ(result.err.rfind("fishlog bests: ", 0), 0u) << label << ": " << result.err;
    }
}

TEST(FishlogBests, HelpNamesTheCommand) {
    const CliResult help = runFishlog({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("bests ЖУРНАЛ [--species НАЗВАНИЕ] [--missing] [условия] [--from ДАТА] [--to ДАТА]"),
              std::string::npos);
}

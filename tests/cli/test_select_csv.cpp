#include "cli_runner.h"

#include "../csv_read_back.h"

#include "catch_csv.h"
#include "csv_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string kBom = "\xEF\xBB\xBF";
const std::string kHeader = "Вид;Вес, гр;Наживка;База;Локация;Дата;Время;Глубина\r\n";

// Fields a spreadsheet could take apart or for a number: ";", '"', a CR
// inside a line, a weight written with leading zeros, a species' trailing
// blank, a text that looks like a formula.
const char* const kLog =
    "Щука:0042:Жив;ец:Волга:Островки:03.05.2024:22-05:7\r\n"
    "Лещ:900:Червь:Озеро:Берег:04.05.2024:23-40:4\r\n"
    "Атлантический Осетр :2500:\"Блесна\" №3:Волга:Остр\rовки:05.05.2024:05-10:012\r\n"
    "Окунь:120:=1+1:Волга:Затон:06.05.2024:06-00:3\n";

const std::string kTable = kBom + kHeader + "Щука;42;\"Жив;ец\";Волга;Островки;03.05.2024;22-05;7\r\n" +
                           "Атлантический Осетр ;2500;\"\"\"Блесна\"\" №3\";Волга;\"Остр\rовки\";05.05.2024;05-10;012\r\n" +
                           "Окунь;120;'=1+1;Волга;Затон;06.05.2024;06-00;3\r\n";

const std::string kLogLines = "Щука:42:Жив;ец:Волга:Островки:03.05.2024:22-05:7\r\n"
                              "Атлантический Осетр :2500:\"Блесна\" №3:Волга:Остр\rовки:05.05.2024:05-10:012\r\n"
                              "Окунь:120:=1+1:Волга:Затон:06.05.2024:06-00:3\r\n";

const std::string kSummary = "Кол-во выловленной рыбы с заданными параметрами:  3 штук\n"
                             "Макс. вес рыбы по заданным параметрам:  2500 гр\n";

}  // namespace

TEST(FishlogSelectCsv, PrintsTheSelectionAsATable) {
    TempFolder folder;
    const auto log = folder.write("Fishlog.txt", kLog);
    const CliResult result = runFishlog({"select", log, "--base", "Волга", "--csv"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, kTable);
    EXPECT_EQ(result.err, kSummary);

    // The file of --output keeps the log's own format.
    const std::string saved = folder.path("Выборка.txt");
    const CliResult both = runFishlog({"select", "--csv", log, "--output", saved, "--base", "Волга"});
    EXPECT_EQ(both.exitCode, 0) << both.err;
    EXPECT_EQ(both.out, kTable);
    EXPECT_EQ(readBytes(utf8Path(saved)), kLogLines);

    KLEVORA_NEEDS_CSV_READER();
    const auto printed = folder / "printed.csv";
    std::ofstream(printed, std::ios::binary) << result.out;
    const CsvReadBack back = readCsvBack(printed);
    ASSERT_EQ(back.exitCode, 0) << back.errors;
    EXPECT_TRUE(back.byteOrderMark);
    EXPECT_EQ(back.rows, (CsvRows{
                             {"Вид", "Вес, гр", "Наживка", "База", "Локация", "Дата", "Время", "Глубина"},
                             {"Щука", "42", "Жив;ец", "Волга", "Островки", "03.05.2024", "22-05", "7"},
                             {"Атлантический Осетр ", "2500", "\"Блесна\" №3", "Волга", "Остр\rовки", "05.05.2024",
                              "05-10", "012"},
                             {"Окунь", "120", "'=1+1", "Волга", "Затон", "06.05.2024", "06-00", "3"},
                         }));
}

// A table with no row is still a table; a query that is refused or stopped
// prints no part of one.
TEST(FishlogSelectCsv, HeaderAloneWhenNothingIsSelectedAndNothingWhenRefused) {
    TempFolder folder;
    const auto log = folder.write("Fishlog.txt", kLog);
    const CliResult none = runFishlog({"select", log, "--csv", "--species", "Арапаима"});
    EXPECT_EQ(none.exitCode, 0) << none.err;
    EXPECT_EQ(none.out, kBom + kHeader);
    EXPECT_EQ(none.err, "");

    const CliResult reversed = runFishlog({"select", log, "--csv", "--weight", "500", "100"});
    EXPECT_EQ(reversed.exitCode, 1);
    EXPECT_EQ(reversed.out, "");
    EXPECT_EQ(reversed.err, "Введите правильные параметры!!!\n");

    const auto bad = folder.write("bad.txt", std::string(kLog) + "Щука:12 :Живец:Волга:Затон:07.05.2024:06-00:3\n");
    const CliResult stopped = runFishlog({"select", bad, "--csv", "--base", "Волга"});
    EXPECT_EQ(stopped.exitCode, 1);
    EXPECT_EQ(stopped.out, "");
    EXPECT_EQ(stopped.err, "'12 ' is not a valid integer value.\n");

    const CliResult twice = runFishlog({"select", log, "--csv", "--base", "Волга", "--csv"});
    EXPECT_EQ(twice.exitCode, 2);
    EXPECT_EQ(twice.out, "");
    EXPECT_NE(twice.err.find("--csv"), std::string::npos) << twice.err;
}

TEST(FishlogSelectCsv, HelpTellsOfTheTable) {
    const CliResult help = runFishlog({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("[--csv]"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("Вид;Вес, гр;Наживка;База;Локация;Дата;Время;Глубина"), std::string::npos) << help.out;
}

#ifndef _WIN32
// A spreadsheet reads every cell where it belongs: LibreOffice imports the
// tables (";", '"', UTF-8, the weight as a number, the bait as it takes any
// cell, the other columns as text, so that "012" stays what the log says)
// and writes them again separated by tabs, which Python's csv reads back. A
// bait that reads as a formula stays the text it was, not its result.
TEST(FishlogSelectCsv, LibreOfficeReadsEveryCellInItsColumn) {
    if (std::system("command -v soffice >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "soffice (Debian's libreoffice-calc-nogui) is not installed: the spreadsheet's own "
                        "reading of the table is not checked";
    }
    TempFolder folder;
    const auto log = folder.write("Fishlog.txt", kLog);
    const CliResult printed = runFishlog({"select", log, "--base", "Волга", "--csv"});
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    folder.write("in/selection.csv", printed.out);

    // What no log line can hold, a table of another window may: a line
    // break inside a field, and a long text.
    std::string longText;
    for (int i = 0; i < 10000; ++i) longText += "ж";
    std::string other;
    {
        kl::CsvTable table([&other](std::string_view bytes) { other += bytes; }, kl::kCatchCsvHeader);
        table.row(std::vector<std::string_view>{"Щука", "0042", "две\r\nстроки", "Волга", longText, "d", "t", "1"});
        table.row(std::vector<std::string_view>{"", "7", "", "", "", "", "", ""});
        table.finish();
    }
    folder.write("in/other.csv", other);
    // The totals' and the bests' tables, in the same run.
    const CliResult totals = runFishlog({"totals", log, "--by", "day", "--csv"});
    ASSERT_EQ(totals.exitCode, 0) << totals.err;
    folder.write("in/totals.csv", totals.out);
    const CliResult bests = runFishlog({"bests", log, "--csv"});
    ASSERT_EQ(bests.exitCode, 0) << bests.err;
    folder.write("in/bests.csv", bests.out);

    // Its own profile: LibreOffice run beside another one would wait for it.
    const std::string profile = "file://" + folder.path("profile");
    const std::string command =
        "cd " + shellQuote(folder.path("in")) + " && soffice -env:UserInstallation=" + shellQuote(profile) +
        " --headless --infilter=" +
        shellQuote("CSV:59,34,76,1,1/2/2/1/3/1/4/2/5/2/6/2/7/2/8/2,1049,false,false,false,false,false,-1,false") +
        " --convert-to " + shellQuote("csv:Text - txt - csv (StarCalc):9,34,76") + " --outdir " +
        shellQuote(folder.path("out")) + " selection.csv other.csv totals.csv bests.csv >" + shellQuote(folder.path("soffice.log")) +
        " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << readBytes(folder / "soffice.log");

    const CsvRows header = {{"Вид", "Вес, гр", "Наживка", "База", "Локация", "Дата", "Время", "Глубина"}};
    CsvRows selection = header;
    selection.insert(selection.end(),
                     {
                         {"Щука", "42", "Жив;ец", "Волга", "Островки", "03.05.2024", "22-05", "7"},
                         {"Атлантический Осетр ", "2500", "\"Блесна\" №3", "Волга", "Остр\nовки", "05.05.2024",
                          "05-10", "012"},
                         {"Окунь", "120", "'=1+1", "Волга", "Затон", "06.05.2024", "06-00", "3"},
                     });
    // A cell keeps its line break as the spreadsheet's own, a line feed;
    // the weight is a number, so its leading zeros go.
    CsvRows others = header;
    others.insert(others.end(), {
                                    {"Щука", "42", "две\nстроки", "Волга", longText, "d", "t", "1"},
                                    {"", "7", "", "", "", "", "", ""},
                                });
    const CsvRows totalsRows = {
        {"Дата", "Уловов", "Общий вес, гр", "Средний вес, гр", "Самая тяжёлая", "Её вес, гр"},
        {"06.05.2024", "1", "120", "120", "Окунь", "120"},
        {"05.05.2024", "1", "2500", "2500", "Атлантический Осетр ", "2500"},
        {"04.05.2024", "1", "900", "900", "Лещ", "900"},
        {"03.05.2024", "1", "42", "42", "Щука", "42"},
    };
    // The bests' cells are those fishlog bests prints, each where it belongs.
    CsvRows bestsRows = {{"Вид", "Вес, гр", "Наживка", "База", "Локация", "Дата", "Время", "Глубина", "Уловов"}};
    for (const std::string& text : splitLines(runFishlog({"bests", log}).out)) {
        std::vector<std::string> cells;
        std::size_t start = 0;
        for (std::size_t tab; (tab = text.find('\t', start)) != std::string::npos; start = tab + 1) {
            cells.push_back(text.substr(start, tab - start));
        }
        cells.push_back(text.substr(start));
        for (std::string& cell : cells) {
            if (cell == "=1+1") cell = "'=1+1";
            if (cell == "Остр\rовки") cell = "Остр\nовки";
        }
        bestsRows.push_back(cells);
    }
    ASSERT_EQ(bestsRows.size(), 5u);
    const struct {
        const char* name;
        const CsvRows& rows;
    } files[] = {{"selection.csv", selection}, {"other.csv", others}, {"totals.csv", totalsRows}, {"bests.csv", bestsRows}};
    for (const auto& file : files) {
        const CsvReadBack back = readCsvBack(folder / ("out/" + std::string(file.name)), "tab");
        ASSERT_EQ(back.exitCode, 0) << file.name << ": " << back.errors;
        EXPECT_FALSE(back.byteOrderMark) << file.name;  // the mark was read as one, not as text
        EXPECT_EQ(back.rows, file.rows) << file.name;
    }
}
#endif

#include "../as_nobody.h"
#include "../csv_read_back.h"

#include "catch_csv.h"
#include "csv_table.h"
#include "errors.h"
#include "file_io.h"
#include "loaded_log.h"
#include "reference_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace kl;

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
const std::string kCatchHeader = "Вид;Вес, гр;Наживка;База;Локация;Дата;Время;Глубина\r\n";

// The whole text a table hands its sink, and the pieces it came in.
struct Collected {
    std::string text;
    std::vector<std::size_t> pieces;
    CsvTable::Sink sink() {
        return [this](std::string_view bytes) {
            text += bytes;
            pieces.push_back(bytes.size());
        };
    }
};

std::string tableText(std::initializer_list<std::string_view> header,
                      const std::vector<std::vector<std::string_view>>& rows) {
    Collected out;
    CsvTable table(out.sink(), header);
    for (const auto& row : rows) table.row(row);
    table.finish();
    return out.text;
}

}  // namespace

TEST(CsvTable, QuotesOnlyTheFieldsThatNeedIt) {
    const struct {
        std::string_view field;
        std::string_view written;
    } cases[] = {
        {"Щука", "Щука"},
        {"", ""},
        {"Атлантический Осетр ", "Атлантический Осетр "},  // blanks kept, not quoted
        {"1,5", "1,5"},                                    // the comma is no separator here
        {"'0042", "'0042"},
        {"a;b", "\"a;b\""},
        {";", "\";\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},
        {"\"\"", "\"\"\"\"\"\""},
        {"a\rb", "\"a\rb\""},
        {"a\nb", "\"a\nb\""},
        {"line one\r\nline two", "\"line one\r\nline two\""},
        {"\"; \r\n\"", "\"\"\"; \r\n\"\"\""},
    };
    for (const auto& c : cases) {
        std::string out = "x";
        appendCsvField(out, c.field);
        EXPECT_EQ(out, "x" + std::string(c.written)) << c.field;
    }
}

TEST(CsvTable, ByteOrderMarkOnceThenHeaderAndRowsEndedByCrLf) {
    EXPECT_EQ(tableText({"Вид", "Вес, гр"}, {{"Щука", "2500"}, {"a;b", ""}, {"", "x"}}),
              std::string(kBom) + "Вид;Вес, гр\r\nЩука;2500\r\n\"a;b\";\r\n;x\r\n");
    // A table without rows is its header; a field that itself begins with a
    // byte-order mark is written as it is, after the table's one mark.
    EXPECT_EQ(tableText({"Дата"}, {}), std::string(kBom) + "Дата\r\n");
    EXPECT_EQ(tableText({"Дата"}, {{"\xEF\xBB\xBFx"}}), std::string(kBom) + "Дата\r\n\xEF\xBB\xBFx\r\n");
}

// A long table reaches the sink in pieces of about a mebibyte as it is
// written, never gathered whole; a table never finished hands on nothing.
TEST(CsvTable, StreamsLongTablesInPieces) {
    Collected out;
    std::string expected = std::string(kBom) + "Вид;Глубина\r\n";
    {
        CsvTable table(out.sink(), {"Вид", "Глубина"});
        for (int i = 0; i < 50000; ++i) {
            const std::string depth = std::to_string(i);
            table.row(std::vector<std::string_view>{"Атлантический Осетр ", depth});
            expected += "Атлантический Осетр ;" + depth + "\r\n";
        }
        EXPECT_GE(out.pieces.size(), 1u);  // handed on while rows still come
        table.finish();
    }
    EXPECT_EQ(out.text, expected);
    ASSERT_GE(out.pieces.size(), 2u);
    for (std::size_t piece : out.pieces) EXPECT_LE(piece, CsvTable::kPiece + 100);

    Collected dropped;
    {
        CsvTable table(dropped.sink(), {"Вид"});
        table.row(std::vector<std::string_view>{"Щука"});
    }
    EXPECT_TRUE(dropped.pieces.empty());
}

TEST(CatchCsv, LogLinesSplitIntoTheirEightFields) {
    const struct {
        std::string_view line;
        CatchFields fields;
    } cases[] = {
        {"Щука:2500:Живец:Волга:Островки:03.05.2024:22-05:7",
         {"Щука", "2500", "Живец", "Волга", "Островки", "03.05.2024", "22-05", "7"}},
        {"a:1:b:c:d:e:f:", {"a", "1", "b", "c", "d", "e", "f", ""}},
        {":::::::", {"", "", "", "", "", "", "", ""}},
        // The depth is the rest of the line, colons and all.
        {"a:1:b:c:d:e:f:7:8", {"a", "1", "b", "c", "d", "e", "f", "7:8"}},
        {"a;b:1:\"q\":c:d:e:f\r:g", {"a;b", "1", "\"q\"", "c", "d", "e", "f\r", "g"}},
    };
    for (const auto& c : cases) EXPECT_EQ(catchLineFields(c.line), c.fields) << c.line;
}

class SelectionCsvTest : public testing::Test {
protected:
    void loadAndSelect(const std::string& log, int baseEntry) {
        loaded_.load(folder_.write("Fishlog.txt", log));
        SelectionCriteria criteria;
        criteria.base = baseEntry;
        loaded_.select(criteria);
    }
    static int baseIndex(std::string_view name) {
        const auto& bases = baseList();
        return static_cast<int>(std::find(bases.begin(), bases.end(), name) - bases.begin());
    }
    std::string saved(const std::string& name) {
        const auto file = folder_ / name;
        saveSelectionCsv(file, loaded_.catches(), loaded_.selection());
        return readBytes(file);
    }

    TempFolder folder_;
    LoadedLog loaded_;
};

// The weight as the tables show it (no leading zeros), every other field as
// the log writes it, the rows in log order.
TEST_F(SelectionCsvTest, SavesTheSelectedRowsUnderTheHeader) {
    loadAndSelect("Щука:0042:Жив;ец:Волга:Островки:03.05.2024:22-05:7\r\n"
                  "Лещ:900:Червь:Озеро:Берег:04.05.2024:23-40:4\r\n"
                  "Атлантический Осетр :2500:\"Блесна\":Волга:Остр\rовки:05.05.2024:05-10:12\r\n",
                  baseIndex("Волга"));
    ASSERT_EQ(loaded_.selection().size(), 2u);
    const std::string text = saved("Выборка.csv");
    EXPECT_EQ(text, std::string(kBom) + kCatchHeader + "Щука;42;\"Жив;ец\";Волга;Островки;03.05.2024;22-05;7\r\n" +
                        "Атлантический Осетр ;2500;\"\"\"Блесна\"\"\";Волга;\"Остр\rовки\";05.05.2024;05-10;12\r\n");

    KLEVORA_NEEDS_CSV_READER();
    const CsvReadBack back = readCsvBack(folder_ / "Выборка.csv");
    ASSERT_EQ(back.exitCode, 0) << back.errors;
    EXPECT_TRUE(back.byteOrderMark);
    EXPECT_EQ(back.rows, (CsvRows{
                             {"Вид", "Вес, гр", "Наживка", "База", "Локация", "Дата", "Время", "Глубина"},
                             {"Щука", "42", "Жив;ец", "Волга", "Островки", "03.05.2024", "22-05", "7"},
                             {"Атлантический Осетр ", "2500", "\"Блесна\"", "Волга", "Остр\rовки", "05.05.2024",
                              "05-10", "12"},
                         }));
}

TEST_F(SelectionCsvTest, AnEmptySelectionIsTheHeaderAlone) {
    loadAndSelect("Лещ:900:Червь:Озеро:Берег:04.05.2024:23-40:4\r\n", baseIndex("Волга"));
    ASSERT_TRUE(loaded_.selection().empty());
    EXPECT_EQ(saved("empty.csv"), std::string(kBom) + kCatchHeader);
}

#ifndef _WIN32
// A file its owner made read-only is refused, never replaced, and stays.
TEST_F(SelectionCsvTest, AReadOnlyTargetIsRefusedAndKept) {
    loadAndSelect("Щука:500:Живец:Волга:Островки:03.05.2024:22-05:7\r\n", baseIndex("Волга"));
    const auto folder = folder_ / "nobody";
    std::filesystem::create_directory(folder);
    const auto target = folder / "Выборка.csv";
    std::ofstream(target) << "earlier";
    std::filesystem::permissions(target, std::filesystem::perms::owner_read);
    giveToNobody(folder);
    giveToNobody(target);
    const std::string result = asUnprivileged([&]() -> std::string {
        try {
            saveSelectionCsv(target, loaded_.catches(), loaded_.selection());
            return "saved";
        } catch (const FileError& e) {
            return e.message();
        }
    });
    EXPECT_EQ(result.rfind("Не удается записать файл " + target.string() + ": ", 0), 0u) << result;
    EXPECT_EQ(readBytes(target), "earlier");
}
#endif

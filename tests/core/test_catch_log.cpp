/*
 * Turns small hand-written logs into stored rows and compares the result field by field. Most
 * tests go through parse(), which loads text into a CatchStore and a CatchTally and returns a
 * conversion error as text, so the rows read before a stop can still be examined. Saved selections
 * are written to a temporary folder and read back as bytes. The last test passes hand-cut lines
 * straight to the store, without the parser, to see what the store itself refuses.
 */
#include "catch_log.h"
#include "../log_text.h"
#include "errors.h"
#include "file_io.h"
#include "safe_save.h"
#include "../temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <vector>

using namespace kl;

namespace {

struct Loaded {
    CatchStore store;
    CatchTally tally;
    std::string error;  // empty when the whole log loaded
};

// Store and tally are filled in place, so whatever was read before a ConversionError comes back
// with its message. Another kind of exception is not caught here and fails the calling test.
Loaded parse(const std::string& bytes) {
    Loaded result;
    try {
        loadLogText(bytes, result.store, result.tally);
    } catch (const ConversionError& e) {
        result.error = e.what();
    }
    return result;
}

// Fields go in column order, starting with name and weight and ending with depth. Pass no more of
// them than a CatchRow has columns, since the index is not checked.
CatchRow rowOf(std::initializer_list<const char*> fields) {
    CatchRow row;
    std::size_t i = 0;
    for (auto f : fields) row[i++] = f;
    return row;
}

}  // namespace

TEST(CatchLog, CutsLinesByTheirShape) {
    struct Case {
        const char* line;
        CatchRow row;
    };
    // The eighth field takes the rest of the line, further colons included: "f:g:h". With fewer
    // colons the text after the last one still goes to the eighth field and the columns between
    // stay empty, as "хвост" shows. The weight is stored as the number reads, so "0042" gives "42"
    // and "-00" gives "0".
    const Case cases[] = {
        {"Щука:1200:Живец:Волга:Турбаза:01.02.2020:05-30:120",
         rowOf({"Щука", "1200", "Живец", "Волга", "Турбаза", "01.02.2020", "05-30", "120"})},
        {"Щука:1200:хвост", rowOf({"Щука", "1200", "", "", "", "", "", "хвост"})},
        {"Щука:1200:", rowOf({"Щука", "1200", "", "", "", "", "", ""})},
        {"Щука:1200:a:b:c:d:e:f:g:h", rowOf({"Щука", "1200", "a", "b", "c", "d", "e", "f:g:h"})},
        {"Щука:0042:a:b:c:d:e:f", rowOf({"Щука", "42", "a", "b", "c", "d", "e", "f"})},
        {"Щука:  -7:a:b:c:d:e:f", rowOf({"Щука", "-7", "a", "b", "c", "d", "e", "f"})},
        {"Щука:+5:a:b:c:d:e:f", rowOf({"Щука", "5", "a", "b", "c", "d", "e", "f"})},
        {":1::::::", rowOf({"", "1", "", "", "", "", "", ""})},
        {"Щука:-0:a:b:c:d:e:f", rowOf({"Щука", "0", "a", "b", "c", "d", "e", "f"})},
        {"Щука:0:a:b:c:d:e:f", rowOf({"Щука", "0", "a", "b", "c", "d", "e", "f"})},
        {"Щука:-00:a:b:c:d:e:f", rowOf({"Щука", "0", "a", "b", "c", "d", "e", "f"})},
        {"Щука:-2147483648:a:b:c:d:e:f", rowOf({"Щука", "-2147483648", "a", "b", "c", "d", "e", "f"})},
    };
    for (const auto& c : cases) {
        auto loaded = parse(std::string(c.line) + "\n");
        ASSERT_EQ(loaded.error, "") << c.line;
        ASSERT_EQ(loaded.store.rowCount(), 1u) << c.line;
        EXPECT_EQ(storedRow(loaded.store, 0), c.row) << c.line;
    }
}

TEST(CatchLog, BadWeightsStopTheLoad) {
    struct Case {
        const char* line;
        const char* message;
    };
    // A weight counts only when a colon follows it, so "Щука:1200" reports an empty weight despite
    // its digits. Leading blanks are accepted in the test above, but a trailing one is not.
    // 3000000000 is over the 32-bit limit of 2147483647.
    const Case cases[] = {
        {"Щука:1200", "'' is not a valid integer value"},
        {"", "'' is not a valid integer value"},
        {"Щука", "'' is not a valid integer value"},
        {"Щука:12 :a:b:c:d:e:f", "'12 ' is not a valid integer value"},
        {"Щука:1,5:a:b:c:d:e:f", "'1,5' is not a valid integer value"},
        {"Щука:3000000000:a:b:c:d:e:f", "'3000000000' is not a valid integer value"},
        {"Щука::a:b:c:d:e:f", "'' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        // The bad line stands between two good ones. One stored row therefore means that the load
        // stopped there; skipping the bad line would give two.
        auto loaded = parse(std::string("Окунь:10:a:b:c:d:e:f\n") + c.line + "\nОкунь:20:a:b:c:d:e:f\n");
        EXPECT_EQ(loaded.error, c.message) << c.line;
        EXPECT_EQ(loaded.store.rowCount(), 1u) << c.line;
    }
}

TEST(CatchLog, StoppedLoadKeepsEarlierRowsAndTheFailingName) {
    auto loaded = parse(
        "Щука:500:Живец:Волга:Турбаза:d1:05-00:10\n"
        "Щука:900:Блесна:Ахтуба:Раздолье:d2:06-00:20\n"
        "Окунь:12 :x:y:z:d3:07-00:30\n"
        "Щука:5000:a:b:c:d4:08-00:40\n");
    EXPECT_EQ(loaded.error, "'12 ' is not a valid integer value");
    ASSERT_EQ(loaded.store.rowCount(), 2u);
    // The name is stored before the weight is converted, so the failing line leaves a third name
    // but no third weight. Index 2 is then readable for FishName although rowCount() is 2.
    EXPECT_EQ(loaded.store.columnSize(Field::FishName), 3u);
    EXPECT_EQ(loaded.store.columnSize(Field::Weight), 2u);
    EXPECT_EQ(loaded.store.field(2, Field::FishName), "Окунь");
    const auto& pike = loaded.tally.records()[speciesIndex("Щука")];
    // The record is the heavier of the two pike read before the stop, 900 against 500. The pike of
    // 5000 comes after the bad line and must not reach the tally.
    EXPECT_EQ(pike.weight, 900);
    EXPECT_EQ(pike.bait, "Блесна");
}

TEST(CatchLog, LineEnds) {
    const std::string body = "Щука:1:a:b:c:d:e:f";
    for (const std::string& bytes : {body + "\r\n" + body + "\r\n", body + "\n" + body, body + "\r\n" + body}) {
        auto loaded = parse(bytes);
        ASSERT_EQ(loaded.error, "");
        ASSERT_EQ(loaded.store.rowCount(), 2u);
        // Depth is the last field, so a CR not stripped from the line end would show up here as
        // "f\r".
        EXPECT_EQ(loaded.store.field(1, Field::Depth), "f");
    }
    EXPECT_EQ(parse("").store.rowCount(), 0u);
    EXPECT_EQ(parse("").error, "");
    // A blank line in the middle is a line with an empty weight.
    EXPECT_EQ(parse(body + "\n\n" + body + "\n").error, "'' is not a valid integer value");
}

TEST(CatchLog, LongLinesAreReadWhole) {
    // A line far past the old 189-byte cut still gives one catch.
    const std::string depth(500, '7');
    // The name keeps its trailing blank because that is how the species list spells it; without
    // the blank the catch would not be counted for that species below.
    const std::string line = "Атлантический Осетр :2500:" + std::string(300, 'x') + ":b:c:d:e:" + depth;
    auto loaded = parse(line + "\n" + line + "\n");
    ASSERT_EQ(loaded.error, "");
    ASSERT_EQ(loaded.store.rowCount(), 2u);
    EXPECT_EQ(loaded.store.field(1, Field::Depth), depth);
    EXPECT_EQ(loaded.tally.counts()[1], 2);
}

TEST(CatchLog, InvalidUtf8LineReadsAsEmptyText) {
    // "Щука" in Windows-1251: the log was saved in the wrong encoding.
    auto loaded = parse("Окунь:1:a:b:c:d:e:f\n\xD9\xF3\xEA\xE0:12:a:b:c:d:e:f\n");
    EXPECT_EQ(loaded.error, "'' is not a valid integer value");
    EXPECT_EQ(loaded.store.rowCount(), 1u);
    EXPECT_EQ(loaded.store.field(1, Field::FishName), "");
    // A cut-off sequence at the end is no better.
    EXPECT_EQ(parse("Щука:1:a:b:c:d:e:\xD0").error, "'' is not a valid integer value");
}

TEST(CatchLog, CharactersBeyondWindows1251AreKept) {
    const std::string line = "Щука:1:Блесна 🐟:Волга:日本:d:05-00:1";
    auto loaded = parse(line + "\r\n");
    ASSERT_EQ(loaded.error, "");
    // The line was parsed with CR LF but is compared without it: formatCatchLine() gives the text
    // alone.
    EXPECT_EQ(formatCatchLine(loaded.store, 0), line);
}

TEST(CatchLog, WriterRoundTrips) {
    auto loaded = parse("Щука:0042:a:b:c:d:e:\nОкунь:7:x:y:z:w:v:u:t\n");
    ASSERT_EQ(loaded.error, "");
    // Rows are saved in the order of this list, not in store order, so the perch comes first in
    // the file and the comparisons after reading back are crossed.
    const std::uint32_t rows[] = {1, 0};
    const TempFolder folder;
    saveSelection(folder / "saved.txt", loaded.store, rows);
    const std::string text = readBytes(folder / "saved.txt");
    EXPECT_EQ(text, "Окунь:7:x:y:z:w:v:u:t\r\nЩука:42:a:b:c:d:e:\r\n");
    auto again = parse(text);
    ASSERT_EQ(again.store.rowCount(), 2u);
    EXPECT_EQ(storedRow(again.store, 0), storedRow(loaded.store, 1));
    EXPECT_EQ(storedRow(again.store, 1), storedRow(loaded.store, 0));
}

// A reader hands a saved selection its lines one at a time or in blocks
// ended by LF alone; the file gets CR LF after each either way.
TEST(CatchLog, ASelectionFileEndsEveryLineItIsHandedWithCrLf) {
    const TempFolder folder;
    SelectionFile file(folder / "saved.txt");
    // The calls go through the base type, as a reader would make them. line() takes text without a
    // line end, while lines() takes a block in which each line already ends in LF.
    SelectedLines& taker = file;
    taker.line("Щука:1:a:b:c:d:e:f");
    taker.lines("Окунь:2:a:b:c:d:e:f\nЁрш:3:a:b:c:d:e:f\n");
    file.finish();
    EXPECT_EQ(readBytes(folder / "saved.txt"),
              "Щука:1:a:b:c:d:e:f\r\nОкунь:2:a:b:c:d:e:f\r\nЁрш:3:a:b:c:d:e:f\r\n");
}

TEST(CatchLog, FilesThatCannotBeOpened) {
    const auto folder = std::filesystem::temp_directory_path() / "klevora-catchlog-test";
    std::filesystem::create_directories(folder);
    CatchStore store;
    CatchTally tally;
    EXPECT_THROW(loadCatchLog(folder / "нет такого.txt", store, tally), CannotOpenFile);
    // A folder given in place of a file must fail in the same way as a missing file. The same
    // store is used for the good load below, so its count of one also shows that the failed
    // attempts added no rows.
    EXPECT_THROW(loadCatchLog(folder, store, tally), CannotOpenFile);
    saveFile(folder / "Fishlog.txt", "Щука:5:a:b:c:d:e:f\r\n");
    loadCatchLog(folder / "Fishlog.txt", store, tally);
    EXPECT_EQ(store.rowCount(), 1u);
    std::filesystem::remove_all(folder);
}

// Logs of several megabytes live in memory taken apart from the ordinary heap.
TEST(CatchLog, LargeLogKeepsEveryRow) {
    std::string log;
    // At about 75 bytes a line this makes some 5.2 million bytes, past the 4 MiB (4,194,304 bytes)
    // asserted below. Shortening the line or lowering the count can break that assertion.
    constexpr int kLines = 70000;
    for (int i = 0; i < kLines; ++i) {
        log += "Щука:" + std::to_string(i) + ":Живец:Волга:Островки:01.05.2024:05-10:" + std::to_string(i % 50) + "\r\n";
    }
    ASSERT_GT(log.size(), std::size_t{4} << 20);
    auto loaded = parse(log);
    ASSERT_EQ(loaded.error, "");
    ASSERT_EQ(loaded.store.rowCount(), std::size_t{kLines});
    EXPECT_EQ(loaded.store.field(kLines - 1, Field::Weight), std::to_string(kLines - 1));
    EXPECT_EQ(loaded.store.field(kLines - 1, Field::Depth), std::to_string((kLines - 1) % 50));
    EXPECT_EQ(loaded.tally.counts()[static_cast<std::size_t>(speciesIndex("Щука"))], kLines);
}

namespace {

// A line cut as the parser cuts it, for handing to the store directly.
struct CutLine {
    std::string text;
    CatchLine line;
    explicit CutLine(std::string bytes) : text(std::move(bytes)) {
        line.text = text.data();
        line.length = text.size();
        std::size_t at = 0;
        // Each cut is the offset just after a colon. When the colons run out, the last offset
        // repeats: "Щука:5:abc" gives 9, 11, 11 and so on, as "Щука" takes 8 bytes. The fields
        // between are then empty and "abc" is the last one.
        for (std::size_t f = 0; f < line.cut.size(); ++f) {
            const auto colon = text.find(':', at);
            if (colon != std::string::npos) at = colon + 1;
            line.cut[f] = at;
        }
    }
};

}  // namespace

TEST(CatchStoreAppend, BytesTheStoreCannotHoldAreRefusedWhoeverHandsThemIn) {
    // 0xFF starts a held reference to a repeated name: a field that is
    // nothing else would read a name that was never there.
    struct Case {
        const char* name;
        std::string text;
        // Runs after CutLine has made correct cuts, so a case can damage one of them and leave the
        // text valid.
        std::function<void(CatchLine&)> spoil;
    };
    const auto none = [](CatchLine&) {};
    const std::vector<Case> cases = {
        {"a reference marker as a field", "Щука:5:\xFF\x34\x12", none},
        {"a reference marker as a name", "\xFF\x01\x02:5:a", none},
        {"a stray continuation byte", "Щука:5:\x80", none},
        {"a cut past the line's end", "Щука:5:a", [](CatchLine& l) { l.cut[6] = l.length + 5; }},
        {"cuts out of order", "Щука:5:a:b", [](CatchLine& l) { std::swap(l.cut[1], l.cut[2]); }},
        {"a cut not after a colon", "Щука:5:abc", [](CatchLine& l) { l.cut[1] = l.cut[0] + 1; }},
    };
    for (const Case& c : cases) {
        CatchStore store;
        CutLine good("Щука:7:Живец:Волга:Островки:01.05.2024:05-10:30");
        // A good row goes in first, so the checks below can show that a refused line neither adds
        // a row nor disturbs the one already held.
        store.appendLine(good.line, 7);
        CutLine bad(c.text);
        c.spoil(bad.line);
        EXPECT_THROW(store.appendLine(bad.line, 5), std::invalid_argument) << c.name;
        EXPECT_EQ(store.rowCount(), 1u) << c.name;
        EXPECT_EQ(storedRow(store, 0), rowOf({"Щука", "7", "Живец", "Волга", "Островки", "01.05.2024", "05-10", "30"}))
            << c.name;
    }
    // What the parser would cut reads back exactly.
    CatchStore store;
    CutLine line("Атлантический Осетр :0042:Живец::Волга:x:y:z:w");
    // The weight column reads back from the number handed in, 42, not from the "0042" in the text.
    store.appendLine(line.line, 42);
    EXPECT_EQ(storedRow(store, 0), rowOf({"Атлантический Осетр ", "42", "Живец", "", "Волга", "x", "y", "z:w"}));
}

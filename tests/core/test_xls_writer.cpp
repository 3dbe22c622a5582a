/*
 * Builds workbooks and compound files, writes them to a temporary folder, has a separate reader
 * print what it finds as text lines, and compares those lines with lines worked out here. The
 * tests go through three layers: the records workbook with its file saving, the sheet writer below
 * it, and the container that holds the streams. The reader's exit code and list of problems are
 * usually checked before its cells, since damaged structure would make cell lines meaningless.
 * Tests of refused input, failed saves and text conversion work without the reader.
 */
#include "../as_nobody.h"
#include "../xls_read_back.h"

#include "biff_workbook.h"
#include "compound_file.h"
#include "errors.h"
#include "file_io.h"
#include "records_workbook.h"
#include "safe_save.h"
#include "text_codec.h"
#include "utf16_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

using namespace kl;

namespace {

// Expects well-formed UTF-16: the unit after a high surrogate is taken as its second half without
// a check. A high surrogate at the very end is passed on alone.
std::string u16ToUtf8(const std::u16string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t code = text[i];
        if (xls::isHighSurrogate(text[i]) && i + 1 < text.size()) {
            // Joins the pair and steps over its second unit. For 😀, D83D DE00: 0x3D << 10 is
            // 0xF400, plus 0x200 and 0x10000 gives 0x1F600.
            code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
        }
        appendUtf8(out, code);
    }
    return out;
}

// Counts pieces, not bytes: 20000 times "Ж" is 40000 bytes of UTF-8 but 20000 UTF-16 units, the
// unit in which the cell limit is counted.
std::string repeat(const std::string& piece, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

// What the reader prints for the records sheet of this player and table.
std::vector<std::string> expectedRecordCells(const std::string& player, const SpeciesRecordTable& records) {
    std::vector<std::string> lines = {"cell 0 0 text \"Название рыбы\""};
    // An empty name must leave no cell at all, not a cell with empty text.
    if (!player.empty()) lines.push_back("cell 0 1 text " + jsonQuoted(player));
    for (std::size_t i = 0; i < kSpeciesCount; ++i) {
        // Row 0 holds the headings, so species i sits in row i + 1. A species with weight 0 is
        // still expected, as "number 0".
        const std::string row = std::to_string(i + 1);
        lines.push_back("cell " + row + " 0 text " + jsonQuoted(std::string(speciesList()[i])));
        lines.push_back("cell " + row + " 1 number " + std::to_string(records[i].weight));
    }
    return lines;
}

// Uses the same file name each time, so a second call in one test replaces the first book; the
// result has been read by then.
XlsReadBack saveAndRead(const TempFolder& folder, const std::vector<xls::Worksheet>& sheets) {
    const auto file = folder / "book.xls";
    saveFile(file, xls::buildXlsFile(sheets));
    return readXlsBack(file);
}

}  // namespace

TEST(RecordsWorkbook, EveryCellAndBothWidthsReadBack) {
    KLEVORA_NEEDS_XLS_READER();
    TempFolder folder;
    SpeciesRecordTable records{};
    // Whole numbers on both sides of the short (30-bit) form and the int32 ends.
    const std::int32_t weights[] = {1, 536870911, 536870912, 2147483647, 700, 123456};
    // Spreads the six weights over species 0, 20, 40, 60, 80 and 100, which the sheet shows in
    // rows 1 to 101; the species between them keep weight 0.
    for (std::size_t i = 0; i < std::size(weights); ++i) records[i * 20].weight = weights[i];
    // Each pair is the name passed in and the name expected back. The byte FF is not UTF-8 and
    // comes back as U+FFFD. The literal is split before the "b" because a hex escape would
    // otherwise take that letter as one more digit.
    const std::pair<const char*, const char*> players[] = {
        {"Player1", "Player1"}, {"Вася \"Лещ\" 😀", "Вася \"Лещ\" 😀"}, {"", ""}, {"a\xFF" "b", "a\uFFFDb"}};
    for (auto [player, shown] : players) {
        const auto file = folder / "Игрок.xls";
        saveRecordsWorkbook(file, player, records);
        const XlsReadBack back = readXlsBack(file);
        ASSERT_EQ(back.exitCode, 0) << back.errors;
        EXPECT_EQ(back.problems, std::vector<std::string>{}) << player;
        // 126 rows are the heading and 125 species. The sheet stays two columns wide for the empty
        // name too, because the weights fill column 1.
        EXPECT_EQ(back.starting("sheet "), std::vector<std::string>{"sheet Лист1 126 2"});
        // What a spreadsheet stores for widths 25 and 15 with Arial 10's cell padding.
        EXPECT_EQ(back.starting("width "), (std::vector<std::string>{"width 0 6582", "width 1 4022"}));
        EXPECT_EQ(back.starting("cell "), expectedRecordCells(shown, records)) << player;
    }
}

TEST(RecordsWorkbook, TrailingBlankSpeciesSitsInRowThree) {
    KLEVORA_NEEDS_XLS_READER();
    TempFolder folder;
    const auto file = folder / "book.xls";
    saveRecordsWorkbook(file, "P", SpeciesRecordTable{});
    // The reader counts rows from 0, so the third row is "cell 2" and holds the second species.
    // The blank before the closing quote is part of the name and must survive.
    const auto cells = readXlsBack(file).starting("cell 2 0 ");
    EXPECT_EQ(cells, std::vector<std::string>{"cell 2 0 text \"Атлантический Осетр \""});
}

TEST(RecordsWorkbook, LongPlayerNameRunsIntoContinueRecordsAndIsCutAtTheCellLimit) {
    KLEVORA_NEEDS_XLS_READER();
    TempFolder folder;
    const auto file = folder / "book.xls";
    // Below the limit, exactly on it and beyond it: 40000 units are cut to 32767, the others stay
    // whole.
    const std::pair<std::size_t, std::size_t> lengths[] = {{20000, 20000}, {32767, 32767}, {40000, 32767}};
    for (auto [written, kept] : lengths) {
        saveRecordsWorkbook(file, repeat("Ж", written), SpeciesRecordTable{});
        const XlsReadBack back = readXlsBack(file);
        ASSERT_EQ(back.exitCode, 0) << back.errors;
        EXPECT_EQ(back.problems, std::vector<std::string>{});
        // 127 texts used and 127 distinct: 125 species names, the heading and the player.
        const auto sst = back.starting("sst 127 127 ");
        ASSERT_EQ(sst.size(), 1u);
        // The prefix above is 12 characters long, so the number behind it starts at 12. It must
        // exceed 1, or the string table was never continued.
        EXPECT_GT(std::stoi(sst[0].substr(12)), 1) << "no CONTINUE record";
        EXPECT_EQ(back.starting("cell 0 1 "), std::vector<std::string>{"cell 0 1 text \"" + repeat("Ж", kept) + "\""});
    }
}

TEST(RecordsWorkbook, FailedSaveLeavesTheEarlierWorkbookWhole) {
    TempFolder folder;
    // A missing parent folder is an error and must not be created on the way.
    EXPECT_THROW(saveRecordsWorkbook(folder / "missing" / "P.xls", "P", SpeciesRecordTable{}), FileError);
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));

#ifndef _WIN32
    // A workbook its owner made read-only is refused, not replaced.
    const auto file = folder / "P.xls";
    { std::ofstream(file, std::ios::binary) << "earlier workbook"; }
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    // Root may write to read-only files, so the save has to run without privileges. With the
    // folder handed over as well, the file's own mode is what stands in the way.
    giveToNobody(folder.root());
    giveToNobody(file);
    const std::string outcome = asUnprivileged([&] {
        saveRecordsWorkbook(file, "P", SpeciesRecordTable{});
        return std::string("saved");
    });
    // An exception inside the call comes back as text. Only its beginning is compared, up to the
    // colon after the path; what follows may differ.
    EXPECT_EQ(outcome.rfind("exception: Не удается записать файл " + file.string() + ": ", 0), 0u) << outcome;
    EXPECT_EQ(readBytes(file), "earlier workbook");
    // The single entry is the old workbook, so the refused save left no temporary file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.root()), {}), 1);

    // A name of 250 bytes is no obstacle.
    const auto longName = folder / std::string(250, 'x');
    // Common file systems allow 255 bytes in a name. A temporary name built by adding more than
    // five bytes to this one would not fit.
    saveRecordsWorkbook(longName, "P", SpeciesRecordTable{});
    EXPECT_EQ(readBytes(longName).substr(0, 4), "\xD0\xCF\x11\xE0");
#endif
}

TEST(XlsWriter, ManyStringsAcrossContinueRecordsKeepTheirTextAndIndex) {
    KLEVORA_NEEDS_XLS_READER();
    TempFolder folder;
    xls::Worksheet sheet{u"Строки", {}, {}};
    // Lengths from 1 to 37, one-byte and two-byte forms mixed, so string
    // starts land on every kind of record boundary.
    const std::string pieces[] = {"a", "Щ", "ё", "z"};
    std::vector<std::string> texts;
    for (std::uint32_t i = 0; i < 3000; ++i) {
        // The number in front makes each text distinct. For i = 5 the text is "5:ЩЩЩЩЩ". As 4 and
        // 37 share no factor, each letter meets each repeat count from 0 to 36.
        std::string text = std::to_string(i) + ":" + repeat(pieces[i % 4], i % 37);
        texts.push_back(text);
        sheet.cells.push_back({i, 0, xls::utf8ToUtf16(text)});
        sheet.cells.push_back({i, 1, xls::utf8ToUtf16(text)});  // used twice, stored once
    }
    const XlsReadBack back = saveAndRead(folder, {sheet});
    ASSERT_EQ(back.exitCode, 0) << back.errors;
    EXPECT_EQ(back.problems, std::vector<std::string>{});
    // 6000 cells refer to 3000 stored texts. This prefix is 14 characters long, so the record
    // count starts at 14.
    const auto sst = back.starting("sst 6000 3000 ");
    ASSERT_EQ(sst.size(), 1u);
    EXPECT_GT(std::stoi(sst[0].substr(14)), 3);
    const auto cells = back.starting("cell ");
    ASSERT_EQ(cells.size(), 6000u);
    // Cells come back by row and then column, so text i fills places 2i and 2i + 1.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(cells[2 * i], "cell " + std::to_string(i) + " 0 text " + jsonQuoted(texts[i]));
        EXPECT_EQ(cells[2 * i + 1], "cell " + std::to_string(i) + " 1 text " + jsonQuoted(texts[i]));
    }
}

TEST(XlsWriter, SurrogatePairIsNeverSplitBetweenRecords) {
    KLEVORA_NEEDS_XLS_READER();
    TempFolder folder;
    // The first record holds 4106 units of the first string; with the leading
    // "a" the last of them is the first half of a pair.
    for (const std::u16string lead : {u"a", u""}) {
        // Counting from 0, the record's last unit is 4105. With the "a", pairs start at odd
        // places, so 4105 is a first half and the cut must move. Without it, pairs start at even
        // places and the record ends on a whole pair.
        std::u16string text = lead;
        for (int i = 0; i < 3000; ++i) text += u"😀";
        const XlsReadBack back = saveAndRead(folder, {{u"S", {}, {{0, 0, text}}}});
        ASSERT_EQ(back.exitCode, 0) << back.errors;
        EXPECT_EQ(back.problems, std::vector<std::string>{});
        EXPECT_EQ(back.starting("cell "), std::vector<std::string>{"cell 0 0 text " + jsonQuoted(u16ToUtf8(text))});
    }
}

TEST(XlsWriter, NumbersReadBackExactlyInShortAndFullForm) {
    KLEVORA_NEEDS_XLS_READER();
    TempFolder folder;
    // A signed 30-bit number runs from -536870912 to 536870911. Both ends and their neighbours
    // just outside are here, so an error of one in choosing the form would show.
    const std::pair<double, const char*> numbers[] = {
        {0, "0"},
        {-1, "-1"},
        {536870911, "536870911"},
        {-536870912, "-536870912"},
        {536870912, "536870912"},
        {-536870913, "-536870913"},
        {2147483647, "2147483647"},
        {-2147483648.0, "-2147483648"},
        {0.5, "0.5"},
        {1234567.25, "1234567.25"},
    };
    xls::Worksheet sheet{u"N", {}, {}};
    for (std::uint32_t i = 0; i < std::size(numbers); ++i) {
        // The column keeps its default, which the expected lines take to be 0.
        sheet.cells.emplace_back().row = i;
        sheet.cells.back().value = numbers[i].first;
    }
    const XlsReadBack back = saveAndRead(folder, {sheet});
    EXPECT_EQ(back.problems, std::vector<std::string>{});
    const auto cells = back.starting("cell ");
    ASSERT_EQ(cells.size(), std::size(numbers));
    for (std::size_t i = 0; i < cells.size(); ++i) {
        EXPECT_EQ(cells[i], "cell " + std::to_string(i) + " 0 number " + numbers[i].second);
    }
}

TEST(XlsWriter, SheetsCellOrderWidthsAndEmptyTexts) {
    KLEVORA_NEEDS_XLS_READER();
    TempFolder folder;
    // Widths go by column, and 0 means that none is set. The last one lies above the greatest
    // width that can be stored.
    xls::Worksheet first{u"Первый", {0, 10, 0, 255.5}, {}};
    // Given out of order, one twice, one empty text, far from the corner.
    const auto add = [](xls::Worksheet& sheet, std::uint32_t row, std::uint32_t column,
                        std::variant<std::u16string, double> value) {
        xls::Cell& cell = sheet.cells.emplace_back();
        cell.row = row;
        cell.column = column;
        cell.value = std::move(value);
    };
    add(first, 40, 3, 7.0);
    add(first, 0, 1, u"b");
    add(first, 0, 0, u"a");
    add(first, 40, 3, 8.0);
    add(first, 70, 0, u"");
    add(first, 65535, 255, u"край");
    xls::Worksheet second{u"Второй", {}, {}};
    add(second, 5, 2, u"b");
    add(second, 1, 0, 2.0);
    const xls::Worksheet empty{u"Пустой", {3}, {}};
    const XlsReadBack back = saveAndRead(folder, {first, second, empty});
    ASSERT_EQ(back.exitCode, 0) << back.errors;
    EXPECT_EQ(back.problems, std::vector<std::string>{});
    // The size is one past the last filled row and column: a cell at 65535, 255 gives 65536 and
    // 256. A width alone does not make the third sheet any larger.
    EXPECT_EQ(back.starting("sheet "),
              (std::vector<std::string>{"sheet Первый 65536 256", "sheet Второй 6 3", "sheet Пустой 0 0"}));
    // A width is stored as 256 times its characters plus 182: 10 gives 2742 and 3 gives 950. 255.5
    // is held at 255, which gives 65462.
    EXPECT_EQ(back.starting("width "),
              (std::vector<std::string>{"width 1 2742", "width 3 65462", "width 0 950"}));
    // The later value, 8, wins at 40, 3, and the empty text in row 70 leaves no cell.
    EXPECT_EQ(back.starting("cell "),
              (std::vector<std::string>{"cell 0 0 text \"a\"", "cell 0 1 text \"b\"", "cell 40 3 number 8",
                                        "cell 65535 255 text \"край\"", "cell 1 0 number 2",
                                        "cell 5 2 text \"b\""}));
}

TEST(XlsWriter, RefusesWhatNoReaderCouldOpen) {
    // Each book has one defect: no sheet, an empty name, a forbidden character, a name of 32
    // units, and a row and a column just past the last.
    const std::vector<xls::Worksheet> bad[] = {
        {},
        {{u"", {}, {}}},
        {{u"a/b", {}, {}}},
        {{std::u16string(32, u'x'), {}, {}}},
        {{u"S", {}, {{65536, 0, 1.0}}}},
        {{u"S", {}, {{0, 256, 1.0}}}},
    };
    for (const auto& sheets : bad) EXPECT_THROW(xls::buildWorkbookStream(sheets), std::invalid_argument);
    // Even a book without cells must reach the cutoff, because the container refuses shorter
    // streams.
    EXPECT_GE(xls::buildWorkbookStream({{u"S", {}, {}}}).size(), xls::kMiniStreamCutoff);
}

TEST(CompoundFile, StreamsOfManySizesAndCountsReadBackWhole) {
    KLEVORA_NEEDS_XLS_READER();
    TempFolder folder;
    const std::u16string names[] = {u"Workbook", u"B", u"Книга", u"longer name", u"ab", u"AC", u"x1"};
    // In 512-byte sectors, 4096 and 4608 fill their last sector and 4097 spills one byte into
    // another.
    const std::size_t sizes[] = {4096, 4097, 10000, 70000, 5000, 4608, 66000};
    for (std::size_t count = 1; count <= std::size(names); ++count) {
        std::vector<xls::CompoundStream> streams;
        for (std::size_t i = 0; i < count; ++i) {
            std::string bytes(sizes[i], '\0');
            // The pattern repeats after 251 bytes, which does not divide 512, so no two sectors of
            // a stream are alike and a swapped sector shows. The term with i makes the streams
            // differ.
            for (std::size_t k = 0; k < bytes.size(); ++k) bytes[k] = static_cast<char>((k * 7 + i * 13) % 251);
            streams.push_back({names[i], bytes});
        }
        const auto file = folder / "file.cfb";
        const auto extracted = folder / ("streams" + std::to_string(count));
        // A new folder for each count, so files extracted earlier cannot pass for this round's.
        std::filesystem::create_directory(extracted);
        saveFile(file, xls::buildCompoundFile(streams));
        const XlsReadBack back = readXlsBack(file, "--extract " + shellQuote(extracted.string()));
        ASSERT_EQ(back.exitCode, 0) << back.errors;
        EXPECT_EQ(back.problems, std::vector<std::string>{}) << count;
        EXPECT_EQ(back.starting("entry ").size(), count);
        for (const auto& stream : streams) {
            EXPECT_EQ(readBytes(extracted / (pathToUtf8(utf8ToPath(u16ToUtf8(stream.name))) + ".bin")), stream.bytes)
                << count << " " << u16ToUtf8(stream.name);
        }
    }
}

TEST(CompoundFile, RefusesStreamsItCannotStoreCorrectly) {
    // Just long enough to be accepted, so in the later cases only the name can cause the refusal.
    const std::string big(4096, 'x');
    const std::vector<xls::CompoundStream> bad[] = {
        {{u"S", std::string(4095, 'x')}},        // belongs in the mini stream
        {{u"", big}},                            // no name
        {{std::u16string(32, u'n'), big}},       // name too long
        {{u"a:b", big}},                         // forbidden character
        {{u"Same", big}, {u"sAME", big}},        // names differ only in case
    };
    for (const auto& streams : bad) EXPECT_THROW(xls::buildCompoundFile(streams), std::invalid_argument);
}

TEST(XlsText, Utf8ToUtf16ReplacesEachBadByte) {
    const std::pair<std::string, std::u16string> cases[] = {
        {"Щука", u"Щука"},
        {"😀", u"😀"},
        {"a\xFF" "b", u"a\uFFFDb"},
        {"\xC0\xAF", u"\uFFFD\uFFFD"},          // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // a surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
        {"\xE2\x82", u"\uFFFD\uFFFD"},          // cut off
    };
    for (const auto& [utf8, utf16] : cases) EXPECT_EQ(xls::utf8ToUtf16(utf8), utf16) << utf8;
    // The text is four units long. A limit of 3 would keep half of the pair, so the whole pair
    // goes and two units remain.
    EXPECT_EQ(xls::truncateUtf16(u"ab😀", 3), u"ab");
    EXPECT_EQ(xls::truncateUtf16(u"ab😀", 4), u"ab😀");
    EXPECT_EQ(xls::truncateUtf16(u"abc", 2), u"ab");
}

#include "loaded_log.h"

#include "catch_log.h"
#include "errors.h"
#include "../log_text.h"
#include "reference_lists.h"
#include "../temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

using namespace kl;

namespace {

using Rows = std::vector<std::uint32_t>;

// A whole log line: a query converts every row's hour and depth.
std::string line(std::string_view species, std::string_view weight, std::string_view end = "\n") {
    return std::string(species) + ":" + std::string(weight) + ":Мотыль:Волга:Затон:d:05-10:10" + std::string(end);
}

SelectionCriteria speciesCriteria(std::string_view species) {
    SelectionCriteria criteria;
    criteria.species = speciesIndex(species);
    return criteria;
}

// A log file the game is writing, and the window's loaded copy of it.
struct Followed {
    TempFolder folder;
    std::filesystem::path path = folder / "Fishlog.txt";
    LoadedLog log;

    void write(const std::string& bytes) const { std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes; }
    void add(const std::string& bytes) const { std::ofstream(path, std::ios::binary | std::ios::app) << bytes; }

    // The loaded rows, counts and records against a fresh load of the file
    // as it now stands, a load stopped by a bad weight included: following
    // must leave what loading the whole file again would give.
    void expectAsFreshLoad(const std::string& when) const {
        CatchStore store;
        CatchTally tally;
        try {
            loadCatchLog(path, store, tally);
        } catch (const ConversionError&) {
        }
        ASSERT_EQ(log.catches().rowCount(), store.rowCount()) << when;
        for (std::size_t row = 0; row < store.rowCount(); ++row) {
            ASSERT_EQ(storedRow(log.catches(), row), storedRow(store, row)) << when << ", row " << row;
        }
        EXPECT_EQ(log.tally().counts(), tally.counts()) << when;
        EXPECT_EQ(log.records(), tally.records()) << when;
        expectSelectionInStore(when);
    }
    void expectSelectionInStore(const std::string& when) const {
        for (const std::uint32_t row : log.selection()) EXPECT_LT(row, log.catches().rowCount()) << when;
    }
};

}  // namespace

TEST(LoadedLog, FollowingAddsRowsCountsAndRecordsTogetherAndKeepsTheSelection) {
    Followed f;
    f.write("Щука:700:Мотыль:Волга:Островки:d0:05-10:100\r\n"
            "Окунь:150:Опарыш:Вуокса:Затон:d1:07-00:20\r\n"
            "Щука:400:Мотыль:Волга:Затон:d2:08-00:90\r\n");
    f.log.load(f.path);
    f.expectAsFreshLoad("loaded");

    const SelectionSummary pike = f.log.select(speciesCriteria("Щука"));
    EXPECT_EQ(pike.count, 2u);
    EXPECT_EQ(pike.heaviest, 700);
    EXPECT_EQ(f.log.selection(), (Rows{0, 2}));

    // A heavier pike and a new species: both the counts and the records move.
    f.add("Щука:900:Опарыш:Сара:Островки:d3:22-30:350\r\n"
          "Ёрш:12:Мотыль:Волга:Затон:d4:23-00:15\r\n");
    EXPECT_EQ(f.log.append(f.path), AppendResult::Appended);
    f.expectAsFreshLoad("appended");
    EXPECT_EQ(f.log.records()[static_cast<std::size_t>(speciesIndex("Щука"))].weight, 900);
    // The query is not run again by itself: the table shows what was chosen.
    EXPECT_EQ(f.log.selection(), (Rows{0, 2}));
    EXPECT_EQ(f.log.append(f.path), AppendResult::Unchanged);

    EXPECT_EQ(f.log.select(speciesCriteria("Щука")).count, 3u);
    EXPECT_EQ(f.log.selection(), (Rows{0, 2, 3}));
    const auto saved = f.folder / "выборка.txt";
    f.log.saveSelection(saved);
    EXPECT_EQ(readBytes(saved),
              "Щука:700:Мотыль:Волга:Островки:d0:05-10:100\r\n"
              "Щука:400:Мотыль:Волга:Затон:d2:08-00:90\r\n"
              "Щука:900:Опарыш:Сара:Островки:d3:22-30:350\r\n");
}

TEST(LoadedLog, WhatAQueryLeavesAsTheSelection) {
    Followed f;
    f.write(line("Щука", "700") + line("Щука", "800"));
    f.log.load(f.path);
    f.log.select(speciesCriteria("Щука"));
    ASSERT_EQ(f.log.selection(), (Rows{0, 1}));

    // Reversed bounds scan nothing: an earlier selection must not stay on
    // screen as if it were the answer.
    SelectionCriteria reversed;
    reversed.minWeight = "900";
    reversed.maxWeight = "100";
    EXPECT_EQ(f.log.select(reversed).status, SelectionStatus::ReversedBounds);
    EXPECT_EQ(f.log.selection(), Rows{});

    // A time that is no hour ends the query; the rows chosen before it stay.
    f.write(line("Щука", "700") + "Щука:800:a:b:c:d:нет:100\n" + line("Щука", "900"));
    f.log.load(f.path);
    EXPECT_THROW(f.log.select(speciesCriteria("Щука")), ConversionError);
    EXPECT_EQ(f.log.selection(), Rows{0});

    f.log.clearSelection();
    EXPECT_EQ(f.log.selection(), Rows{});
    EXPECT_EQ(f.log.catches().rowCount(), 3u);
}

TEST(LoadedLog, ALoadAgainLeavesNoRowOfTheLastOne) {
    const std::string five =
        line("Щука", "1") + line("Щука", "2") + line("Щука", "3") + line("Щука", "4") + line("Щука", "5000");
    struct Case {
        const char* name;
        std::optional<std::string> file;  // written over the five-row log; none: it is removed
        std::size_t rows;                 // loaded afterwards
    };
    const Case cases[] = {
        {"shorter", line("Окунь", "7") + line("Окунь", "8"), 2},
        {"emptied", "", 0},
        {"stopped by a bad weight", line("Окунь", "7") + line("Окунь", "8x") + line("Окунь", "9"), 1},
        {"gone", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        Followed f;
        f.write(five);
        f.log.load(f.path);
        f.log.select(speciesCriteria("Щука"));
        ASSERT_EQ(f.log.selection(), (Rows{0, 1, 2, 3, 4})) << c.name;

        if (c.file) {
            f.write(*c.file);
            EXPECT_EQ(f.log.append(f.path), AppendResult::Rewritten) << c.name;
        } else {
            std::filesystem::remove(f.path);
            EXPECT_THROW(f.log.append(f.path), CannotOpenFile) << c.name;
        }
        try {
            f.log.load(f.path);
        } catch (const Error&) {
        }
        EXPECT_EQ(f.log.catches().rowCount(), c.rows) << c.name;
        EXPECT_EQ(f.log.selection(), Rows{}) << c.name;
        // Neither the old log's pike record nor its count beside the new rows.
        EXPECT_EQ(f.log.records()[static_cast<std::size_t>(speciesIndex("Щука"))], SpeciesRecord{}) << c.name;
        EXPECT_EQ(f.log.tally().counts()[static_cast<std::size_t>(speciesIndex("Щука"))], 0) << c.name;
        if (c.file) f.expectAsFreshLoad(c.name);
    }
}

TEST(LoadedLog, RowsThatStandNowhereInTheFileAreNeverFollowedOn) {
    // After a stop on a bad weight the file's taken bytes no longer end where
    // the rows do: going on from the last good place would count lines twice.
    {
        Followed f;
        f.write("Щука:1:a\nЩука:2x:a\n");
        EXPECT_THROW(f.log.load(f.path), ConversionError);
        f.add("Щука:3:a\n");
        EXPECT_EQ(f.log.append(f.path), AppendResult::Rewritten);
        EXPECT_EQ(f.log.catches().rowCount(), 1u);
    }
    {
        Followed f;
        f.write("Щука:1:a\n");
        f.log.load(f.path);
        f.add("Щука:2:a\nЩука:3x:a\n");
        EXPECT_THROW(f.log.append(f.path), ConversionError);
        f.expectAsFreshLoad("append stopped");
        f.add("Щука:4:a\n");
        EXPECT_EQ(f.log.append(f.path), AppendResult::Rewritten);
        EXPECT_EQ(f.log.catches().rowCount(), 2u);
    }
    {
        Followed f;
        f.log.clear();
        EXPECT_EQ(f.log.append(f.path), AppendResult::Rewritten);
    }
}

TEST(LoadedLog, ASelectedRowFromALineWithoutItsEndGoesWhenTheLineTurnsBad) {
    Followed f;
    // Opened while the game was writing its last line: loaded as it stood.
    f.write(line("Щука", "700") + line("Щука", "5", ""));
    f.log.load(f.path);
    f.log.select(speciesCriteria("Щука"));
    ASSERT_EQ(f.log.selection(), (Rows{0, 1}));

    // Its end makes it no UTF-8, which reads as a line with no weight.
    f.add("\xFF\n");
    EXPECT_THROW(f.log.append(f.path), ConversionError);
    EXPECT_EQ(f.log.catches().rowCount(), 1u);
    EXPECT_EQ(f.log.selection(), Rows{0});
    f.expectAsFreshLoad("the line ended bad");
}

TEST(LoadedLog, FollowingGoesOnAfterTheFileWasAwayForAWhile) {
    Followed f;
    f.write(line("Щука", "700"));
    f.log.load(f.path);
    f.log.select(speciesCriteria("Щука"));
    const auto away = f.folder / "away.txt";
    std::filesystem::rename(f.path, away);
    EXPECT_THROW(f.log.append(f.path), CannotOpenFile);
    EXPECT_EQ(f.log.catches().rowCount(), 1u);
    EXPECT_EQ(f.log.selection(), Rows{0});

    std::filesystem::rename(away, f.path);
    f.add(line("Щука", "900"));
    EXPECT_EQ(f.log.append(f.path), AppendResult::Appended);
    f.expectAsFreshLoad("back again");
    EXPECT_EQ(f.log.selection(), Rows{0});
}

TEST(LoadedLog, ASavedSelectionIsItsRowsJoinedHoweverLongAndManyTheyAre) {
    // Megabytes of lines, so the text is made in several pieces while
    // earlier ones are written; among them lines the store does not keep as
    // written (a weight spelt "0042", lines of 255 bytes or more), fields longer
    // than a piece, and one that fits a piece only when it is fresh.
    Followed f;
    std::string text;
    const char* species[] = {"Щука", "Окунь", "Ёрш"};
    for (int i = 0; i < 40000; ++i) {
        const std::string weight = std::to_string(100 + i % 5000);
        if (i == 20000) {
            text += "Щука:1:Мотыль:Волга:" + std::string(1500000, 'z') + ":d:05-10:10\n";
        } else if (i == 30001) {
            text += "Окунь:2:Мотыль:Волга:" + std::string(700000, 'y') + ":d:05-10:10\n";
        } else if (i % 997 == 0) {
            text += line(species[i % 3], "00" + weight);
        } else {
            text += line(species[i % 3], weight);
        }
    }
    f.write(text);
    f.log.load(f.path);
    ASSERT_EQ(f.log.catches().rowCount(), 40000u);

    SelectionCriteria everyRow;
    everyRow.maxWeight = "9999999";
    for (const SelectionCriteria& criteria : {everyRow, speciesCriteria("Окунь")}) {
        f.log.select(criteria);
        std::string expected;
        for (const std::uint32_t row : f.log.selection()) {
            const CatchRow fields = storedRow(f.log.catches(), row);
            for (std::size_t at = 0; at < fields.size(); ++at) expected += (at ? ":" : "") + fields[at];
            expected += "\r\n";
        }
        const auto saved = f.folder / "выборка.txt";
        f.log.saveSelection(saved);
        const std::string bytes = readBytes(saved);
        ASSERT_EQ(bytes.size(), expected.size());
        EXPECT_TRUE(bytes == expected) << "the saved text differs at byte "
                                       << std::mismatch(bytes.begin(), bytes.end(), expected.begin()).first -
                                              bytes.begin();
    }
    // A save that cannot begin stops the making of its text too.
    EXPECT_THROW(f.log.saveSelection(f.folder / "нет такой папки" / "выборка.txt"), FileError);
}

#include "bait_tally.h"
#include "../log_text.h"
#include "catch_log.h"
#include "errors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kl;

namespace {

// Pike on three list baits (and on "Живец", which differs from the list's
// "живец" only in case), sturgeon with and without the trailing blank of its
// list entry, a bait in lower case, and a name that is no species.
const char* const kFixture =
    "Щука:1000:Мотыль:Волга:Турбаза:d:05-10:10\n"
    "Щука:1200:Червь:Волга:Турбаза:d:05-10:10\n"
    "Щука:900:Мотыль:Волга:Турбаза:d:05-10:10\n"
    "Атлантический Осетр :5000:Мотыль:Волга:Турбаза:d:05-10:10\n"
    "Щука:800:Мотыль:Волга:Турбаза:d:05-10:10\n"
    "Щука:700:Живец:Волга:Турбаза:d:05-10:10\n"
    "Щука:600:живец:Волга:Турбаза:d:05-10:10\n"
    "Атлантический Осетр :5100:Мотыль:Волга:Турбаза:d:05-10:10\n"
    "Атлантический Осетр:5200:Мотыль:Волга:Турбаза:d:05-10:10\n"
    "Окунь:100:мотыль:Волга:Турбаза:d:05-10:10\n"
    "Карп:300:Кукуруза:Волга:Турбаза:d:05-10:10\n"
    "щука:300:Мотыль:Волга:Турбаза:d:05-10:10\n";

CatchStore fixtureStore() {
    CatchStore store;
    CatchTally tally;
    loadLogText(kFixture, store, tally);
    return store;
}

using Lines = std::vector<std::string>;

}  // namespace

TEST(BaitTally, ResultLinesForOneSpeciesOrOneBait) {
    const CatchStore store = fixtureStore();
    struct Case {
        const char* species;  // nullptr: the bait is the question
        const char* bait;
        Lines expected;
    };
    const Case cases[] = {
        // List order (живец, Мотыль, Червь), not order of counts; "Живец" counts nowhere.
        {"Щука", nullptr, {"живец  --  1 шт", "Мотыль  --  3 шт", "Червь  --  1 шт"}},
        {"Атлантический Осетр ", nullptr, {"Мотыль  --  2 шт"}},
        {"Окунь", nullptr, {}},  // its bait "мотыль" is no list entry
        {"Сом", nullptr, {}},    // never caught
        // The sturgeon line keeps the entry's blank before "  --  "; the
        // names without it, in lower case, and the lower-case bait count nowhere.
        {nullptr, "Мотыль", {"Атлантический Осетр   --  2 шт", "Щука  --  3 шт"}},
        {nullptr, "живец", {"Щука  --  1 шт"}},
        {nullptr, "Кукуруза", {"Карп  --  1 шт"}},
        {nullptr, "Опарыш", {}},
    };
    for (const Case& c : cases) {
        const Lines lines = c.species ? baitLinesForSpecies(store, c.species) : speciesLinesForBait(store, c.bait);
        EXPECT_EQ(lines, c.expected) << (c.species ? c.species : c.bait);
    }
}

TEST(BaitTally, OneCatchAtATimeCountsAsTheWholeStore) {
    // The reader that keeps no rows asks each catch as it comes; the counts
    // fall under the same list entries as the store's, in the same order.
    const CatchStore store = fixtureStore();
    BaitQuestion baits = BaitQuestion::baitsForSpecies("Щука");
    BaitQuestion species = BaitQuestion::speciesForBait("Мотыль");
    readLogText(kFixture, [&](const CatchLine& line, std::int32_t weight) {
        baits.add(ReadRow(line, weight));
        species.add(ReadRow(line, weight));
    });
    // Six pike rows, one on a bait outside the list.
    EXPECT_EQ(baits.lines(), (Lines{"живец  --  1 шт", "Мотыль  --  3 шт", "Червь  --  1 шт"}));
    EXPECT_EQ(species.lines(), (Lines{"Атлантический Осетр   --  2 шт", "Щука  --  3 шт"}));
    EXPECT_EQ(baits.lines(), baitLinesForSpecies(store, "Щука"));
    EXPECT_EQ(species.lines(), speciesLinesForBait(store, "Мотыль"));
}

TEST(BaitTally, ATextInNoListIsComparedAsText) {
    // Only a caller of the core can ask of a name no list holds: rows of
    // exactly that text count, by their other field's list entry.
    const CatchStore store = fixtureStore();
    EXPECT_EQ(baitLinesForSpecies(store, "щука"), Lines{"Мотыль  --  1 шт"});
    EXPECT_EQ(baitLinesForSpecies(store, "Атлантический Осетр"), Lines{"Мотыль  --  1 шт"});
    EXPECT_EQ(speciesLinesForBait(store, "Живец"), Lines{"Щука  --  1 шт"});
    EXPECT_EQ(speciesLinesForBait(store, "мотыль"), Lines{"Окунь  --  1 шт"});
}

TEST(BaitTally, ExactlyOneChooserAsksAQuestion) {
    struct Case {
        bool species, bait;
        BaitChoice choice;
        std::string_view notice;
    };
    const Case cases[] = {
        {true, false, BaitChoice::Species, ""},
        {false, true, BaitChoice::Bait, ""},
        {true, true, BaitChoice::Both, "Выберите только один критерий!"},
        {false, false, BaitChoice::Neither, "Выберите хотя бы один критерий!"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(baitChoice(c.species, c.bait), c.choice) << c.species << c.bait;
        EXPECT_EQ(baitChoiceNotice(c.choice), c.notice) << c.species << c.bait;
    }
}

TEST(BaitTally, RepeatedRunsGiveTheSameList) {
    const CatchStore store = fixtureStore();
    const Lines first = baitLinesForSpecies(store, "Щука");
    EXPECT_EQ(baitLinesForSpecies(store, "Щука"), first);
    EXPECT_EQ(speciesLinesForBait(store, "Мотыль"), speciesLinesForBait(store, "Мотыль"));
}

TEST(BaitTally, EmptyStoreListsNothing) {
    const CatchStore store;
    EXPECT_TRUE(baitLinesForSpecies(store, "Щука").empty());
    EXPECT_TRUE(speciesLinesForBait(store, "Мотыль").empty());
}

TEST(BaitTally, NameLeftByAStoppedLoadIsIgnored) {
    CatchStore store;
    CatchTally tally;
    EXPECT_THROW(loadLogText("Щука:500:Мотыль:a:b:c:d:e\nЩука:5x:Мотыль:a:b:c:d:e\n", store, tally),
                 ConversionError);
    ASSERT_EQ(store.columnSize(Field::FishName), store.rowCount() + 1);
    EXPECT_EQ(baitLinesForSpecies(store, "Щука"), Lines{"Мотыль  --  1 шт"});
    EXPECT_EQ(speciesLinesForBait(store, "Мотыль"), Lines{"Щука  --  1 шт"});
}

TEST(BaitTally, LargeCountsArePlainDigits) {
    BaitQuestion question = BaitQuestion::baitsForSpecies("Щука");
    readLogText("Щука:1:Мотыль:a:b:c:d:e\nЩука:2:Червь:a:b:c:d:e\n", [&](const CatchLine& line, std::int32_t weight) {
        const ReadRow row(line, weight);
        for (int i = 0; i < (weight == 1 ? 1234567 : 1); ++i) question.add(row);
    });
    EXPECT_EQ(question.lines(), (Lines{"Мотыль  --  1234567 шт", "Червь  --  1 шт"}));
}

TEST(BaitTally, EveryRowOfAStoreOfManyKeyBlocksCounts) {
    // The store keeps its rows' keys in blocks of 65,536: a count that lost
    // or repeated rows where one block ends would show in these totals.
    // A cycle of four lines, the last of them a name in no list, three
    // cycles short of 200,000 rows.
    const char* const cycle[] = {"Щука:1:Мотыль:a:b:c:d:e\n", "Щука:2:Червь:a:b:c:d:e\n",
                                 "Окунь:3:Мотыль:a:b:c:d:e\n", "щука:4:Червь:a:b:c:d:e\n"};
    std::string log;
    for (int i = 0; i < 4 * 50000 + 3; ++i) log += cycle[i % 4];
    CatchStore store;
    CatchTally tally;
    loadLogText(log, store, tally);
    ASSERT_EQ(store.rowCount(), 200003u);
    EXPECT_EQ(baitLinesForSpecies(store, "Щука"), (Lines{"Мотыль  --  50001 шт", "Червь  --  50001 шт"}));
    EXPECT_EQ(baitLinesForSpecies(store, "щука"), Lines{"Червь  --  50000 шт"});
    EXPECT_EQ(speciesLinesForBait(store, "Мотыль"), (Lines{"Окунь  --  50001 шт", "Щука  --  50001 шт"}));
    EXPECT_EQ(speciesLinesForBait(store, "мотыль"), Lines{});
}

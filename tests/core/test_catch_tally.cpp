/*
 * Checks the tally that loadLogText fills beside the store: for each listed species a count and
 * its heaviest catch, both indexed by speciesIndex. The text lines made from it are checked with
 * it, the first count line being the total, which shifts the species lines by one.
 */
#include "catch_log.h"
#include "../log_text.h"
#include "catch_tally.h"

#include <gtest/gtest.h>

using namespace kl;

TEST(CatchTally, TotalLineSuffixes) {
    // The numbers 11 to 14 take " штук"; beyond 100 the last digit decides, so 111 ends like 1 and
    // 112 like 2.
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, " штук"},    {1, " штука"},   {2, " штуки"},   {4, " штуки"},   {5, " штук"},
        {11, " штук"},   {12, " штук"},   {13, " штук"},   {14, " штук"},   {20, " штук"},
        {21, " штука"},  {22, " штуки"},  {25, " штук"},   {101, " штука"}, {111, " штука"},
        {112, " штуки"}, {114, " штуки"}, {115, " штук"},  {1000000, " штук"},
    };
    for (auto [n, suffix] : cases) {
        EXPECT_EQ(totalLine(n), "Всего выловлено рыбы: " + std::to_string(n) + suffix) << n;
    }
}

TEST(CatchTally, RecordsKeepTheFirstOfEqualWeightsAndTakeLaterHeavierOnes) {
    CatchStore store;
    CatchTally tally;
    loadLogText(
        "Щука:700:Живец:Волга:Турбаза:d1:05-10:10\n"
        "Щука:700:Мотыль:Ахтуба:Раздолье:d2:06-20:20\n"
        "Окунь:0:a:b:c:d:e:f\n"
        "Окунь:-5:a:b:c:d:e:f\n"
        "Щука:900::::::\n"
        "Сом:300:x:y:z:w:v:u\n"
        "Сом:299:x:y:z:w:v:u\n"
        "Рыба-кит:99999:a:b:c:d:e:f\n",
        store, tally);
    const int pike = speciesIndex("Щука");
    EXPECT_EQ(tally.counts()[pike], 3);
    // A heavier catch replaces the whole record, so its empty fields overwrite the earlier place
    // and bait.
    EXPECT_EQ(tally.records()[pike], (SpeciesRecord{900, "", "", "", "", "", ""}));
    const int perch = speciesIndex("Окунь");
    EXPECT_EQ(tally.counts()[perch], 2);
    // Both perch are counted, but weights of 0 and -5 do not exceed the 0 of an empty record,
    // which therefore stays untouched.
    EXPECT_EQ(tally.records()[perch], SpeciesRecord{});
    EXPECT_EQ(tally.records()[speciesIndex("Сом")].weight, 300);

    // The total comes from the row count, 8, and so includes the catch whose name is in no list.
    const auto counts = countLines(tally, store.rowCount());
    ASSERT_EQ(counts.size(), 126u);
    EXPECT_EQ(counts[0], "Всего выловлено рыбы: 8 штук");
    EXPECT_EQ(counts[1 + pike], "Щука всего поймано: 3 шт");
    EXPECT_EQ(counts[1], "Арапаима всего поймано: 0 шт");
    const auto records = recordLines(tally.records());
    ASSERT_EQ(records.size(), 125u);
    EXPECT_EQ(records[pike], "Щука - макс. вес = 900 гр");
    EXPECT_EQ(records[perch], "Окунь - макс. вес = 0 гр");
}

TEST(CatchTally, TrailingBlankSpeciesNeedsItsBlank) {
    CatchStore store;
    CatchTally tally;
    loadLogText("Атлантический Осетр :5000:a:b:c:d:e:f\nАтлантический Осетр:6000:a:b:c:d:e:f\n", store, tally);
    EXPECT_EQ(tally.counts()[1], 1);
    EXPECT_EQ(tally.records()[1].weight, 5000);
    // Two blanks: one ends the list entry, the other belongs to the line's wording.
    EXPECT_EQ(countLines(tally, 2)[2], "Атлантический Осетр  всего поймано: 1 шт");
    EXPECT_EQ(recordLines(tally.records())[1], "Атлантический Осетр  - макс. вес = 5000 гр");
}

TEST(CatchTally, ResetForgetsEverything) {
    CatchTally tally;
    tally.add("Щука", 5, "a", "b", "c", "d", "e", "f");
    tally.reset();
    EXPECT_EQ(tally.counts()[speciesIndex("Щука")], 0);
    EXPECT_EQ(tally.records()[speciesIndex("Щука")], SpeciesRecord{});
}

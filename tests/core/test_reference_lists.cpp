/*
 * Pins the reference lists to fixed sizes, positions and spellings, so an entry that is moved,
 * renamed or dropped shows up here. The tests read the four lists directly, then check the
 * exact-match index lookups and the cutting of a location's number. They share no state and can
 * run in any order.
 */
#include "reference_lists.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace kl;

TEST(ReferenceLists, SizesAndEndsMatchTheGame) {
    // ASSERT stops the test on a wrong size, which keeps the fixed indexes below, such as 207 of
    // 208, in range.
    ASSERT_EQ(speciesList().size(), 125u);
    ASSERT_EQ(baitList().size(), 208u);
    ASSERT_EQ(baseList().size(), 21u);
    ASSERT_EQ(locationList().size(), 166u);

    EXPECT_EQ(speciesList()[0], "Арапаима");
    EXPECT_EQ(speciesList()[1], "Атлантический Осетр ");
    EXPECT_EQ(speciesList()[124], "Якутский карась");
    EXPECT_EQ(baitList()[3], "живец");
    EXPECT_EQ(baitList()[33], "Червь");
    EXPECT_EQ(baitList()[34], "Circl-5000 №1");
    EXPECT_EQ(baitList()[36], "Circl-5000 №3");
    EXPECT_EQ(baitList()[37], "Circl-5055 №1");
    EXPECT_EQ(baitList()[207], "Vob-3015 №3");
    EXPECT_EQ(baseList()[20], "хопёр");
    EXPECT_EQ(locationList()[0], "1.Судачий откос");
    EXPECT_EQ(locationList()[20], "1.Село \"Богатырь\"");
    EXPECT_EQ(locationList()[45], "6.Островки");
    EXPECT_EQ(locationList()[142], "7.Островки");
    EXPECT_EQ(locationList()[165], "8.У старого русла");
}

TEST(ReferenceLists, NoListRepeatsAnEntry) {
    for (auto list : {speciesList(), baitList(), baseList(), locationList()}) {
        // Numbers count as part of an entry, so "6.Островки" and "7.Островки" are distinct.
        std::set<std::string_view> seen(list.begin(), list.end());
        EXPECT_EQ(seen.size(), list.size());
    }
}

TEST(ReferenceLists, LocationRunsAreNumberedFromOneWithoutGaps) {
    int expected = 1;
    int runs = 0;
    for (auto entry : locationList()) {
        const int number = std::stoi(std::string(entry.substr(0, entry.find('.'))));
        // A 1 starts a new run: 1, 2, 1, 2 passes as two runs, while 1, 3 fails at 3 because 2 was
        // expected.
        if (number == 1) {
            expected = 1;
            ++runs;
        }
        EXPECT_EQ(number, expected) << entry;
        ++expected;
    }
    EXPECT_EQ(runs, 21);
}

TEST(ReferenceLists, LookupsAreExact) {
    EXPECT_EQ(speciesIndex("Атлантический Осетр "), 1);
    // The listed name ends in a space, and the lookup does not trim or forgive it.
    EXPECT_EQ(speciesIndex("Атлантический Осетр"), -1);
    EXPECT_EQ(speciesIndex("щука"), -1);
    EXPECT_EQ(speciesIndex("Щука"), 121);
    EXPECT_EQ(speciesIndex("Лягушка"), 54);
    EXPECT_EQ(baitIndex("Лягушка"), 16);
    EXPECT_EQ(baitIndex("Живец"), -1);
    EXPECT_EQ(baitIndex("Vob-3015 №3"), 207);
}

TEST(ReferenceLists, LocationNameDropsTheNumberUpToTheFirstPoint) {
    EXPECT_EQ(locationName("1.Судачий откос"), "Судачий откос");
    // Only the first point cuts; the one after "с" stays.
    EXPECT_EQ(locationName("12.с.Переволоки"), "с.Переволоки");
    EXPECT_EQ(locationName("6.Островки"), locationName("7.Островки"));
    EXPECT_EQ(locationName("Без номера"), "Без номера");
}

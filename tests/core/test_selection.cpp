#include "catch_log.h"
#include "../log_text.h"
#include "errors.h"
#include "reference_lists.h"
#include "selection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

using namespace kl;

namespace {

// The comparison is exact, so case and blanks count. A missing entry records a failure but does
// not stop the test, and the index returned is then the list's size, one past its last entry.
int indexIn(std::span<const std::string_view> list, std::string_view entry) {
    const auto it = std::find(list.begin(), list.end(), entry);
    if (it == list.end()) ADD_FAILURE() << "no list entry " << entry;
    return static_cast<int>(it - list.begin());
}

int species(std::string_view name) { return indexIn(speciesList(), name); }
int bait(std::string_view name) { return indexIn(baitList(), name); }
int base(std::string_view name) { return indexIn(baseList(), name); }
// Entries here carry a number, as in "6.Островки", while the log's field is plain "Островки". The
// cases for 6 and 7 expect the same rows, so the number must take no part in the match.
int location(std::string_view entry) { return indexIn(locationList(), entry); }

// Boundaries sit one below, on and one above the bounds the cases use:
// weights 499/500/501, depths 99/100/101, hours on both sides of midnight.
const char* const kFixture =
    "Щука:500:Мотыль:Волга:Островки:d0:05-10:100\n"                 // 0
    "Щука:1000:Опарыш:Волга:Затон:d1:07-00:200\n"                   // 1
    "Окунь:0:Мотыль:Вуокса:Островки:d2:22-30:0\n"                   // 2
    "Атлантический Осетр :2500:Опарыш:Сара:Островки:d3:24-00:350\n"  // 3
    "Атлантический Осетр:3000:Мотыль:Сара:Затон:d4:00-15:350\n"     // 4
    "Окунь:250:Опарыш:Вуокса:Затон:d5:6-59:9999\n"                  // 5
    "Щука:499:Мотыль:Волга:Островки:d6:02-00:99\n"                  // 6
    "Щука:501:мотыль:Волга:островки:d7:03-00:101\n";                // 7

// The log goes through the real loader, so expected row numbers are the line positions in the
// text, counted from 0. The tally is needed for the call but plays no part in these tests.
CatchStore loadFixture(const std::string& log = kFixture) {
    CatchStore store;
    CatchTally tally;
    loadLogText(log, store, tally);
    return store;
}

using Rows = std::vector<std::uint32_t>;

// The function changes just the criteria its case is about and leaves the rest at their defaults.
// Expected rows are listed in log order, since whole vectors are compared.
struct QueryCase {
    const char* name;
    std::function<void(SelectionCriteria&)> set;
    Rows rows;
};

}  // namespace

TEST(Selection, CriteriaSelectExactlyTheMatchingRows) {
    const CatchStore store = loadFixture();
    // An untouched bound acts as 0, and a pair 0 to 0 is switched off: with "00" as upper weight,
    // both "Окунь" rows, 0 and 250, are expected, where a bound in force would keep row 2 alone.
    // Weight and depth include both ends, but hours leave out the upper one: 22 to 3 takes hours
    // 22, 24, 0 and 2 and drops row 7 at hour 3. Equal hours other than 0 let every row through,
    // while no criterion at all selects nothing.
    const QueryCase cases[] = {
        {"species", [](auto& c) { c.species = species("Щука"); }, {0, 1, 6, 7}},
        {"species with trailing blank", [](auto& c) { c.species = species("Атлантический Осетр "); }, {3}},
        {"species nobody caught", [](auto& c) { c.species = species("Арапаима"); }, {}},
        {"weight 500 to 500", [](auto& c) { c.minWeight = "500", c.maxWeight = "500"; }, {0}},
        {"weight bounds inclusive", [](auto& c) { c.minWeight = "499", c.maxWeight = "501"; }, {0, 6, 7}},
        {"weight upper bound alone", [](auto& c) { c.maxWeight = "500"; }, {0, 2, 5, 6}},
        {"weight leading zeros", [](auto& c) { c.minWeight = "0499", c.maxWeight = "0500"; }, {0, 6}},
        {"weight 0 to 0 not in force", [](auto& c) { c.species = species("Окунь"), c.maxWeight = "00"; }, {2, 5}},
        {"bait, case counts", [](auto& c) { c.bait = bait("Мотыль"); }, {0, 2, 4, 6}},
        {"base", [](auto& c) { c.base = base("Сара"); }, {3, 4}},
        {"location 6.Островки", [](auto& c) { c.location = location("6.Островки"); }, {0, 2, 3, 6}},
        {"location 7.Островки", [](auto& c) { c.location = location("7.Островки"); }, {0, 2, 3, 6}},
        {"location and base", [](auto& c) { c.location = location("7.Островки"), c.base = base("Вуокса"); }, {2}},
        {"time 5 to 7", [](auto& c) { c.minTime = "5", c.maxTime = "7"; }, {0, 5}},
        {"time 05 to 07", [](auto& c) { c.minTime = "05", c.maxTime = "07"; }, {0, 5}},
        {"time 22 to 3 across midnight", [](auto& c) { c.minTime = "22", c.maxTime = "3"; }, {2, 3, 4, 6}},
        {"time 0 to 5", [](auto& c) { c.maxTime = "5"; }, {4, 6, 7}},
        {"time 5 to 0", [](auto& c) { c.minTime = "5"; }, {0, 1, 2, 3, 5}},
        {"time 9 to 9 every row", [](auto& c) { c.minTime = "9", c.maxTime = "9"; }, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"depth 100 to 100", [](auto& c) { c.minDepth = "100", c.maxDepth = "100"; }, {0}},
        {"depth bounds inclusive", [](auto& c) { c.minDepth = "99", c.maxDepth = "101"; }, {0, 6, 7}},
        {"depth upper bound alone", [](auto& c) { c.maxDepth = "350"; }, {0, 1, 2, 3, 4, 6, 7}},
        {"all text criteria", [](auto& c) {
             // Row 7 differs from rows 0 and 6 in the lower-case first letter of its bait and
             // location, which is enough to drop it. Row 1 drops out by its bait.
             c.species = species("Щука"), c.bait = bait("Мотыль"), c.base = base("Волга");
             c.location = location("6.Островки");
         }, {0, 6}},
        {"every criterion", [](auto& c) {
             // The criteria must all hold at once. Row 0 passes the text criteria but fails on
             // weight 500, hour 5 and depth 100; row 6, with 499, hour 2 and 99, sits on the
             // weight and depth bounds and stays.
             c.species = species("Щука"), c.bait = bait("Мотыль"), c.base = base("Волга");
             c.location = location("6.Островки"), c.minWeight = "1", c.maxWeight = "499";
             c.minTime = "1", c.maxTime = "3", c.minDepth = "99", c.maxDepth = "99";
         }, {6}},
        {"criteria no row meets", [](auto& c) { c.species = species("Щука"), c.base = base("Сара"); }, {}},
        {"no criterion in force", [](auto&) {}, {}},
    };
    for (const auto& test : cases) {
        SelectionCriteria criteria;
        test.set(criteria);
        const SelectionResult result = runSelection(store, criteria);
        EXPECT_EQ(result.status, SelectionStatus::Done) << test.name;
        EXPECT_EQ(result.rows, test.rows) << test.name;
        EXPECT_EQ(result.count, test.rows.size()) << test.name;
        // The expected maximum is worked out from the store for the expected rows. It starts at 0,
        // so a case with no rows expects 0.
        std::int32_t heaviest = 0;
        for (auto row : test.rows) heaviest = std::max(heaviest, store.weight(row));
        EXPECT_EQ(result.heaviest, heaviest) << test.name;
    }
}

TEST(Selection, ReversedWeightOrDepthBoundsAreRefusedBeforeAnyRow) {
    // The bad depth row shows that no row is looked at.
    const CatchStore store = loadFixture(std::string(kFixture) + "Щука:500:a:b:c:d:05-00:x\n");
    // A lower bound given alone is reversed, because the upper one still counts as 0: 1000 to 0.
    // One reversed pair is enough to refuse the query, even when the other pair, such as weight 0
    // to 9, is in order.
    const QueryCase cases[] = {
        {"weight lower alone", [](auto& c) { c.minWeight = "1000"; }, {}},
        {"weight 501 to 500", [](auto& c) { c.minWeight = "501", c.maxWeight = "500"; }, {}},
        {"depth lower alone", [](auto& c) { c.minDepth = "10"; }, {}},
        {"depth reversed, weight fine", [](auto& c) { c.minDepth = "200", c.maxDepth = "100", c.maxWeight = "9"; }, {}},
    };
    for (const auto& test : cases) {
        SelectionCriteria criteria;
        test.set(criteria);
        const SelectionResult result = runSelection(store, criteria);
        // The refusal is a status with an empty result, not an exception, so callers have to look
        // at the status before they use the rows.
        EXPECT_EQ(result.status, SelectionStatus::ReversedBounds) << test.name;
        EXPECT_TRUE(result.rows.empty()) << test.name;
        EXPECT_EQ(result.count, 0u) << test.name;
    }
    // Hours are never refused: a higher lower hour crosses midnight.
    SelectionCriteria hours;
    hours.minTime = "23";
    hours.maxTime = "1";
    // The error is the proof that 23 to 1 was accepted: the scan began and ran into the depth "x"
    // of the added last row. It also shows that a row's depth is converted when only hours are
    // asked for.
    EXPECT_THROW(runSelection(store, hours), ConversionError);
    EXPECT_EQ(kReversedBoundsMessage, "Введите правильные параметры!!!");
}

TEST(Selection, HeaviestCountsOnlyWeightsAboveZero) {
    // Both rows match, with weights -5 and 0. The maximum starts at 0 and neither weight exceeds
    // it, so the count is 2 while the heaviest stays 0 rather than becoming -5.
    const CatchStore store = loadFixture("Щука:-5:a:b:c:d:01-00:1\nЩука:0:a:b:c:d:01-00:1\n");
    SelectionCriteria criteria;
    criteria.species = species("Щука");
    const auto result = runSelection(store, criteria);
    EXPECT_EQ(result.rows, (Rows{0, 1}));
    EXPECT_EQ(result.heaviest, 0);
    EXPECT_EQ(result.count, 2u);
}

// The lower hour belongs to the range and the upper one does not. When the lower is greater, the
// range runs from it up to 24 and on from 0 to just below the upper.
TEST(Selection, CatchHourRule) {
    struct Case {
        int lower, upper;
        std::vector<int> hours;  // of 0..24, those selected
    };
    // Hours 0 and 24 are separate values: 24 to 0 selects 24 alone, and 5 to 0 runs up to and
    // including 24. For 23 to 24 only 23 is left, since the upper end is excluded.
    const Case cases[] = {
        {5, 7, {5, 6}},
        {22, 3, {0, 1, 2, 22, 23, 24}},
        {0, 5, {0, 1, 2, 3, 4}},
        {5, 0, {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}},
        {23, 24, {23}},
        {24, 0, {24}},
    };
    for (const auto& test : cases) {
        std::vector<int> selected;
        for (int h = 0; h <= 24; ++h) {
            if (catchHourMatches(h, test.lower, test.upper)) selected.push_back(h);
        }
        EXPECT_EQ(selected, test.hours) << test.lower << " to " << test.upper;
    }
    // Equal bounds accept whatever hour they are given, even -1 and 25, so no check of the 0 to 24
    // range may come before that rule.
    for (int h : {-1, 0, 12, 24, 25}) EXPECT_TRUE(catchHourMatches(h, 9, 9)) << h;
    // Hours outside 0..24 that a log can still hold.
    EXPECT_FALSE(catchHourMatches(25, 22, 3));
    // -1 is below the upper hour 3, and 25 above is past the lower hour 22, so comparing with the
    // bounds alone would accept both. A range across midnight must also keep to 0 to 24.
    EXPECT_FALSE(catchHourMatches(-1, 22, 3));

    // The hour is the text before the first dash, returned unconverted, so "05" keeps its zero.
    // With no dash, or nothing before it, the text is empty, and a scan then fails with the
    // message for ''.
    EXPECT_EQ(catchHourText("05-10"), "05");
    EXPECT_EQ(catchHourText("5-10-20"), "5");
    EXPECT_EQ(catchHourText("0510"), "");
    EXPECT_EQ(catchHourText("-10"), "");
}

TEST(Selection, BadRowEndsEveryQueryThatReachesItKeepingEarlierRows) {
    const std::string before =
        "Щука:500:a:b:c:d:05-00:10\n"
        "Окунь:300:a:b:c:d:06-00:10\n"
        "Щука:700:a:b:c:d:07-00:10\n";
    // This row would match the query, so its number 4 turning up in the rows would show that the
    // scan went on past the bad row.
    const std::string after = "Щука:900:a:b:c:d:09-00:10\n";
    // The bad row is of a species the query does not ask for.
    struct Case {
        const char* badRow;
        const char* message;
    };
    // The last field runs to the end of the line, colons included, which is why "10:5" is reported
    // whole. "0800" has no dash and "-08" has nothing before it, so both report an empty hour.
    const Case cases[] = {
        {"Окунь:300:a:b:c:d:08-00:1,5", "'1,5' is not a valid integer value"},
        {"Окунь:300:a:b:c:d:08-00:", "'' is not a valid integer value"},
        {"Окунь:300:a:b:c:d:08-00:10:5", "'10:5' is not a valid integer value"},
        {"Окунь:300:a:b:c:d:0800:10", "'' is not a valid integer value"},
        {"Окунь:300:a:b:c:d:-08:10", "'' is not a valid integer value"},
        {"Окунь:300:a:b:c:d:8ч-00:10", "'8ч' is not a valid integer value"},
    };
    for (const auto& test : cases) {
        const CatchStore store = loadFixture(before + test.badRow + "\n" + after);
        SelectionCriteria criteria;
        criteria.species = species("Щука");
        // The 42 must be gone afterwards: a scan clears the caller's vector before it adds rows.
        // As the exception takes the place of the result, this vector is the one way to get the
        // rows found earlier, here 0 and 2.
        Rows partial{42};
        try {
            runSelection(store, criteria, &partial);
            ADD_FAILURE() << test.badRow << ": no error";
        } catch (const ConversionError& e) {
            EXPECT_EQ(std::string(e.what()), test.message) << test.badRow;
        }
        EXPECT_EQ(partial, (Rows{0, 2})) << test.badRow;

        // A query that scans nothing reaches no row.
        EXPECT_EQ(runSelection(store, SelectionCriteria{}).status, SelectionStatus::Done);
    }
}

TEST(Selection, BadEditTextsStopBeforeAnyRowInTheWindowsOrder) {
    const CatchStore store = loadFixture();
    struct Case {
        const char* name;
        std::function<void(SelectionCriteria&)> set;
        const char* message;  // nullptr: no error
        // Tells whether the error comes once the scan has begun, when the caller's rows are
        // already cleared, or before it, when they are untouched.
        bool atFirstRow = false;
    };
    // Each case with two bad texts fixes which one is reported: upper weight before lower, weight
    // before depth. The upper hour is converted early when the lower is 0, but otherwise waits for
    // the first row. A reversed weight pair does not cut this short, so the bad depth "?" wins
    // over the reversed status.
    const Case cases[] = {
        {"upper weight first", [](auto& c) { c.maxWeight = "1x", c.minWeight = "2x"; }, "'1x' is not a valid integer value"},
        {"weight before depth", [](auto& c) { c.maxDepth = "d", c.minWeight = "w"; }, "'w' is not a valid integer value"},
        {"empty edit", [](auto& c) { c.minDepth = ""; }, "'' is not a valid integer value"},
        {"beyond 32 bits", [](auto& c) { c.maxWeight = "99999999999"; }, "'99999999999' is not a valid integer value"},
        {"upper hour read when lower is 0", [](auto& c) { c.maxTime = "x"; }, "'x' is not a valid integer value"},
        {"depth before a deferred upper hour", [](auto& c) { c.minTime = "5", c.maxTime = "x", c.maxDepth = "d"; },
         "'d' is not a valid integer value"},
        {"deferred upper hour read at the first row", [](auto& c) { c.minTime = "5", c.maxTime = "x"; },
         "'x' is not a valid integer value", true},
        {"reversed weight still converts both", [](auto& c) { c.minWeight = "5", c.maxWeight = "1", c.maxDepth = "?"; },
         "'?' is not a valid integer value"},
        {"blanks and sign convert", [](auto& c) { c.minWeight = "  +1", c.maxWeight = " 600"; }, nullptr},
    };
    for (const auto& test : cases) {
        SelectionCriteria criteria;
        test.set(criteria);
        Rows partial{42};
        if (!test.message) {
            // "  +1" and " 600" become 1 and 600, which takes weights 500, 250, 499 and 501 and
            // leaves out row 2 with weight 0.
            EXPECT_EQ(runSelection(store, criteria, &partial).rows, (Rows{0, 5, 6, 7})) << test.name;
            continue;
        }
        try {
            runSelection(store, criteria, &partial);
            ADD_FAILURE() << test.name << ": no error";
        } catch (const ConversionError& e) {
            EXPECT_EQ(std::string(e.what()), test.message) << test.name;
        }
        // An edit converted before the scan leaves the caller's rows alone; the
        // deferred upper hour fails at the first row, before any is selected.
        EXPECT_EQ(partial, test.atFirstRow ? Rows{} : Rows{42}) << test.name;
    }

    // With no row to test, the deferred upper hour is never read.
    SelectionCriteria criteria;
    criteria.minTime = "5";
    criteria.maxTime = "x";
    EXPECT_NO_THROW(runSelection(CatchStore{}, criteria));
}

TEST(Selection, EmptyStoreAndStoppedLoad) {
    SelectionCriteria criteria;
    criteria.species = species("Щука");
    const auto empty = runSelection(CatchStore{}, criteria);
    EXPECT_EQ(empty.status, SelectionStatus::Done);
    EXPECT_TRUE(empty.rows.empty());

    // The stopped load left the failing line's name without its other fields:
    // only the complete rows are examined.
    CatchStore store;
    CatchTally tally;
    EXPECT_THROW(loadLogText("Щука:500:a:b:c:d:05-00:10\nЩука:5x:a:b:c:d:05-00:10\n", store, tally),
                 ConversionError);
    // Two names against one complete row is the uneven state this case needs, so the test stops
    // here if the loader did not leave it. A scan that counted names would go on to a row that has
    // no weight.
    ASSERT_EQ(store.columnSize(Field::FishName), 2u);
    const auto result = runSelection(store, criteria);
    EXPECT_EQ(result.rows, (Rows{0}));
}

TEST(Selection, LocationOutsideItsListIsAnError) {
    const CatchStore store = loadFixture();
    SelectionCriteria criteria;
    // Valid indexes end one below the count, so this is the nearest index that must be refused.
    criteria.location = static_cast<int>(kLocationCount);
    EXPECT_THROW(runSelection(store, criteria), Error);
}

TEST(Selection, SummaryLines) {
    // The wording does not bend with the number, and large numbers get no separators. The two
    // blanks before the number are part of the expected text.
    EXPECT_EQ(selectionCountLine(1), "Кол-во выловленной рыбы с заданными параметрами:  1 штук");
    EXPECT_EQ(selectionCountLine(1000000), "Кол-во выловленной рыбы с заданными параметрами:  1000000 штук");
    EXPECT_EQ(selectionWeightLine(1250), "Макс. вес рыбы по заданным параметрам:  1250 гр");
    EXPECT_EQ(selectionWeightLine(0), "Макс. вес рыбы по заданным параметрам:  0 гр");
}

TEST(HourEdit, KeepsAnHourOfTheDay) {
    // Values outside 0 to 24 move to the nearer end, so "25" gives "24" and "-5" gives "0", while
    // a value in range keeps its typed form, as "05" does. An empty text becomes "0" here, though
    // runSelection refuses an empty edit.
    const std::pair<const char*, const char*> cases[] = {
        {"", "0"}, {"0", "0"}, {"05", "05"}, {"24", "24"}, {"25", "24"}, {"99", "24"}, {"-5", "0"}, {"7", "7"}};
    for (const auto& [typed, kept] : cases) EXPECT_EQ(kl::hourEditText(typed), kept) << typed;
    EXPECT_THROW(kl::hourEditText("x7"), kl::ConversionError);
}

TEST(CriteriaEdit, TakesDigitsOnly) {
    const std::pair<std::string_view, bool> cases[] = {
        {"0", true},    {"0042", true}, {"9999999", true}, {"", false},  {" 5", false},  {"5 ", false},
        {"+5", false},  {"-5", false},  {"1,5", false},    {"x", false}, {"٣", false},   {"５", false},
    };
    for (const auto& [text, taken] : cases) EXPECT_EQ(kl::onlyDigits(text), taken) << text;
}

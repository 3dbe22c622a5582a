/*
 * Tests the totals per day and per species, the day chart and the text table under them, mostly by
 * counting the same catches in several ways and demanding the same rows. Small cases build a log
 * with `line`, load it with `loadedStore` and compare printed tables with literals. Larger ones
 * count a log from the loaded store, through `totalsWhileReading` over a `LogSource`, or by
 * feeding a `TotalsCounter` by hand, and compare the results. The order of rows is checked as
 * strictly as the sums: readable days by date, unreadable ones after them as first met, species by
 * count and then by list place. A source is used up by one reading, so each new reading gets a
 * fresh one.
 */
#include "catch_log.h"
#include "../log_text.h"
#include "catch_totals.h"
#include "chart_series.h"
#include "reference_lists.h"
#include "selection.h"
#include "selection_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace kl;

namespace {

using Lines = std::vector<std::string>;

// A catch line with the fields the totals read; the rest are the same everywhere.
std::string line(const std::string& species, const std::string& weight, const std::string& date,
                 const std::string& time = "12-00") {
    // The weight and date go in unchecked, so a case can pass a negative weight, an empty date or
    // a word. Neither may hold a colon, which would shift the fields after it.
    return species + ":" + weight + ":Мотыль:Волга:Островки:" + date + ":" + time + ":100\n";
}

// Feeds a string to the reader as if it were a file. The callback hands out at most `max` bytes
// per call and then returns 0 for good, which marks the end of the log.
LogSource sourceOf(const std::string& log) {
    // The position is on the heap because the lambda is not mutable, and because copies of the
    // callback must go on from one shared place instead of each starting again at the beginning.
    auto at = std::make_shared<std::size_t>(0);
    return LogSource::fromReader([log, at](char* into, std::size_t max) {
        // The position never passes the log's size, so the subtraction cannot wrap. At the end n
        // is 0, and `copy` still accepts a position equal to the size.
        const std::size_t n = std::min(max, log.size() - *at);
        log.copy(into, n, *at);
        *at += n;
        return n;
    });
}

}  // namespace

// A date that reads becomes the number yyyymmdd, so 05.06.2024 gives 20240605 and comparing two
// numbers compares two dates. Any other text gives no value, and the tables then treat it as an
// unreadable date.
TEST(CatchDate, OnlyDaysOfTheCalendarWrittenDdMmYyyyRead) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> date;
    };
    const Case cases[] = {
        {"05.06.2024", 20240605},
        {"31.12.1999", 19991231},
        {"29.02.2024", 20240229},  // a leap year
        {"29.02.2000", 20000229},  // divisible by 400
        {"29.02.2023", std::nullopt},
        {"29.02.1900", std::nullopt},  // divisible by 100, not by 400
        {"31.04.2024", std::nullopt},
        {"00.01.2024", std::nullopt},
        {"01.13.2024", std::nullopt},
        {"01.00.2024", std::nullopt},
        {"5.06.2024", std::nullopt},  // another spelling of a day would make two rows of it
        {"05.06.24", std::nullopt},
        {"05-06-2024", std::nullopt},
        {"05.06.2024 ", std::nullopt},
        {" 5.06.2024", std::nullopt},
        {"2024.06.05", std::nullopt},
        {"+5.06.2024", std::nullopt},
        {"", std::nullopt},
        {"d", std::nullopt},
    };
    // The text is printed on failure because the cases differ by a single character, such as a
    // trailing blank.
    for (const Case& c : cases) EXPECT_EQ(readCatchDate(c.text), c.date) << c.text;
}

// The average is rounded to the nearest gram with halves going towards plus infinity, not away
// from zero. So 601 over 2 is 300.5 and gives 301, while -7 over 2 is -3.5 and gives -3.
TEST(WeightSum, TextAndAverageRoundedHalfUp) {
    struct Case {
        std::vector<std::int32_t> weights;
        const char* total;
        std::int32_t average;
    };
    // Weights at both ends of 32 bits make sums that need more: three times the largest is
    // 6442450941. The average must still come back within 32 bits, even when a half is rounded up,
    // as with kMax and kMax - 1.
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    const Case cases[] = {
        {{}, "0", 0},
        {{1000}, "1000", 1000},
        {{300, 301}, "601", 301},        // 300.5 goes up
        {{1, 2, 2}, "5", 2},             // 1.67
        {{1, 1, 2}, "4", 1},             // 1.33
        {{-3, -4}, "-7", -3},            // -3.5 goes up too
        {{-1, -1, -2}, "-4", -1},        // -1.33
        {{-2, -2, -1}, "-5", -2},        // -1.67
        {{kMax, kMax, kMax}, "6442450941", kMax},
        {{kMax, kMax - 1}, "4294967293", kMax},  // kMax - 0.5 goes up
        {{kMin, kMin}, "-4294967296", kMin},
        {{kMin, kMax}, "-1", 0},  // -0.5 goes up
    };
    for (const Case& c : cases) {
        WeightSum sum;
        for (const std::int32_t w : c.weights) sum.add(w);
        EXPECT_EQ(sum.text(), c.total) << c.total;
        // The sum does not know how many weights went in, so the caller passes the count. The
        // first case passes 0 and expects 0, so the division has to be guarded.
        EXPECT_EQ(sum.average(c.weights.size()), c.average) << c.total;
    }
}

TEST(WeightSum, NoLogOverflowsIt) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    // 24 million catches of the heaviest weight a log can hold, through the
    // counter as a reader feeds it.
    constexpr std::uint64_t kLines = 24'000'000;
    TotalsCounter counter;
    // The first half of the catches goes to one day and the second half to the next, so the sums
    // of single days are stretched as well as the sum of them all.
    for (std::uint64_t i = 0; i < kLines; ++i) counter.add("Щука", kMax, i < kLines / 2 ? "01.06.2024" : "02.06.2024");
    const CatchTotals totals = counter.totals();
    EXPECT_EQ(totals.all.catches, kLines);
    // 24,000,000 times 2147483647. The two day sums checked below are half of it each.
    EXPECT_EQ(totals.all.weight.text(), "51539607528000000");
    EXPECT_EQ(totals.all.average(), kMax);
    ASSERT_EQ(totals.days.size(), 2u);
    EXPECT_EQ(totals.days[0].weight.text(), "25769803764000000");
    // The columns are the day, its catches, their total weight, the average, the species of the
    // heaviest catch and that catch's weight. The first of June is at index 1 because the newer
    // day comes first.
    EXPECT_EQ(dayTotalsLines(totals.days)[1], "01.06.2024\t12000000\t25769803764000000\t2147483647\tЩука\t2147483647");

    // Far past what 64 bits hold: 2^31 - 1 grams 2^40 times over, either way.
    WeightSum heavy, light;
    // One weight is added first and then doubled 40 times, which reaches 2^40 copies of it without
    // 2^40 calls of `add`.
    heavy.add(kMax);
    light.add(std::numeric_limits<std::int32_t>::min());
    for (int i = 0; i < 40; ++i) {
        // Both sides of the addition are the same object, so `+=` must not read a part of its
        // right side after having changed it.
        heavy += heavy;
        light += light;
    }
    EXPECT_EQ(heavy.text(), "2361183240335310979072");   // (2^31 - 1) * 2^40
    EXPECT_EQ(light.text(), "-2361183241434822606848");  // -2^71
    // Dividing by the 2^40 copies must give back the starting weight exactly, so a digit lost in
    // the wide part of the sum would show here.
    EXPECT_EQ(heavy.average(std::uint64_t{1} << 40), kMax);
    EXPECT_EQ(light.average(std::uint64_t{1} << 40), std::numeric_limits<std::int32_t>::min());
    EXPECT_GT(heavy, light);
}

// Each case states both tables in full, so a missing, extra or misplaced row fails it. The overall
// count and weight are checked apart from the rows.
TEST(CatchTotals, SmallLogsWithKnownTotals) {
    struct Case {
        const char* name;
        std::string log;
        std::optional<std::vector<std::uint32_t>> rows;  // none: every row
        Lines days;
        // A species line has one column fewer than a day line: the name, its catches, their total
        // weight, the average and the heaviest weight.
        Lines species;
        std::uint64_t catches;
        const char* weight;
    };
    // Ties are settled in two ways here. Two species with 3 catches each stand in list order,
    // Окунь before Щука, whatever their weights. Names are compared byte by byte, so the sturgeon
    // with its trailing blank is a list entry, while the one without it and the lower-case щука
    // are not and follow in log order.
    const Case cases[] = {
        {"several days, newest first and as dates, not as text",
         line("Щука", "1000", "31.12.2023") + line("Окунь", "200", "01.01.2024") + line("Щука", "3000", "15.06.2023") +
             line("Окунь", "300", "01.01.2024") + line("Щука", "500", "31.12.2023") +
             line("Окунь", "250", "02.01.2023"),
         std::nullopt,
         {"01.01.2024\t2\t500\t250\tОкунь\t300", "31.12.2023\t2\t1500\t750\tЩука\t1000",
          "15.06.2023\t1\t3000\t3000\tЩука\t3000", "02.01.2023\t1\t250\t250\tОкунь\t250"},
         {"Окунь\t3\t750\t250\t300", "Щука\t3\t4500\t1500\t3000"},
         6,
         "5250"},
        {"an outing across midnight is two days",
         line("Щука", "700", "01.06.2024", "23-40") + line("Щука", "900", "01.06.2024", "23-59") +
             line("Окунь", "100", "02.06.2024", "00-05") + line("Щука", "900", "02.06.2024", "00-30"),
         std::nullopt,
         {"02.06.2024\t2\t1000\t500\tЩука\t900", "01.06.2024\t2\t1600\t800\tЩука\t900"},
         {"Щука\t3\t2500\t833\t900", "Окунь\t1\t100\t100\t100"},
         4,
         "2600"},
        {"unreadable dates last, in log order, as written",
         line("Щука", "100", "вчера") + line("Щука", "200", "05.06.2024") + line("Окунь", "50", "") +
             line("Щука", "10", "31.02.2024") + line("Окунь", "60", "вчера") + line("Окунь", "70", "01.06.2024"),
         std::nullopt,
         {"05.06.2024\t1\t200\t200\tЩука\t200", "01.06.2024\t1\t70\t70\tОкунь\t70", "вчера\t2\t160\t80\tЩука\t100",
          "\t1\t50\t50\tОкунь\t50", "31.02.2024\t1\t10\t10\tЩука\t10"},
         {"Окунь\t3\t180\t60\t70", "Щука\t3\t310\t103\t200"},
         6,
         "490"},
        {"one species only; the first of equal heaviest stays",
         line("Сом", "5000", "03.07.2024") + line("Сом", "7000", "03.07.2024") + line("Сом", "7000", "04.07.2024") +
             line("Сом", "-20", "04.07.2024"),
         std::nullopt,
         {"04.07.2024\t2\t6980\t3490\tСом\t7000", "03.07.2024\t2\t12000\t6000\tСом\t7000"},
         {"Сом\t4\t18980\t4745\t7000"},
         4,
         "18980"},
        {"equal counts by list order, names the list lacks after them in log order",
         line("Щука", "1", "01.01.2024") + line("щука", "1", "01.01.2024") + line("Атлантический Осетр", "1", "01.01.2024") +
             line("Окунь", "1", "01.01.2024") + line("Атлантический Осетр ", "1", "01.01.2024") +
             line("Окунь", "1", "01.01.2024"),
         std::nullopt,
         {"01.01.2024\t6\t6\t1\tЩука\t1"},
         {"Окунь\t2\t2\t1\t1", "Атлантический Осетр \t1\t1\t1\t1", "Щука\t1\t1\t1\t1", "щука\t1\t1\t1\t1",
          "Атлантический Осетр\t1\t1\t1\t1"},
         6,
         "6"},
        {"the selection's rows only",
         line("Щука", "1000", "01.06.2024") + line("Окунь", "200", "01.06.2024") + line("Щука", "3000", "02.06.2024"),
         std::vector<std::uint32_t>{1, 2},
         {"02.06.2024\t1\t3000\t3000\tЩука\t3000", "01.06.2024\t1\t200\t200\tОкунь\t200"},
         {"Окунь\t1\t200\t200\t200", "Щука\t1\t3000\t3000\t3000"},
         2,
         "3200"},
        {"an empty selection", line("Щука", "1000", "01.06.2024"), std::vector<std::uint32_t>{}, {}, {}, 0, "0"},
        {"an empty log", "", std::nullopt, {}, {}, 0, "0"},
    };
    for (const Case& c : cases) {
        const CatchStore store = loadedStore(c.log);
        // No selection and an empty one are different: the first counts the whole log, the second
        // counts nothing. That is why the rows are an optional vector and not just a vector.
        const CatchTotals totals = c.rows ? catchTotals(store, *c.rows) : catchTotals(store);
        EXPECT_EQ(dayTotalsLines(totals.days), c.days) << c.name;
        EXPECT_EQ(speciesTotalsLines(totals.species), c.species) << c.name;
        EXPECT_EQ(totals.all.catches, c.catches) << c.name;
        EXPECT_EQ(totals.all.weight.text(), c.weight) << c.name;
    }
}

TEST(CatchTotals, SpeciesOfOneDay) {
    const std::string log = line("Щука", "1000", "01.06.2024") + line("Окунь", "200", "01.06.2024") +
                            line("Окунь", "300", "02.06.2024") + line("Щука", "3000", "01.06.2024") +
                            line("Окунь", "100", "01.06.2024") + line("Рак", "40", "x");
    const CatchStore store = loadedStore(log);
    const CatchTotals totals = catchTotals(store);
    ASSERT_EQ(totals.days.size(), 3u);
    // The order follows the day rows: 02.06.2024, then 01.06.2024, then the unreadable "x". The
    // middle day has two catches of each species, 200 and 100 against 1000 and 3000, so the list
    // order decides between them.
    const std::vector<Lines> expected = {
        {"Окунь\t1\t300\t300\t300"},
        {"Окунь\t2\t300\t150\t200", "Щука\t2\t4000\t2000\t3000"},
        {"Рак\t1\t40\t40\t40"},
    };
    for (std::size_t day = 0; day < 3; ++day) {
        // The day is chosen by its text as the log writes it, which lets an unreadable date such
        // as "x" be asked for like any other.
        const CatchTotals alone = catchTotals(store, {.day = std::string(totals.days[day].key)});
        EXPECT_EQ(speciesTotalsLines(alone.species), expected[day]) << totals.days[day].key;
        // The day's own row, from the totals of every day.
        EXPECT_EQ(dayTotalsLines(alone.days), dayTotalsLines(std::vector{totals.days[day]}));
        EXPECT_EQ(alone.all.weight, totals.days[day].weight);
    }
    // A day without catches is no error; its tables are just empty.
    EXPECT_TRUE(catchTotals(store, {.day = "03.06.2024"}).species.empty());
}

// The loaded store is the reference here and the streaming count has to match it, with and without
// criteria. The seed is a constant, so the generator gives the same numbers on each run.
TEST(CatchTotals, ReadingAgreesWithTheLoadedStoreOnRandomLogs) {
    std::mt19937 random(24);
    // The mix holds a 29 February of a common year, a word and an empty text, so rounds usually
    // have both dated rows and rows kept in log order.
    const std::vector<std::string> dates = {"01.06.2024", "02.06.2024", "31.12.2023", "01.01.2024", "вчера",
                                            "29.02.2023", "",           "15.07.2022"};
    const auto species = speciesList();
    for (int round = 0; round < 20; ++round) {
        std::string log;
        // A round can have 0 lines, in which case both ways must agree on an empty log too.
        const int lines = static_cast<int>(random() % 300);
        for (int i = 0; i < lines; ++i) {
            // About one name in ten is missing from the species list, and the rest come from its
            // first twelve entries, so that names repeat and equal counts turn up.
            const std::string name = random() % 10 == 0 ? std::string("Не рыба") : std::string(species[random() % 12]);
            // About one weight in fifty is the largest 32-bit value, so two of them overflow a
            // 32-bit sum. The others run from -10 to 4989 and include a few negatives.
            const std::int32_t weight = random() % 50 == 0 ? std::numeric_limits<std::int32_t>::max()
                                                           : static_cast<std::int32_t>(random() % 5000) - 10;
            log += line(name, std::to_string(weight), dates[random() % dates.size()],
                        std::to_string(random() % 24) + "-00");
        }
        const CatchStore store = loadedStore(log);
        SelectionCriteria criteria;
        criteria.minTime = "6";
        criteria.maxTime = "18";
        const SelectionResult selected = runSelection(store, criteria);
        // A null pointer means no criteria at all. The casts give both list elements one type,
        // without which the loop's list would not compile.
        for (const SelectionCriteria* given : {static_cast<const SelectionCriteria*>(nullptr),
                                               static_cast<const SelectionCriteria*>(&criteria)}) {
            const CatchTotals expected = given ? catchTotals(store, selected.rows) : catchTotals(store);
            LogSource source = sourceOf(log);
            const ReadTotals read = totalsWhileReading(source, {}, given);
            // This is asserted rather than expected, because the totals are worth comparing only
            // when the reading ran to its end.
            ASSERT_EQ(read.status, SelectionStatus::Done);
            EXPECT_EQ(dayTotalsLines(read.totals.days), dayTotalsLines(expected.days)) << round;
            EXPECT_EQ(speciesTotalsLines(read.totals.species), speciesTotalsLines(expected.species)) << round;
            EXPECT_EQ(read.totals.all.weight, expected.all.weight) << round;
            // One table alone, as fishlog prints it, row by row: the same rows.
            for (const TotalsTables table : {TotalsTables::Days, TotalsTables::Species}) {
                // The reading above has used up its source, so a second one over the same log is
                // needed.
                LogSource again = sourceOf(log);
                Lines rows;
                const auto status =
                    totalsWhileReading(again, {.day = std::nullopt, .tables = table}, given, [&](const TotalsRow& row) {
                        // Rows of both tables have the same type, so one row wrapped in a span
                        // prints through the day formatter. For a species row this also shows the
                        // name of its heaviest catch, which the species line leaves out.
                        rows.push_back(dayTotalsLines(std::span(&row, 1))[0]);
                    });
                ASSERT_EQ(status, SelectionStatus::Done);
                const CatchTotals alone = given ? catchTotals(store, selected.rows, {.day = std::nullopt, .tables = table})
                                                : catchTotals(store, {.day = std::nullopt, .tables = table});
                const TotalsRows& whole = table == TotalsTables::Days ? expected.days : expected.species;
                EXPECT_EQ(rows, dayTotalsLines(whole)) << round;
                EXPECT_EQ(dayTotalsLines(table == TotalsTables::Days ? alone.days : alone.species), dayTotalsLines(whole))
                    << round;
                // Asking for one table must not change the overall count, weight or heaviest
                // catch, although the other table is left empty.
                EXPECT_EQ(dayTotalsLines(std::span(&alone.all, 1)), dayTotalsLines(std::span(&expected.all, 1))) << round;
                EXPECT_TRUE((table == TotalsTables::Days ? alone.species : alone.days).empty());
            }
        }
    }
}

// A window keeps the rows while the log it follows is read again: their
// texts are the totals' own, not the store's, nor a counter's.
TEST(CatchTotals, RowsKeepTheirTextsWhenTheStoreAndTheCounterAreGone) {
    std::string log;
    for (int i = 0; i < 5000; ++i) {
        // The names are all different and each date is shared by two neighbours, which makes 2500
        // unreadable dates. The weights stay below 90, so the Щука of 100 added last is the
        // heaviest catch of the log.
        log += line("Рыба без списка " + std::to_string(i), std::to_string(i % 90), "день " + std::to_string(i / 2));
    }
    log += line("Щука", "100", "01.06.2024");
    // Declared outside the block so that it outlives the store it was counted from. A row that
    // still pointed into the store would be read after the store's end.
    CatchTotals fromStore;
    Lines days;
    Lines species;
    {
        const CatchStore store = loadedStore(log);
        fromStore = catchTotals(store);
        // The expected lines are printed while the store is alive, and the same rows are printed
        // again once it is gone.
        days = dayTotalsLines(fromStore.days);
        species = speciesTotalsLines(fromStore.species);
    }
    CatchTotals fromCounter;
    {
        TotalsCounter counter;
        for (int i = 0; i < 5000; ++i) {
            // The name and date are temporaries that end with this statement, so the counter
            // cannot keep views of them.
            counter.add(std::string("Рыба без списка ") + std::to_string(i), i % 90, "день " + std::to_string(i / 2));
        }
        counter.add(std::string("Щука"), 100, std::string("01.06.2024"));
        fromCounter = counter.takeTotals();
    }
    ASSERT_EQ(days.size(), 2501u);
    EXPECT_EQ(days.front(), "01.06.2024\t1\t100\t100\tЩука\t100");
    // The catches 0 and 1 weigh 0 and 1 gram: the total is 1 and the average of 0.5 rounds up to
    // 1. The dated row comes before this one although it was read last.
    EXPECT_EQ(days[1], "день 0\t2\t1\t1\tРыба без списка 1\t1");
    for (const CatchTotals* totals : {&fromStore, &fromCounter}) {
        EXPECT_EQ(dayTotalsLines(totals->days), days);
        EXPECT_EQ(speciesTotalsLines(totals->species), species);
        EXPECT_EQ(totals->all.heaviestSpecies, "Щука");
    }
}

// Past some tens of thousands of days and names, a catch read from a line
// waits a few catches for its slots: the counts, their order and the
// heaviest's names stay the store's, whatever the tables counted.
TEST(CatchTotals, ManyNewTextsCountedAsTheyAreReadAgreeWithTheStore) {
    constexpr int kLines = 90000;
    const auto speciesOf = [](int i) {
        // Half of the catches bring a name of their own, which gives 45000 of them, and the other
        // half falls on two listed species. So new names and well-known ones are mixed all along
        // the log.
        return i % 4 == 0 ? std::string("Щука") : i % 4 == 1 ? std::string("Окунь") : "Рыба " + std::to_string(i);
    };
    // Each seventh catch goes to one real date. Two neighbours cannot both be multiples of 7, so
    // each of the 45000 numbered texts still occurs and there are 45001 days.
    const auto dateOf = [](int i) { return i % 7 == 0 ? std::string("01.06.2024") : "день " + std::to_string(i / 2); };
    // The product stays under 713 million and fits an int. Since 7919 shares no factor with 1000,
    // the weights run through 0 to 999 in each thousand catches, so the heaviest weight keeps
    // coming back and the first catch to have it must keep its place.
    const auto weightOf = [](int i) { return (i * 7919) % 1000; };
    std::string log;
    for (int i = 0; i < kLines; ++i) log += line(speciesOf(i), std::to_string(weightOf(i)), dateOf(i));
    const CatchStore store = loadedStore(log);
    const CatchTotals expected = catchTotals(store);
    // If the generators changed and gave fewer different texts, the test would pass without
    // reaching the large tables, so their size is checked first.
    ASSERT_GT(expected.days.size(), 40000u);
    ASSERT_GT(expected.species.size(), 40000u);

    TotalsCounter counter;
    // Texts that are gone once counted: the counter keeps its own copies.
    for (int i = 0; i < kLines; ++i) counter.add(speciesOf(i), weightOf(i), dateOf(i));
    const CatchTotals counted = counter.takeTotals();
    EXPECT_EQ(dayTotalsLines(counted.days), dayTotalsLines(expected.days));
    EXPECT_EQ(speciesTotalsLines(counted.species), speciesTotalsLines(expected.species));
    EXPECT_EQ(dayTotalsLines(std::vector{counted.all}), dayTotalsLines(std::vector{expected.all}));

    for (const TotalsTables table : {TotalsTables::Days, TotalsTables::Species}) {
        LogSource source = sourceOf(log);
        Lines rows;
        const auto status = totalsWhileReading(source, {.day = std::nullopt, .tables = table}, nullptr,
                                               [&](const TotalsRow& row) {
                                                   std::string text;
                                                   if (table == TotalsTables::Days) {
                                                       appendDayTotalsLine(text, row);
                                                   } else {
                                                       appendSpeciesTotalsLine(text, row);
                                                   }
                                                   // The appending functions end the line with a
                                                   // newline, while the expected lines have none.
                                                   text.pop_back();
                                                   rows.push_back(text);
                                               });
        ASSERT_EQ(status, SelectionStatus::Done);
        EXPECT_EQ(rows, table == TotalsTables::Days ? dayTotalsLines(expected.days)
                                                    : speciesTotalsLines(expected.species));
    }
}

TEST(CatchTotals, ReadingEndsAsSelectDoes) {
    // Both catches have a good weight and date. Only the second line's hour, "xx", is unreadable,
    // and that matters just to a reader that converts it.
    const std::string log = line("Щука", "100", "01.06.2024") + "Щука:100:a:b:c:01.06.2024:xx-00:1\n";
    SelectionCriteria reversed;
    reversed.minWeight = "500";
    reversed.maxWeight = "100";
    LogSource first = sourceOf(log);
    // A lower bound of 500 over an upper bound of 100 is reported through the status and not
    // thrown, unlike the bad hour below.
    EXPECT_EQ(totalsWhileReading(first, {}, &reversed).status, SelectionStatus::ReversedBounds);
    // The query stops on the row whose hour does not convert; with no criterion no query runs.
    SelectionCriteria species;
    // The criterion asks for the species alone and says nothing of time, yet the bad hour still
    // ends the query.
    species.species = speciesIndex("Щука");
    LogSource second = sourceOf(log);
    EXPECT_THROW(totalsWhileReading(second, {}, &species), ConversionError);
    LogSource third = sourceOf(log);
    // The totals use the weight, date and species but not the time, so without a query both lines
    // count.
    EXPECT_EQ(totalsWhileReading(third, {}, nullptr).totals.all.catches, 2u);
}

TEST(ChartSeries, DaysInDateOrderUnreadableLast) {
    const std::string log = line("Щука", "1", "02.06.2024") + line("Щука", "1", "вчера") +
                            line("Щука", "1", "31.12.2023") + line("Щука", "1", "02.06.2024") +
                            line("Щука", "1", "") + line("Щука", "1", "10.01.2024") + line("Щука", "1", "вчера");
    const CatchStore store = loadedStore(log);
    // The chart runs from the oldest day to the newest, the reverse of the totals table.
    // Unreadable dates still come last, in the order first met, and the empty one is a bar like
    // the others.
    const Lines expected = {"31.12.2023\t1", "10.01.2024\t1", "02.06.2024\t2", "вчера\t2", "\t1"};
    EXPECT_EQ(chartSeriesLines(chartSeries(store, ChartKind::Day)), expected);
    // Row 4 has the empty date and is given first, yet the readable date of row 0 comes before it:
    // the order given matters only among unreadable dates.
    EXPECT_EQ(chartSeriesLines(chartSeries(store, ChartKind::Day, std::vector<std::uint32_t>{4, 0})),
              (Lines{"02.06.2024\t1", "\t1"}));
    EXPECT_EQ(chartKindNamed("day"), ChartKind::Day);
    EXPECT_EQ(chartField(ChartKind::Day), Field::Date);

    // The bars' keys live with the series, wherever it is moved.
    ChartSeries moved = [&] {
        ChartSeries series = chartSeries(store, ChartKind::Day);
        return series;
    }();
    std::vector<ChartSeries> many;
    // The vector outgrows its storage several times, so earlier series are moved or copied on. Bar
    // keys that still pointed into a former owner would be wrong afterwards.
    for (int i = 0; i < 20; ++i) many.push_back(moved);
    EXPECT_EQ(chartSeriesLines(many.back()), expected);
    // Unreadable dates have bars of their own, so no row is left without a key and all 7 are
    // counted.
    EXPECT_EQ(moved.unkeyed, 0);
    EXPECT_EQ(moved.counted, 7);
}

TEST(TextNumbers, TextsSharingOneHashKeepTheirOwnNumbers) {
    // Every text given the same hash: the table must still tell them apart.
    TextNumbers numbers;
    std::vector<std::string> texts;
    for (int i = 0; i < 3000; ++i) texts.push_back("d" + std::to_string(i));
    // The table is given hashes and numbers but not texts, so it has to ask for a number's text to
    // settle a match. The views point into `texts`, which therefore must not change during the
    // lookups.
    const auto textOf = [&texts](std::uint32_t n) { return std::string_view(texts[n]); };
    constexpr std::uint32_t kHash = 0x5EED5EEDu;
    for (std::uint32_t n = 0; n < texts.size(); ++n) {
        // Looking up comes before adding, because `add` receives only the hash and the number and
        // has no text to compare.
        ASSERT_EQ(numbers.find(texts[n], kHash, textOf), TextNumbers::kNone) << texts[n];
        numbers.add(kHash, n);
    }
    for (std::uint32_t n = 0; n < texts.size(); ++n) EXPECT_EQ(numbers.find(texts[n], kHash, textOf), n);
    // This is one past the last text added and has the same hash, so it can be told absent only by
    // comparing it with the stored texts.
    EXPECT_EQ(numbers.find("d3000", kHash, textOf), TextNumbers::kNone);
    // A text of another hash is not mistaken for one of these.
    EXPECT_EQ(numbers.find("d7", kHash ^ 1, textOf), TextNumbers::kNone);
}

TEST(CatchTotals, DatesAndNamesThatNeverRepeatAndDatesTheStoreStoppedNumbering) {
    // The first outings repeat their dates, so the store numbers them; then a
    // run of dates of their own makes it stop, and the first dates come back
    // unnumbered: each date must still be one day, whichever way it was met.
    struct Part {
        std::string date;
        std::string species;
        int weight;
    };
    std::vector<Part> parts;
    // The odd catches fall on 01.06.2024 and the even ones on 02.06.2024, 2048 each. The weights
    // rise from 100 to 4195, so the last two catches are the heaviest of their days.
    for (int i = 0; i < 4096; ++i) parts.push_back({i % 2 ? "01.06.2024" : "02.06.2024", "Щука", 100 + i});
    for (int i = 0; i < 6000; ++i) {
        parts.push_back({"день " + std::to_string(i), "Рыба " + std::to_string(i), i % 7});
    }
    for (int i = 0; i < 3000; ++i) parts.push_back({i % 3 ? "01.06.2024" : "02.06.2024", "Окунь", 50});
    std::string log;
    for (const Part& p : parts) log += line(p.species, std::to_string(p.weight), p.date);
    const CatchStore store = loadedStore(log);
    // These two checks hold the test to its purpose: the first row must have a day number and the
    // last must not. Otherwise the two ways of meeting one date would not both be exercised.
    ASSERT_NE(store.keys(0).day, CatchStore::kNoDay);
    ASSERT_EQ(store.keys(parts.size() - 1).day, CatchStore::kNoDay);

    LogSource source = sourceOf(log);
    const ReadTotals read = totalsWhileReading(source, {}, nullptr);
    const CatchTotals loaded = catchTotals(store);
    for (const CatchTotals* totals : {&loaded, &read.totals}) {
        // 6000 dates of their own and the two real ones. If a date met with a number and again by
        // its text became two days, there would be more.
        ASSERT_EQ(totals->days.size(), 6002u);
        // The second of June has 2048 catches from the first run and 1000 from the last: 4397056 +
        // 50000 = 4447056 grams, and over 3048 catches that is 1459. The first of June has 2048 +
        // 2000 = 4048.
        EXPECT_EQ(dayTotalsLines(std::vector{totals->days[0], totals->days[1]}),
                  (Lines{"02.06.2024\t3048\t4447056\t1459\tЩука\t4194", "01.06.2024\t4048\t4499104\t1111\tЩука\t4195"}));
        // The dates that are no dates follow in log order, one catch each.
        EXPECT_EQ(totals->days[2].key, "день 0");
        EXPECT_EQ(totals->days[6001].key, "день 5999");
        // "день 1000" stands at 1002 because the two real dates come first, and its weight is 1000
        // % 7 = 6.
        EXPECT_EQ(dayTotalsFields(totals->days[1002]), (Lines{"день 1000", "1", "6", "6", "Рыба 1000", "6"}));
        ASSERT_EQ(totals->species.size(), 6002u);
        EXPECT_EQ(speciesTotalsLines(std::vector{totals->species[0], totals->species[1]}),
                  (Lines{"Щука\t4096\t8796160\t2148\t4195", "Окунь\t3000\t150000\t50\t50"}));
        EXPECT_EQ(totals->species[2].key, "Рыба 0");
        EXPECT_EQ(totals->all.catches, parts.size());
    }
    // One day's species, the day met both numbered and by its text.
    EXPECT_EQ(speciesTotalsLines(catchTotals(store, {.day = "01.06.2024"}).species),
              (Lines{"Щука\t2048\t4399104\t2148\t4195", "Окунь\t2000\t100000\t50\t50"}));
    // The day chart counts them the same way.
    const ChartSeries chart = chartSeries(store, ChartKind::Day);
    ASSERT_EQ(chart.bars.size(), 6002u);
    EXPECT_EQ(chart.bars[0].key, "01.06.2024");
    EXPECT_EQ(chart.bars[0].count, 4048);
    EXPECT_EQ(chart.bars[1].count, 3048);
    EXPECT_EQ(chart.bars[2].key, "день 0");
    EXPECT_EQ(chart.counted, static_cast<std::int64_t>(parts.size()));

    // Rows taken from the middle, out of order and some twice, so that dates
    // met by their texts and numbered ones take turns: counted from the
    // store as from the rows' texts, in the same order.
    std::vector<std::uint32_t> rows;
    // The first pass goes up from inside the numbered rows, through the dates of their own, to the
    // unnumbered end. The second comes back down in steps of 7. Row 13000 is in both, so it has to
    // count twice.
    for (std::uint32_t row = 4000; row < parts.size(); row += 3) rows.push_back(row);
    for (std::uint32_t row = 13000; row > 4000; row -= 7) rows.push_back(row);
    TotalsCounter byText;
    ChartCounter daysByText(ChartKind::Day);
    for (const std::uint32_t row : rows) {
        const Part& p = parts[row];
        byText.add(p.species, p.weight, p.date);
        daysByText.addDate(p.date);
    }
    // The counter by text never sees the store's day numbers, so it is an independent check of the
    // store's count over the same rows.
    const CatchTotals fromText = byText.totals();
    const CatchTotals fromStore = catchTotals(store, rows);
    EXPECT_EQ(dayTotalsLines(fromStore.days), dayTotalsLines(fromText.days));
    EXPECT_EQ(speciesTotalsLines(fromStore.species), speciesTotalsLines(fromText.species));
    EXPECT_EQ(chartSeriesLines(chartSeries(store, ChartKind::Day, rows)), chartSeriesLines(daysByText.series()));
}

// A period takes the days that lie in it, both ends included, across the
// ends of months and years; dates the program cannot read lie in none, and
// the whole log takes them too. The store's count and the reader's agree,
// and with criteria the period takes the rows they select.
TEST(CatchTotals, APeriodCountsOnlyItsDays) {
    using namespace std::chrono;
    const std::string log = line("Щука", "100", "30.11.2023") + line("Окунь", "200", "01.12.2023") +
                            line("Щука", "300", "31.12.2023", "23-50") + line("Окунь", "400", "01.01.2024", "00-10") +
                            line("Щука", "500", "31.01.2024") + line("Окунь", "600", "01.02.2024") +
                            line("Щука", "700", "29.02.2024") + line("Рак", "10", "вчера") +
                            line("Рак", "20", "31.02.2024") + line("Рак", "30", "1.1.2024") +
                            line("Окунь", "800", "31.12.2023", "05-00");
    const CatchStore store = loadedStore(log);
    // The month is unsigned because `std::chrono::month` is built from an unsigned value. The
    // optional lets the result stand beside `nullopt` as an end of the period.
    const auto day = [](int d, unsigned m, int y) { return std::optional(year{y} / month{m} / d); };
    struct Case {
        CatchPeriod period;
        Lines days;  // the day rows' dates, newest first
        std::uint64_t catches;
    };
    // A default period and one with both ends open are not the same. The default does not look at
    // the date and counts all 11 catches, while the open one still wants a readable date and drops
    // three, leaving 8.
    const Case cases[] = {
        {CatchPeriod(),
         {"29.02.2024", "01.02.2024", "31.01.2024", "01.01.2024", "31.12.2023", "01.12.2023", "30.11.2023", "вчера",
          "31.02.2024", "1.1.2024"},
         11},
        {CatchPeriod::between(day(1, 12, 2023), day(31, 12, 2023)), {"31.12.2023", "01.12.2023"}, 3},
        {CatchPeriod::between(day(31, 12, 2023), day(1, 1, 2024)), {"01.01.2024", "31.12.2023"}, 3},
        {CatchPeriod::between(day(1, 1, 2024), day(1, 1, 2024)), {"01.01.2024"}, 1},
        {CatchPeriod::between(std::nullopt, day(31, 1, 2024)),
         {"31.01.2024", "01.01.2024", "31.12.2023", "01.12.2023", "30.11.2023"},
         6},
        {CatchPeriod::between(day(1, 2, 2024), std::nullopt), {"29.02.2024", "01.02.2024"}, 2},
        {CatchPeriod::between(std::nullopt, std::nullopt),
         {"29.02.2024", "01.02.2024", "31.01.2024", "01.01.2024", "31.12.2023", "01.12.2023", "30.11.2023"},
         8},
        {CatchPeriod::between(day(2, 1, 2024), day(30, 1, 2024)), {}, 0},
    };
    SelectionCriteria criteria;
    criteria.species = speciesIndex("Окунь");
    // The selection is made once over the whole log, and each case then narrows the same rows by
    // its period.
    const SelectionResult perch = runSelection(store, criteria);
    for (const Case& c : cases) {
        TotalsOptions options;
        options.period = c.period;
        const CatchTotals totals = catchTotals(store, options);
        Lines keys;
        for (std::size_t i = 0; i < totals.days.size(); ++i) keys.emplace_back(totals.days.key(i));
        EXPECT_EQ(keys, c.days);
        EXPECT_EQ(totals.all.catches, c.catches);
        std::uint64_t bySpecies = 0;
        // Each catch belongs to one species, so the species' counts must add up to the overall
        // count for the period.
        for (std::size_t i = 0; i < totals.species.size(); ++i) bySpecies += totals.species.sums(i).catches;
        EXPECT_EQ(bySpecies, c.catches);

        LogSource source = sourceOf(log);
        const ReadTotals read = totalsWhileReading(source, options, nullptr);
        EXPECT_EQ(dayTotalsLines(read.totals.days), dayTotalsLines(totals.days));
        EXPECT_EQ(speciesTotalsLines(read.totals.species), speciesTotalsLines(totals.species));

        // After the criteria: the perch of the period alone, whichever way counted.
        const CatchTotals selected = catchTotals(store, perch.rows, options);
        LogSource again = sourceOf(log);
        const ReadTotals readSelected = totalsWhileReading(again, options, &criteria);
        EXPECT_EQ(dayTotalsLines(readSelected.totals.days), dayTotalsLines(selected.days));
        for (std::size_t i = 0; i < selected.days.size(); ++i) {
            EXPECT_EQ(selected.days[i].heaviestSpecies, "Окунь");
            // The selection may empty some days of the period but must not bring in a day from
            // outside it.
            EXPECT_NE(std::find(c.days.begin(), c.days.end(), selected.days.key(i)), c.days.end());
        }
        // A day's species, counted within the period: a day outside it has none.
        options.day = "01.01.2024";
        // The options keep the period set above, so now the day and the period must both hold.
        options.tables = TotalsTables::Species;
        // That day has a single catch, so the count is 1 when the case's period lists the day and
        // 0 when it does not.
        const bool inPeriod = std::find(c.days.begin(), c.days.end(), "01.01.2024") != c.days.end();
        EXPECT_EQ(catchTotals(store, options).all.catches, inPeriod ? 1u : 0u);
    }
}

/*
 * Checks that a store's rows, cut into ranges and counted on several threads, give the same totals
 * and days chart as one thread counting them in order. Log builders make small texts full of ties
 * and unreadable dates, which are loaded into a store; expectSameInRanges then takes the
 * single-threaded result as the reference and compares it with many cuts and thread counts. Told
 * records what the progress callback hears, and must outlive the count that calls it. The
 * remaining tests call planRanges and countRanges directly, to check how rows are cut, that each
 * is counted once, and how a stop or an exception ends a count.
 */
#include "../log_text.h"
#include "catch_period.h"
#include "catch_totals.h"
#include "chart_series.h"
#include "store_ranges.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using namespace kl;

namespace {

using Lines = std::vector<std::string>;

std::string line(const std::string& species, int weight, const std::string& date) {
    return species + ":" + std::to_string(weight) + ":Мотыль:Волга:Островки:" + date + ":12-00:100\n";
}

// Everything the totals window shows of a count, in its order.
Lines shown(const CatchTotals& totals) {
    // Everything becomes text in one list, so a single comparison covers days, species and the
    // overall total, their order included. A day without a date shows as 0.
    Lines out = dayTotalsLines(totals.days);
    for (std::size_t i = 0; i < totals.days.size(); ++i) {
        out.push_back(std::to_string(totals.days.date(i).value_or(0)));
    }
    for (std::string& text : speciesTotalsLines(totals.species)) out.push_back(std::move(text));
    for (std::string& text : dayTotalsFields(totals.all)) out.push_back(std::move(text));
    return out;
}

// Ties of the heaviest within a day and across days, equal counts of
// species, names in no list, dates that do not read, a negative weight.
std::string tiedLog() {
    const char* const species[] = {"Щука", "Окунь", "Рыба-кит", "Окунь", "Щука", "Сом", "Рыба-кит"};
    const char* const dates[] = {"01.06.2024", "01.06.2024", "02.06.2024", "вчера", "31.12.2023", "02.06.2024", ""};
    const int weights[] = {500, 500, 300, 500, -20, 300, 500};
    std::string log;
    // Species change with every row, weights with every second and dates with every third, so the
    // same weights meet different species and days. Row 8 is Окунь at -18 on 02.06.2024: -20 plus
    // 8 % 3. Rows 2 and 14 both weigh 502, the most in the log, on 01.06.2024 and 31.12.2023.
    for (int i = 0; i < 61; ++i) log += line(species[i % 7], weights[(i / 2) % 7] + (i % 5 == 0 ? 0 : i % 3), dates[(i / 3) % 7]);
    return log;
}

// Outings that repeat their dates, which the store numbers; then dates and
// names that never repeat, which make it stop; then the first dates again,
// met by their texts now.
std::string unrepeatedLog() {
    std::string log;
    // Weights here run from 100 to 149, and the last stretch weighs 149 throughout. The heaviest
    // catch of a day is therefore tied between rows whose date has a number and rows met by text,
    // and the tie must fall the same way in every cut.
    for (int i = 0; i < 4096; ++i) log += line(i % 2 ? "Щука" : "Окунь", 100 + i % 50, i % 3 ? "01.06.2024" : "02.06.2024");
    for (int i = 0; i < 6000; ++i) log += line("Рыба " + std::to_string(i), i % 7, "день " + std::to_string(i));
    for (int i = 0; i < 2000; ++i) log += line(i % 5 ? "Окунь" : "Лещ", 149, i % 3 ? "02.06.2024" : "01.06.2024");
    return log;
}

// The arguments stand in the order of the log's dates, day first. The result is optional so that
// it can take the same place as std::nullopt in CatchPeriod::between.
std::optional<std::chrono::year_month_day> day(int d, unsigned m, int y) {
    return std::chrono::year{y} / std::chrono::month{m} / d;
}

// The counts a window makes of a store: options, and the rows they run over.
struct Count {
    const char* name;
    TotalsOptions options;
    bool onRows = false;  // over rows out of order, some twice
};

// Without a day or a period the count covers every day; a test names only what it narrows.
TotalsOptions options(TotalsTables tables, std::optional<std::string> day = {}, CatchPeriod period = {}) {
    TotalsOptions made;
    made.day = std::move(day);
    made.tables = tables;
    made.period = period;
    return made;
}

std::vector<Count> counts() {
    // All three periods have an end on a date that tiedLog and unrepeatedLog hold, so a row on the
    // boundary is put to the test. untilJune names no first day and fromJune no last one.
    const CatchPeriod june = CatchPeriod::between(day(1, 6, 2024), day(2, 6, 2024));
    const CatchPeriod untilJune = CatchPeriod::between(std::nullopt, day(1, 6, 2024));
    const CatchPeriod fromJune = CatchPeriod::between(day(2, 6, 2024), std::nullopt);
    return {
        {"every day and species", options(TotalsTables::Both)},
        {"the days alone", options(TotalsTables::Days)},
        {"the species alone", options(TotalsTables::Species)},
        {"one day's species", options(TotalsTables::Species, "01.06.2024")},
        {"a period", options(TotalsTables::Both, {}, june)},
        {"a period from its start", options(TotalsTables::Both, {}, untilJune)},
        {"a selection's rows", options(TotalsTables::Both), true},
        {"a selection's rows in a period", options(TotalsTables::Both, {}, fromJune), true},
    };
}

// Even rows come first, rising, then the multiples of three, falling, so each multiple of six
// stands twice. For 7 rows that is 0 2 4 6 and then 6 3 0.
std::vector<std::uint32_t> mixedRows(std::size_t rows) {
    std::vector<std::uint32_t> mixed;
    for (std::size_t row = 0; row < rows; row += 2) mixed.push_back(static_cast<std::uint32_t>(row));
    // The test comes before the decrement, so row 0 is still visited and the unsigned counter is
    // not used after it wraps; with no rows the loop does not run.
    for (std::size_t row = rows; row-- > 0;) {
        if (row % 3 == 0) mixed.push_back(static_cast<std::uint32_t>(row));
    }
    return mixed;
}

// A count in ranges: progress told on the caller's thread only, rising, and
// last told of every row.
struct Told {
    // Taken when the Told is made, so it has to be made on the thread that starts the count.
    std::thread::id caller = std::this_thread::get_id();
    std::uint64_t calls = 0;
    std::uint64_t last = 0;
    std::uint64_t total = 0;
    bool elsewhere = false;
    bool fell = false;
    CountProgress progress(bool answer = true) {
        // The function holds a pointer to this Told, which must stay where it is until the count
        // has returned. An answer of false asks the count to stop.
        return [this, answer](std::uint64_t done, std::uint64_t of) {
            elsewhere = elsewhere || std::this_thread::get_id() != caller;
            // Hearing the same number twice is allowed; a smaller one, or one above the total, is
            // not, and the flag stays set from then on.
            fell = fell || done < last || done > of;
            ++calls;
            last = done;
            total = of;
            return answer;
        };
    }
    void expectWhole(const std::string& what) const {
        // Without a single call last and total would both still be 0, and the final check would
        // pass on nothing.
        EXPECT_GT(calls, 0u) << what << ": not counted in ranges";
        EXPECT_FALSE(elsewhere) << what;
        EXPECT_FALSE(fell) << what;
        EXPECT_EQ(last, total) << what;
    }
};

// For six cuts this makes 144 ranged totals, eight counts by three thread numbers by six cuts, and
// 72 ranged charts.
void expectSameInRanges(const std::string& log, const std::vector<std::size_t>& rangeRows) {
    const CatchStore store = loadedStore(log);
    const std::vector<std::uint32_t> rows = mixedRows(store.rowCount());
    const CatchPeriod periods[] = {CatchPeriod(), CatchPeriod::between(day(2, 6, 2024), day(31, 12, 2024))};
    for (const Count& c : counts()) {
        const auto totals = [&](const RangeOptions& ranges, const CountProgress& progress) {
            return c.onRows ? catchTotals(store, rows, c.options, progress, ranges)
                            : catchTotals(store, c.options, progress, ranges);
        };
        // One thread makes a single range of all the rows, so this is the count in order that the
        // others are held against. Its progress is an empty function.
        const std::optional<CatchTotals> inOrder = totals({.threads = 1}, CountProgress{});
        // A failed ASSERT returns from this helper alone; the test that called it goes on with its
        // next statement.
        ASSERT_TRUE(inOrder);
        for (const unsigned threads : {2u, 3u, 8u}) {
            for (const std::size_t cut : rangeRows) {
                const std::string what = std::string(c.name) + ", " + std::to_string(threads) + " threads, ranges of " +
                                         std::to_string(cut);
                // leastRows of 0 lets even the 61 rows of tiedLog be cut, and evenByText lets rows
                // with many texts of their own be cut, which planRanges otherwise leaves in order.
                // toldRows of 1 makes progress heard on so few rows. A cut of 0 leaves the size to
                // the plan, one range for each thread.
                const RangeOptions ranges{
                    .threads = threads, .rangeRows = cut, .leastRows = 0, .toldRows = 1, .evenByText = true};
                Told told;
                const std::optional<CatchTotals> ranged = totals(ranges, told.progress());
                ASSERT_TRUE(ranged) << what;
                EXPECT_EQ(shown(*ranged), shown(*inOrder)) << what;
                told.expectWhole(what);
            }
        }
    }
    for (const CatchPeriod& period : periods) {
        for (const bool onRows : {false, true}) {
            // The rows overload and the whole-store one are put behind one call, so both go
            // through the same cuts and checks.
            const auto chart = [&](const RangeOptions& ranges, const CountProgress& progress) {
                return onRows ? chartSeries(store, ChartKind::Day, rows, progress, period, ranges)
                              : chartSeries(store, ChartKind::Day, progress, period, ranges);
            };
            const Lines inOrder = chartSeriesLines(*chart({.threads = 1}, CountProgress{}));
            for (const unsigned threads : {2u, 3u, 8u}) {
                for (const std::size_t cut : rangeRows) {
                    const std::string what = "days chart, " + std::to_string(threads) + " threads, ranges of " +
                                             std::to_string(cut) + (onRows ? ", rows" : "");
                    Told told;
                    const auto ranged = chart(
                        {.threads = threads, .rangeRows = cut, .leastRows = 0, .toldRows = 1, .evenByText = true},
                        told.progress());
                    ASSERT_TRUE(ranged) << what;
                    EXPECT_EQ(chartSeriesLines(*ranged), inOrder) << what;
                    EXPECT_EQ(ranged->counted, chart({.threads = 1}, CountProgress{})->counted) << what;
                    told.expectWhole(what);
                }
            }
        }
    }
}

}  // namespace

TEST(StoreRanges, PlansCutTheRowsOnlyWhereThereAreThreadsAndRowsEnough) {
    struct Case {
        const char* name;
        std::size_t total;
        RangeOptions options;
        RangePlan plan;
    };
    // Each expected plan reads count, rows in a range, threads. A count is rounded up: 1000 rows
    // by 7 make 143 ranges, the last of 6, and 100 rows for 3 threads make ranges of 34, 34 and
    // 32. Threads never exceed ranges, so 10 rows by 3 use 4 of the 8 threads. A plan that does
    // not cut is one range of all the rows on one thread.
    const Case cases[] = {
        {"one thread counts in order", 1000, {.threads = 1, .rangeRows = 10, .leastRows = 0}, {1, 1000, 1}},
        {"too few rows", kLeastRangedRows - 1, {.threads = 8}, {1, kLeastRangedRows - 1, 1}},
        {"no rows", 0, {.threads = 8, .leastRows = 0}, {1, 0, 1}},
        {"ranges of a size", 1000, {.threads = 3, .rangeRows = 7, .leastRows = 0}, {143, 7, 3}},
        {"fewer ranges than threads", 10, {.threads = 8, .rangeRows = 3, .leastRows = 0}, {4, 3, 4}},
        {"one range is no ranges", 10, {.threads = 8, .rangeRows = 10, .leastRows = 0}, {1, 10, 1}},
        {"a range for each thread", std::size_t{1} << 20, {.threads = 8}, {8, std::size_t{1} << 17, 8}},
        {"the last range the rest", 100, {.threads = 3, .leastRows = 0}, {3, 34, 3}},
        {"a range of a row at least", 5, {.threads = 8, .leastRows = 0}, {5, 1, 5}},
    };
    for (const Case& c : cases) {
        const RangePlan plan = planRanges(c.total, c.options);
        EXPECT_EQ(plan.count, c.plan.count) << c.name;
        EXPECT_EQ(plan.rows, c.plan.rows) << c.name;
        EXPECT_EQ(plan.threads, c.plan.threads) << c.name;
    }
    // Rows found by texts of their own, one in 32 of them: counted in
    // order, unless asked otherwise; one in 128 are few enough, and so are
    // rows that are all found by one text.
    const std::size_t total = std::size_t{1} << 20;
    const std::vector<std::string> names = [] {
        std::vector<std::string> made;
        for (int i = 0; i < 4096; ++i) made.push_back("день " + std::to_string(i));
        return made;
    }();
    // Only the first total / share rows add a text, and 256 neighbouring rows share a name, as
    // 2^20 rows are spread over 4096 names. A share of 32 gives 32768 rows with 128 names, a share
    // of 128 gives 8192 rows with 32. The views point into names, which must outlive the planning.
    const auto firstOwn = [&](std::size_t share) {
        return [&names, share, total](std::size_t row, std::vector<std::string_view>& texts) {
            if (row < total / share) texts.push_back(names[row * names.size() / total]);
        };
    };
    const auto allOne = [](std::size_t, std::vector<std::string_view>& texts) { texts.push_back("вчера"); };
    EXPECT_EQ(planRanges(total, {.threads = 8}, firstOwn(32)).count, 1u);
    EXPECT_EQ(planRanges(total, {.threads = 8, .evenByText = true}, firstOwn(32)).count, 8u);
    EXPECT_EQ(planRanges(total, {.threads = 8}, firstOwn(128)).count, 8u);
    EXPECT_EQ(planRanges(total, {.threads = 8}, allOne).count, 8u);
}

TEST(StoreRanges, EveryRangeIsCountedOnceOffTheCallersThreadWhichAloneTellsProgress) {
    const std::thread::id caller = std::this_thread::get_id();
    const std::size_t total = 1000;
    const RangePlan plan = planRanges(total, {.threads = 3, .rangeRows = 7, .leastRows = 0, .toldRows = 1});
    // Atomic counters, because ranges run on several threads; a row counted twice then shows as 2
    // instead of being lost in a race.
    std::vector<std::atomic<int>> rows(total);
    std::atomic<bool> onCaller{false};
    Told told;
    // Kept in a variable because countRanges takes its address, which must stay valid until the
    // call returns.
    const CountProgress progress = told.progress();
    const bool whole = countRanges(
        total, plan,
        [&](std::size_t, std::size_t from, std::size_t to, RangeTicker& ticker) {
            if (std::this_thread::get_id() == caller) onCaller = true;
            // A range is half-open, from included and to not, so neighbouring ranges meet without
            // sharing a row.
            for (std::size_t row = from; row < to; ++row) {
                ++rows[row];
                ticker.counted(1);
            }
        },
        &progress);
    EXPECT_TRUE(whole);
    EXPECT_FALSE(onCaller);
    for (std::size_t row = 0; row < total; ++row) ASSERT_EQ(rows[row], 1) << row;
    told.expectWhole("the rows");
}

// Each range counts until it is told to stop, so that nothing but the stop
// ends it: what it ends with is what countRanges gives. No range runs once
// it has returned or thrown.
TEST(StoreRanges, AStopEndsEveryRangeBeforeTheCountReturns) {
    struct Case {
        const char* name;
        bool answer;  // progress's
        bool progressThrows;
        bool rangeOneThrows;   // at once
        bool rangeZeroThrows;  // once stopped
        const char* error;     // the one thrown, or null
    };
    const Case cases[] = {
        {"progress says no", false, false, false, false, nullptr},
        {"progress throws", true, true, false, false, "progress"},
        {"a range throws", true, false, true, false, "range 1"},
        // Range 0 throws only once range 1 has stopped the count: the first
        // in row order is thrown, not the first in time.
        {"two ranges throw", true, false, true, true, "range 0"},
    };
    for (const Case& c : cases) {
        // Ten ranges for two threads: two can be running when the stop comes, and the other eight
        // must then never start.
        const RangePlan plan = planRanges(100, {.threads = 2, .rangeRows = 10, .leastRows = 0, .toldRows = 1});
        std::atomic<int> inside{0};
        std::atomic<int> started{0};
        const CountProgress progress = [&](std::uint64_t, std::uint64_t) {
            if (c.progressThrows) throw std::runtime_error("progress");
            return c.answer;
        };
        const auto count = [&](std::size_t range, std::size_t, std::size_t, RangeTicker& ticker) {
            // Counted before anything can throw, so a range that throws at once is still among
            // those started.
            ++started;
            // Thrown before inside is raised, just as range 0 throws after lowering it, so inside
            // returns to 0 on every way out.
            if (range == 1 && c.rangeOneThrows) throw std::runtime_error("range 1");
            ++inside;
            // The one counted row gives progress something to be told. The loop after it adds no
            // rows and only asks whether to go on, so a stop that did not reach a range would hang
            // the test instead of failing it.
            ticker.counted(1);
            while (ticker.counted(0)) std::this_thread::yield();
            --inside;
            if (range == 0 && c.rangeZeroThrows) throw std::runtime_error("range 0");
        };
        if (c.error) {
            try {
                countRanges(100, plan, count, &progress);
                // Reached only if countRanges returns normally, which would mean the exception was
                // lost on its way from the range's thread or from progress.
                ADD_FAILURE() << c.name << ": nothing thrown";
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), c.error) << c.name;
            }
        } else {
            EXPECT_FALSE(countRanges(100, plan, count, &progress)) << c.name;
        }
        // Read after the call has ended, so anything but 0 means a range was still running when
        // countRanges returned or threw.
        EXPECT_EQ(inside, 0) << c.name;
        // A range taken after the stop is not counted.
        EXPECT_LE(started, 2) << c.name;
    }
}

TEST(StoreRanges, TotalsAndDaysAreThoseOfTheCountInOrderHoweverTheRowsAreCut) {
    // The 61 rows make 61, 31, 21, 13 and 4 ranges for the first five cuts, some ending in a
    // shorter one.
    expectSameInRanges(tiedLog(), {1, 2, 3, 5, 16, 0});
}

TEST(StoreRanges, DatesTheStoreStoppedNumberingAreOneDayAcrossTheRanges) {
    const CatchStore store = loadedStore(unrepeatedLog());
    // These two checks make sure the log does its work: the first row's day has a number and the
    // last row's has none. Otherwise the comparison below would not mix the two kinds.
    ASSERT_NE(store.keys(0).day, CatchStore::kNoDay);
    ASSERT_EQ(store.keys(store.rowCount() - 1).day, CatchStore::kNoDay);
    // The whole store has 12096 rows, so a cut of 4096 ends the first range exactly where the
    // repeating outings end, and the last range holds 3904 rows.
    expectSameInRanges(unrepeatedLog(), {13, 4096, 0});
}

TEST(StoreRanges, ACountStoppedByProgressGivesNothing) {
    const CatchStore store = loadedStore(tiedLog());
    // The 61 rows make 16 ranges, the last of a single row, so there is work left when the first
    // answer of false arrives.
    const RangeOptions ranges{.threads = 3, .rangeRows = 4, .leastRows = 0, .toldRows = 1, .evenByText = true};
    for (const CatchPeriod& period : {CatchPeriod(), CatchPeriod::between(day(1, 6, 2024), std::nullopt)}) {
        Told told;
        // A stopped count gives an empty optional, not the totals of the rows counted so far.
        EXPECT_FALSE(catchTotals(store, options(TotalsTables::Both, {}, period), told.progress(false), ranges));
        EXPECT_GT(told.calls, 0u);
        EXPECT_FALSE(told.elsewhere);
    }
    Told told;
    EXPECT_FALSE(chartSeries(store, ChartKind::Day, told.progress(false), CatchPeriod(), ranges));
    // At least one call shows that the empty result came with an answer from progress.
    EXPECT_GT(told.calls, 0u);
}

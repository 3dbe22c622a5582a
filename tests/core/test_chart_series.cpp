#include "catch_log.h"
#include "../log_text.h"
#include "chart_series.h"
#include "errors.h"
#include "reference_lists.h"
#include "selection_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace kl;

namespace {

// Each row carries the fault it shows for the kinds that read it.
const char* const kFixture =
    "Щука:1000:Мотыль:Волга:Турбаза:d:05-10:10\n"                      // 0
    "Щука:1200:Червь:Волга:Турбаза:d:23-59:10\n"                       // 1
    "Атлантический Осетр :5000:Мотыль:Сара:Островки:d:0-05:10\n"       // 2 species entry with its blank
    "Атлантический Осетр:5200:мотыль:Сара:Островки:d:24-00:10\n"       // 3 no blank, bait in lower case, hour 24
    "Окунь:100:Опарыш:Волга :Турбаза:d: 7-30:10\n"                     // 4 base with a blank; " 7" converts
    "Окунь:150:Опарыш:хопёр:Турбаза:d:ab-30:10\n"                      // 5 hour is no number
    "Окунь:150:Опарыш:Хопёр:Турбаза:d:1230:10\n"                       // 6 base in upper case; time without "-"
    "Окунь:150:Опарыш:Волга:Турбаза:d:-30:10\n"                        // 7 nothing before "-"
    "Рак:150:Circl-5000 №1:Волга:Турбаза:d:+5-30:10\n"                 // 8 "+5" converts
    "Лягушка:150:Лягушка:Волга:Турбаза:d:99999999999-00:10\n";         // 9 beyond 32 bits

using Bars = std::vector<std::pair<std::string, std::int64_t>>;

Bars barsOf(const ChartSeries& series) {
    Bars bars;
    for (const ChartBar& bar : series.bars) bars.emplace_back(std::string(bar.key), bar.count);
    return bars;
}

// 24 hour bars, zero but for the hours given.
Bars hours(std::initializer_list<std::pair<int, std::int64_t>> counts) {
    Bars bars;
    for (int hour = 0; hour < 24; ++hour) bars.emplace_back(std::to_string(hour), 0);
    for (const auto& [hour, count] : counts) bars[static_cast<std::size_t>(hour)].second = count;
    return bars;
}

}  // namespace

TEST(ChartSeries, EachKindOverAllRowsOrTheSelection) {
    const CatchStore store = loadedStore(kFixture);
    struct Case {
        const char* name;
        ChartKind kind;
        std::optional<std::vector<std::uint32_t>> rows;  // none: every row
        Bars bars;
        std::int64_t unkeyed;
        std::int64_t counted;
    };
    const Case cases[] = {
        {"hour", ChartKind::Hour, std::nullopt, hours({{0, 1}, {5, 2}, {7, 1}, {23, 1}}), 5, 10},
        {"bait", ChartKind::Bait, std::nullopt,
         {{"Лягушка", 1}, {"Мотыль", 2}, {"Опарыш", 4}, {"Червь", 1}, {"Circl-5000 №1", 1}}, 1, 10},
        {"base", ChartKind::Base, std::nullopt, {{"Волга", 5}, {"Сара", 2}, {"хопёр", 1}}, 2, 10},
        {"species", ChartKind::Species, std::nullopt,
         {{"Атлантический Осетр ", 1}, {"Лягушка", 1}, {"Окунь", 4}, {"Рак", 1}, {"Щука", 2}}, 1, 10},

        // The selection's rows, in its order; the rest of the log does not count.
        {"hour, selection", ChartKind::Hour, std::vector<std::uint32_t>{2, 3, 4}, hours({{0, 1}, {7, 1}}), 1, 3},
        {"bait, selection", ChartKind::Bait, std::vector<std::uint32_t>{2, 3, 4}, {{"Мотыль", 1}, {"Опарыш", 1}},
         1, 3},
        {"base, selection", ChartKind::Base, std::vector<std::uint32_t>{0, 6, 8}, {{"Волга", 2}}, 1, 3},
        {"species, selection", ChartKind::Species, std::vector<std::uint32_t>{3, 9},
         {{"Лягушка", 1}}, 1, 2},
        {"empty selection", ChartKind::Species, std::vector<std::uint32_t>{}, {}, 0, 0},
    };
    for (const Case& c : cases) {
        const ChartSeries series = c.rows ? chartSeries(store, c.kind, *c.rows) : chartSeries(store, c.kind);
        EXPECT_EQ(series.kind, c.kind) << c.name;
        EXPECT_EQ(barsOf(series), c.bars) << c.name;
        EXPECT_EQ(series.unkeyed, c.unkeyed) << c.name;
        EXPECT_EQ(series.counted, c.counted) << c.name;
    }
}

TEST(ChartSeries, EmptyLogAndStoppedLoad) {
    const CatchStore empty;
    EXPECT_EQ(barsOf(chartSeries(empty, ChartKind::Hour)), hours({}));
    for (ChartKind kind : {ChartKind::Bait, ChartKind::Base, ChartKind::Species}) {
        const ChartSeries series = chartSeries(empty, kind);
        EXPECT_TRUE(series.bars.empty());
        EXPECT_EQ(series.unkeyed, 0);
        EXPECT_EQ(series.counted, 0);
    }

    // A load stopped by a bad weight leaves the failing line's name behind;
    // it is no catch and counts nowhere.
    CatchStore stopped;
    CatchTally tally;
    EXPECT_THROW(loadLogText(std::string(kFixture) + "Щука:12 :Мотыль:Волга:Турбаза:d:05-10:10\n", stopped, tally),
                 ConversionError);
    const ChartSeries species = chartSeries(stopped, ChartKind::Species);
    EXPECT_EQ(species.counted, 10);
    EXPECT_EQ(barsOf(species).back(), (std::pair<std::string, std::int64_t>{"Щука", 2}));
}

// Every entry of every list is found at its own place: a log with each entry
// once, in reverse, gives every entry once, in list order.
TEST(ChartSeries, EveryListEntryIsItsOwnKey) {
    struct List {
        ChartKind kind;
        std::span<const std::string_view> entries;
        int field;
    };
    for (const List& list : {List{ChartKind::Bait, baitList(), 2}, List{ChartKind::Base, baseList(), 3},
                             List{ChartKind::Species, speciesList(), 0}}) {
        std::string log;
        for (auto it = list.entries.rbegin(); it != list.entries.rend(); ++it) {
            std::string fields[8] = {"Щука", "1", "Мотыль", "Волга", "Турбаза", "d", "05-10", "10"};
            fields[list.field] = std::string(*it);
            for (int f = 0; f < 8; ++f) log += fields[f] + (f < 7 ? ":" : "\n");
        }
        const ChartSeries series = chartSeries(loadedStore(log), list.kind);
        ASSERT_EQ(series.bars.size(), list.entries.size());
        for (std::size_t i = 0; i < list.entries.size(); ++i) {
            EXPECT_EQ(series.bars[i].key, list.entries[i]);
            EXPECT_EQ(series.bars[i].count, 1) << list.entries[i];
        }
        EXPECT_EQ(series.unkeyed, 0);
    }
}

TEST(ChartSeries, LinesAndKindNames) {
    const CatchStore store = loadedStore(kFixture);
    EXPECT_EQ(chartSeriesLines(chartSeries(store, ChartKind::Base)),
              (std::vector<std::string>{"Волга\t5", "Сара\t2", "хопёр\t1", "-\t2"}));
    // No "-" line when every row has a key.
    EXPECT_EQ(chartSeriesLines(chartSeries(store, ChartKind::Species, std::vector<std::uint32_t>{2, 2})),
              (std::vector<std::string>{"Атлантический Осетр \t2"}));
    const std::vector<std::string> hourLines = chartSeriesLines(chartSeries(CatchStore{}, ChartKind::Hour));
    ASSERT_EQ(hourLines.size(), 24u);
    EXPECT_EQ(hourLines.front(), "0\t0");
    EXPECT_EQ(hourLines.back(), "23\t0");

    EXPECT_EQ(chartKindNamed("hour"), ChartKind::Hour);
    EXPECT_EQ(chartKindNamed("bait"), ChartKind::Bait);
    EXPECT_EQ(chartKindNamed("base"), ChartKind::Base);
    EXPECT_EQ(chartKindNamed("species"), ChartKind::Species);
    EXPECT_EQ(chartKindNamed("Hour"), std::nullopt);
    EXPECT_EQ(chartKindNamed(""), std::nullopt);
}

namespace {

// Each row carries the fault it shows for the new kinds that read it.
const char* const kPlacesAndDays =
    "Щука:1000:Мотыль:Волга:Островки:01.01.2024:05-10:150\n"            // 0 Monday; "Островки" of two bases
    "Щука:1499:Мотыль:Волга:Островки:07.01.2024:05-10:99\n"             // 1 Sunday, same month
    "Окунь:0:Мотыль:Волга:Трехречье:29.02.2024:05-10:0\n"               // 2 leap day, a Thursday
    "Окунь:2500:Мотыль:Волга:Судачий откос:31.12.2023:05-10:450\n"      // 3 the month before
    "Окунь:-5:Мотыль:Волга:6.Островки:31.02.2024:05-10:-1\n"            // 4 list entry, no date, negatives
    "Окунь:700:Мотыль:Волга:судачий откос:1.1.2024:05-10:abc\n"         // 5 lower case, short date, no number
    "Окунь:800:Мотыль:Волга:Трехречье:15.03.2024:05-10:99999\n";        // 6 deeper than the keys hold

// The same series as the store counts it, counted from the lines as fishlog streams them.
ChartSeries streamed(const std::string& log, ChartKind kind, const CatchPeriod& period = {}) {
    std::size_t at = 0;
    LogSource source = LogSource::fromReader([&](char* into, std::size_t max) {
        const std::size_t n = std::min(max, log.size() - at);
        std::copy_n(log.data() + at, n, into);
        at += n;
        return n;
    });
    return chartWhileReading(source, kind, nullptr, period).series;
}

// Bands of 100 from the first given.
Bars depthBands(int first, std::initializer_list<std::int64_t> counts) {
    Bars bars;
    int low = first;
    for (const std::int64_t count : counts) {
        bars.emplace_back(std::to_string(low) + "-" + std::to_string(low + 99), count);
        low += 100;
    }
    return bars;
}

}  // namespace

// One made-up depth far beyond any water must not make a chart of millions
// of empty bars: past the span that keeps every band, only bands with
// catches show, in order, whichever way the log is read or cut.
TEST(ChartSeries, ADepthFarBeyondTheOthersShowsOnlyTheBandsWithCatches) {
    const std::string log =
        "Щука:100:a:b:c:01.01.2024:05-10:120\n"
        "Щука:100:a:b:c:01.01.2024:05-10:2147483647\n"
        "Щука:100:a:b:c:01.01.2024:05-10:5\n"
        "Щука:100:a:b:c:01.01.2024:05-10:999999\n"
        "Щука:100:a:b:c:01.01.2024:05-10:130\n";
    const Bars expected = {{"0-99", 1},
                           {"100-199", 2},
                           {"999900-999999", 1},
                           {"2147483600-2147483699", 1}};
    EXPECT_EQ(barsOf(chartSeries(loadedStore(log), ChartKind::Depth)), expected);
    EXPECT_EQ(barsOf(streamed(log, ChartKind::Depth)), expected);
    // Every band, empty ones too, while the span is one a lake could hold.
    const Bars near = depthBands(0, {1, 0, 1});
    EXPECT_EQ(barsOf(chartSeries(loadedStore("Щука:1:a:b:c:d:e:5\nЩука:1:a:b:c:d:e:250\n"), ChartKind::Depth)), near);
}

TEST(ChartSeries, PlacesDepthsWeightsMonthsAndWeekdays) {
    const CatchStore store = loadedStore(kPlacesAndDays);
    struct Case {
        const char* name;
        ChartKind kind;
        Bars bars;
        std::int64_t unkeyed;
    };
    Bars deep = depthBands(0, {2, 1, 0, 0, 1});
    for (int band = 5; band < 1000; ++band) deep.emplace_back(std::to_string(band * 100) + "-" + std::to_string(band * 100 + 99), band == 999 ? 1 : 0);
    Bars weights;
    const std::int64_t perBand[] = {1, 0, 0, 1, 1, 1, 0, 1, 0, 0, 0, 0, 1};
    for (int band = 0; band < 13; ++band) {
        weights.emplace_back(std::to_string(band * 200) + "-" + std::to_string(band * 200 + 199), perBand[band]);
    }
    const Case cases[] = {
        // In the order of each name's first entry; the entry's own text is no name.
        {"location", ChartKind::Location, {{"Судачий откос", 1}, {"Трехречье", 2}, {"Островки", 2}}, 2},
        {"depth", ChartKind::Depth, deep, 2},
        // 0 to 2500 grams: 100 would make 26 bands, 200 makes 13.
        {"weight", ChartKind::Weight, weights, 1},
        {"month", ChartKind::Month, {{"2023-12", 1}, {"2024-01", 2}, {"2024-02", 1}, {"2024-03", 1}}, 2},
        {"weekday", ChartKind::Weekday,
         {{"пн", 1}, {"вт", 0}, {"ср", 0}, {"чт", 1}, {"пт", 1}, {"сб", 0}, {"вс", 2}}, 2},
    };
    for (const Case& c : cases) {
        for (const auto& [how, series] : {std::pair{"store", chartSeries(store, c.kind)},
                                          std::pair{"stream", streamed(kPlacesAndDays, c.kind)}}) {
            EXPECT_EQ(barsOf(series), c.bars) << c.name << ", " << how;
            EXPECT_EQ(series.unkeyed, c.unkeyed) << c.name << ", " << how;
            EXPECT_EQ(series.counted, 7) << c.name << ", " << how;
        }
    }
    // Weekdays print all seven even with nothing counted; the banded kinds print nothing.
    EXPECT_EQ(chartSeries(CatchStore{}, ChartKind::Weekday).bars.size(), 7u);
    for (const ChartKind kind : {ChartKind::Location, ChartKind::Depth, ChartKind::Weight, ChartKind::Month}) {
        EXPECT_TRUE(chartSeries(CatchStore{}, kind).bars.empty());
    }
}

TEST(ChartSeries, WeightBandWidths) {
    struct Case {
        std::int64_t lightest, heaviest, width;
    };
    const Case cases[] = {
        {0, 0, 1},        {0, 19, 1},       {0, 20, 2},          {1, 20, 1},           {0, 39, 2},
        {0, 40, 5},       {0, 99, 5},       {0, 100, 10},        {0, 9999, 500},       {0, 10000, 1000},
        {180, 220, 5},    {199, 200, 1},    {0, 2147483647, 200000000}, {1000000, 1000019, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(weightBandWidth(c.lightest, c.heaviest), c.width) << c.lightest << "-" << c.heaviest;
    }
}

// Widening while counting gives the bands counted at once from every weight.
TEST(ChartSeries, WeightBandsAsCountedAtOnce) {
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int round = 0; round < 40; ++round) {
        const std::int64_t spread = std::int64_t{1} << (round % 24 + 1);
        const std::int64_t base = next() % 100000;
        std::vector<std::int64_t> weights;
        for (int i = 0; i < 500; ++i) weights.push_back(base + static_cast<std::int64_t>(next()) % spread);
        ChartCounter counter(ChartKind::Weight);
        for (const std::int64_t w : weights) counter.addValue(w, 1);
        const auto [lightest, heaviest] = std::minmax_element(weights.begin(), weights.end());
        const std::int64_t width = weightBandWidth(*lightest, *heaviest);
        Bars expected;
        for (std::int64_t band = *lightest / width; band <= *heaviest / width; ++band) {
            expected.emplace_back(std::to_string(band * width) + "-" + std::to_string(band * width + width - 1),
                                  std::count_if(weights.begin(), weights.end(),
                                                [&](std::int64_t w) { return w / width == band; }));
        }
        EXPECT_LE(expected.size(), 20u);
        EXPECT_EQ(barsOf(counter.series()), expected) << "spread " << spread;
    }
}

TEST(ChartSeries, OrderByCountAndNewestFirst) {
    const CatchStore store = loadedStore(kFixture);
    ChartSeries bait = chartSeries(store, ChartKind::Bait);
    orderBars(bait, ChartOrder::List);
    EXPECT_EQ(barsOf(bait), (Bars{{"Лягушка", 1}, {"Мотыль", 2}, {"Опарыш", 4}, {"Червь", 1}, {"Circl-5000 №1", 1}}));
    orderBars(bait, ChartOrder::Count);
    // Equal counts keep list order; the "-" line is no bar and stays last.
    EXPECT_EQ(barsOf(bait), (Bars{{"Опарыш", 4}, {"Мотыль", 2}, {"Лягушка", 1}, {"Червь", 1}, {"Circl-5000 №1", 1}}));
    EXPECT_EQ(chartSeriesLines(bait).back(), "-\t1");

    ChartSeries days = chartSeries(loadedStore(kPlacesAndDays), ChartKind::Day);
    putNewestFirst(days);
    EXPECT_EQ(barsOf(days), (Bars{{"15.03.2024", 1}, {"29.02.2024", 1}, {"07.01.2024", 1}, {"01.01.2024", 1},
                                  {"31.12.2023", 1}, {"31.02.2024", 1}, {"1.1.2024", 1}}));

    EXPECT_EQ(chartOrderNamed("count"), ChartOrder::Count);
    EXPECT_EQ(chartOrderNamed("list"), ChartOrder::List);
    EXPECT_EQ(chartOrderNamed("Count"), std::nullopt);
    for (const char* name : {"location", "depth", "weight", "month", "weekday"}) {
        EXPECT_TRUE(chartKindNamed(name)) << name;
    }
}

TEST(ChartSeries, OnlyThePeriodsRows) {
    const CatchStore store = loadedStore(kPlacesAndDays);
    const CatchPeriod january = CatchPeriod::between(std::chrono::year{2024} / 1 / 1, std::chrono::year{2024} / 1 / 31);
    const CatchPeriod fromFebruary = CatchPeriod::between(std::chrono::year{2024} / 2 / 1, std::nullopt);
    const auto weekdays = [](const ChartSeries& s) { return barsOf(s); };
    const ChartSeries inJanuary = *chartSeries(store, ChartKind::Weekday, CountProgress{}, january);
    EXPECT_EQ(weekdays(inJanuary), (Bars{{"пн", 1}, {"вт", 0}, {"ср", 0}, {"чт", 0}, {"пт", 0}, {"сб", 0}, {"вс", 1}}));
    // Unreadable dates lie in no period.
    EXPECT_EQ(inJanuary.unkeyed, 0);
    EXPECT_EQ(inJanuary.counted, 2);
    EXPECT_EQ(barsOf(streamed(kPlacesAndDays, ChartKind::Weekday, january)), barsOf(inJanuary));
    // Of the selection, only its rows in the period.
    const std::vector<std::uint32_t> rows{0, 2, 4, 6};
    const ChartSeries months = *chartSeries(store, ChartKind::Month, rows, CountProgress{}, fromFebruary);
    EXPECT_EQ(barsOf(months), (Bars{{"2024-02", 1}, {"2024-03", 1}}));
    EXPECT_EQ(months.counted, 2);
}

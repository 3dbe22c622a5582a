#include "catch_log.h"
#include "../log_text.h"
#include "chart_series.h"
#include "errors.h"
#include "reference_lists.h"

#include <gtest/gtest.h>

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

CatchStore load(const std::string& log) {
    CatchStore store;
    CatchTally tally;
    loadLogText(log, store, tally);
    return store;
}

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
    const CatchStore store = load(kFixture);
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
        const ChartSeries series = chartSeries(load(log), list.kind);
        ASSERT_EQ(series.bars.size(), list.entries.size());
        for (std::size_t i = 0; i < list.entries.size(); ++i) {
            EXPECT_EQ(series.bars[i].key, list.entries[i]);
            EXPECT_EQ(series.bars[i].count, 1) << list.entries[i];
        }
        EXPECT_EQ(series.unkeyed, 0);
    }
}

TEST(ChartSeries, LinesAndKindNames) {
    const CatchStore store = load(kFixture);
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

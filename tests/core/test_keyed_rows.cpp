// The query, the charts and the bait tally read the small numbers the store
// keeps of each row; whatever a row holds, they must give what comparing
// and converting the row's texts gives.

#include "bait_tally.h"
#include "../log_text.h"
#include "catch_log.h"
#include "chart_series.h"
#include "errors.h"
#include "reference_lists.h"
#include "selection.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace kl;

namespace {

using Rows = std::vector<std::uint32_t>;

// Names in and out of the lists, a location with and without its number,
// hours and depths too large for their kept numbers or negative, spelt with
// blanks or a plus, weights past 24 bits and below zero.
const char* const kClean =
    "Щука:500:Мотыль:Волга:Островки:01.02.2020:05-10:100\n"
    "Щука:9000000:Опарыш:Волга:6.Островки:01.02.2020:23-59:40000\n"
    "Окунь:-20:мотыль:Вуокса:Затон:02.02.2020:300-00:-5\n"
    "Рыба-кит:70000:Опарыш:Нигде:Островки:31.02.2020:-3-00: 12\n"
    "Атлантический Осетр :2500:Мотыль:Сара:Затон:02.02.2020:+4-00:+350\n"
    "Окунь:250:Опарыш:Вуокса:Затон:не дата:24-00:-40000\n"
    "Щука:-9000000:Мотыль:Волга:Островки:01.02.2020: 22-00:0\n";

// The same with rows whose hour or depth does not convert between good ones.
const char* const kWithBadRows =
    "Щука:500:Мотыль:Волга:Островки:01.02.2020:05-10:100\n"
    "Окунь:250:Опарыш:Вуокса:Затон:02.02.2020:06-00:200\n"
    "Щука:700:Мотыль:Волга:Островки:01.02.2020:0510:100\n"
    "Щука:800:Мотыль:Волга:Островки:01.02.2020:07-00:сто\n";

int indexIn(std::span<const std::string_view> list, std::string_view entry) {
    const auto it = std::find(list.begin(), list.end(), entry);
    if (it == list.end()) ADD_FAILURE() << "no list entry " << entry;
    return static_cast<int>(it - list.begin());
}

struct Outcome {
    SelectionStatus status = SelectionStatus::Done;
    Rows rows;
    std::int32_t heaviest = 0;
    std::optional<std::string> badText;  // the text a ConversionError named
    bool operator==(const Outcome&) const = default;
};

// Every row's texts through the text form of the query, as a reader of the file does.
Outcome byTexts(const CatchStore& store, const SelectionCriteria& criteria) {
    Outcome outcome;
    SelectionQuery query(criteria);
    if (query.reversedBounds()) {
        outcome.status = SelectionStatus::ReversedBounds;
        return outcome;
    }
    if (query.selectsNothing()) return outcome;
    for (std::size_t row = 0; row < store.rowCount(); ++row) {
        const std::int32_t weight = toInt32(store.field(row, Field::Weight));
        try {
            if (!query.matchesFields(weight, [&](Field f) { return store.field(row, f); })) {
                continue;
            }
        } catch (const ConversionError& e) {
            outcome.badText = e.text();
            outcome.heaviest = 0;
            return outcome;
        }
        outcome.rows.push_back(static_cast<std::uint32_t>(row));
        outcome.heaviest = std::max(outcome.heaviest, weight);
    }
    return outcome;
}

Outcome byStore(const CatchStore& store, const SelectionCriteria& criteria) {
    Outcome outcome;
    Rows partial;
    try {
        const SelectionResult result = runSelection(store, criteria, &partial);
        outcome.status = result.status;
        outcome.rows = result.rows;
        outcome.heaviest = result.heaviest;
        EXPECT_EQ(result.count, result.rows.size());
    } catch (const ConversionError& e) {
        outcome.rows = partial;
        outcome.badText = e.text();
    }
    return outcome;
}

struct QueryCase {
    const char* name;
    std::function<void(SelectionCriteria&)> set;
};

const QueryCase kQueries[] = {
    {"species", [](auto& c) { c.species = indexIn(speciesList(), "Щука"); }},
    {"species with trailing blank", [](auto& c) { c.species = indexIn(speciesList(), "Атлантический Осетр "); }},
    {"bait, case counts", [](auto& c) { c.bait = indexIn(baitList(), "Мотыль"); }},
    {"base", [](auto& c) { c.base = indexIn(baseList(), "Вуокса"); }},
    {"location by its name", [](auto& c) { c.location = indexIn(locationList(), "6.Островки"); }},
    {"another entry of the same name", [](auto& c) { c.location = indexIn(locationList(), "7.Островки"); }},
    {"every weight", [](auto& c) { c.minWeight = "-2147483648", c.maxWeight = "2147483647"; }},
    {"weights past 24 bits", [](auto& c) { c.minWeight = "8388608", c.maxWeight = "9000000"; }},
    {"negative weights", [](auto& c) { c.minWeight = "-9000000", c.maxWeight = "-20"; }},
    {"hours across midnight", [](auto& c) { c.minTime = "22", c.maxTime = "6"; }},
    {"equal hours take all", [](auto& c) { c.minTime = "5", c.maxTime = "5"; }},
    {"upper hour alone", [](auto& c) { c.maxTime = "5"; }},
    {"bad upper hour read at the first row", [](auto& c) { c.minTime = "3", c.maxTime = "x"; }},
    {"depths past 16 bits", [](auto& c) { c.minDepth = "-40000", c.maxDepth = "-6"; }},
    {"depth spelt with a plus", [](auto& c) { c.minDepth = "12", c.maxDepth = "350"; }},
    {"reversed depths", [](auto& c) { c.minDepth = "5", c.maxDepth = "4"; }},
    {"nothing in force", [](auto&) {}},
};

// The store as a load leaves it, and as following leaves it: rows added
// after the first ones, some dropped and others written in their place.
std::vector<std::pair<const char*, CatchStore>> stores(const std::string& log) {
    std::vector<std::pair<const char*, CatchStore>> result;
    CatchTally tally;
    CatchStore loaded;
    loadLogText(log, loaded, tally);
    result.emplace_back("loaded", std::move(loaded));

    // A line loaded without its end that following takes back, then the
    // rest of the log added a line at a time.
    CatchStore followed;
    CatchTally followedTally;
    const std::size_t half = log.find('\n', log.size() / 2) + 1;
    loadLogText(log.substr(0, half) + "Окунь:1:Мотыль:Сара:Затон:01.01.2000:01-00:1\n", followed, followedTally);
    followed.dropRowsFrom(followed.rowCount() - 1);
    CatchStore rest;
    CatchTally restTally;
    loadLogText(log, rest, restTally);
    for (std::size_t row = 0; row < rest.rowCount(); ++row) {
        if (row < followed.rowCount()) continue;
        std::string line;
        for (int f = 0; f < kFieldCount; ++f) {
            if (f > 0) line += ':';
            line += rest.field(row, static_cast<Field>(f));
        }
        CatchLine cut;
        cut.text = line.data();
        cut.length = line.size();
        std::size_t at = 0;
        for (std::size_t& c : cut.cut) c = at = line.find(':', at) + 1;
        followed.appendLine(cut, rest.weight(row));
    }
    result.emplace_back("followed", std::move(followed));
    return result;
}

}  // namespace

TEST(KeyedRows, QueriesGiveWhatTheRowTextsGive) {
    for (const char* log : {kClean, kWithBadRows}) {
        for (const auto& [how, store] : stores(log)) {
            for (const QueryCase& query : kQueries) {
                SCOPED_TRACE(std::string(how) + ", " + query.name + ", log " + (log == kClean ? "clean" : "bad"));
                SelectionCriteria criteria;
                query.set(criteria);
                std::optional<std::string> textError, storeError;
                Outcome expected, got;
                try {
                    expected = byTexts(store, criteria);
                } catch (const ConversionError& e) {
                    textError = e.text();
                }
                try {
                    got = byStore(store, criteria);
                } catch (const ConversionError& e) {
                    storeError = e.text();
                }
                EXPECT_EQ(textError, storeError);
                EXPECT_EQ(expected, got);
            }
        }
    }
}

TEST(KeyedRows, ChartsAndBaitTallyCountWhatTheRowTextsHold) {
    for (const auto& [how, store] : stores(kClean)) {
        SCOPED_TRACE(how);
        const Rows rows = {6, 1, 1, 5, 3, 0};
        for (const ChartKind kind :
             {ChartKind::Hour, ChartKind::Bait, ChartKind::Base, ChartKind::Species, ChartKind::Day}) {
            ChartCounter whole(kind), chosen(kind);
            for (std::size_t row = 0; row < store.rowCount(); ++row) whole.add(store.field(row, chartField(kind)));
            for (const std::uint32_t row : rows) chosen.add(store.field(row, chartField(kind)));
            EXPECT_EQ(chartSeriesLines(chartSeries(store, kind)), chartSeriesLines(whole.series()));
            EXPECT_EQ(chartSeriesLines(chartSeries(store, kind, rows)), chartSeriesLines(chosen.series()));
        }
        for (const std::string_view species : {"Щука", "Окунь", "Рыба-кит"}) {
            BaitQuestion question = BaitQuestion::baitsForSpecies(species);
            for (std::size_t row = 0; row < store.rowCount(); ++row) {
                question.add(store.field(row, Field::FishName), store.field(row, Field::Bait));
            }
            EXPECT_EQ(baitLinesForSpecies(store, species), question.lines()) << species;
        }
        for (const std::string_view bait : {"Мотыль", "мотыль", "Опарыш"}) {
            BaitQuestion question = BaitQuestion::speciesForBait(bait);
            for (std::size_t row = 0; row < store.rowCount(); ++row) {
                question.add(store.field(row, Field::FishName), store.field(row, Field::Bait));
            }
            EXPECT_EQ(speciesLinesForBait(store, bait), question.lines()) << bait;
        }
    }
}

// A column whose names stop repeating keeps its texts in the rows; the
// list names that come after must still be found.
TEST(KeyedRows, ListNamesAfterAColumnStopsRepeating) {
    std::string log;
    for (int i = 0; i < 40000; ++i) {
        log += "Вид" + std::to_string(i) + ":1:Наживка" + std::to_string(i) + ":База" + std::to_string(i) +
               ":Место" + std::to_string(i) + ":01.01.2020:01-00:1\n";
    }
    log += kClean;
    CatchStore store;
    CatchTally tally;
    loadLogText(log, store, tally);
    for (const QueryCase& query : kQueries) {
        SCOPED_TRACE(query.name);
        SelectionCriteria criteria;
        query.set(criteria);
        EXPECT_EQ(byTexts(store, criteria), byStore(store, criteria));
    }
    for (const ChartKind kind : {ChartKind::Bait, ChartKind::Base, ChartKind::Species}) {
        ChartCounter whole(kind);
        for (std::size_t row = 0; row < store.rowCount(); ++row) whole.add(store.field(row, chartField(kind)));
        EXPECT_EQ(chartSeriesLines(chartSeries(store, kind)), chartSeriesLines(whole.series()));
    }
}

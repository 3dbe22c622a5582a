// The query, the charts and the bait tally read the small numbers kept of
// each row, made from its line alone; whatever a row holds, they must give
// what comparing and converting the row's texts gives.

#include "bait_tally.h"
#include "../log_text.h"
#include "catch_log.h"
#include "chart_series.h"
#include "row_keys.h"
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

// Looks positions up by name, so the cases do not depend on the order of the lists. A missing name
// is recorded as a failure and gives the list's size, which is no valid position.
int indexIn(std::span<const std::string_view> list, std::string_view entry) {
    const auto it = std::find(list.begin(), list.end(), entry);
    if (it == list.end()) ADD_FAILURE() << "no list entry " << entry;
    return static_cast<int>(it - list.begin());
}

// What a query gives, in a form both ways of running it can fill, so that one comparison covers
// status, rows, heaviest weight and error.
struct Outcome {
    SelectionStatus status = SelectionStatus::Done;
    Rows rows;
    std::int32_t heaviest = 0;
    std::optional<std::string> badText;  // the text a ConversionError named
    bool operator==(const Outcome&) const = default;
};

// The query's rules applied to every row's texts, plainly: texts compared,
// numbers converted, the edits in the window's order (the upper hour only
// at the first row when the lower one is not 0).
Outcome byTexts(const CatchStore& store, const SelectionCriteria& c) {
    Outcome outcome;
    // Turns a chosen position into its list text; an unset criterion stays empty and is not in
    // force.
    const auto entry = [](std::span<const std::string_view> list, const std::optional<int>& at) {
        return at ? std::optional<std::string_view>(list[static_cast<std::size_t>(*at)]) : std::nullopt;
    };
    const auto species = entry(speciesList(), c.species);
    // The order of these conversions is part of the result: the first edit that does not convert
    // is the one the error names. Such an error leaves the function instead of going into badText.
    const std::int32_t maxWeight = toInt32(c.maxWeight), minWeight = toInt32(c.minWeight);
    const auto bait = entry(baitList(), c.bait);
    const auto base = entry(baseList(), c.base);
    auto location = entry(locationList(), c.location);
    // A list entry such as "6.Островки" has a number that the rows are not matched on, so only its
    // name is compared. That is why "7.Островки" selects the same rows.
    if (location) location = locationName(*location);
    const std::int32_t minTime = toInt32(c.minTime);
    std::optional<std::int32_t> maxTime;
    // With a lower hour of 0 the upper one decides whether hours are in force at all, so it is
    // needed before the first row. Otherwise it stays empty until a row has been read.
    if (minTime == 0) maxTime = toInt32(c.maxTime);
    const std::int32_t maxDepth = toInt32(c.maxDepth), minDepth = toInt32(c.minDepth);
    // Hours are left out of this check on purpose: 22 to 6 is a valid range across midnight.
    if (maxDepth < minDepth || maxWeight < minWeight) {
        outcome.status = SelectionStatus::ReversedBounds;
        return outcome;
    }
    const bool weightOn = minWeight != 0 || maxWeight != 0, depthOn = minDepth != 0 || maxDepth != 0;
    // maxTime can be empty only when minTime is not 0, and then the first half has already settled
    // the answer.
    const bool timeOn = minTime != 0 || maxTime != 0;
    // With no criterion in force the result is Done with no rows, not every row.
    if (!species && !weightOn && !bait && !base && !location && !timeOn && !depthOn) return outcome;
    for (std::size_t row = 0; row < store.rowCount(); ++row) {
        const auto text = [&](Field f) { return store.field(row, f); };
        const std::int32_t weight = toInt32(text(Field::Weight));
        try {
            // Hour and depth are converted before any criterion is looked at, so a row with a bad
            // one ends the query even if its species would have ruled it out.
            const std::int32_t hour = toInt32(catchHourText(text(Field::Time)));
            const std::int32_t depth = toInt32(text(Field::Depth));
            // Read after the row's own numbers: if the first row is bad too, its text is the one
            // named, not the edit's.
            if (!maxTime) maxTime = toInt32(c.maxTime);
            const bool hourMet = !timeOn || catchHourMatches(hour, minTime, *maxTime);
            if ((species && text(Field::FishName) != *species) || (weightOn && (weight < minWeight || weight > maxWeight)) ||
                (bait && text(Field::Bait) != *bait) || (base && text(Field::Base) != *base) ||
                (location && text(Field::Location) != *location) || !hourMet ||
                (depthOn && (depth < minDepth || depth > maxDepth))) {
                continue;
            }
        } catch (const ConversionError& e) {
            // The rows found before the bad one stay in the outcome, but the heaviest weight goes
            // back to 0, as byStore leaves it after an error.
            outcome.badText = e.text();
            outcome.heaviest = 0;
            return outcome;
        }
        outcome.rows.push_back(static_cast<std::uint32_t>(row));
        // The maximum starts from 0, so rows that all weigh less than nothing still give 0.
        outcome.heaviest = std::max(outcome.heaviest, weight);
    }
    return outcome;
}

// A chart's lines by the rows' texts: an hour 0 to 23 as the query converts
// it, a list entry compared exactly, anything else under "-".
std::vector<std::string> chartByTexts(const CatchStore& store, ChartKind kind, const Rows& rows) {
    // Days have no list to compare with, so the date texts go through the chart's own counter.
    // What this checks is that the kept day numbers lead to the same lines as the texts.
    if (kind == ChartKind::Day) {
        ChartCounter days(kind);
        for (const std::uint32_t row : rows) days.addDate(store.field(row, Field::Date));
        return chartSeriesLines(days.series());
    }
    const std::span<const std::string_view> list = kind == ChartKind::Bait   ? baitList()
                                                   : kind == ChartKind::Base ? baseList()
                                                                             : speciesList();
    std::vector<std::int64_t> counts(kind == ChartKind::Hour ? 24 : list.size());
    std::int64_t unkeyed = 0;
    for (const std::uint32_t row : rows) {
        const std::string_view text = store.field(row, chartField(kind));
        // One past the last counter stands for "no key". A failed std::find below gives the same
        // value, so both branches share one test.
        std::size_t at = counts.size();
        if (kind == ChartKind::Hour) {
            const auto hour = parseInt32(catchHourText(text));
            if (hour && *hour >= 0 && *hour < 24) at = static_cast<std::size_t>(*hour);
        } else {
            at = static_cast<std::size_t>(std::find(list.begin(), list.end(), text) - list.begin());
        }
        if (at < counts.size()) {
            ++counts[at];
        } else {
            ++unkeyed;
        }
    }
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        // An hour chart shows all 24 hours, empty ones too; the other kinds show only entries that
        // were counted.
        if (kind == ChartKind::Hour || counts[i] > 0) {
            lines.push_back((kind == ChartKind::Hour ? std::to_string(i) : std::string(list[i])) + "\t" +
                            std::to_string(counts[i]));
        }
    }
    if (unkeyed > 0) lines.push_back("-\t" + std::to_string(unkeyed));
    return lines;
}

// The bait tally's lines by the rows' texts.
std::vector<std::string> baitByTexts(const CatchStore& store, std::string_view chosen, bool bySpecies) {
    // The tally runs either way: baits for a chosen species, or species for a chosen bait. The
    // counters follow the list of the side that was not chosen.
    const std::span<const std::string_view> other = bySpecies ? baitList() : speciesList();
    std::vector<std::int64_t> counts(other.size());
    for (std::size_t row = 0; row < store.rowCount(); ++row) {
        if (store.field(row, bySpecies ? Field::FishName : Field::Bait) != chosen) continue;
        const std::string_view text = store.field(row, bySpecies ? Field::Bait : Field::FishName);
        const auto at = static_cast<std::size_t>(std::find(other.begin(), other.end(), text) - other.begin());
        // A name outside the list is dropped here, while a chart would count it under "-".
        if (at < counts.size()) ++counts[at];
    }
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < counts.size(); ++i) {
        if (counts[i] > 0) lines.push_back(std::string(other[i]) + "  --  " + std::to_string(counts[i]) + " шт");
    }
    return lines;
}

// Names every row explicitly, to match the chart call that takes no row list.
Rows everyRow(const CatchStore& store) {
    Rows rows(store.rowCount());
    for (std::size_t row = 0; row < rows.size(); ++row) rows[row] = static_cast<std::uint32_t>(row);
    return rows;
}

// Runs the real query and brings it into the same form as byTexts. When runSelection throws there
// is no result, so the rows found until then come from partial, and heaviest keeps its 0.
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

// Each case starts from default criteria and sets only what it is about.
struct QueryCase {
    const char* name;
    std::function<void(SelectionCriteria&)> set;
};

// The bounds sit around the limits of the kept numbers. Weights from 8388608 to 9000000 lie wholly
// past 24 signed bits, and depths down to -40000 pass 16 bits, so there the query cannot decide by
// the kept number alone.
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
    // Just past the end of the line that holds the middle of the log, so the first part consists
    // of whole lines.
    const std::size_t half = log.find('\n', log.size() / 2) + 1;
    loadLogText(log.substr(0, half) + "Окунь:1:Мотыль:Сара:Затон:01.01.2000:01-00:1\n", followed, followedTally);
    // The extra line was loaded last, so this takes back that row alone.
    followed.dropRowsFrom(followed.rowCount() - 1);
    CatchStore rest;
    CatchTally restTally;
    // Loads the whole log once more, only as a source of field texts and weights for the rows
    // still to be added.
    loadLogText(log, rest, restTally);
    for (std::size_t row = 0; row < rest.rowCount(); ++row) {
        // Skips the rows the first part already holds. From then on each append raises the count
        // by one, so every later row is added exactly once and keeps its place from the log.
        if (row < followed.rowCount()) continue;
        std::string line;
        for (int f = 0; f < kFieldCount; ++f) {
            if (f > 0) line += ':';
            line += rest.field(row, static_cast<Field>(f));
        }
        CatchLine cut;
        // The line is handed over as a pointer into the string above, which therefore has to live
        // until the append is done.
        cut.text = line.data();
        cut.length = line.size();
        std::size_t at = 0;
        // Each cut is the position just after a colon, where the next field starts. In "Щука:500:"
        // the name takes 8 bytes, so the cuts begin with 9 and 13.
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
                // Comparing log with kClean compares pointers, which is enough because the loop
                // copies the pointers themselves.
                SCOPED_TRACE(std::string(how) + ", " + query.name + ", log " + (log == kClean ? "clean" : "bad"));
                SelectionCriteria criteria;
                query.set(criteria);
                std::optional<std::string> textError, storeError;
                Outcome expected, got;
                // An error that leaves either function is kept as its text, so the two sides can
                // be compared instead of ending the test. The outcome of that side then stays at
                // its defaults.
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
        // Out of order, with row 1 twice and rows 2 and 4 left out: a chart must count the rows as
        // given. By hour this makes one each for 5 and 22, two for 23, and two under "-", from the
        // hour 24 and the time "-3-00".
        const Rows rows = {6, 1, 1, 5, 3, 0};
        for (const ChartKind kind :
             {ChartKind::Hour, ChartKind::Bait, ChartKind::Base, ChartKind::Species, ChartKind::Day}) {
            EXPECT_EQ(chartSeriesLines(chartSeries(store, kind)), chartByTexts(store, kind, everyRow(store)));
            EXPECT_EQ(chartSeriesLines(chartSeries(store, kind, rows)), chartByTexts(store, kind, rows));
        }
        for (const std::string_view species : {"Щука", "Окунь", "Рыба-кит"}) {
            EXPECT_EQ(baitLinesForSpecies(store, species), baitByTexts(store, species, true)) << species;
        }
        // "Мотыль" and "мотыль" differ only in their first letter and must be tallied apart.
        for (const std::string_view bait : {"Мотыль", "мотыль", "Опарыш"}) {
            EXPECT_EQ(speciesLinesForBait(store, bait), baitByTexts(store, bait, false)) << bait;
        }
    }
}

// A column whose names stop repeating keeps its texts in the rows; the
// list names that come after must still be found.
TEST(KeyedRows, ListNamesAfterAColumnStopsRepeating) {
    std::string log;
    // Gives the species, bait, base and location columns 40000 different names each before the
    // rows of kClean, which thus begin at row 40000.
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
        // No catch is needed here: the edits read before the first row convert in all the queries,
        // and the one bad upper hour is read at a row, where both sides turn the error into
        // badText.
        EXPECT_EQ(byTexts(store, criteria), byStore(store, criteria));
    }
    for (const ChartKind kind : {ChartKind::Bait, ChartKind::Base, ChartKind::Species}) {
        EXPECT_EQ(chartSeriesLines(chartSeries(store, kind)), chartByTexts(store, kind, everyRow(store)));
    }
}

// Weights are compared through heldWeight(), the value a reader of the keys gets, and so are two
// weights that are both marked as outside.
bool operator==(const RowKeys& a, const RowKeys& b) {
    return a.species == b.species && a.bait == b.bait && a.base == b.base && a.location == b.location &&
           a.hour == b.hour && a.heldWeight() == b.heldWeight() && a.depth == b.depth && a.day == b.day;
}

// What the store keeps of a row is what a reader of the file makes of its
// line alone, but for the day, which only the store numbers.
TEST(KeyedRows, AStoredRowKeepsTheKeysOfItsLine) {
    for (const char* log : {kClean, kWithBadRows}) {
        for (const auto& [how, store] : stores(log)) {
            SCOPED_TRACE(how);
            std::size_t row = 0;
            readLogText(log, [&](const CatchLine& line, std::int32_t weight) {
                // Leaves only the callback, not the test: it keeps store.keys within range while
                // the reader goes on to the next line.
                ASSERT_LT(row, store.rowCount());
                RowKeys stored = store.keys(row);
                EXPECT_NE(stored.day, RowKeys::kNoDay);
                // The store has numbered the day but rowKeys leaves it unset, so after the check
                // above it is cleared to let the other keys be compared in one go.
                stored.day = RowKeys::kNoDay;
                EXPECT_TRUE(stored == rowKeys(line, weight)) << line.field(0) << " at row " << row;
                ++row;
            });
            // The loop above would not notice rows the store has beyond those of the log.
            EXPECT_EQ(row, store.rowCount());
        }
    }
}

TEST(KeyedRows, KeysOfOneLine) {
    // The line to read and the keys expected of it; where a value cannot be held, the expected key
    // is one of the RowKeys markers.
    struct Case {
        const char* line;
        std::uint8_t species, location;
        std::int8_t hour;
        std::int16_t depth;
        std::int32_t weight;
    };
    // Narrows the position to the eight bits the key has for it.
    const auto at = [](std::span<const std::string_view> list, std::string_view entry) {
        return static_cast<std::uint8_t>(indexIn(list, entry));
    };
    const std::uint8_t pike = at(speciesList(), "Щука");
    const std::uint8_t islets = at(locationList(), "6.Островки");
    // The values stand on both sides of each limit. Hour 127 is held and 128 is not; depth is held
    // from -32766 to 32767, so -32767 is already outside; weight is held up to 8388607 either way.
    // A depth of 99999999999 does not even fit 32 bits, so it counts as no number, not as one
    // outside.
    const Case cases[] = {
        {"Щука:500:a:b:Островки:d:05-10:100", pike, islets, 5, 100, 500},
        // Only the entry's name is a location; its number and point are no part of it.
        {"Щука:500:a:b:6.Островки:d:127-10:-32766", pike, RowKeys::kNoEntry, 127, -32766, 500},
        {"щука:8388607:a:b:c:d:0-0:32767", RowKeys::kNoEntry, RowKeys::kNoEntry, 0, 32767, 8388607},
        // Too large for their bits: the text tells.
        {"Щука:8388608:a:b:c:d:128-0:32768", pike, RowKeys::kNoEntry, RowKeys::kOutside, RowKeys::kOutside16,
         RowKeys::kWeightOutside},
        {"Щука:-8388608:a:b:c:d:2147483647-0:-32767", pike, RowKeys::kNoEntry, RowKeys::kOutside,
         RowKeys::kOutside16, RowKeys::kWeightOutside},
        {"Щука:-8388607:a:b:c:d: +7-0: -12", pike, RowKeys::kNoEntry, 7, -12, -8388607},
        // No number at all.
        {"Щука:1:a:b:c:d:0510:1,5", pike, RowKeys::kNoEntry, RowKeys::kNotNumber, RowKeys::kNotNumber16, 1},
        // The hour is what stands before the first "-": nothing here.
        {"Щука:1:a:b:c:d:-5-0:99999999999", pike, RowKeys::kNoEntry, RowKeys::kNotNumber, RowKeys::kNotNumber16, 1},
        {"Щука:1:", pike, RowKeys::kNoEntry, RowKeys::kNotNumber, RowKeys::kNotNumber16, 1},
    };
    for (const Case& c : cases) {
        // Counts the calls, since a line the reader passed over would otherwise skip every check
        // and look like a success. Even "Щука:1:", which lacks most of its fields, has to arrive
        // once.
        std::size_t lines = 0;
        readLogText(c.line, [&](const CatchLine& line, std::int32_t weight) {
            const RowKeys keys = rowKeys(line, weight);
            EXPECT_EQ(keys.species, c.species) << c.line;
            EXPECT_EQ(keys.location, c.location) << c.line;
            EXPECT_EQ(keys.hour, c.hour) << c.line;
            EXPECT_EQ(keys.depth, c.depth) << c.line;
            EXPECT_EQ(keys.heldWeight(), c.weight) << c.line;
            EXPECT_EQ(keys.day, RowKeys::kNoDay) << c.line;
            ++lines;
        });
        EXPECT_EQ(lines, 1u) << c.line;
    }
}

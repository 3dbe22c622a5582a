#pragma once

// Totals by day and by species: how many catches, how much they weighed, the
// average and the heaviest, for the «Итоги» window and `fishlog totals`
// alike, so both show the same numbers.

#include "catch_store.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <functional>
#include <unordered_map>
#include <vector>

#ifndef __SIZEOF_INT128__
#error "weight sums need a 128-bit integer (GCC or Clang on a 64-bit target)"
#endif

namespace kl {

namespace totals_detail {
// Looks texts up by a view, without making a string of it.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
template <class T>
using ByText = std::unordered_map<std::string, T, TextHash, std::equal_to<>>;
}  // namespace totals_detail

__extension__ typedef __int128 WeightSumValue;

// A sum of catch weights. A catch weighs at most 2^31 grams either way, so
// 128 bits hold the sum of more catches than any disk can hold lines: no log
// overflows it, however long.
class WeightSum {
public:
    WeightSum() = default;
    void add(std::int32_t weight) { value_ += weight; }
    WeightSum& operator+=(const WeightSum& other) {
        value_ += other.value_;
        return *this;
    }
    auto operator<=>(const WeightSum&) const = default;
    bool operator==(const WeightSum&) const = default;

    // Plain decimal text, as every number the program shows.
    std::string text() const;
    // The sum of count weights divided by count, rounded to a whole gram,
    // halves up (towards the larger number). It lies between the lightest and
    // the heaviest weight, so it is an int32. No catches average 0.
    std::int32_t average(std::uint64_t count) const;

private:
    WeightSumValue value_ = 0;
};

// A catch date written DD.MM.YYYY that names a day of the calendar, as a
// number that orders as the dates do (YYYYMMDD); nullopt for any other text.
std::optional<std::int32_t> readCatchDate(std::string_view text);

// The dates of a log, each numbered by its first catch: the same text is
// the same day, and a date read as DD.MM.YYYY has one spelling only.
class CatchDays {
public:
    // The day of a catch's date text, new ones numbered in order.
    std::uint32_t dayOf(std::string_view text);

    std::size_t size() const { return texts_.size(); }
    const std::string& text(std::uint32_t day) const { return texts_[day]; }
    const std::optional<std::int32_t>& date(std::uint32_t day) const { return dates_[day]; }

    // Every day, newest date first or oldest first; either way the dates
    // that do not read as dates come last, in the order the log first has them.
    std::vector<std::uint32_t> newestFirst() const { return inDateOrder(true); }
    std::vector<std::uint32_t> oldestFirst() const { return inDateOrder(false); }

private:
    std::vector<std::uint32_t> inDateOrder(bool newestOnTop) const;
    std::vector<std::string> texts_;
    std::vector<std::optional<std::int32_t>> dates_;
    totals_detail::ByText<std::uint32_t> byText_;
    std::optional<std::uint32_t> last_;  // logs run in outings: most catches share the day before them
};

// One row of a totals table: a day or a species.
struct TotalsRow {
    std::string key;  // the date or the species, as the log writes it
    std::optional<std::int32_t> date;  // day rows: the date read (readCatchDate), if it reads
    std::uint64_t catches = 0;
    WeightSum weight;             // all its catches together
    std::int32_t heaviest = 0;    // the heaviest catch (the first of equal ones)...
    std::string heaviestSpecies;  // ...and its species (day rows)

    std::int32_t average() const { return weight.average(catches); }
};

struct CatchTotals {
    // Newest date first; dates that do not read as DD.MM.YYYY last, in log order.
    std::vector<TotalsRow> days;
    // Most catches first; equal counts in species list order, names the
    // list lacks after the listed ones, in log order.
    std::vector<TotalsRow> species;
    // Every catch counted: the tables' totals line. Its key is empty.
    TotalsRow all;
};

struct TotalsOptions {
    // Count only the catches of this date text: one day's species table.
    std::optional<std::string> day;
};

// Counts catches one at a time, so a reader can total rows it does not keep.
class TotalsCounter {
public:
    explicit TotalsCounter(TotalsOptions options = {});

    void add(std::string_view species, std::int32_t weight, std::string_view date);
    CatchTotals totals() const;

private:
    struct Sum {
        std::uint64_t catches = 0;
        WeightSum weight;
        std::int32_t heaviest = 0;
        std::uint32_t heaviestSpecies = 0;  // a species slot
        void add(std::int32_t w, std::uint32_t species);
    };
    struct Kind {  // a species as the log writes it
        std::string name;
        int listIndex;  // -1: not in the list
    };
    std::uint32_t speciesSlot(std::string_view name);
    TotalsRow rowOf(const Sum& sum, std::string key) const;

    TotalsOptions options_;
    CatchDays days_;
    std::vector<Sum> daySums_;
    std::vector<Kind> kinds_;
    std::vector<Sum> speciesSums_;
    totals_detail::ByText<std::uint32_t> kindByName_;
    std::optional<std::uint32_t> lastKind_;
    Sum all_;
};

// The totals of every complete row of the store, or of the given rows (each
// below store.rowCount()).
CatchTotals catchTotals(const CatchStore& store, const TotalsOptions& options = {});
CatchTotals catchTotals(const CatchStore& store, std::span<const std::uint32_t> rows,
                        const TotalsOptions& options = {});

// The fields of a row as the window's cells and the command's lines show
// them. A day: date, catches, total weight, average, heaviest's species,
// its weight. A species: species, catches, total weight, average, heaviest.
std::vector<std::string> dayTotalsFields(const TotalsRow& row);
std::vector<std::string> speciesTotalsFields(const TotalsRow& row);

// Each row's fields joined by tabs, one text per row.
std::vector<std::string> dayTotalsLines(std::span<const TotalsRow> rows);
std::vector<std::string> speciesTotalsLines(std::span<const TotalsRow> rows);

}  // namespace kl

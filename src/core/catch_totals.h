#pragma once

// Totals by day and by species: how many catches, how much they weighed, the
// average and the heaviest, for the «Итоги» window and `fishlog totals`
// alike, so both show the same numbers.

#include "catch_period.h"
#include "catch_store.h"
#include "store_ranges.h"
#include "text_dictionary.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <functional>
#include <memory>
#include <vector>

#ifndef __SIZEOF_INT128__
#error "weight sums need a 128-bit integer (GCC or Clang on a 64-bit target)"
#endif

namespace kl {

// Whether the texts handed to a counter outlive it (they are a loaded
// store's), or are copied as they come (a line being read).
enum class CountedTexts { Copied, Outlive };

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
    // The sum whose upper and lower 64 bits these are.
    static WeightSum fromHalves(std::int64_t high, std::uint64_t low) {
        WeightSum sum;
        sum.value_ = static_cast<WeightSumValue>(high) * (WeightSumValue{1} << 64) + static_cast<WeightSumValue>(low);
        return sum;
    }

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
    explicit CatchDays(CountedTexts texts = CountedTexts::Copied) : copied_(texts == CountedTexts::Copied) {}

    // The day of a catch's date text, new ones numbered in order.
    std::uint32_t dayOf(std::string_view text);
    // The same, given the text's keyedTextHash.
    std::uint32_t dayOf(std::string_view text, std::uint32_t hash);
    // Whether text is the day dayOf gave last, which it finds without a look-up.
    bool isLast(std::string_view text) const { return last_ && texts_[*last_] == text; }
    // Where a look-up of the hash starts (see TextNumbers::slotOf).
    const void* slotOf(std::uint32_t hash) const { return numbers_.slotOf(hash); }
    // Once every date is in: the days keep their texts and numbers, and the
    // table that found them goes, before the rows made of them take its room.
    void stopAdding() {
        numbers_.clear();
        last_.reset();
        adding_ = false;
    }

    // Room for count days in all, counted from now on without growing.
    void reserve(std::size_t count) {
        numbers_.reserve(count);
        texts_.reserve(count);
        dates_.reserve(count);
    }
    // Once the days have stopped: their texts and dates by number, for
    // rows that keep them instead of copies.
    std::vector<std::string_view> takeTexts() { return std::move(texts_); }
    std::vector<std::int32_t> takeDates() { return std::move(dates_); }

    std::size_t size() const { return texts_.size(); }
    std::string_view text(std::uint32_t day) const { return texts_[day]; }
    std::optional<std::int32_t> date(std::uint32_t day) const {
        return dates_[day] != kNoDate ? std::optional<std::int32_t>(dates_[day]) : std::nullopt;
    }

    // Every day, newest date first or oldest first; either way the dates
    // that do not read as dates come last, in the order the log first has them.
    std::vector<std::uint32_t> newestFirst() const { return inDateOrder(true); }
    std::vector<std::uint32_t> oldestFirst() const { return inDateOrder(false); }

private:
    // No date reads as 0 (readCatchDate gives YYYYMMDD of a year's day).
    static constexpr std::int32_t kNoDate = 0;
    std::vector<std::uint32_t> inDateOrder(bool newestOnTop) const;
    std::vector<std::string_view> texts_;
    std::vector<std::int32_t> dates_;
    TextNumbers numbers_;
    TextPool pool_;
    bool copied_;
    bool adding_ = true;
    std::optional<std::uint32_t> last_;  // logs run in outings: most catches share the day before them
    std::uint32_t numbered(std::string_view text, std::uint32_t hash);
};

// One row of a totals table: a day or a species. Its texts are the
// CatchTotals' (see CatchTotals::texts); a row that eachRow gives holds them
// for the call only.
struct TotalsRow {
    std::string_view key;  // the date or the species, as the log writes it
    std::optional<std::int32_t> date;  // day rows: the date read (readCatchDate), if it reads
    std::uint64_t catches = 0;
    WeightSum weight;                  // all its catches together
    std::int32_t heaviest = 0;         // the heaviest catch (the first of equal ones)...
    std::string_view heaviestSpecies;  // ...and its species (day rows)

    std::int32_t average() const { return weight.average(catches); }
};

// A day's or a species' sums as they are counted: a WeightSum in two
// halves, as without the 128-bit integer's alignment they take 32 bytes, not 48.
struct TotalsSum {
    std::uint64_t catches = 0;
    std::uint64_t weightLow = 0;
    std::int64_t weightHigh = 0;
    std::int32_t heaviest = 0;
    std::uint32_t heaviestName = 0;  // the heaviest's species, by its number in the names of TotalsRows
    void add(std::int32_t w, std::uint32_t name);
    WeightSum weight() const { return WeightSum::fromHalves(weightHigh, weightLow); }
    std::int32_t average() const { return weight().average(catches); }
};
static_assert(sizeof(TotalsSum) == 32);

// The rows of one totals table in their order, kept as the counter's own
// sums with their texts beside them and made into a TotalsRow when asked
// for: a log whose dates or names never repeat has a row for every catch,
// and a second, wider copy of each would more than double what it costs.
class TotalsRows {
public:
    std::size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    // The row at place i, its texts the totals'.
    TotalsRow operator[](std::size_t i) const;
    // The same, checked: std::out_of_range past the end.
    TotalsRow at(std::size_t i) const;
    // Its parts alone, for comparing rows without making them.
    const TotalsSum& sums(std::size_t i) const { return records_[recordOf(i)]; }
    std::string_view key(std::size_t i) const { return (*keys_)[recordOf(i)]; }
    std::optional<std::int32_t> date(std::size_t i) const {
        const std::int32_t date = dates_.empty() ? 0 : dates_[recordOf(i)];
        return date != 0 ? std::optional<std::int32_t>(date) : std::nullopt;
    }
    std::string_view heaviestSpecies(std::size_t i) const {
        const TotalsSum& sum = sums(i);
        return names_ && sum.catches > 0 ? (*names_)[sum.heaviestName] : std::string_view();
    }

private:
    friend class TotalsCounter;
    using Texts = std::shared_ptr<const std::vector<std::string_view>>;
    std::size_t recordOf(std::size_t i) const { return order_.empty() ? i : order_[i]; }
    std::vector<TotalsSum> records_;  // by the counter's numbering
    Texts keys_;                      // by record
    std::vector<std::int32_t> dates_;  // by record, day rows only: readCatchDate's, 0 when it does not read
    Texts names_;                      // the heaviest's species, null when rows do not name it
    std::vector<std::uint32_t> order_;  // the records in the table's order; empty when it is theirs
};

struct CatchTotals {
    // Holds the texts of every row below, copied from wherever they were
    // counted: whatever keeps a row beyond these totals keeps this too. A
    // log whose names never repeat has millions of them, held in a few
    // large pieces rather than a string each.
    std::shared_ptr<const TextPool> texts;
    // Newest date first; dates that do not read as DD.MM.YYYY last, in log order.
    TotalsRows days;
    // Most catches first; equal counts in species list order, names the
    // list lacks after the listed ones, in log order.
    TotalsRows species;
    // Every catch counted: the tables' totals line. Its key is empty.
    TotalsRow all;
};

// Which of the tables a count is for: `fishlog totals` prints one of them,
// and the other's rows would cost as much again on a log whose dates or
// names never repeat.
enum class TotalsTables { Both, Days, Species };

struct TotalsOptions {
    // Count only the catches of this date text: one day's species table.
    std::optional<std::string> day;
    TotalsTables tables = TotalsTables::Both;
    // Count only the catches whose date lies in it. The counter itself never
    // reads it: catchTotals and totalsWhileReading hand it only such rows.
    CatchPeriod period = CatchPeriod();
};

// Counts catches one at a time, so a reader can total rows it does not keep.
class TotalsCounter {
public:
    explicit TotalsCounter(TotalsOptions options = {}, CountedTexts texts = CountedTexts::Copied);

    // A catch read from a line, counted a few catches later: its texts are
    // hashed now, so that the slots that find them are read from memory
    // meanwhile (they are held till then, copied when they were said to be).
    void add(std::string_view species, std::int32_t weight, std::string_view date);
    // The store's row, by the keys it keeps: a day or a listed species is
    // then looked up once for all its rows, not by its text on every row.
    // The store outlives the counter when its texts were said to.
    void addRow(const CatchStore& store, std::size_t row);
    // The texts a row is to be found by that the store does not number,
    // hashed some rows before the row is counted, so that their slots are
    // read from memory meanwhile: a log whose dates or names never repeat
    // would otherwise wait for memory twice on every row.
    struct Ahead {
        std::string_view date;
        std::string_view species;
        std::uint32_t dateHash = 0;
        std::uint32_t speciesHash = 0;
        bool dateHashed = false;
        bool speciesHashed = false;
    };
    void lookAhead(const CatchStore& store, std::size_t row, Ahead& ahead) const;
    // Whether a row of these keys is found by a text, which lookAhead hashes.
    bool foundByText(const CatchStore::RowKeys& keys) const {
        return !options_.day && ((daysCounted_ && keys.day == CatchStore::kNoDay) ||
                                 (speciesCounted_ && keys.species == CatchStore::kNoEntry));
    }
    // addRow, with what lookAhead found of the same row.
    void addRow(const CatchStore& store, std::size_t row, const Ahead& ahead) { addRow(store, row, &ahead); }
    // Room for days and kinds more days and species found by their texts
    // (an upper bound will do), counted from now on without growing.
    void reserve(std::size_t days, std::size_t kinds);
    CatchTotals totals();
    // The same, once nothing more is to be counted: the tables that found
    // the days and the species go first, and the days' sums once their rows
    // are made. The counter holds no days afterwards.
    CatchTotals takeTotals();
    // The rows of one table (Days or Species) in their order, one at a
    // time, each row given only for the call: a log whose dates never
    // repeat has as many as it has catches.
    void eachRow(TotalsTables table, const std::function<void(const TotalsRow&)>& take);
    // The counts of a later part of the log, counted by add with the same
    // options and copied texts: days and species new here come after this
    // one's, in the order the later part met them. A counter that has met
    // nothing yet takes the later part's whole, which is left empty: merging
    // its texts one by one would find and copy every one of them again,
    // twice the time and memory where no date or name repeats.
    void merge(TotalsCounter& later);

private:
    // Its heaviestName is a species slot, or of heaviestNames_ when no species are counted.
    using Sum = TotalsSum;
    // A catch that add took and has not counted yet.
    struct Waiting {
        std::string speciesCopy;  // the texts, when they are copied
        std::string dateCopy;
        std::string_view species;
        std::string_view date;
        std::int32_t weight = 0;
        std::optional<std::uint32_t> speciesHash;  // none when the catch before has the same text
        std::optional<std::uint32_t> dateHash;
    };
    // Enough catches for the slots asked for to come from memory before they are read.
    static constexpr std::size_t kWaiting = 16;
    // Below this many days and species, a catch is counted as it comes.
    static constexpr std::size_t kCachedTexts = std::size_t{1} << 15;
    void countWaiting();
    // Counts every catch add holds, before anything is read of the counts.
    void countAllWaiting() {
        while (served_ < queued_) countWaiting();
    }
    bool lastDateIs(std::string_view date) const { return days_.isLast(date); }
    bool lastKindIs(std::string_view species) const { return lastKind_ && kindNames_[*lastKind_] == species; }
    void countNow(std::string_view species, std::int32_t weight, std::string_view date,
                  std::optional<std::uint32_t> speciesHash, std::optional<std::uint32_t> dateHash);
    std::array<Waiting, kWaiting> waiting_;
    std::size_t queued_ = 0;  // catches add took
    std::size_t served_ = 0;  // of them, counted
    static constexpr std::uint32_t kSkipped = 0xFFFFFFFEu;   // days not counted
    static constexpr std::uint32_t kOtherDay = 0xFFFFFFFDu;  // a date other than options_.day
    // The hash, when given, is the text's keyedTextHash.
    void addRow(const CatchStore& store, std::size_t row, const Ahead* ahead);
    // unlisted: the store found the name in no list, which need not be searched again.
    std::uint32_t speciesSlot(std::string_view name, std::optional<std::uint32_t> hash = {}, bool unlisted = false);
    std::uint32_t daySlot(std::string_view date, std::optional<std::uint32_t> hash = {});
    void count(std::uint32_t kind, std::int32_t weight, std::uint32_t day);
    void countDayOnly(std::string_view species, std::int32_t weight, std::uint32_t day);
    // The texts are copied into pool, when given; heaviestNamed false leaves the heaviest's species empty.
    void fill(TotalsRow& row, const Sum& sum, std::string_view key, TextPool* pool,
              bool heaviestNamed = true) const;
    void eachRow(TotalsTables table, TextPool* pool,
                 const std::function<void(const TotalsRow&)>& take) const;
    std::vector<std::uint32_t> speciesOrder() const;
    // The texts, copied into pool.
    TotalsRows::Texts kindNames(TextPool& pool) const;
    TotalsRows::Texts heaviestNames(TextPool& pool) const;
    // The tables' rows, of the sums given (the counter's, copied or taken)
    // in the order given (newestFirst, speciesOrder).
    static void dayRows(TotalsRows& rows, TextPool& pool, TotalsRows::Texts names, std::vector<Sum> sums,
                        std::vector<std::string_view> texts, std::vector<std::int32_t> dates,
                        std::vector<std::uint32_t> order);
    static void speciesRows(TotalsRows& rows, TotalsRows::Texts names, std::vector<Sum> sums,
                            std::vector<std::uint32_t> order);

    TotalsOptions options_;
    bool copied_;
    bool speciesCounted_;
    bool daysCounted_;
    CatchDays days_;
    std::vector<Sum> daySums_;
    // The species as the log writes them, by slot, and where each stands in
    // the species list (-1: in none); apart, so that the names can become
    // the rows' without a copy.
    std::vector<std::string_view> kindNames_;
    std::vector<std::int16_t> kindLists_;
    std::vector<Sum> speciesSums_;
    TextNumbers kindNumbers_;
    TextPool kindTexts_;
    std::vector<std::string_view> heaviestNames_;
    std::optional<std::uint32_t> lastKind_;
    bool kindsPooled_ = false;  // kindNames_ are the totals' own copies already
    // By the store's day number and species list position: the slot, once met.
    std::vector<std::uint32_t> dayOfNumber_;
    std::array<std::uint32_t, 256> kindOfPosition_;
    Sum all_;
};

// The totals of every complete row of the store, or of the given rows (each
// below store.rowCount()).
CatchTotals catchTotals(const CatchStore& store, const TotalsOptions& options = {});
CatchTotals catchTotals(const CatchStore& store, std::span<const std::uint32_t> rows,
                        const TotalsOptions& options = {});
// The same, telling progress every so many rows; nothing when it stopped the
// count. Many rows are counted in ranges on several threads (see
// RangeOptions), to the same totals; progress is told on the caller's thread.
std::optional<CatchTotals> catchTotals(const CatchStore& store, const TotalsOptions& options,
                                       const CountProgress& progress, const RangeOptions& ranges = {});
std::optional<CatchTotals> catchTotals(const CatchStore& store, std::span<const std::uint32_t> rows,
                                       const TotalsOptions& options, const CountProgress& progress,
                                       const RangeOptions& ranges = {});

// The fields of a row as the window's cells and the command's lines show
// them. A day: date, catches, total weight, average, heaviest's species,
// its weight. A species: species, catches, total weight, average, heaviest.
std::vector<std::string> dayTotalsFields(const TotalsRow& row);
std::vector<std::string> speciesTotalsFields(const TotalsRow& row);

// Each row's fields joined by tabs, one text per row.
std::vector<std::string> dayTotalsLines(std::span<const TotalsRow> rows);
std::vector<std::string> speciesTotalsLines(std::span<const TotalsRow> rows);
std::vector<std::string> dayTotalsLines(const TotalsRows& rows);
std::vector<std::string> speciesTotalsLines(const TotalsRows& rows);

// The same line, tab-separated and ended by a newline, added to out: for a
// command printing millions of them, without a string for every field.
void appendDayTotalsLine(std::string& out, const TotalsRow& row);
void appendSpeciesTotalsLine(std::string& out, const TotalsRow& row);

}  // namespace kl

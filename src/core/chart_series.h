#pragma once

#include "catch_period.h"
#include "catch_store.h"
#include "catch_totals.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kl {

// What a chart counts the catches by.
enum class ChartKind { Hour, Bait, Base, Species, Day, Location, Depth, Weight, Month, Weekday };

// The order of a chart's bars: the kind's own, or largest count first (equal
// counts keeping the kind's order). The catches without a key stay last.
enum class ChartOrder { List, Count };

// The key of the catches that have none of the kind's keys.
inline constexpr std::string_view kNoChartKey = "-";

struct ChartBar {
    std::string_view key;  // a reference-list entry or an hour text, or a date held by its series
    std::int64_t count = 0;
};

struct ChartSeries {
    ChartKind kind = ChartKind::Hour;
    // Hours: all 24, 0 to 23, zeros included; weekdays all seven, Monday
    // first. Days: every date caught on, oldest first, the dates that do not
    // read as DD.MM.YYYY last, in log order. Months: those caught in, oldest
    // first. Depths and weights: every band from the smallest's to the
    // largest's. Other kinds: the list's entries (a location's name once)
    // with a count above 0, in list order.
    std::vector<ChartBar> bars;
    // The keys no list holds (dates, months, bands): laid down
    // together, as a log whose dates never repeat has millions of them.
    std::shared_ptr<const TextPool> keyTexts;
    // Rows without a key: an hour that does not convert or lies outside 0
    // to 23, a text that is in no list, an unreadable date for months and
    // weekdays, a negative or unconverting depth, a negative weight. Not among bars.
    std::int64_t unkeyed = 0;
    // Every row looked at, keyed or not.
    std::int64_t counted = 0;
};

// Counts of bands of equal width that start at multiples of it from 0,
// held from the band of the smallest value counted to that of the largest.
// A widening count keeps at most kFineBands bands, each ten times wider
// when the values spread further, so that the bands a weight chart shows,
// whose width is a multiple of the one held, can be added from them.
class ChartBands {
public:
    static constexpr std::size_t kFineBands = 2000;
    // Bands that do not widen (depths) are each kept, empty ones too, up to
    // this many from the first to the last; a log spread wider, which only
    // a made-up depth of a million or more gives, keeps only the bands that
    // hold catches, so one line cannot make a chart of millions of bars.
    static constexpr std::size_t kMostEveryBand = 10000;
    ChartBands(std::int64_t width, bool widens) : width_(width), widens_(widens) {}
    void add(std::int64_t value, std::int64_t times);
    // The bands of a later part of the log, counted with the same width to start with.
    void merge(const ChartBands& later);
    bool empty() const { return counts_.empty() && spread_.empty(); }
    std::int64_t width() const { return width_; }
    std::int64_t first() const { return first_; }  // the first band's number: its start over width()
    const std::vector<std::int64_t>& counts() const { return counts_; }
    // Once too spread to keep every band: the bands that hold catches, by number.
    bool spread() const { return !spread_.empty(); }
    const std::map<std::int64_t, std::int64_t>& spreadCounts() const { return spread_; }

private:
    void widenTo(std::int64_t width);

    std::int64_t width_;
    bool widens_;
    std::int64_t first_ = 0;
    std::vector<std::int64_t> counts_;
    std::map<std::int64_t, std::int64_t> spread_;
};

// The width of a weight chart's bands: the smallest of 1, 2 and 5 times a
// power of ten giving at most 20 bands from the lightest to the heaviest.
std::int64_t weightBandWidth(std::int64_t lightest, std::int64_t heaviest);

// The slot of chartSlot for a row without the kind's key.
inline constexpr std::size_t kUnkeyedSlot = 256;

// Where a row (StoreRow, ReadRow) counts in a chart by hour, bait, base,
// species or location: its hour, 0 to 23, or its position in the kind's list
// (a location's, that of the first entry of its name); kUnkeyedSlot for an
// hour that does not convert or lies outside 0 to 23, or a text that is in
// no list.
template <class Row>
KL_ALWAYS_INLINE std::size_t chartSlot(ChartKind kind, const Row& row) {
    if (kind == ChartKind::Hour) {
        const std::int8_t hour = row.hourKey();
        return hour >= 0 && hour < 24 ? static_cast<std::size_t>(hour) : kUnkeyedSlot;
    }
    const std::uint8_t position = row.position(kind == ChartKind::Bait       ? Field::Bait
                                               : kind == ChartKind::Base     ? Field::Base
                                               : kind == ChartKind::Location ? Field::Location
                                                                             : Field::FishName);
    return position == RowKeys::kNoEntry ? kUnkeyedSlot : position;
}

// The same for a kind known where it is written, for a loop over many rows
// that decides the kind once.
template <ChartKind kKind, class Row>
KL_ALWAYS_INLINE std::size_t chartSlot(const Row& row) {
    return chartSlot(kKind, row);
}

// Counts catches one at a time, so a reader can count rows it does not keep.
class ChartCounter {
public:
    explicit ChartCounter(ChartKind kind);

    // A row of the store or a line read: by its keys, or for days by its
    // date. Not inline: a reader's loop over the lines it cuts runs faster
    // with the count apart.
    void add(const StoreRow& row);
    void add(const ReadRow& row);
    // Catches of a date, for a chart of days.
    void addDate(std::string_view date, std::int64_t times = 1);
    // Catches at a slot of chartSlot, or for weekdays 0 (Monday) to 6; not
    // for days, months, depths or weights.
    void addAt(std::size_t slot, std::int64_t times) {
        counted_ += times;
        slots_[slot] += times;
    }
    // Catches of a date read (nothing: unreadable), for months and weekdays.
    void addDay(std::optional<std::chrono::year_month_day> date, std::int64_t times);
    // Catches of a depth or a weight (nothing: a depth that does not convert).
    void addValue(std::optional<std::int64_t> value, std::int64_t times);
    ChartSeries series() const;
    // The counts of a later part of the log, of the same kind: days new to
    // this count come after its own, in the order the later part met them.
    // A count of nothing yet takes the later part's whole, which is left
    // empty: merging its days one by one would find and copy every text
    // again, twice the time and memory where no date repeats.
    void merge(ChartCounter& later);
    void merge(ChartCounter&& later) { merge(later); }
    // A chart of days counted apart from a counter, to be merged with
    // others: the days by their first rows, each one's count by its number,
    // and every row counted.
    static ChartCounter ofDays(CatchDays days, std::vector<std::int64_t> counts, std::int64_t counted);

private:
    template <class Row>
    void addRow(const Row& row);
    void countDate(std::string_view date, std::int64_t times);
    std::optional<std::chrono::year_month_day> dateOf(std::string_view text);

    ChartKind kind_;
    std::span<const std::string_view> keys_;
    std::array<std::int64_t, kUnkeyedSlot + 1> slots_{};
    std::int64_t counted_ = 0;
    // Days have no list: each date gets a slot the first time it is seen.
    std::vector<std::int64_t> dayCounts_;
    CatchDays days_;
    // Depths and weights by band; months by year * 12 + month - 1.
    ChartBands bands_;
    std::map<std::int32_t, std::int64_t> months_;
    // The last date text read, for months and weekdays, and what it read as.
    std::string lastDateText_;
    std::optional<std::chrono::year_month_day> lastDate_;
};

// The field a chart of the kind counts by.
Field chartField(ChartKind kind);

// Counts every complete row of the store. A stopped load's extra name has
// no other fields and is not a catch.
ChartSeries chartSeries(const CatchStore& store, ChartKind kind);

// Counts the given rows, each below store.rowCount(), a row as often as it
// is listed.
ChartSeries chartSeries(const CatchStore& store, ChartKind kind, std::span<const std::uint32_t> rows);

// The same, telling progress every so many rows, of the rows whose date lies
// in the period; nothing when progress stopped the count. A chart of days
// over many rows is counted in ranges on several threads (see
// RangeOptions), to the same bars; progress is told on the caller's thread.
std::optional<ChartSeries> chartSeries(const CatchStore& store, ChartKind kind, const CountProgress& progress,
                                       const CatchPeriod& period = {}, const RangeOptions& ranges = {});
std::optional<ChartSeries> chartSeries(const CatchStore& store, ChartKind kind, std::span<const std::uint32_t> rows,
                                       const CountProgress& progress, const CatchPeriod& period = {},
                                       const RangeOptions& ranges = {});

// The kind named "hour", "bait", "base", "species", "day", "location",
// "depth", "weight", "month" or "weekday".
std::optional<ChartKind> chartKindNamed(std::string_view name);
// The order named "list" or "count".
std::optional<ChartOrder> chartOrderNamed(std::string_view name);

// Puts the bars in the order: by count, largest first, equal counts as they were.
void orderBars(ChartSeries& series, ChartOrder order);
// A chart of days with the dates read newest first, the unreadable ones
// still last in log order.
void putNewestFirst(ChartSeries& series);

// One "KEY<TAB>COUNT" text per bar, then the "-" line when any row had no key.
std::vector<std::string> chartSeriesLines(const ChartSeries& series);

}  // namespace kl

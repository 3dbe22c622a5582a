#pragma once

#include "catch_store.h"
#include "catch_totals.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kl {

// What a chart counts the catches by.
enum class ChartKind { Hour, Bait, Base, Species, Day };

// The key of the catches that have none of the kind's keys.
inline constexpr std::string_view kNoChartKey = "-";

struct ChartBar {
    std::string_view key;  // a reference-list entry or an hour text, or a date held by its series
    std::int64_t count = 0;
};

struct ChartSeries {
    ChartKind kind = ChartKind::Hour;
    // Hours: all 24, 0 to 23, zeros included. Days: every date caught on,
    // oldest first, the dates that do not read as DD.MM.YYYY last, in log
    // order. Other kinds: the list's entries with a count above 0, in list order.
    std::vector<ChartBar> bars;
    // The dates the day bars' keys show, which no list holds: laid down
    // together, as a log whose dates never repeat has millions of them.
    std::shared_ptr<const TextPool> keyTexts;
    // Rows without a key: an hour that does not convert or lies outside 0
    // to 23, a text that is in no list. Not among bars.
    std::int64_t unkeyed = 0;
    // Every row looked at, keyed or not.
    std::int64_t counted = 0;
};

// The slot of chartSlot for a row without the kind's key.
inline constexpr std::size_t kUnkeyedSlot = 256;

// Where a row (StoreRow, ReadRow) counts in a chart of any kind but days:
// its hour, 0 to 23, or its position in the kind's list; kUnkeyedSlot for an
// hour that does not convert or lies outside 0 to 23, or a text that is in
// no list.
template <class Row>
KL_ALWAYS_INLINE std::size_t chartSlot(ChartKind kind, const Row& row) {
    if (kind == ChartKind::Hour) {
        const std::int8_t hour = row.hourKey();
        return hour >= 0 && hour < 24 ? static_cast<std::size_t>(hour) : kUnkeyedSlot;
    }
    const std::uint8_t position = row.position(kind == ChartKind::Bait   ? Field::Bait
                                               : kind == ChartKind::Base ? Field::Base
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
    // Catches at a slot of chartSlot; not for days.
    void addAt(std::size_t slot, std::int64_t times) {
        counted_ += times;
        slots_[slot] += times;
    }
    ChartSeries series() const;
    // The counts of a later part of the log, of the same kind: days new to
    // this count come after its own, in the order the later part met them.
    void merge(const ChartCounter& later);

private:
    template <class Row>
    void addRow(const Row& row);
    void countDate(std::string_view date, std::int64_t times);

    ChartKind kind_;
    std::span<const std::string_view> keys_;
    std::array<std::int64_t, kUnkeyedSlot + 1> slots_{};
    std::int64_t counted_ = 0;
    // Days have no list: each date gets a slot the first time it is seen.
    std::vector<std::int64_t> dayCounts_;
    CatchDays days_;
};

// The field a chart of the kind counts by.
Field chartField(ChartKind kind);

// Counts every complete row of the store. A stopped load's extra name has
// no other fields and is not a catch.
ChartSeries chartSeries(const CatchStore& store, ChartKind kind);

// Counts the given rows, each below store.rowCount(), a row as often as it
// is listed.
ChartSeries chartSeries(const CatchStore& store, ChartKind kind, std::span<const std::uint32_t> rows);

// The same, telling progress every so many rows; nothing when it stopped the count.
std::optional<ChartSeries> chartSeries(const CatchStore& store, ChartKind kind, const CountProgress& progress);
std::optional<ChartSeries> chartSeries(const CatchStore& store, ChartKind kind, std::span<const std::uint32_t> rows,
                                       const CountProgress& progress);

// The kind named "hour", "bait", "base", "species" or "day".
std::optional<ChartKind> chartKindNamed(std::string_view name);

// One "KEY<TAB>COUNT" text per bar, then the "-" line when any row had no key.
std::vector<std::string> chartSeriesLines(const ChartSeries& series);

}  // namespace kl

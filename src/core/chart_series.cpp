#include "chart_series.h"

#include "int_text.h"
#include "reference_lists.h"
#include "selection.h"

#include <array>

namespace kl {
namespace {

constexpr int kHours = 24;
constexpr std::uint32_t kNoSlot = 0xFFFFFFFFu;

constexpr std::array<std::string_view, kHours> kHourKeys = {
    "0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10", "11",
    "12", "13", "14", "15", "16", "17", "18", "19", "20", "21", "22", "23",
};

std::span<const std::string_view> listOf(ChartKind kind) {
    switch (kind) {
        case ChartKind::Bait: return baitList();
        case ChartKind::Base: return baseList();
        case ChartKind::Species: return speciesList();
        case ChartKind::Day: return {};
        case ChartKind::Hour: break;
    }
    return kHourKeys;
}

int entryOf(ChartKind kind, std::string_view text) {
    switch (kind) {
        case ChartKind::Bait: return baitIndex(text);
        case ChartKind::Base: return baseIndex(text);
        default: return speciesIndex(text);
    }
}

// The hour as the selection query reads it, or -1 when it is no hour 0 to 23.
int hourKey(std::string_view time) {
    const auto hour = parseInt32(catchHourText(time));
    return hour && *hour >= 0 && *hour < kHours ? *hour : -1;
}

}  // namespace

Field chartField(ChartKind kind) {
    switch (kind) {
        case ChartKind::Bait: return Field::Bait;
        case ChartKind::Base: return Field::Base;
        case ChartKind::Species: return Field::FishName;
        case ChartKind::Day: return Field::Date;
        case ChartKind::Hour: break;
    }
    return Field::Time;
}

ChartCounter::ChartCounter(ChartKind kind)
    : kind_(kind), keys_(listOf(kind)), counts_(keys_.size() + 1, 0), lastSlot_(keys_.size()) {}

void ChartCounter::addAt(std::size_t position, std::int64_t times) {
    counted_ += times;
    counts_[position] += times;
}

void ChartCounter::addUnkeyed(std::int64_t times) {
    counted_ += times;
    counts_[keys_.size()] += times;
}

void ChartCounter::add(std::string_view text, std::int64_t times) {
    const std::size_t unkeyed = keys_.size();
    counted_ += times;
    if (kind_ == ChartKind::Hour) {
        const int hour = hourKey(text);
        counts_[hour < 0 ? unkeyed : static_cast<std::size_t>(hour)] += times;
        return;
    }
    if (kind_ == ChartKind::Day) {
        // Every text is a day's key, so no row goes without one.
        const std::uint32_t day = days_.dayOf(text);
        if (day >= counts_.size()) counts_.resize(day + 1, 0);
        counts_[day] += times;
        return;
    }
    // Logs run in sessions, so a row's text is often the one before it:
    // comparing with that entry is cheaper than hashing. The entry is the
    // list's own text, as the row's bytes may be gone once it is counted.
    if (lastSlot_ == unkeyed || text != keys_[lastSlot_]) {
        const int entry = entryOf(kind_, text);
        lastSlot_ = entry < 0 ? unkeyed : static_cast<std::size_t>(entry);
    }
    counts_[lastSlot_] += times;
}

namespace {

// The day bars, oldest first, of days counted by their numbers in days.
ChartSeries daySeries(const CatchDays& days, const std::vector<std::int64_t>& counts, std::int64_t counted) {
    ChartSeries series;
    series.kind = ChartKind::Day;
    series.counted = counted;
    // Pieces as large as the totals' texts', so that they go back when the series goes.
    auto texts = std::make_shared<TextPool>(std::size_t{64} << 20);
    const std::vector<std::uint32_t> order = days.oldestFirst();
    series.bars.reserve(order.size());
    for (const std::uint32_t day : order) series.bars.push_back({texts->keep(days.text(day)), counts[day]});
    series.keyTexts = std::move(texts);
    return series;
}

}  // namespace

ChartSeries ChartCounter::series() const {
    const std::size_t unkeyed = keys_.size();
    ChartSeries series;
    series.kind = kind_;
    series.counted = counted_;
    if (kind_ == ChartKind::Day) return daySeries(days_, counts_, counted_);
    series.unkeyed = counts_[unkeyed];
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        if (kind_ == ChartKind::Hour || counts_[i] > 0) series.bars.push_back({keys_[i], counts_[i]});
    }
    return series;
}

namespace {

// Rows are told in blocks this long, as the totals tell theirs.
constexpr std::size_t kProgressRows = std::size_t{1} << 16;

// Counts rows by the numbers the store keeps of them, as ChartCounter
// counts their texts; rows hands each of the total rows in turn to a
// function, until it gives false. Nothing when progress stopped the count.
template <class Rows>
std::optional<ChartSeries> keyedSeries(const CatchStore& store, ChartKind kind, std::size_t total, const Rows& rows,
                                       const CountProgress* progress) {
    std::size_t done = 0;
    const auto each = [&](auto&& body) {
        bool whole = true;
        rows([&](std::size_t row) {
            body(row);
            if (progress && ++done % kProgressRows == 0 && !(*progress)(done, total)) whole = false;
            return whole;
        });
        return whole;
    };
    if (kind == ChartKind::Day) {
        // A date the store numbered is looked up once for all its rows; one
        // it could not (its dates stopped repeating) by its text, in the
        // same numbering, which is the order the counted rows first have them.
        CatchDays days(CountedTexts::Outlive);
        std::vector<std::uint32_t> dayOfNumber;
        std::vector<std::int64_t> counts;
        std::int64_t counted = 0;
        // A date the store did not number is hashed some rows before it is
        // counted, so that its slot comes from memory meanwhile (as the
        // totals do theirs); rows come in order, so the ones ahead are known.
        constexpr std::size_t kAhead = 16;
        struct Ahead {
            std::size_t row = 0;
            std::string_view date;
            std::uint32_t hash = 0;
        };
        std::array<Ahead, kAhead> ahead{};
        std::size_t queued = 0;  // rows taken into ahead
        std::size_t served = 0;  // of them, rows counted
        bool reserved = false;
        const auto count = [&](std::uint16_t number, std::string_view date, std::uint32_t hash) {
            std::uint32_t day = 0;
            if (number != CatchStore::kNoDay) {
                if (number >= dayOfNumber.size()) dayOfNumber.resize(std::size_t{number} + 1, kNoSlot);
                if (dayOfNumber[number] == kNoSlot) dayOfNumber[number] = days.dayOf(store.dayText(number));
                day = dayOfNumber[number];
            } else {
                day = days.dayOf(date, hash);
            }
            if (day == counts.size()) counts.push_back(0);
            ++counts[day];
            ++counted;
        };
        const auto countWaiting = [&] {
            const Ahead& next = ahead[served++ % kAhead];
            count(store.keys(next.row).day, next.date, next.hash);
        };
        const bool whole = each([&](std::size_t row) {
            const std::uint16_t number = store.keys(row).day;
            // Rows the store numbered wait only behind rows that wait: days are numbered in row order.
            if (number != CatchStore::kNoDay && queued == served) {
                count(number, {}, 0);
                return;
            }
            Ahead& slot = ahead[queued % kAhead];
            if (queued - served == kAhead) countWaiting();
            slot = {row, {}, 0};
            if (number == CatchStore::kNoDay) {
                // The first date found by its text makes room for every row left to be one.
                if (!reserved) {
                    days.reserve(total - done);
                    counts.reserve(counts.size() + total - done);
                    reserved = true;
                }
                slot.date = store.field(row, Field::Date);
                slot.hash = keyedTextHash(slot.date);
                if (const void* at = days.slotOf(slot.hash)) __builtin_prefetch(at);
            }
            ++queued;
        });
        if (!whole) return std::nullopt;
        while (served < queued) countWaiting();
        return daySeries(days, counts, counted);
    }
    ChartCounter counter(kind);
    constexpr std::size_t kUnkeyed = 256;
    std::array<std::int64_t, kUnkeyed + 1> counts{};
    bool whole = true;
    if (kind == ChartKind::Hour) {
        whole = each([&](std::size_t row) {
            const std::int8_t hour = store.keys(row).hour;
            ++counts[hour >= 0 && hour < kHours ? static_cast<std::size_t>(hour) : kUnkeyed];
        });
    } else {
        whole = each([&](std::size_t row) {
            const CatchStore::RowKeys& keys = store.keys(row);
            const std::uint8_t entry = kind == ChartKind::Bait   ? keys.bait
                                       : kind == ChartKind::Base ? keys.base
                                                                 : keys.species;
            ++counts[entry == CatchStore::kNoEntry ? kUnkeyed : entry];
        });
    }
    if (!whole) return std::nullopt;
    const std::size_t keys = listOf(kind).size();
    for (std::size_t i = 0; i < keys; ++i) {
        if (counts[i] > 0) counter.addAt(i, counts[i]);
    }
    counter.addUnkeyed(counts[kUnkeyed]);
    return counter.series();
}

}  // namespace

std::optional<ChartSeries> chartSeries(const CatchStore& store, ChartKind kind, const CountProgress& progress) {
    return keyedSeries(
        store, kind, store.rowCount(),
        [&store](auto&& count) {
            for (std::size_t row = 0; row < store.rowCount() && count(row); ++row) {
            }
        },
        progress ? &progress : nullptr);
}

std::optional<ChartSeries> chartSeries(const CatchStore& store, ChartKind kind, std::span<const std::uint32_t> rows,
                                       const CountProgress& progress) {
    return keyedSeries(
        store, kind, rows.size(),
        [rows](auto&& count) {
            for (std::size_t i = 0; i < rows.size() && count(rows[i]); ++i) {
            }
        },
        progress ? &progress : nullptr);
}

ChartSeries chartSeries(const CatchStore& store, ChartKind kind) { return *chartSeries(store, kind, CountProgress{}); }

ChartSeries chartSeries(const CatchStore& store, ChartKind kind, std::span<const std::uint32_t> rows) {
    return *chartSeries(store, kind, rows, CountProgress{});
}

std::optional<ChartKind> chartKindNamed(std::string_view name) {
    if (name == "hour") return ChartKind::Hour;
    if (name == "bait") return ChartKind::Bait;
    if (name == "base") return ChartKind::Base;
    if (name == "species") return ChartKind::Species;
    if (name == "day") return ChartKind::Day;
    return std::nullopt;
}

std::vector<std::string> chartSeriesLines(const ChartSeries& series) {
    std::vector<std::string> lines;
    lines.reserve(series.bars.size() + 1);
    auto line = [&](std::string_view key, std::int64_t count) {
        std::string text(key);
        text += '\t';
        text += intToText(count);
        lines.push_back(std::move(text));
    };
    for (const ChartBar& bar : series.bars) line(bar.key, bar.count);
    if (series.unkeyed > 0) line(kNoChartKey, series.unkeyed);
    return lines;
}

}  // namespace kl

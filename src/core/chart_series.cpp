#include "chart_series.h"

#include "int_text.h"
#include "reference_lists.h"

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

ChartCounter::ChartCounter(ChartKind kind) : kind_(kind), keys_(listOf(kind)) {}

namespace {

}  // namespace

template <class Row>
void ChartCounter::addRow(const Row& row) {
    if (kind_ == ChartKind::Day) {
        countDate(row.field(Field::Date), 1);
    } else {
        addAt(chartSlot(kind_, row), 1);
    }
}

void ChartCounter::add(const StoreRow& row) { addRow(row); }
void ChartCounter::add(const ReadRow& row) { addRow(row); }

void ChartCounter::addDate(std::string_view date, std::int64_t times) { countDate(date, times); }

void ChartCounter::merge(const ChartCounter& later) {
    for (std::size_t day = 0; day < later.dayCounts_.size(); ++day) {
        countDate(later.days_.text(static_cast<std::uint32_t>(day)), later.dayCounts_[day]);
    }
    for (std::size_t i = 0; i < slots_.size(); ++i) addAt(i, later.slots_[i]);
}

void ChartCounter::countDate(std::string_view date, std::int64_t times) {
    // Every text is a day's key, so no row goes without one.
    counted_ += times;
    const std::uint32_t day = days_.dayOf(date);
    if (day >= dayCounts_.size()) dayCounts_.resize(day + 1, 0);
    dayCounts_[day] += times;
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
    ChartSeries series;
    series.kind = kind_;
    series.counted = counted_;
    if (kind_ == ChartKind::Day) return daySeries(days_, dayCounts_, counted_);
    series.unkeyed = slots_[kUnkeyedSlot];
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        if (kind_ == ChartKind::Hour || slots_[i] > 0) series.bars.push_back({keys_[i], slots_[i]});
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
    // Counted here first, by the counter's own slots, and handed to it once.
    std::array<std::int64_t, kUnkeyedSlot + 1> counts{};
    const auto countBy = [&]<ChartKind kKind>() {
        return each([&](std::size_t row) { ++counts[chartSlot<kKind>(StoreRow{store, row, store.keys(row)})]; });
    };
    const bool whole = kind == ChartKind::Hour   ? countBy.template operator()<ChartKind::Hour>()
                       : kind == ChartKind::Bait ? countBy.template operator()<ChartKind::Bait>()
                       : kind == ChartKind::Base ? countBy.template operator()<ChartKind::Base>()
                                                 : countBy.template operator()<ChartKind::Species>();
    if (!whole) return std::nullopt;
    ChartCounter counter(kind);
    for (std::size_t slot = 0; slot < counts.size(); ++slot) {
        if (counts[slot] > 0) counter.addAt(slot, counts[slot]);
    }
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

#include "chart_series.h"

#include "catch_period.h"
#include "period_rows.h"
#include "int_text.h"
#include "reference_lists.h"
#include "store_ranges.h"

#include <algorithm>
#include <array>

namespace kl {
namespace {

constexpr int kHours = 24;
constexpr std::uint32_t kNoSlot = 0xFFFFFFFFu;

// An hour's position is the hour itself, so a parsed 7 indexes both "7" here and its count.
constexpr std::array<std::string_view, kHours> kHourKeys = {
    "0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10", "11",
    "12", "13", "14", "15", "16", "17", "18", "19", "20", "21", "22", "23",
};

constexpr std::array<std::string_view, 7> kWeekdayKeys = {"пн", "вт", "ср", "чт", "пт", "сб", "вс"};

constexpr std::int64_t kDepthBand = 100;
constexpr std::int64_t kMostWeightBands = 20;

std::span<const std::string_view> listOf(ChartKind kind) {
    switch (kind) {
        case ChartKind::Bait: return baitList();
        case ChartKind::Base: return baseList();
        case ChartKind::Species: return speciesList();
        case ChartKind::Location: return locationList();
        case ChartKind::Weekday: return kWeekdayKeys;
        case ChartKind::Day:
        case ChartKind::Depth:
        case ChartKind::Weight:
        case ChartKind::Month: return {};
        case ChartKind::Hour: break;
    }
    return kHourKeys;
}

// Monday 0 to Sunday 6.
std::size_t weekdaySlot(std::chrono::year_month_day date) {
    return std::chrono::weekday(std::chrono::sys_days(date)).iso_encoding() - 1;
}

std::int32_t monthNumber(std::chrono::year_month_day date) {
    return static_cast<int>(date.year()) * 12 + static_cast<int>(static_cast<unsigned>(date.month())) - 1;
}

std::string monthText(std::int32_t number) {
    const int year = number / 12;
    const int month = number % 12 + 1;
    std::string text = "0000-00";
    for (int at = 3, rest = year; at >= 0; --at, rest /= 10) text[static_cast<std::size_t>(at)] = static_cast<char>('0' + rest % 10);
    text[5] = static_cast<char>('0' + month / 10);
    text[6] = static_cast<char>('0' + month % 10);
    return text;
}

// A depth as the query converts it; nothing for one that does not convert.
template <class Row>
std::optional<std::int64_t> depthOf(const Row& row) {
    const std::int16_t key = row.depthKey();
    if (RowKeys::holds(key)) return key;
    std::int32_t number = 0;
    if (key == RowKeys::kOutside16 && readInt32(row.field(Field::Depth), number)) return number;
    return std::nullopt;
}

}  // namespace

Field chartField(ChartKind kind) {
    switch (kind) {
        case ChartKind::Bait: return Field::Bait;
        case ChartKind::Base: return Field::Base;
        case ChartKind::Species: return Field::FishName;
        case ChartKind::Day:
        case ChartKind::Month:
        case ChartKind::Weekday: return Field::Date;
        case ChartKind::Location: return Field::Location;
        case ChartKind::Depth: return Field::Depth;
        case ChartKind::Weight: return Field::Weight;
        case ChartKind::Hour: break;
    }
    return Field::Time;
}

void ChartBands::add(std::int64_t value, std::int64_t times) {
    const std::int64_t band = value / width_;
    if (!spread_.empty()) {
        spread_[band] += times;
        return;
    }
    const auto span = [](std::int64_t from, std::int64_t to) { return static_cast<std::uint64_t>(to - from) + 1; };
    if (!counts_.empty() && !widens_ &&
        span(std::min(first_, band), std::max(first_ + static_cast<std::int64_t>(counts_.size()) - 1, band)) >
            kMostEveryBand) {
        for (std::size_t at = 0; at < counts_.size(); ++at) {
            if (counts_[at] != 0) spread_[first_ + static_cast<std::int64_t>(at)] = counts_[at];
        }
        counts_.clear();
        spread_[band] += times;
        return;
    }
    if (counts_.empty()) {
        first_ = band;
        counts_.assign(1, 0);
    } else if (band < first_) {
        counts_.insert(counts_.begin(), static_cast<std::size_t>(first_ - band), 0);
        first_ = band;
    } else if (band - first_ >= static_cast<std::int64_t>(counts_.size())) {
        counts_.resize(static_cast<std::size_t>(band - first_ + 1), 0);
    }
    counts_[static_cast<std::size_t>(band - first_)] += times;
    // Bands ten times wider hold ten of these each, as values start from 0.
    while (widens_ && counts_.size() > kFineBands) widenTo(width_ * 10);
}

void ChartBands::widenTo(std::int64_t width) {
    while (width_ < width && !counts_.empty()) {
        const std::int64_t wideFirst = first_ / 10;
        std::vector<std::int64_t> wide(
            static_cast<std::size_t>((first_ + static_cast<std::int64_t>(counts_.size()) - 1) / 10 - wideFirst + 1), 0);
        for (std::size_t at = 0; at < counts_.size(); ++at) {
            wide[static_cast<std::size_t>((first_ + static_cast<std::int64_t>(at)) / 10 - wideFirst)] += counts_[at];
        }
        counts_ = std::move(wide);
        first_ = wideFirst;
        width_ *= 10;
    }
    if (counts_.empty()) width_ = std::max(width_, width);
}

void ChartBands::merge(const ChartBands& later) {
    // Widths are the same power of ten times the first, so each band of the
    // wider count holds whole bands of the other.
    if (later.width_ > width_) widenTo(later.width_);
    for (const auto& [band, count] : later.spread_) add(band * later.width_, count);
    for (std::size_t at = 0; at < later.counts_.size(); ++at) {
        if (later.counts_[at] != 0) add((later.first_ + static_cast<std::int64_t>(at)) * later.width_, later.counts_[at]);
    }
}

std::int64_t weightBandWidth(std::int64_t lightest, std::int64_t heaviest) {
    for (std::int64_t power = 1;; power *= 10) {
        for (const std::int64_t step : {1, 2, 5}) {
            const std::int64_t width = step * power;
            if (heaviest / width - lightest / width + 1 <= kMostWeightBands) return width;
        }
    }
}

ChartCounter::ChartCounter(ChartKind kind)
    : kind_(kind), keys_(listOf(kind)), bands_(kind == ChartKind::Depth ? kDepthBand : 1, kind == ChartKind::Weight) {}

template <class Row>
void ChartCounter::addRow(const Row& row) {
    switch (kind_) {
        case ChartKind::Day: countDate(row.field(Field::Date), 1); return;
        case ChartKind::Month:
        case ChartKind::Weekday: addDay(dateOf(row.field(Field::Date)), 1); return;
        case ChartKind::Depth: addValue(depthOf(row), 1); return;
        case ChartKind::Weight: addValue(row.weight(), 1); return;
        default: addAt(chartSlot(kind_, row), 1); return;
    }
}

std::optional<std::chrono::year_month_day> ChartCounter::dateOf(std::string_view text) {
    // Logs run in outings: most lines have the date of the line before.
    if (text != lastDateText_) {
        lastDateText_.assign(text);
        lastDate_ = readLogDate(text);
    }
    return lastDate_;
}

void ChartCounter::addDay(std::optional<std::chrono::year_month_day> date, std::int64_t times) {
    if (!date) {
        addAt(kUnkeyedSlot, times);
    } else if (kind_ == ChartKind::Weekday) {
        addAt(weekdaySlot(*date), times);
    } else {
        counted_ += times;
        months_[monthNumber(*date)] += times;
    }
}

void ChartCounter::addValue(std::optional<std::int64_t> value, std::int64_t times) {
    if (!value || *value < 0) {
        addAt(kUnkeyedSlot, times);
        return;
    }
    counted_ += times;
    bands_.add(*value, times);
}

void ChartCounter::add(const StoreRow& row) { addRow(row); }
void ChartCounter::add(const ReadRow& row) { addRow(row); }

void ChartCounter::addDate(std::string_view date, std::int64_t times) { countDate(date, times); }

ChartCounter ChartCounter::ofDays(CatchDays days, std::vector<std::int64_t> counts, std::int64_t counted) {
    ChartCounter counter(ChartKind::Day);
    counter.days_ = std::move(days);
    counter.dayCounts_ = std::move(counts);
    counter.counted_ = counted;
    return counter;
}

void ChartCounter::merge(ChartCounter& later) {
    if (counted_ == 0) {
        *this = std::move(later);
        later = ChartCounter(kind_);
        return;
    }
    // Every row the later part counted is in one of its days, slots, months or bands.
    const std::int64_t counted = counted_ + later.counted_;
    for (std::size_t day = 0; day < later.dayCounts_.size(); ++day) {
        countDate(later.days_.text(static_cast<std::uint32_t>(day)), later.dayCounts_[day]);
    }
    for (std::size_t i = 0; i < slots_.size(); ++i) slots_[i] += later.slots_[i];
    for (const auto& [month, count] : later.months_) months_[month] += count;
    bands_.merge(later.bands_);
    counted_ = counted;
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
    if (kind_ == ChartKind::Month || kind_ == ChartKind::Depth || kind_ == ChartKind::Weight) {
        auto texts = std::make_shared<TextPool>();
        const auto bar = [&](const std::string& key, std::int64_t count) { series.bars.push_back({texts->keep(key), count}); };
        if (kind_ == ChartKind::Month) {
            for (const auto& [month, count] : months_) bar(monthText(month), count);
        } else if (bands_.spread()) {
            // Only the bands that hold catches: see ChartBands.
            const std::int64_t width = bands_.width();
            for (const auto& [band, count] : bands_.spreadCounts()) {
                bar(intToText(band * width) + "-" + intToText(band * width + width - 1), count);
            }
        } else if (!bands_.empty()) {
            const std::int64_t held = bands_.width();
            const std::int64_t first = bands_.first();
            const std::int64_t last = first + static_cast<std::int64_t>(bands_.counts().size()) - 1;
            // Depths keep their bands of 100; weights are added into the width that shows them.
            const std::int64_t width = kind_ == ChartKind::Depth ? held : weightBandWidth(first * held, last * held);
            const std::int64_t per = width / held;
            for (std::int64_t band = first / per; band <= last / per; ++band) {
                std::int64_t count = 0;
                for (std::int64_t at = std::max(first, band * per); at <= std::min(last, band * per + per - 1); ++at) {
                    count += bands_.counts()[static_cast<std::size_t>(at - first)];
                }
                bar(intToText(band * width) + "-" + intToText(band * width + width - 1), count);
            }
        }
        series.keyTexts = std::move(texts);
        return series;
    }
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        const bool always = kind_ == ChartKind::Hour || kind_ == ChartKind::Weekday;
        if (always || slots_[i] > 0) {
            series.bars.push_back({kind_ == ChartKind::Location ? locationName(keys_[i]) : keys_[i], slots_[i]});
        }
    }
    return series;
}

namespace {

// Rows are told in blocks this long, as the totals tell theirs.
constexpr std::size_t kProgressRows = std::size_t{1} << 16;

// The days of a chart as they are counted, before they become its bars.
struct DayCounts {
    CatchDays days{CountedTexts::Outlive};
    std::vector<std::int64_t> counts;  // by day
    std::int64_t counted = 0;
};

// Counts into into the days of the rows each(body) hands body in turn;
// each answers whether it handed every row, false when the count stopped.
// left() bounds the rows still to be handed.
template <class Each, class Left>
bool countDays(const CatchStore& store, DayCounts& into, const Each& each, const Left& left) {
    // A date the store numbered is looked up once for all its rows; one
    // it could not (its dates stopped repeating) by its text, in the
    // same numbering, which is the order the counted rows first have them.
    CatchDays& days = into.days;
    std::vector<std::uint32_t> dayOfNumber;
    std::vector<std::int64_t>& counts = into.counts;
    std::int64_t& counted = into.counted;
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
                days.reserve(left());
                counts.reserve(counts.size() + left());
                reserved = true;
            }
            slot.date = store.field(row, Field::Date);
            slot.hash = keyedTextHash(slot.date);
            if (const void* at = days.slotOf(slot.hash)) __builtin_prefetch(at);
        }
        ++queued;
    });
    if (!whole) return false;
    while (served < queued) countWaiting();
    return true;
}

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
        DayCounts days;
        if (!countDays(store, days, each, [&] { return total - done; })) return std::nullopt;
        return daySeries(days.days, days.counts, days.counted);
    }
    if (kind == ChartKind::Month || kind == ChartKind::Weekday) {
        // Each numbered date is read once for all its rows.
        ChartCounter counter(kind);
        std::vector<std::int64_t> byNumber;
        const bool whole = each([&](std::size_t row) {
            const std::uint16_t number = store.keys(row).day;
            if (number == CatchStore::kNoDay) {
                counter.addDay(readLogDate(store.field(row, Field::Date)), 1);
                return;
            }
            if (number >= byNumber.size()) byNumber.resize(std::size_t{number} + 1, 0);
            ++byNumber[number];
        });
        if (!whole) return std::nullopt;
        for (std::size_t number = 0; number < byNumber.size(); ++number) {
            if (byNumber[number] > 0) {
                counter.addDay(readLogDate(store.dayText(static_cast<std::uint16_t>(number))), byNumber[number]);
            }
        }
        return counter.series();
    }
    if (kind == ChartKind::Depth || kind == ChartKind::Weight) {
        ChartCounter counter(kind);
        if (!each([&](std::size_t row) { counter.add(StoreRow{store, row, store.keys(row)}); })) return std::nullopt;
        return counter.series();
    }
    // Counted here first, by the counter's own slots, and handed to it once.
    std::array<std::int64_t, kUnkeyedSlot + 1> counts{};
    const auto countBy = [&]<ChartKind kKind>() {
        return each([&](std::size_t row) { ++counts[chartSlot<kKind>(StoreRow{store, row, store.keys(row)})]; });
    };
    const bool whole = kind == ChartKind::Hour   ? countBy.template operator()<ChartKind::Hour>()
                       : kind == ChartKind::Bait ? countBy.template operator()<ChartKind::Bait>()
                       : kind == ChartKind::Base ? countBy.template operator()<ChartKind::Base>()
                       : kind == ChartKind::Location ? countBy.template operator()<ChartKind::Location>()
                                                     : countBy.template operator()<ChartKind::Species>();
    if (!whole) return std::nullopt;
    ChartCounter counter(kind);
    for (std::size_t slot = 0; slot < counts.size(); ++slot) {
        if (counts[slot] > 0) counter.addAt(slot, counts[slot]);
    }
    return counter.series();
}

// For planRanges: the date a row of a chart of days is found by, when the
// store did not number it.
template <class RowAt>
auto datesByText(const CatchStore& store, const RowAt& rowAt) {
    return [&store, rowAt](std::size_t i, std::vector<std::string_view>& texts) {
        const std::size_t row = rowAt(i);
        if (store.keys(row).day == CatchStore::kNoDay) texts.push_back(store.field(row, Field::Date));
    };
}

// A chart of days over the total rows rowAt(i), in ranges on the plan's
// threads, each range's days counted apart and merged in row order; the
// rows of each range outside the period told as counted too.
template <class RowAt>
std::optional<ChartSeries> daysInRanges(const CatchStore& store, std::size_t total, const RowAt& rowAt,
                                        const CatchPeriod& period, const RangePlan& plan,
                                        const CountProgress* progress) {
    // Rows are looked at in blocks, each told as it ends.
    constexpr std::size_t kBlock = 4096;
    std::vector<std::optional<DayCounts>> parts(plan.count);
    const bool whole = countRanges(
        total, plan,
        [&](std::size_t range, std::size_t from, std::size_t to, RangeTicker& ticker) {
            PeriodOfRows inPeriod(store, period);
            const bool wholeLog = period.wholeLog();
            std::size_t at = from;
            // The first range's days take the others': room for all of them at once.
            const std::size_t bound = range == 0 ? total : to;
            const auto each = [&](auto&& body) {
                for (std::size_t start = from; start < to; start += kBlock) {
                    const std::size_t end = std::min(to, start + kBlock);
                    for (at = start; at < end; ++at) {
                        const std::size_t row = rowAt(at);
                        if (wholeLog || inPeriod.contains(row, store.keys(row))) body(row);
                    }
                    if (!ticker.counted(end - start)) return false;
                }
                return true;
            };
            countDays(store, parts[range].emplace(), each, [&] { return bound - at; });
        },
        progress);
    if (!whole) return std::nullopt;
    const auto counter = [&parts](std::size_t range) {
        DayCounts& part = *parts[range];
        return ChartCounter::ofDays(std::move(part.days), std::move(part.counts), part.counted);
    };
    ChartCounter first = counter(0);
    for (std::size_t range = 1; range < parts.size(); ++range) {
        first.merge(counter(range));
        parts[range].reset();
    }
    return first.series();
}

}  // namespace

namespace {

// The chart of the rows rowAt(0 .. total - 1) within the period: a chart of
// days in ranges where the plan finds them worth it, any chart otherwise in
// order.
template <class RowAt>
std::optional<ChartSeries> seriesOf(const CatchStore& store, ChartKind kind, std::size_t total, const RowAt& rowAt,
                                    const CountProgress& progress, const CatchPeriod& period,
                                    const RangeOptions& ranges) {
    if (kind == ChartKind::Day) {
        if (const RangePlan plan = planRanges(total, ranges, datesByText(store, rowAt)); plan.count > 1) {
            return daysInRanges(store, total, rowAt, period, plan, progress ? &progress : nullptr);
        }
    }
    PeriodOfRows inPeriod(store, period);
    return keyedSeries(
        store, kind, total,
        [&store, &inPeriod, &rowAt, total, whole = period.wholeLog()](auto&& count) {
            for (std::size_t i = 0; i < total; ++i) {
                const std::size_t row = rowAt(i);
                if ((whole || inPeriod.contains(row, store.keys(row))) && !count(row)) break;
            }
        },
        progress ? &progress : nullptr);
}

}  // namespace

std::optional<ChartSeries> chartSeries(const CatchStore& store, ChartKind kind, const CountProgress& progress,
                                       const CatchPeriod& period, const RangeOptions& ranges) {
    return seriesOf(store, kind, store.rowCount(), [](std::size_t i) { return i; }, progress, period, ranges);
}

std::optional<ChartSeries> chartSeries(const CatchStore& store, ChartKind kind, std::span<const std::uint32_t> rows,
                                       const CountProgress& progress, const CatchPeriod& period,
                                       const RangeOptions& ranges) {
    return seriesOf(
        store, kind, rows.size(), [rows](std::size_t i) { return std::size_t{rows[i]}; }, progress, period, ranges);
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
    if (name == "location") return ChartKind::Location;
    if (name == "depth") return ChartKind::Depth;
    if (name == "weight") return ChartKind::Weight;
    if (name == "month") return ChartKind::Month;
    if (name == "weekday") return ChartKind::Weekday;
    return std::nullopt;
}

std::optional<ChartOrder> chartOrderNamed(std::string_view name) {
    if (name == "list") return ChartOrder::List;
    if (name == "count") return ChartOrder::Count;
    return std::nullopt;
}

void orderBars(ChartSeries& series, ChartOrder order) {
    if (order != ChartOrder::Count) return;
    std::stable_sort(series.bars.begin(), series.bars.end(),
                     [](const ChartBar& a, const ChartBar& b) { return a.count > b.count; });
}

void putNewestFirst(ChartSeries& series) {
    const auto unreadable = std::find_if(series.bars.begin(), series.bars.end(),
                                         [](const ChartBar& bar) { return !readLogDate(bar.key); });
    std::reverse(series.bars.begin(), unreadable);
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

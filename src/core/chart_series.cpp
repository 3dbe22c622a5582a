#include "chart_series.h"

#include "int_text.h"
#include "reference_lists.h"
#include "selection.h"

#include <array>
#include <cstring>

namespace kl {
namespace {

constexpr int kHours = 24;

constexpr std::array<std::string_view, kHours> kHourKeys = {
    "0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10", "11",
    "12", "13", "14", "15", "16", "17", "18", "19", "20", "21", "22", "23",
};

// Position of a text in one reference list, first equal entry winning.
// A flat open-addressing table: a million look-ups have to fit in a few
// milliseconds, and a node-based map spends most of that chasing pointers.
class ListIndex {
public:
    explicit ListIndex(std::span<const std::string_view> list) : list_(list) {
        std::size_t size = 16;
        while (size < list.size() * 4) size *= 2;
        slots_.assign(size, -1);
        mask_ = size - 1;
        for (std::size_t i = 0; i < list.size(); ++i) {
            std::size_t slot = hash(list[i]) & mask_;
            bool known = false;
            while (slots_[slot] >= 0) {
                if (list_[static_cast<std::size_t>(slots_[slot])] == list[i]) {
                    known = true;  // an equal entry earlier in the list keeps the place
                    break;
                }
                slot = (slot + 1) & mask_;
            }
            if (!known) slots_[slot] = static_cast<int>(i);
        }
    }

    int find(std::string_view text) const {
        for (std::size_t slot = hash(text) & mask_;; slot = (slot + 1) & mask_) {
            const int entry = slots_[slot];
            if (entry < 0 || list_[static_cast<std::size_t>(entry)] == text) return entry;
        }
    }

private:
    // Reads at most sixteen bytes whatever the length: both ends of a text
    // tell the entries apart (lure variants differ in their last byte), and
    // a rare clash only costs one more comparison.
    static std::size_t hash(std::string_view text) {
        const std::size_t n = text.size();
        std::uint64_t head = 0, tail = 0;
        if (n >= 8) {
            std::memcpy(&head, text.data(), 8);
            std::memcpy(&tail, text.data() + n - 8, 8);
        } else {
            for (std::size_t i = 0; i < n; ++i) head = (head << 8) | static_cast<unsigned char>(text[i]);
        }
        std::uint64_t h = (head ^ (tail * 0x9E3779B97F4A7C15ull) ^ n) * 0xFF51AFD7ED558CCDull;
        return static_cast<std::size_t>(h ^ (h >> 32));
    }

    std::span<const std::string_view> list_;
    std::vector<int> slots_;
    std::size_t mask_ = 0;
};

std::span<const std::string_view> listOf(ChartKind kind) {
    switch (kind) {
        case ChartKind::Bait: return baitList();
        case ChartKind::Base: return baseList();
        case ChartKind::Species: return speciesList();
        case ChartKind::Hour: break;
    }
    return kHourKeys;
}

const ListIndex& indexOf(ChartKind kind) {
    static const ListIndex bait(baitList());
    static const ListIndex base(baseList());
    static const ListIndex species(speciesList());
    switch (kind) {
        case ChartKind::Bait: return bait;
        case ChartKind::Base: return base;
        default: return species;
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
        case ChartKind::Hour: break;
    }
    return Field::Time;
}

ChartCounter::ChartCounter(ChartKind kind)
    : kind_(kind), keys_(listOf(kind)), counts_(keys_.size() + 1, 0), lastSlot_(keys_.size()) {}

void ChartCounter::add(std::string_view text) {
    const std::size_t unkeyed = keys_.size();
    ++counted_;
    if (kind_ == ChartKind::Hour) {
        const int hour = hourKey(text);
        ++counts_[hour < 0 ? unkeyed : static_cast<std::size_t>(hour)];
        return;
    }
    // Logs run in sessions, so a row's text is often the one before it:
    // comparing with that entry is cheaper than hashing. The entry is the
    // list's own text, as the row's bytes may be gone once it is counted.
    if (lastSlot_ == unkeyed || text != keys_[lastSlot_]) {
        const int entry = indexOf(kind_).find(text);
        lastSlot_ = entry < 0 ? unkeyed : static_cast<std::size_t>(entry);
    }
    ++counts_[lastSlot_];
}

ChartSeries ChartCounter::series() const {
    const std::size_t unkeyed = keys_.size();
    ChartSeries series;
    series.kind = kind_;
    series.counted = counted_;
    series.unkeyed = counts_[unkeyed];
    for (std::size_t i = 0; i < keys_.size(); ++i) {
        if (kind_ == ChartKind::Hour || counts_[i] > 0) series.bars.push_back({keys_[i], counts_[i]});
    }
    return series;
}

ChartSeries chartSeries(const CatchStore& store, ChartKind kind) {
    ChartCounter counter(kind);
    const Field field = chartField(kind);
    for (std::size_t row = 0; row < store.rowCount(); ++row) counter.add(store.field(row, field));
    return counter.series();
}

ChartSeries chartSeries(const CatchStore& store, ChartKind kind, std::span<const std::uint32_t> rows) {
    ChartCounter counter(kind);
    const Field field = chartField(kind);
    for (const std::uint32_t row : rows) counter.add(store.field(row, field));
    return counter.series();
}

std::optional<ChartKind> chartKindNamed(std::string_view name) {
    if (name == "hour") return ChartKind::Hour;
    if (name == "bait") return ChartKind::Bait;
    if (name == "base") return ChartKind::Base;
    if (name == "species") return ChartKind::Species;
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

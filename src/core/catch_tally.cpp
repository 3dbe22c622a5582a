#include "catch_tally.h"

#include "int_text.h"

#include <algorithm>
#include <cstring>

namespace kl {
namespace {

// The species lookup runs once per loaded line, so it gets a table of its
// own: open addressing on a hash of the name's length and its first and last
// eight bytes, which tells the 125 names apart almost always at the first slot.
class SpeciesLookup {
public:
    SpeciesLookup() {
        const auto names = speciesList();
        for (std::size_t i = 0; i < names.size(); ++i) {
            std::size_t slot = hash(names[i]) & kMask;
            while (slots_[slot].index >= 0 && slots_[slot].name != names[i]) slot = (slot + 1) & kMask;
            if (slots_[slot].index < 0) slots_[slot] = {names[i], static_cast<int>(i)};  // the first equal entry wins
        }
    }
    int find(std::string_view name) const {
        for (std::size_t slot = hash(name) & kMask;; slot = (slot + 1) & kMask) {
            const Slot& at = slots_[slot];
            if (at.index < 0) return -1;
            if (at.name.size() == name.size() && std::memcmp(at.name.data(), name.data(), name.size()) == 0) {
                return at.index;
            }
        }
    }

private:
    static constexpr std::size_t kMask = 1023;
    struct Slot {
        std::string_view name;
        int index = -1;
    };
    static std::size_t hash(std::string_view name) {
        std::uint64_t front = 0, back = 0;
        const std::size_t n = name.size();
        std::memcpy(&front, name.data(), std::min<std::size_t>(n, 8));
        if (n > 8) std::memcpy(&back, name.data() + n - 8, 8);
        std::uint64_t h = (front ^ (n * 0x9E3779B97F4A7C15ULL)) * 0xBF58476D1CE4E5B9ULL;
        h ^= (back + (h >> 31)) * 0x94D049BB133111EBULL;
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
    std::array<Slot, kMask + 1> slots_{};
};

int findSpecies(std::string_view name) {
    static const SpeciesLookup lookup;
    return lookup.find(name);
}

}  // namespace

void CatchTally::reset() {
    counts_.fill(0);
    records_.fill(SpeciesRecord{});
}

int CatchTally::add(std::string_view name, std::int32_t weight, std::string_view bait, std::string_view base,
                      std::string_view location, std::string_view date, std::string_view time,
                      std::string_view depth) {
    const int index = findSpecies(name);
    if (index < 0) return index;
    ++counts_[index];
    SpeciesRecord& record = records_[index];
    if (weight > record.weight) {
        record.weight = weight;
        record.bait.assign(bait);
        record.base.assign(base);
        record.location.assign(location);
        record.date.assign(date);
        record.time.assign(time);
        record.depth.assign(depth);
    }
    return index;
}

std::string totalLine(std::uint64_t catches) {
    const char* suffix;
    const std::uint64_t last = catches % 10;
    if (catches >= 11 && catches <= 14) {
        suffix = " штук";
    } else if (last >= 2 && last <= 4) {
        suffix = " штуки";
    } else if (last == 1) {
        suffix = " штука";
    } else {
        suffix = " штук";
    }
    return "Всего выловлено рыбы: " + intToText(static_cast<std::int64_t>(catches)) + suffix;
}

std::vector<std::string> countLines(const CatchTally& tally, std::uint64_t catches) {
    std::vector<std::string> lines;
    lines.reserve(kSpeciesCount + 1);
    lines.push_back(totalLine(catches));
    const auto species = speciesList();
    for (std::size_t i = 0; i < kSpeciesCount; ++i) {
        lines.push_back(std::string(species[i]) + " всего поймано: " + intToText(tally.counts()[i]) + " шт");
    }
    return lines;
}

std::vector<std::string> recordLines(const SpeciesRecordTable& records) {
    std::vector<std::string> lines;
    lines.reserve(kSpeciesCount);
    const auto species = speciesList();
    for (std::size_t i = 0; i < kSpeciesCount; ++i) {
        lines.push_back(std::string(species[i]) + " - макс. вес = " + intToText(records[i].weight) + " гр");
    }
    return lines;
}

}  // namespace kl

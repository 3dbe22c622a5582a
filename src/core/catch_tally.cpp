/*
 * Keeps a running count and heaviest catch per species and renders both as Russian text lines.
 * Catches enter one by one through add or from another tally through merge. Both arrays are
 * indexed by a species' place in speciesList(), so the line builders pair names with numbers by
 * position alone.
 */
#include "catch_tally.h"

#include "int_text.h"

namespace kl {

void CatchTally::reset() {
    counts_.fill(0);
    records_.fill(SpeciesRecord{});
}

int CatchTally::add(std::string_view name, std::int32_t weight, std::string_view bait, std::string_view base,
                      std::string_view location, std::string_view date, std::string_view time,
                      std::string_view depth) {
    const int index = speciesIndex(name);
    if (index < 0) return index;
    ++counts_[index];
    SpeciesRecord& record = records_[index];
    // A record starts at weight 0, so a catch of 0 or less is counted but sets no record.
    if (weight > record.weight) {
        record.weight = weight;
        // Copies the texts, so the views need not outlive the call.
        record.bait.assign(bait);
        record.base.assign(base);
        record.location.assign(location);
        record.date.assign(date);
        record.time.assign(time);
        record.depth.assign(depth);
    }
    return index;
}

void CatchTally::merge(const CatchTally& later) {
    for (std::size_t i = 0; i < kSpeciesCount; ++i) {
        counts_[i] += later.counts_[i];
        // Call in log order: with 500 held here and 500 in later, the bait and date kept are
        // these.
        if (later.records_[i].weight > records_[i].weight) records_[i] = later.records_[i];
    }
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

// The total comes from the caller because the tally skips unlisted names, so it can exceed the
// species' sum.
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
        // A species without a record still gets its line, showing 0.
        lines.push_back(std::string(species[i]) + " - макс. вес = " + intToText(records[i].weight) + " гр");
    }
    return lines;
}

}  // namespace kl

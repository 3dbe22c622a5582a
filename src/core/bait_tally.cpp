#include "bait_tally.h"

#include "int_text.h"

namespace kl {

BaitCounts TallyBaitsForSpecies(const CatchStore& catches, std::string_view species) {
    BaitCounts counts{};
    // rowCount(), not the name column's size: after a stopped load that
    // column holds one name more than there are baits.
    for (std::size_t row = 0; row < catches.rowCount(); ++row) {
        if (catches.field(row, Field::FishName) != species) continue;
        const int bait = baitIndex(catches.field(row, Field::Bait));
        if (bait >= 0) ++counts[static_cast<std::size_t>(bait)];
    }
    return counts;
}

SpeciesCounts TallySpeciesForBait(const CatchStore& catches, std::string_view bait) {
    SpeciesCounts counts{};
    for (std::size_t row = 0; row < catches.rowCount(); ++row) {
        if (catches.field(row, Field::Bait) != bait) continue;
        const int species = speciesIndex(catches.field(row, Field::FishName));
        if (species >= 0) ++counts[static_cast<std::size_t>(species)];
    }
    return counts;
}

std::string baitResultLine(std::string_view entry, std::int64_t count) {
    std::string line(entry);
    line += "  --  ";
    line += intToText(count);
    line += " шт";
    return line;
}

std::vector<std::string> baitResultLines(std::span<const std::string_view> entries,
                                         std::span<const std::int64_t> counts) {
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < entries.size() && i < counts.size(); ++i) {
        if (counts[i] > 0) lines.push_back(baitResultLine(entries[i], counts[i]));
    }
    return lines;
}

std::vector<std::string> baitLinesForSpecies(const CatchStore& catches, std::string_view species) {
    const BaitCounts counts = TallyBaitsForSpecies(catches, species);
    return baitResultLines(baitList(), counts);
}

std::vector<std::string> speciesLinesForBait(const CatchStore& catches, std::string_view bait) {
    const SpeciesCounts counts = TallySpeciesForBait(catches, bait);
    return baitResultLines(speciesList(), counts);
}

BaitQuestion BaitQuestion::baitsForSpecies(std::string_view species) { return BaitQuestion(true, species); }

BaitQuestion BaitQuestion::speciesForBait(std::string_view bait) { return BaitQuestion(false, bait); }

std::vector<std::string> BaitQuestion::lines() const {
    if (bySpecies_) return baitResultLines(baitList(), counts_);
    return baitResultLines(speciesList(), std::span<const std::int64_t>(counts_.data(), kSpeciesCount));
}

}  // namespace kl

#include "bait_tally.h"

#include "int_text.h"

#include <span>

namespace kl {

namespace {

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

}  // namespace

std::vector<std::string> baitLinesForSpecies(const CatchStore& catches, std::string_view species) {
    BaitQuestion question = BaitQuestion::baitsForSpecies(species);
    question.addRows(catches);
    return question.lines();
}

std::vector<std::string> speciesLinesForBait(const CatchStore& catches, std::string_view bait) {
    BaitQuestion question = BaitQuestion::speciesForBait(bait);
    question.addRows(catches);
    return question.lines();
}

BaitQuestion BaitQuestion::baitsForSpecies(std::string_view species) { return BaitQuestion(true, species); }

BaitQuestion BaitQuestion::speciesForBait(std::string_view bait) { return BaitQuestion(false, bait); }

void BaitQuestion::addRows(const CatchStore& catches) {
    // The store keeps each row's list positions: a chosen text in the list
    // is met exactly by the rows at its first position.
    const int position = bySpecies_ ? speciesIndex(chosen_) : baitIndex(chosen_);
    if (position >= 0) {
        const auto wanted = static_cast<std::uint8_t>(position);
        for (std::size_t row = 0; row < catches.rowCount(); ++row) {
            const CatchStore::RowKeys& keys = catches.keys(row);
            if ((bySpecies_ ? keys.species : keys.bait) != wanted) continue;
            const std::uint8_t other = bySpecies_ ? keys.bait : keys.species;
            if (other != CatchStore::kNoEntry) ++counts_[other];
        }
        return;
    }
    const Field chosen = bySpecies_ ? Field::FishName : Field::Bait;
    const Field other = bySpecies_ ? Field::Bait : Field::FishName;
    // rowCount(), not the name column's size: after a stopped load that
    // column holds one name more than there are baits.
    for (std::size_t row = 0; row < catches.rowCount(); ++row) {
        if (catches.field(row, chosen) == chosen_) count(catches.field(row, other));
    }
}

std::vector<std::string> BaitQuestion::lines() const {
    if (bySpecies_) return baitResultLines(baitList(), counts_);
    return baitResultLines(speciesList(), std::span(counts_).first(kSpeciesCount));
}

}  // namespace kl

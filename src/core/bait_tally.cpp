/*
 * Counts which baits one species was caught with, or which species one bait caught, and gives the
 * counts as text lines. A BaitQuestion looks up the chosen text's list position once, addRows adds
 * a store's rows to its counts, and lines turns the counts into text, so rows have to be added
 * before lines is called. The two free functions run these steps in turn for a whole store.
 */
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
    // The shorter span ends the loop, and an entry with a count of 0 gets no line: counts 0, 3, 1
    // give two lines, for the second and third entries.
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

BaitChoice baitChoice(bool speciesChosen, bool baitChosen) {
    if (speciesChosen && baitChosen) return BaitChoice::Both;
    if (speciesChosen) return BaitChoice::Species;
    return baitChosen ? BaitChoice::Bait : BaitChoice::Neither;
}

std::string_view baitChoiceNotice(BaitChoice choice) {
    switch (choice) {
        case BaitChoice::Both: return kOnlyOneCriterion;
        case BaitChoice::Neither: return kAtLeastOneCriterion;
        case BaitChoice::Species:
        case BaitChoice::Bait: break;
    }
    return {};
}

// The position is looked up in the list the chosen text belongs to, while the counts are indexed
// by the other list.
BaitQuestion::BaitQuestion(bool bySpecies, std::string_view chosen)
    : bySpecies_(bySpecies), chosen_(chosen), position_(listPosition(bySpecies ? Field::FishName : Field::Bait, chosen)) {}

BaitQuestion BaitQuestion::baitsForSpecies(std::string_view species) { return BaitQuestion(true, species); }

BaitQuestion BaitQuestion::speciesForBait(std::string_view bait) { return BaitQuestion(false, bait); }

// Counts add up over calls, since nothing here clears them.
void BaitQuestion::addRows(const CatchStore& catches) {
    const bool inList = position_ != RowKeys::kNoEntry;
    if (bySpecies_) {
        inList ? addStoreRows<true, true>(catches) : addStoreRows<true, false>(catches);
    } else {
        inList ? addStoreRows<false, true>(catches) : addStoreRows<false, false>(catches);
    }
}

template <bool BySpecies, bool InList>
void BaitQuestion::addStoreRows(const CatchStore& catches) {
    // Copied out of the members: a count written may, for all the compiler
    // knows, change the store's row count or this question's own bytes,
    // which would otherwise be read again for every row.
    const std::uint8_t position = position_;
    const std::string_view chosen = chosen_;
    std::int64_t* const counts = counts_.data();
    // rowCount(), not the name column's size: after a stopped load that
    // column holds one name more than there are baits.
    const std::size_t rows = catches.rowCount();
    // The outer loop has no step of its own: row advances once per key, so the next keysFrom
    // starts where the last run ended. This needs each run to hold at least one row and to stop by
    // rowCount().
    for (std::size_t row = 0; row < rows;) {
        for (const RowKeys& keys : catches.keysFrom(row)) {
            count<BySpecies, InList>(StoreRow{catches, row, keys}, position, chosen, counts);
            ++row;
        }
    }
}

std::vector<std::string> BaitQuestion::lines() const {
    if (bySpecies_) return baitResultLines(baitList(), counts_);
    // A species question fills only the front of counts_, which is sized for baits.
    return baitResultLines(speciesList(), std::span(counts_).first(kSpeciesCount));
}

}  // namespace kl

#pragma once

#include "catch_store.h"
#include "reference_lists.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kl {

// Notices of the catch-by-bait window when the choosers ask for both
// questions at once or for none.
inline constexpr std::string_view kOnlyOneCriterion = "Выберите только один критерий!";
inline constexpr std::string_view kAtLeastOneCriterion = "Выберите хотя бы один критерий!";

// What the two choosers, species and bait, ask: the window and fishlog
// answer exactly one question at a time.
enum class BaitChoice { Species, Bait, Both, Neither };
BaitChoice baitChoice(bool speciesChosen, bool baitChosen);
// The notice for a choice that asks no single question (kOnlyOneCriterion,
// kAtLeastOneCriterion), or the empty text for one that does.
std::string_view baitChoiceNotice(BaitChoice choice);

// The window's answer for one species, or for one bait: "<entry>  --  <n> шт"
// for every entry of the other list the chosen one was caught with, in list
// order. Only complete rows count: the extra name a stopped load leaves
// behind has no bait. Names and baits are compared exactly, blanks and case
// included; a bait or species outside its list is counted nowhere.
std::vector<std::string> baitLinesForSpecies(const CatchStore& catches, std::string_view species);
std::vector<std::string> speciesLinesForBait(const CatchStore& catches, std::string_view bait);

// Either question, asked of a whole store or one catch at a time for a
// reader that keeps no rows: the one place that decides what counts.
class BaitQuestion {
public:
    static BaitQuestion baitsForSpecies(std::string_view species);
    static BaitQuestion speciesForBait(std::string_view bait);
    // A row of the store (StoreRow) or a line read (ReadRow). The keys hold
    // each text's list position, and a chosen text in its list is met
    // exactly by the rows at its first position; one in no list (only a
    // caller of the core can choose it) is compared as text.
    template <class Row>
    KL_ALWAYS_INLINE void add(const Row& row) {
        const bool inList = position_ != RowKeys::kNoEntry;
        if (bySpecies_) {
            inList ? count<true, true>(row, position_, chosen_, counts_.data())
                   : count<true, false>(row, position_, chosen_, counts_.data());
        } else {
            inList ? count<false, true>(row, position_, chosen_, counts_.data())
                   : count<false, false>(row, position_, chosen_, counts_.data());
        }
    }
    // Every complete row of the store.
    void addRows(const CatchStore& catches);
    // The window's answer, as baitLinesForSpecies or speciesLinesForBait give it.
    std::vector<std::string> lines() const;
    // The same question with nothing counted yet, for a part of the log
    // counted apart, and the merge of such a part's counts.
    BaitQuestion askedAgain() const {
        BaitQuestion again = *this;
        again.counts_ = {};
        return again;
    }
    void merge(const BaitQuestion& later) {
        for (std::size_t i = 0; i < counts_.size(); ++i) counts_[i] += later.counts_[i];
    }

private:
    BaitQuestion(bool bySpecies, std::string_view chosen);
    // What counts, with the question's choices as constants, so that a loop
    // over the store's rows tests neither of them per row; position is the
    // chosen text's list position (kNoEntry unless InList).
    template <bool BySpecies, bool InList, class Row>
    KL_ALWAYS_INLINE static void count(const Row& row, std::uint8_t position, std::string_view chosen,
                                       std::int64_t* counts) {
        constexpr Field chosenField = BySpecies ? Field::FishName : Field::Bait;
        constexpr Field otherField = BySpecies ? Field::Bait : Field::FishName;
        if constexpr (InList) {
            if (!row.is(chosenField, ListEntry{position, chosen})) return;
        } else {
            if (row.field(chosenField) != chosen) return;
        }
        const std::uint8_t other = row.position(otherField);
        if (other != RowKeys::kNoEntry) ++counts[other];
    }
    template <bool BySpecies, bool InList>
    void addStoreRows(const CatchStore& catches);
    bool bySpecies_;
    std::string chosen_;
    std::uint8_t position_;  // of chosen_ in its list
    std::array<std::int64_t, kBaitCount> counts_{};  // by bait, or by species in the first kSpeciesCount
    static_assert(kBaitCount >= kSpeciesCount);
};

}  // namespace kl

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
    void add(std::string_view name, std::string_view bait) {
        if ((bySpecies_ ? name : bait) == chosen_) count(bySpecies_ ? bait : name);
    }
    // Every complete row of the store.
    void addRows(const CatchStore& catches);
    // The window's answer, as baitLinesForSpecies or speciesLinesForBait give it.
    std::vector<std::string> lines() const;

private:
    BaitQuestion(bool bySpecies, std::string_view chosen) : bySpecies_(bySpecies), chosen_(chosen) {}
    // The other field of a catch that matched the chosen one.
    void count(std::string_view other) {
        const int index = bySpecies_ ? baitIndex(other) : speciesIndex(other);
        if (index >= 0) ++counts_[static_cast<std::size_t>(index)];
    }
    bool bySpecies_;
    std::string chosen_;
    std::array<std::int64_t, kBaitCount> counts_{};  // by bait, or by species in the first kSpeciesCount
    static_assert(kBaitCount >= kSpeciesCount);
};

}  // namespace kl

#pragma once

#include "catch_store.h"
#include "reference_lists.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kl {

// Notices of the catch-by-bait window when the choosers ask for both
// questions at once or for none.
inline constexpr std::string_view kOnlyOneCriterion = "Выберите только один критерий!";
inline constexpr std::string_view kAtLeastOneCriterion = "Выберите хотя бы один критерий!";

using BaitCounts = std::array<std::int64_t, kBaitCount>;
using SpeciesCounts = std::array<std::int64_t, kSpeciesCount>;

// How often the species was caught on each bait, indexed like baitList().
// Only complete rows count: the extra name a stopped load leaves behind has
// no bait. Names and baits are compared exactly, blanks and case included;
// a bait outside the list is counted nowhere.
BaitCounts TallyBaitsForSpecies(const CatchStore& catches, std::string_view species);

// How often each species was caught on the bait, indexed like speciesList().
SpeciesCounts TallySpeciesForBait(const CatchStore& catches, std::string_view bait);

// "<entry>  --  <n> шт".
std::string baitResultLine(std::string_view entry, std::int64_t count);

// One result line per entry whose count is above zero, in list order.
// entries and counts have the same length.
std::vector<std::string> baitResultLines(std::span<const std::string_view> entries,
                                         std::span<const std::int64_t> counts);

// The window's answer for one species, or for one bait.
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
    BaitCounts baitCounts() const { return counts_; }
    SpeciesCounts speciesCounts() const;

private:
    BaitQuestion(bool bySpecies, std::string_view chosen) : bySpecies_(bySpecies), chosen_(chosen) {}
    // The other field of a catch that matched the chosen one.
    void count(std::string_view other) {
        const int index = bySpecies_ ? baitIndex(other) : speciesIndex(other);
        if (index >= 0) ++counts_[static_cast<std::size_t>(index)];
    }
    bool bySpecies_;
    std::string chosen_;
    BaitCounts counts_{};  // by bait, or by species in the first kSpeciesCount
    static_assert(kBaitCount >= kSpeciesCount);
};

}  // namespace kl

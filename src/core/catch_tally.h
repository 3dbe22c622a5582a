#pragma once

#include "reference_lists.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kl {

// The heaviest loaded catch of one species; weight 0 means no record.
struct SpeciesRecord {
    std::int32_t weight = 0;
    std::string bait;
    std::string base;
    std::string location;
    std::string date;
    std::string time;
    std::string depth;

    bool operator==(const SpeciesRecord&) const = default;
};

using SpeciesRecordTable = std::array<SpeciesRecord, kSpeciesCount>;

// How many of each species were caught and the heaviest of each, fed one
// catch at a time while a log loads.
class CatchTally {
public:
    void reset();

    // Counts the catch for the first species equal to name and makes it the
    // species' record when it is strictly heavier than the current one.
    // Returns the species index, or -1 when the name is no species.
    int add(std::string_view name, std::int32_t weight, std::string_view bait, std::string_view base,
            std::string_view location, std::string_view date, std::string_view time, std::string_view depth);

    // Adds the catches of a later part of the log, as if they had been added
    // here one by one after these: a record of the same weight stays the
    // earlier one.
    void merge(const CatchTally& later);

    const std::array<std::int64_t, kSpeciesCount>& counts() const { return counts_; }
    const SpeciesRecordTable& records() const { return records_; }

private:
    std::array<std::int64_t, kSpeciesCount> counts_{};
    SpeciesRecordTable records_{};
};

// "Всего выловлено рыбы: N штук|штука|штуки".
std::string totalLine(std::uint64_t catches);

// The lines of the main window's count list: the total, then one line per
// species in list order.
std::vector<std::string> countLines(const CatchTally& tally, std::uint64_t catches);

// The lines of the heaviest-catch list: one per species in list order, row i
// for species i.
std::vector<std::string> recordLines(const SpeciesRecordTable& records);

}  // namespace kl

/*
 * Gives each PositionMemo the list texts that its remembered positions stand for.
 */
#include "row_keys.h"

#include "reference_lists.h"

#include <vector>

namespace kl {

namespace {

// The names of the location list's entries, by position.
const std::string_view* locationNames() {
    // Built once and never changed, so the pointer returned stays valid for every memo.
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> result;
        for (const std::string_view entry : locationList()) result.push_back(locationName(entry));
        return result;
    }();
    return names.data();
}

}  // namespace

// The other four fields stay null: listPosition gives them kNoEntry, so position() never reads
// their entries.
PositionMemo::PositionMemo() {
    entries_[static_cast<std::size_t>(Field::FishName)] = speciesList().data();
    entries_[static_cast<std::size_t>(Field::Bait)] = baitList().data();
    entries_[static_cast<std::size_t>(Field::Base)] = baseList().data();
    entries_[static_cast<std::size_t>(Field::Location)] = locationNames();
}

}  // namespace kl

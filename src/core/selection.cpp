#include "selection.h"

#include "errors.h"
#include "int_text.h"
#include "reference_lists.h"

#include <span>

namespace kl {
namespace {

std::string_view entryAt(std::span<const std::string_view> list, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) {
        throw Error("List index out of bounds (" + intToText(index) + ")");
    }
    return list[static_cast<std::size_t>(index)];
}

// A text criterion: either not in force, or the exact text a field must equal.
struct TextTest {
    bool inForce = false;
    std::string_view text;

    bool met(std::string_view field) const { return !inForce || field == text; }
};

struct RangeTest {
    bool inForce = false;
    std::int32_t lower = 0;
    std::int32_t upper = 0;

    bool met(std::int32_t value) const { return !inForce || (lower <= value && value <= upper); }
};

}  // namespace

std::string_view catchHourText(std::string_view time) {
    const std::size_t dash = time.find('-');
    if (dash == std::string_view::npos) return {};
    return time.substr(0, dash);
}

bool catchHourMatches(std::int32_t hour, std::int32_t lower, std::int32_t upper) {
    if (lower < upper) return lower <= hour && hour < upper;
    if (lower > upper) return (lower <= hour && hour <= 24) || (0 <= hour && hour < upper);
    return true;
}

SelectionResult runSelection(const CatchStore& store, const SelectionCriteria& criteria,
                             std::vector<std::uint32_t>* partialRows) {
    SelectionResult result;

    // The criteria are read in the window's order, so that of two bad edits
    // the same one is reported as in the window.
    TextTest species;
    if (criteria.species) species = {true, entryAt(speciesList(), *criteria.species)};

    RangeTest weight;
    weight.upper = toInt32(criteria.maxWeight);
    weight.lower = toInt32(criteria.minWeight);
    weight.inForce = !(weight.lower == 0 && weight.upper == 0);

    TextTest bait, base, location;
    if (criteria.bait) bait = {true, entryAt(baitList(), *criteria.bait)};
    if (criteria.base) base = {true, entryAt(baseList(), *criteria.base)};
    if (criteria.location) location = {true, locationName(entryAt(locationList(), *criteria.location))};

    // A non-zero lower hour puts the time criterion in force whatever the
    // upper one says, so the upper edit is read only once a row needs it.
    const std::int32_t lowerHour = toInt32(criteria.minTime);
    std::optional<std::int32_t> upperHour;
    if (lowerHour == 0) upperHour = toInt32(criteria.maxTime);
    const bool timeInForce = !(lowerHour == 0 && upperHour == 0);

    RangeTest depth;
    depth.upper = toInt32(criteria.maxDepth);
    depth.lower = toInt32(criteria.minDepth);
    depth.inForce = !(depth.lower == 0 && depth.upper == 0);

    if (depth.upper < depth.lower || weight.upper < weight.lower) {
        result.status = SelectionStatus::ReversedBounds;
        return result;
    }
    if (!species.inForce && !weight.inForce && !bait.inForce && !base.inForce && !location.inForce &&
        !timeInForce && !depth.inForce) {
        return result;
    }

    // Only complete rows: after a load stopped by a bad weight the name
    // column holds one more entry, which has no other fields to test.
    const std::size_t rows = store.rowCount();
    try {
        for (std::size_t row = 0; row < rows; ++row) {
            // Every scanned row must give its hour and depth, in force or not.
            const std::int32_t rowWeight = store.weight(row);
            const std::int32_t hour = toInt32(catchHourText(store.field(row, Field::Time)));
            const std::int32_t rowDepth = toInt32(store.field(row, Field::Depth));
            if (!upperHour) upperHour = toInt32(criteria.maxTime);

            const bool selected = species.met(store.field(row, Field::FishName)) && weight.met(rowWeight) &&
                                  bait.met(store.field(row, Field::Bait)) && base.met(store.field(row, Field::Base)) &&
                                  location.met(store.field(row, Field::Location)) &&
                                  (!timeInForce || catchHourMatches(hour, lowerHour, *upperHour)) &&
                                  depth.met(rowDepth);
            if (!selected) continue;
            if (rowWeight > result.heaviest) result.heaviest = rowWeight;
            ++result.count;
            result.rows.push_back(static_cast<std::uint32_t>(row));
        }
    } catch (const Error&) {
        if (partialRows) *partialRows = std::move(result.rows);
        throw;
    }
    return result;
}

std::string hourEditText(std::string_view text) {
    if (text.empty()) return "0";
    const std::int32_t hour = toInt32(text);
    if (hour > 24) return "24";
    if (hour < 0) return "0";
    return std::string(text);
}

std::string selectionCountLine(std::uint64_t count) {
    return "Кол-во выловленной рыбы с заданными параметрами:  " + intToText(static_cast<std::int64_t>(count)) +
           " штук";
}

std::string selectionWeightLine(std::int32_t heaviest) {
    return "Макс. вес рыбы по заданным параметрам:  " + intToText(heaviest) + " гр";
}

}  // namespace kl

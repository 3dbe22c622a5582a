/*
 * Turns option values into selection criteria, holding them to the limits of the window's
 * controls. takeCriterion picks out its own options and leaves the rest to the caller; list
 * choices are stored as indexes, while bounds stay text. The two bounds of a pair are not compared
 * here: that refusal comes back as the query's status, which refusedAsReversed turns into a
 * notice.
 */
#include "criteria_options.h"

#include "reference_lists.h"

#include <algorithm>
#include <string_view>

namespace fishlog {
namespace {

// The edits take digits only, up to their length limit; anything else could
// not have been typed into the window.
std::string editText(const std::string& value, int maxDigits, const std::string& option) {
    if (!kl::onlyDigits(value)) throw UsageError(option + ": '" + value + "' — нужны только цифры");
    // Only digits get this far, so the size in bytes is the number of digits.
    if (value.size() > static_cast<std::size_t>(maxDigits)) {
        throw UsageError(option + ": '" + value + "' — не больше " + std::to_string(maxDigits) + " цифр");
    }
    return value;
}

// As the hour edit does: a value above 24 turns into "24", any other keeps its spelling ("05").
std::string hourText(const std::string& value, const std::string& option) {
    return kl::hourEditText(editText(value, kl::kHourEditDigits, option));
}

}  // namespace

int listEntry(std::span<const std::string_view> list, const std::string& value, const std::string& option) {
    const auto it = std::find(list.begin(), list.end(), value);
    if (it == list.end()) throw UsageError(option + ": '" + value + "' нет в списке");
    return static_cast<int>(it - list.begin());
}

bool takeCriterion(const Args& args, std::size_t& i, OptionValues& values, kl::SelectionCriteria& criteria) {
    // Kept before take moves i: afterwards args[i] is the last value, not the option that the
    // messages must name.
    const std::string arg = args[i];
    if (arg == "--species") {
        criteria.species = listEntry(kl::speciesList(), values.take(i, 1)[0], arg);
    } else if (arg == "--bait") {
        criteria.bait = listEntry(kl::baitList(), values.take(i, 1)[0], arg);
    } else if (arg == "--base") {
        criteria.base = listEntry(kl::baseList(), values.take(i, 1)[0], arg);
    } else if (arg == "--location") {
        criteria.location = listEntry(kl::locationList(), values.take(i, 1)[0], arg);
    } else if (arg == "--weight") {
        // For "--weight 100 500" with i at 0, bounds holds "100" and "500" and i ends at 2, so the
        // caller's loop goes on at 3.
        const auto bounds = values.take(i, 2);
        criteria.minWeight = editText(bounds[0], kl::kWeightEditDigits, arg);
        criteria.maxWeight = editText(bounds[1], kl::kWeightEditDigits, arg);
    } else if (arg == "--time") {
        const auto bounds = values.take(i, 2);
        criteria.minTime = hourText(bounds[0], arg);
        criteria.maxTime = hourText(bounds[1], arg);
    } else if (arg == "--depth") {
        const auto bounds = values.take(i, 2);
        criteria.minDepth = editText(bounds[0], kl::kDepthEditDigits, arg);
        criteria.maxDepth = editText(bounds[1], kl::kDepthEditDigits, arg);
    } else {
        // Neither i nor values has been touched, so the caller can still match the argument
        // against its own options.
        return false;
    }
    return true;
}

bool refusedAsReversed(kl::SelectionStatus status) {
    if (status != kl::SelectionStatus::ReversedBounds) return false;
    printError(std::string(kl::kReversedBoundsMessage));
    return true;
}

}  // namespace fishlog

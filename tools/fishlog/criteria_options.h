#pragma once

#include "args.h"
#include "commands.h"
#include "selection.h"

#include <span>
#include <string>
#include <string_view>

namespace fishlog {

// The index of value in a drop-down's list (an entry exactly as listed);
// any other value is a UsageError naming option.
int listEntry(std::span<const std::string_view> list, const std::string& value, const std::string& option);

// When args[i] is one of the selection criteria options (--species, --bait,
// --base, --location, --weight, --time, --depth), puts its values into
// criteria exactly as the window's controls would hold them and returns
// true. A value the controls could not take is a UsageError.
bool takeCriterion(const Args& args, std::size_t& i, OptionValues& values, kl::SelectionCriteria& criteria);

// The criteria were refused as the window refuses them (bounds the wrong
// way round): prints the window's notice and gives true.
bool refusedAsReversed(kl::SelectionStatus status);

}  // namespace fishlog

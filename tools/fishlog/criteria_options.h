#pragma once

#include "commands.h"
#include "selection.h"

#include <set>
#include <span>
#include <string>

namespace fishlog {

// Reads the values of options, each option at most once.
class OptionValues {
public:
    explicit OptionValues(const Args& args) : args_(args) {}
    // The count values after the option at args[i]; i is left on the last.
    std::span<const std::string> take(std::size_t& i, int count);

private:
    const Args& args_;
    std::set<std::string> seen_;
};

// When args[i] is one of the selection criteria options (--species, --bait,
// --base, --location, --weight, --time, --depth), puts its values into
// criteria exactly as the window's controls would hold them and returns
// true. A value the controls could not take is a UsageError.
bool takeCriterion(const Args& args, std::size_t& i, OptionValues& values, kl::SelectionCriteria& criteria);

}  // namespace fishlog

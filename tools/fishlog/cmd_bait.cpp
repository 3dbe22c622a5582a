/*
 * Answers a question about a catch log from either side, by species or by bait. The command line
 * is checked in full before the log is read. baitLog then puts the question to the log's lines,
 * and the answer is printed only once that has succeeded.
 */
#include "args.h"
#include "commands.h"
#include "criteria_options.h"

#include "bait_tally.h"
#include "file_io.h"

#include <iostream>
#include <optional>

namespace fishlog {

int runBait(const Args& args) {
    std::optional<std::string> log;
    std::optional<std::string> species;
    std::optional<std::string> bait;
    OptionValues values(args);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--species" || arg == "--bait") {
            auto& target = arg == "--species" ? species : bait;
            target = values.take(i, 1)[0];
        } else {
            takeLogArgument(arg, log);
        }
    }
    if (!log) throw UsageError("не указан журнал улова");
    // The window's own notices, as its choosers would give them.
    if (const std::string_view notice = kl::baitChoiceNotice(kl::baitChoice(species.has_value(), bait.has_value()));
        !notice.empty()) {
        printError(std::string(notice));
        return kUsageError;
    }
    // The window offers only list entries; anything else could never be chosen there.
    if (species) listEntry(kl::speciesList(), *species, "--species");
    if (bait) listEntry(kl::baitList(), *bait, "--bait");

    // bait is dereferenced whenever species is absent, so this relies on the notice check above
    // stopping a line with neither.
    kl::BaitQuestion question = species ? kl::BaitQuestion::baitsForSpecies(*species)
                                        : kl::BaitQuestion::speciesForBait(*bait);
    // Tests that the log was opened, not the count: zero rows still hold a value.
    if (!baitLog(*log, question)) {
        return kDataError;
    }
    const auto lines = question.lines();
    std::string out;
    for (const auto& line : lines) out += line + '\n';
    std::cout << out;
    return kDone;
}

}  // namespace fishlog

/*
 * Prints the counts of a whole log and then its records, both from the one tally that tallyLog
 * fills.
 */
#include "args.h"
#include "commands.h"

#include "file_io.h"

#include <iostream>

namespace fishlog {

int runSummary(const Args& args) {
    for (const std::string& arg : args) {
        if (isOptionLike(arg)) unknownOption(arg);
    }
    if (args.empty()) throw UsageError("не указан журнал улова");
    if (args.size() > 1) throw UsageError("лишний параметр '" + args[1] + "'");
    kl::CatchTally tally;
    const auto rows = tallyLog(args[0], tally);
    // Tests for a missing value, not for zero: a log with 0 rows still goes on to print.
    if (!rows) return kDataError;
    std::string out;
    for (const auto& line : kl::countLines(tally, *rows)) out += line + '\n';
    for (const auto& line : kl::recordLines(tally.records())) out += line + '\n';
    std::cout << out;
    return kDone;
}

}  // namespace fishlog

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
    const auto log = loadLog(args[0]);
    if (!log) return kDataError;
    std::string out;
    for (const auto& line : kl::countLines(log->tally, log->store.rowCount())) out += line + '\n';
    for (const auto& line : kl::recordLines(log->tally.records())) out += line + '\n';
    std::cout << out;
    return kDone;
}

}  // namespace fishlog

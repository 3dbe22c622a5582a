#include "commands.h"

#include "catch_log.h"
#include "file_io.h"

#include <iostream>

namespace fishlog {

int runSummary(const Args& args) {
    if (args.empty()) throw UsageError("не указан журнал улова");
    if (args.size() > 1) throw UsageError("лишний параметр '" + args[1] + "'");
    kl::CatchStore store;
    kl::CatchTally tally;
    try {
        kl::loadCatchLog(kl::utf8ToPath(args[0]), store, tally);
    } catch (const kl::CannotOpenFile& e) {
        printError(e.what());  // a notice in the window, printed as it stands
        return kDataError;
    }
    std::string out;
    for (const auto& line : kl::countLines(tally, store.rowCount())) out += line + '\n';
    for (const auto& line : kl::recordLines(tally.records())) out += line + '\n';
    std::cout << out;
    return kDone;
}

}  // namespace fishlog

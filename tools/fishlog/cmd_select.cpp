#include "args.h"
#include "commands.h"

#include "catch_log.h"
#include "criteria_options.h"
#include "file_io.h"
#include "selection.h"

#include <iostream>
#include <optional>

namespace fishlog {

int runSelect(const Args& args) {
    std::optional<std::string> logPath, outputPath;
    kl::SelectionCriteria criteria;
    OptionValues values(args);

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!isOptionLike(arg)) {
            if (logPath) throw UsageError("лишний параметр '" + arg + "'");
            logPath = arg;
            continue;
        }
        if (takeCriterion(args, i, values, criteria)) continue;
        if (arg == "--output") {
            outputPath = values.take(i, 1)[0];
        } else {
            unknownOption(arg);
        }
    }
    if (!logPath) throw UsageError("не указан журнал улова");

    const auto log = loadLog(*logPath, false);
    if (!log) return kDataError;
    const kl::CatchStore& store = log->store;

    // A bad row throws here, before anything is printed.
    const kl::SelectionResult result = kl::runSelection(store, criteria);
    if (result.status == kl::SelectionStatus::ReversedBounds) {
        printError(std::string(kl::kReversedBoundsMessage));
        return kDataError;
    }
    // Written before anything is printed, so a failed write leaves standard output empty.
    if (outputPath) kl::saveSelection(kl::utf8ToPath(*outputPath), store, result.rows);
    if (result.count == 0) return kDone;
    std::string out;
    for (const std::uint32_t row : result.rows) {
        out += kl::formatCatchLine(store, row);
        out += '\n';
    }
    std::cout << out;
    printError(kl::selectionCountLine(result.count));
    printError(kl::selectionWeightLine(result.heaviest));
    return kDone;
}

}  // namespace fishlog

#include "args.h"
#include "commands.h"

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
        if (takeCriterion(args, i, values, criteria)) continue;
        if (arg == "--output") {
            outputPath = values.take(i, 1)[0];
        } else {
            takeLogArgument(arg, logPath);
        }
    }
    if (!logPath) throw UsageError("не указан журнал улова");

    // A bad row throws from here, before anything is printed.
    const auto result = selectFromLog(*logPath, criteria);
    if (!result) return kDataError;
    if (refusedAsReversed(result->status)) return kDataError;
    // Written before anything is printed, so a failed write leaves standard output empty.
    if (outputPath) kl::saveSelection(kl::utf8ToPath(*outputPath), *result);
    if (result->count == 0) return kDone;
    std::cout << result->lines;
    printError(kl::selectionCountLine(result->count));
    printError(kl::selectionWeightLine(result->heaviest));
    return kDone;
}

}  // namespace fishlog

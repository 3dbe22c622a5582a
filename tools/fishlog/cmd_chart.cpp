/*
 * Counts the rows of a log by the kind given with --by and prints the resulting series. The loop
 * offers an argument to --by first, then to takeCriterion, and takes what is left as the log.
 * chartLog then does the reading and counting in one call, and its result is checked twice before
 * anything is printed.
 */
#include "args.h"
#include "commands.h"

#include "chart_series.h"
#include "criteria_options.h"
#include "selection.h"

#include <iostream>
#include <optional>

namespace fishlog {

int runChart(const Args& args) {
    std::optional<std::string> logPath;
    std::optional<kl::ChartKind> kind;
    kl::SelectionCriteria criteria;
    bool anyCriterion = false;
    OptionValues values(args);

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--by") {
            const std::string& name = values.take(i, 1)[0];
            kind = kl::chartKindNamed(name);
            if (!kind) throw UsageError("--by: '" + name + "' — нужно hour, bait, base, species или day");
        } else if (takeCriterion(args, i, values, criteria)) {
            // Decides below between a pointer to criteria and null; null makes chartLog count
            // without a selection.
            anyCriterion = true;
        } else {
            takeLogArgument(arg, logPath);
        }
    }
    if (!logPath) throw UsageError("не указан журнал улова");
    if (!kind) throw UsageError("не указано, что считать: --by hour|bait|base|species|day");

    // With criteria, the rows select would print, refused or stopped exactly as there.
    const auto counted = chartLog(*logPath, *kind, anyCriterion ? &criteria : nullptr);
    // Empty means the log could not be opened; reversed bounds come back in a filled result, hence
    // the second check.
    if (!counted) return kDataError;
    if (refusedAsReversed(counted->status)) return kDataError;
    const kl::ChartSeries& series = counted->series;

    std::string out;
    for (const std::string& line : kl::chartSeriesLines(series)) {
        out += line;
        out += '\n';
    }
    // A failed write is reported once, for every command, by main.
    std::cout << out;
    return kDone;
}

}  // namespace fishlog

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
            if (!kind) throw UsageError("--by: '" + name + "' — нужно hour, bait, base или species");
        } else if (takeCriterion(args, i, values, criteria)) {
            anyCriterion = true;
        } else if (arg.size() > 1 && arg.front() == '-') {
            // A lone "-" is standard input; any other dash starts an option.
            throw UsageError("неизвестный параметр '" + arg + "'");
        } else if (!logPath) {
            logPath = arg;
        } else {
            throw UsageError("лишний параметр '" + arg + "'");
        }
    }
    if (!logPath) throw UsageError("не указан журнал улова");
    if (!kind) throw UsageError("не указано, что считать: --by hour|bait|base|species");

    // With criteria, the rows select would print, refused or stopped exactly as there.
    const auto counted = chartLog(*logPath, *kind, anyCriterion ? &criteria : nullptr);
    if (!counted) return kDataError;
    if (counted->status == kl::SelectionStatus::ReversedBounds) {
        printError(std::string(kl::kReversedBoundsMessage));
        return kDataError;
    }
    const kl::ChartSeries& series = counted->series;

    std::string out;
    for (const std::string& line : kl::chartSeriesLines(series)) {
        out += line;
        out += '\n';
    }
    std::cout << out << std::flush;
    if (!std::cout) {
        printError("fishlog chart: не удалось записать результат");
        return kDataError;
    }
    return kDone;
}

}  // namespace fishlog

/*
 * Counts a log's catches into the bars of one chart and prints them as text lines. Arguments may
 * come in any order, so the checks that need the whole command line wait until the loop is done.
 * chartLog then counts while reading, and the finished series is ordered, turned into lines and
 * written in one go.
 */
#include "args.h"
#include "commands.h"

#include "chart_series.h"
#include "criteria_options.h"
#include "period_options.h"
#include "selection.h"

#include <iostream>
#include <optional>

namespace fishlog {
namespace {

// Both texts list the same kinds, so a change to one belongs in the other too, in step with
// kl::chartKindNamed.
constexpr const char* kKindNames = "hour|bait|base|species|day|location|depth|weight|month|weekday";
constexpr const char* kKindsWanted = "нужно hour, bait, base, species, day, location, depth, weight, month или weekday";

}  // namespace

int runChart(const Args& args) {
    std::optional<std::string> logPath;
    std::optional<kl::ChartKind> kind;
    kl::SelectionCriteria criteria;
    bool anyCriterion = false;
    std::optional<kl::ChartOrder> order;
    PeriodOptions period;
    OptionValues values(args);

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--by") {
            const std::string& name = values.take(i, 1)[0];
            // An unknown name gives an empty result, which has to be caught here: later it would
            // read as --by left out.
            kind = kl::chartKindNamed(name);
            if (!kind) throw UsageError("--by: '" + name + "' — " + kKindsWanted);
        } else if (arg == "--sort") {
            const std::string& name = values.take(i, 1)[0];
            order = kl::chartOrderNamed(name);
            if (!order) throw UsageError("--sort: '" + name + "' — нужно count или list");
        } else {
            takeCountingArgument(args, i, values, period, criteria, anyCriterion, logPath);
        }
    }
    if (!logPath) throw UsageError("не указан журнал улова");
    if (!kind) throw UsageError(std::string("не указано, что считать: --by ") + kKindNames);
    checkPeriod(period);

    // With criteria, the rows select would print, refused or stopped exactly as there.
    auto counted = chartLog(*logPath, *kind, anyCriterion ? &criteria : nullptr, period.period());
    // Empty means the log was not opened and the notice is already out; reversed bounds come back
    // inside a result instead.
    if (!counted) return kDataError;
    if (refusedAsReversed(counted->status)) return kDataError;
    kl::ChartSeries& series = counted->series;
    kl::orderBars(series, order.value_or(kl::ChartOrder::List));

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

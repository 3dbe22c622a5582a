#include "args.h"
#include "commands.h"

#include "catch_totals.h"
#include "criteria_options.h"
#include "selection.h"

#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace fishlog {

int runTotals(const Args& args) {
    std::optional<std::string> logPath;
    std::optional<bool> byDay;
    kl::TotalsOptions options;
    kl::SelectionCriteria criteria;
    bool anyCriterion = false;
    OptionValues values(args);

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--by") {
            const std::string& name = values.take(i, 1)[0];
            if (name != "day" && name != "species") throw UsageError("--by: '" + name + "' — нужно day или species");
            byDay = name == "day";
        } else if (arg == "--day") {
            // Any text: a date the log writes in another form is a day of the window's table too.
            options.day = values.take(i, 1)[0];
        } else if (takeCriterion(args, i, values, criteria)) {
            anyCriterion = true;
        } else {
            takeLogArgument(arg, logPath);
        }
    }
    if (!logPath) throw UsageError("не указан журнал улова");
    if (!byDay) throw UsageError("не указано, какие итоги: --by day|species");
    if (*byDay && options.day) throw UsageError("--day только вместе с --by species");
    options.tables = *byDay ? kl::TotalsTables::Days : kl::TotalsTables::Species;

    // Written a piece at a time as the rows come: a log whose dates never
    // repeat has as many lines to print as it has catches.
    std::string out;
    // With criteria, the rows select would print, refused or stopped exactly as there.
    const auto status = totalsLog(*logPath, options, anyCriterion ? &criteria : nullptr, [&](const kl::TotalsRow& row) {
        if (*byDay) {
            kl::appendDayTotalsLine(out, row);
        } else {
            kl::appendSpeciesTotalsLine(out, row);
        }
        // A failed write is reported once, for every command, by main.
        if (out.size() >= (std::size_t{1} << 20)) {
            std::cout << out;
            out.clear();
        }
    });
    if (!status) return kDataError;
    if (refusedAsReversed(*status)) return kDataError;
    std::cout << out;
    return kDone;
}

}  // namespace fishlog

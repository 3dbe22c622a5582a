#include "args.h"
#include "commands.h"

#include "catch_totals.h"
#include "criteria_options.h"
#include "period_options.h"
#include "selection.h"
#include "totals_csv.h"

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
    bool csv = false;
    PeriodOptions period;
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
        } else if (arg == "--csv") {
            values.take(i, 0);  // told twice is a slip, as any option is
            csv = true;
        } else {
            takeCountingArgument(args, i, values, period, criteria, anyCriterion, logPath);
        }
    }
    if (!logPath) throw UsageError("не указан журнал улова");
    if (!byDay) throw UsageError("не указано, какие итоги: --by day|species");
    if (*byDay && options.day) throw UsageError("--day только вместе с --by species");
    checkPeriod(period);
    options.tables = *byDay ? kl::TotalsTables::Days : kl::TotalsTables::Species;
    options.period = period.period();

    // Written a piece at a time as the rows come: a log whose dates never
    // repeat has as many lines to print as it has catches.
    std::string out;
    // The table's header goes out with its first piece, after the count:
    // a log that stops it prints nothing at all.
    std::optional<kl::TotalsCsv> table;
    const auto startTable = [&] {
        if (csv && !table) table.emplace([&out](std::string_view bytes) { out.append(bytes); }, options.tables);
    };
    // With criteria, the rows select would print, refused or stopped exactly as there.
    const auto status = totalsLog(*logPath, options, anyCriterion ? &criteria : nullptr, [&](const kl::TotalsRow& row) {
        if (csv) {
            startTable();
            table->row(row);
        } else if (*byDay) {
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
    if (csv) {
        startTable();  // no rows: the header alone
        table->finish();
    }
    std::cout << out;
    return kDone;
}

}  // namespace fishlog

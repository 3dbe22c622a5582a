#include "args.h"
#include "commands.h"

#include "bests_csv.h"
#include "criteria_options.h"
#include "period_options.h"
#include "personal_bests.h"
#include "reference_lists.h"
#include "selection.h"

#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace fishlog {
namespace {

// Printed a MiB at a time as the rows are made: a log whose names never
// repeat has as many rows as it has catches.
void flushed(std::string& out) {
    // A failed write is reported once, for every command, by main.
    if (out.size() >= (std::size_t{1} << 20)) {
        std::cout << out;
        out.clear();
    }
}

}  // namespace

int runBests(const Args& args) {
    std::optional<std::string> logPath;
    std::optional<int> species;
    bool missing = false;
    bool csv = false;
    kl::SelectionCriteria criteria;
    bool anyCriterion = false;
    PeriodOptions period;
    OptionValues values(args);

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Here --species chooses whose heaviest catches to print; it is no criterion.
        if (arg == "--species") {
            species = listEntry(kl::speciesList(), values.take(i, 1)[0], arg);
        } else if (arg == "--missing") {
            if (missing) throw UsageError("--missing указан дважды");
            missing = true;
        } else if (arg == "--csv") {
            values.take(i, 0);  // told twice is a slip, as any option is
            csv = true;
        } else {
            takeCountingArgument(args, i, values, period, criteria, anyCriterion, logPath);
        }
    }
    if (!logPath) throw UsageError("не указан журнал улова");
    if (species && missing) throw UsageError("--missing не сочетается с --species");
    checkPeriod(period);

    // With criteria, the rows select would print, refused or stopped exactly as there.
    const kl::SelectionCriteria* counted = anyCriterion ? &criteria : nullptr;
    std::string out;
    const kl::CsvTable::Sink table = [&out](std::string_view bytes) { out.append(bytes); };
    if (species) {
        const auto heaviest = heaviestLog(*logPath, *species, counted, period.period());
        if (!heaviest) return kDataError;
        if (refusedAsReversed(heaviest->status)) return kDataError;
        if (csv) {
            kl::writeHeaviestCsv(table, heaviest->catches);
        } else {
            for (const kl::BestCatch& best : heaviest->catches) kl::appendBestLine(out, kl::bestLine(best));
        }
    } else {
        const auto bests = bestsLog(*logPath, counted, period.period());
        if (!bests) return kDataError;
        if (refusedAsReversed(bests->status)) return kDataError;
        if (missing && csv) {
            kl::writeMissingCsv(table, bests->bests.missing());
        } else if (missing) {
            for (const int at : bests->bests.missing()) {
                out += kl::speciesList()[static_cast<std::size_t>(at)];
                out += '\n';
            }
        } else if (csv) {
            kl::BestsCsv rows(table, true);
            bests->bests.eachRow([&](const kl::BestLine& best) {
                rows.row(best);
                flushed(out);
            });
            rows.finish();
        } else {
            bests->bests.eachRow([&](const kl::BestLine& best) {
                kl::appendBestLine(out, best);
                flushed(out);
            });
        }
    }
    std::cout << out;
    return kDone;
}

}  // namespace fishlog

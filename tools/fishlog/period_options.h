#pragma once

#include "args.h"
#include "catch_period.h"
#include "selection.h"

#include <chrono>
#include <optional>
#include <string>

namespace fishlog {

// The ends of a period as --from DATE and --to DATE give them.
struct PeriodOptions {
    std::optional<std::chrono::year_month_day> from, to;
    bool given = false;

    // The period counted: the whole log when neither end was given.
    kl::CatchPeriod period() const;
};

// When args[i] is --from or --to, reads its date (DD.MM.YYYY, a day of the
// calendar) into period and returns true. Any other date is a UsageError.
bool takePeriodEnd(std::size_t& i, OptionValues& values, const std::string& arg, PeriodOptions& period);

// Takes args[i] as chart, totals and bests alike take what is none of their
// own options: the end of a period, a criterion of select (anyCriterion is
// set), or the log.
void takeCountingArgument(const Args& args, std::size_t& i, OptionValues& values, PeriodOptions& period,
                          kl::SelectionCriteria& criteria, bool& anyCriterion, std::optional<std::string>& logPath);

// Once the whole command line is read: --from after --to is a UsageError.
void checkPeriod(const PeriodOptions& period);

}  // namespace fishlog

/*
 * Reads the --from and --to dates into PeriodOptions and turns them into the period to count.
 * Arguments are taken one at a time, so the order of the two ends can be checked only after the
 * last one.
 */
#include "period_options.h"

#include "criteria_options.h"

namespace fishlog {

kl::CatchPeriod PeriodOptions::period() const {
    return given ? kl::CatchPeriod::between(from, to) : kl::CatchPeriod();
}

bool takePeriodEnd(std::size_t& i, OptionValues& values, const std::string& arg, PeriodOptions& period) {
    if (arg != "--from" && arg != "--to") return false;
    const std::string& text = values.take(i, 1)[0];
    const auto date = kl::readLogDate(text);
    if (!date) throw UsageError(arg + ": '" + text + "' — нужна дата календаря в виде ДД.ММ.ГГГГ");
    (arg == "--from" ? period.from : period.to) = date;
    period.given = true;
    return true;
}

void checkPeriod(const PeriodOptions& period) {
    // Compared as day counts. Equal dates pass and make a one-day period; with one end missing
    // there is nothing to compare.
    if (period.from && period.to && std::chrono::sys_days(*period.to) < std::chrono::sys_days(*period.from)) {
        throw UsageError("--from " + kl::logDateText(*period.from) + " позже --to " + kl::logDateText(*period.to));
    }
}

void takeCountingArgument(const Args& args, std::size_t& i, OptionValues& values, PeriodOptions& period,
                          kl::SelectionCriteria& criteria, bool& anyCriterion, std::optional<std::string>& logPath) {
    const std::string& arg = args[i];
    // The log comes last: it gets only what neither the period nor the criteria claimed.
    if (takePeriodEnd(i, values, arg, period)) return;
    if (takeCriterion(args, i, values, criteria)) {
        anyCriterion = true;
        return;
    }
    takeLogArgument(arg, logPath);
}

}  // namespace fishlog

#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace kl {

// A catch date as the log writes it, DD.MM.YYYY, when it names a day of the
// calendar; nothing for any other text ("31.02.2024", "1.1.2024", "вчера").
std::optional<std::chrono::year_month_day> readLogDate(std::string_view text);
// The same day written as the log writes it.
std::string logDateText(std::chrono::year_month_day date);

// Today as the player's computer tells it, in its own time zone, unless a
// test has set the day: periods that count back from today are then the
// same on every run.
std::chrono::year_month_day periodToday();
// Sets the day periodToday gives; nothing goes back to the computer's clock.
void setPeriodToday(std::optional<std::chrono::year_month_day> day);

// The periods a player chooses among, in the order the chooser lists them.
enum class PeriodKind { WholeLog, Today, LastSevenDays, ThisMonth, ThisYear, Between };

// The days whose catches are counted. The whole log takes every row, those
// whose date cannot be read too; every other period takes only rows whose
// date reads as DD.MM.YYYY and lies in it, both ends included. An end left
// open goes on without limit.
class CatchPeriod {
public:
    // The whole log.
    CatchPeriod() = default;
    // from must not lie after to; either may be open.
    static CatchPeriod between(std::optional<std::chrono::year_month_day> from,
                               std::optional<std::chrono::year_month_day> to);
    // A period counted from today (Between takes both ends open: every
    // readable date).
    static CatchPeriod of(PeriodKind kind, std::chrono::year_month_day today);

    bool wholeLog() const { return whole_; }
    std::optional<std::chrono::year_month_day> from() const;
    std::optional<std::chrono::year_month_day> to() const;

    // Whether a row with this date text is counted.
    bool contains(std::string_view date) const;
    // Whether a readable date lies in the period.
    bool containsDay(std::chrono::sys_days day) const {
        return whole_ || ((!from_ || *from_ <= day) && (!to_ || day <= *to_));
    }

    bool operator==(const CatchPeriod&) const = default;

private:
    bool whole_ = true;
    std::optional<std::chrono::sys_days> from_, to_;
};

}  // namespace kl

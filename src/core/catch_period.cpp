/*
 * Reads the log's DD.MM.YYYY text as calendar days, writes it back, and tells which dates fall in
 * a chosen period. A period kind and a given today become two ends through between, which refuses
 * ends in the wrong order; the whole log has no ends. Ends are held as day counts, so a row's date
 * is parsed, converted and compared. The day set by setPeriodToday is shared state that
 * periodToday looks at before the clock.
 */
#include "catch_period.h"

#include <ctime>
#include <stdexcept>

namespace kl {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The caller has checked that these characters exist and are digits: any other would give a
// meaningless number.
unsigned digits(std::string_view text, std::size_t at, std::size_t count) {
    unsigned value = 0;
    for (std::size_t i = at; i < at + count; ++i) value = value * 10 + static_cast<unsigned>(text[i] - '0');
    return value;
}

std::optional<std::chrono::year_month_day>& setToday() {
    static std::optional<std::chrono::year_month_day> day;
    return day;
}

}  // namespace

std::optional<std::chrono::year_month_day> readLogDate(std::string_view text) {
    if (text.size() != 10 || text[2] != '.' || text[5] != '.') return std::nullopt;
    for (const std::size_t at : {0, 1, 3, 4, 6, 7, 8, 9}) {
        if (!isDigit(text[at])) return std::nullopt;
    }
    // In "29.02.2024" the year stands at 6, the month at 3 and the day at 0. The digits alone may
    // still name no day, as in "29.02.2023", which ok() turns away.
    const std::chrono::year_month_day date{std::chrono::year{static_cast<int>(digits(text, 6, 4))},
                                           std::chrono::month{digits(text, 3, 2)}, std::chrono::day{digits(text, 0, 2)}};
    if (!date.ok()) return std::nullopt;
    return date;
}

std::string logDateText(std::chrono::year_month_day date) {
    const unsigned day = static_cast<unsigned>(date.day());
    const unsigned month = static_cast<unsigned>(date.month());
    const int year = static_cast<int>(date.year());
    std::string text = "00.00.0000";
    text[0] = static_cast<char>('0' + day / 10);
    text[1] = static_cast<char>('0' + day % 10);
    text[3] = static_cast<char>('0' + month / 10);
    text[4] = static_cast<char>('0' + month % 10);
    // Fills the year from its last place backwards, so 2024 goes in as 4, 2, 0, 2, and a short
    // year keeps its leading zeros.
    for (int at = 9, rest = year; at >= 6; --at, rest /= 10) text[static_cast<std::size_t>(at)] = static_cast<char>('0' + rest % 10);
    return text;
}

std::chrono::year_month_day periodToday() {
    if (setToday()) return *setToday();
    // The game writes the player's own calendar day, not the UTC one.
    const std::time_t now = std::time(nullptr);
    // The program asks on its one thread, so the shared result is safe to read.
    const std::tm local = *std::localtime(&now);
    // tm counts years from 1900 and months from 0: 124 and 1 mean February 2024.
    return std::chrono::year_month_day{std::chrono::year{local.tm_year + 1900},
                                       std::chrono::month{static_cast<unsigned>(local.tm_mon + 1)},
                                       std::chrono::day{static_cast<unsigned>(local.tm_mday)}};
}

void setPeriodToday(std::optional<std::chrono::year_month_day> day) { setToday() = day; }

CatchPeriod CatchPeriod::between(std::optional<std::chrono::year_month_day> from,
                                 std::optional<std::chrono::year_month_day> to) {
    CatchPeriod period;
    // Even with both ends open this is not the whole log: contains then still turns away a date it
    // cannot read.
    period.whole_ = false;
    if (from) period.from_ = std::chrono::sys_days(*from);
    if (to) period.to_ = std::chrono::sys_days(*to);
    if (period.from_ && period.to_ && *period.to_ < *period.from_) {
        throw std::invalid_argument("a period that ends before it begins");
    }
    return period;
}

CatchPeriod CatchPeriod::of(PeriodKind kind, std::chrono::year_month_day today) {
    using namespace std::chrono;
    switch (kind) {
        case PeriodKind::WholeLog: return {};
        case PeriodKind::Today: return between(today, today);
        // Today and the six days before it.
        case PeriodKind::LastSevenDays: return between(year_month_day(sys_days(today) - days(6)), today);
        // last finds the month's length, so any day of February 2024 gives the 1st to the 29th.
        case PeriodKind::ThisMonth:
            return between(today.year() / today.month() / 1, year_month_day(today.year() / today.month() / last));
        case PeriodKind::ThisYear: return between(today.year() / January / 1, today.year() / December / 31);
        case PeriodKind::Between: return between(std::nullopt, std::nullopt);
    }
    return {};
}

std::optional<std::chrono::year_month_day> CatchPeriod::from() const {
    if (!from_) return std::nullopt;
    return std::chrono::year_month_day(*from_);
}

std::optional<std::chrono::year_month_day> CatchPeriod::to() const {
    if (!to_) return std::nullopt;
    return std::chrono::year_month_day(*to_);
}

bool CatchPeriod::contains(std::string_view date) const {
    // Asked before parsing, so that rows with unreadable dates count in the whole log.
    if (whole_) return true;
    const auto day = readLogDate(date);
    return day && containsDay(std::chrono::sys_days(*day));
}

}  // namespace kl

/*
 * Checks which texts count as log dates and which dates fall inside a period. Dates are read and
 * written as DD.MM.YYYY text, and contains() takes that same text, so the period tests also lean
 * on logDateText(). Periods of a fixed kind are worked out from a day passed in, which keeps the
 * results independent of the clock. Only the last test touches the shared setting for today, and
 * it unsets it again.
 */
#include "catch_period.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace std::chrono;

namespace {

// Builds the date without checking that it exists; ymd(2023, 2, 29) would compile and simply not
// be ok().
year_month_day ymd(int y, unsigned m, unsigned d) { return year{y} / month{m} / day{d}; }

}  // namespace

TEST(CatchPeriod, ReadsOnlyCalendarDatesWrittenAsTheLogWritesThem) {
    struct Case {
        const char* text;
        std::optional<year_month_day> date;
    };
    // Two digits, two digits and four digits with dots, and nothing around them. The day must also
    // exist: 2000 is a leap year because 400 divides it, while 1900 is not.
    const Case cases[] = {
        {"01.01.2024", ymd(2024, 1, 1)},  {"31.12.2023", ymd(2023, 12, 31)}, {"29.02.2024", ymd(2024, 2, 29)},
        {"29.02.2000", ymd(2000, 2, 29)}, {"29.02.2023", std::nullopt},       {"29.02.1900", std::nullopt},
        {"31.04.2024", std::nullopt},     {"00.01.2024", std::nullopt},       {"01.13.2024", std::nullopt},
        {"1.01.2024", std::nullopt},      {"01.01.24", std::nullopt},         {"01-01-2024", std::nullopt},
        {" 01.01.2024", std::nullopt},    {"01.01.2024 ", std::nullopt},      {"+1.01.2024", std::nullopt},
        {"вчера", std::nullopt},          {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kl::readLogDate(c.text), c.date) << c.text;
        // An accepted date must print back as exactly the text it was read from, leading zeros
        // included.
        if (c.date) {
            EXPECT_EQ(kl::logDateText(*c.date), c.text);
        }
    }
}

TEST(CatchPeriod, PeriodsCountedFromTodayAcrossMonthAndYearEnds) {
    struct Case {
        kl::PeriodKind kind;
        year_month_day today;
        year_month_day from, to;
    };
    // The seven days include today, so the start is six days back: 3 January gives 28 December. A
    // month or year runs to its last day even when today is earlier, so 10 February 2024 gives an
    // end of 29 February.
    const Case cases[] = {
        {kl::PeriodKind::Today, ymd(2024, 1, 1), ymd(2024, 1, 1), ymd(2024, 1, 1)},
        // Seven days back over the year's end, and over a leap day.
        {kl::PeriodKind::LastSevenDays, ymd(2024, 1, 3), ymd(2023, 12, 28), ymd(2024, 1, 3)},
        {kl::PeriodKind::LastSevenDays, ymd(2024, 3, 2), ymd(2024, 2, 25), ymd(2024, 3, 2)},
        {kl::PeriodKind::LastSevenDays, ymd(2023, 3, 2), ymd(2023, 2, 24), ymd(2023, 3, 2)},
        {kl::PeriodKind::ThisMonth, ymd(2024, 2, 10), ymd(2024, 2, 1), ymd(2024, 2, 29)},
        {kl::PeriodKind::ThisMonth, ymd(2023, 2, 28), ymd(2023, 2, 1), ymd(2023, 2, 28)},
        {kl::PeriodKind::ThisMonth, ymd(2023, 12, 31), ymd(2023, 12, 1), ymd(2023, 12, 31)},
        {kl::PeriodKind::ThisYear, ymd(2024, 6, 15), ymd(2024, 1, 1), ymd(2024, 12, 31)},
    };
    for (const Case& c : cases) {
        const kl::CatchPeriod period = kl::CatchPeriod::of(c.kind, c.today);
        EXPECT_FALSE(period.wholeLog());
        EXPECT_EQ(period.from(), c.from) << kl::logDateText(c.today);
        EXPECT_EQ(period.to(), c.to) << kl::logDateText(c.today);
        // Both ends are in, the days beside them are not, and no unreadable date.
        EXPECT_TRUE(period.contains(kl::logDateText(c.from)));
        EXPECT_TRUE(period.contains(kl::logDateText(c.to)));
        // year_month_day has no arithmetic in days, so the step goes through sys_days, which
        // carries over month and year ends.
        EXPECT_FALSE(period.contains(kl::logDateText(year_month_day(sys_days(c.from) - days(1)))));
        EXPECT_FALSE(period.contains(kl::logDateText(year_month_day(sys_days(c.to) + days(1)))));
        EXPECT_FALSE(period.contains("вчера"));
        EXPECT_FALSE(period.contains("30.02.2024"));
    }
}

TEST(CatchPeriod, WholeLogTakesUnreadableDatesAndOpenEndsGoOnWithoutLimit) {
    // A default period is the whole log. It accepts text that is no date at all, which a period
    // with even one end refuses.
    const kl::CatchPeriod whole;
    EXPECT_TRUE(whole.wholeLog());
    for (const char* date : {"01.01.2024", "вчера", "", "31.02.2024"}) EXPECT_TRUE(whole.contains(date)) << date;
    EXPECT_EQ(kl::CatchPeriod::of(kl::PeriodKind::WholeLog, ymd(2024, 1, 1)), whole);

    const kl::CatchPeriod fromOnly = kl::CatchPeriod::between(ymd(2024, 2, 29), std::nullopt);
    EXPECT_FALSE(fromOnly.contains("28.02.2024"));
    EXPECT_TRUE(fromOnly.contains("29.02.2024"));
    EXPECT_TRUE(fromOnly.contains("01.01.9999"));
    EXPECT_FALSE(fromOnly.contains("вчера"));
    const kl::CatchPeriod toOnly = kl::CatchPeriod::between(std::nullopt, ymd(2023, 12, 31));
    EXPECT_TRUE(toOnly.contains("01.01.0001"));
    EXPECT_TRUE(toOnly.contains("31.12.2023"));
    EXPECT_FALSE(toOnly.contains("01.01.2024"));
    // Every readable date, and no other.
    const kl::CatchPeriod readable = kl::CatchPeriod::of(kl::PeriodKind::Between, ymd(2024, 1, 1));
    EXPECT_TRUE(readable.contains("17.07.1990"));
    EXPECT_FALSE(readable.contains("17.7.1990"));

    // Ends in the wrong order throw instead of being swapped, while equal ends make a period of
    // one day.
    EXPECT_THROW(kl::CatchPeriod::between(ymd(2024, 1, 2), ymd(2024, 1, 1)), std::invalid_argument);
    EXPECT_NO_THROW(kl::CatchPeriod::between(ymd(2024, 1, 2), ymd(2024, 1, 2)));
}

TEST(CatchPeriod, TodayIsTheSetDayUntilUnset) {
    kl::setPeriodToday(ymd(2020, 2, 29));
    EXPECT_EQ(kl::periodToday(), ymd(2020, 2, 29));
    // The set day outlives a single call, so it is cleared here; otherwise later callers of
    // periodToday() in the same process would still get 29 February 2020.
    kl::setPeriodToday(std::nullopt);
    // The computer's own day: some day of the calendar, not the one set.
    const year_month_day now = kl::periodToday();
    EXPECT_TRUE(now.ok());
    EXPECT_NE(now, ymd(2020, 2, 29));
}

/*
 * Adds up catches by day and by species in one pass, then sorts the sums and formats them as
 * tab-separated lines. TotalsCounter::add turns the name and the date into small slot numbers and
 * adds the weight to three sums: overall, day and species. totals() can then order slot numbers
 * instead of the sums themselves, and looks the texts up again for the finished rows. Slots are
 * handed out in the order the texts first appear, and the tie-breaking relies on that.
 */
#include "catch_totals.h"

#include "int_text.h"
#include "reference_lists.h"

#include <algorithm>
#include <tuple>

namespace kl {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The characters must already be known to be digits; nothing is checked here.
int digitsAt(std::string_view text, std::size_t at, std::size_t count) {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i) value = value * 10 + (text[i] - '0');
    return value;
}

// month must be 1 to 12, as it indexes the table. 1900 is no leap year, 2000 is.
int daysInMonth(int month, int year) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// Tabs go only between fields, so an empty field still keeps its column.
std::string joined(const std::vector<std::string>& fields) {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line += '\t';
        line += fields[i];
    }
    return line;
}

}  // namespace

std::string WeightSum::text() const {
    // The loop below would give zero no digits at all.
    if (value_ == 0) return "0";
    const bool negative = value_ < 0;
    // Digits taken from the negative side, which has room for the smallest value.
    WeightSumValue rest = negative ? value_ : -value_;
    std::string digits;
    while (rest != 0) {
        // rest is never positive, so the remainder is 0 to -9 and subtracting it gives the digit.
        // For -120 this collects "021", then the sign, and the reversal yields "-120".
        digits += static_cast<char>('0' - static_cast<int>(rest % 10));
        rest /= 10;
    }
    if (negative) digits += '-';
    std::reverse(digits.begin(), digits.end());
    return digits;
}

// Rounds to the nearest whole number, halves upwards: a sum of 5 over 2 gives 12 / 4 = 3, and -5
// over 2 gives -8 / 4 = -2.
std::int32_t WeightSum::average(std::uint64_t count) const {
    if (count == 0) return 0;
    // floor(sum / count + 1/2) = floor((2 sum + count) / (2 count)).
    const WeightSumValue numerator = 2 * value_ + static_cast<WeightSumValue>(count);
    const WeightSumValue denominator = 2 * static_cast<WeightSumValue>(count);
    WeightSumValue quotient = numerator / denominator;
    // A sum of -7 over 4 gives -10 / 8, truncated to -1 with a remainder, so the floor is -2.
    if (numerator % denominator != 0 && numerator < 0) --quotient;  // division truncates towards zero
    return static_cast<std::int32_t>(quotient);
}

std::optional<std::int32_t> readCatchDate(std::string_view text) {
    // The length is tested first, which keeps every index below within the text.
    if (text.size() != 10 || text[2] != '.' || text[5] != '.') return std::nullopt;
    for (const std::size_t at : {0, 1, 3, 4, 6, 7, 8, 9}) {
        if (!isDigit(text[at])) return std::nullopt;
    }
    const int day = digitsAt(text, 0, 2);
    const int month = digitsAt(text, 3, 2);
    const int year = digitsAt(text, 6, 4);
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(month, year)) return std::nullopt;
    // Year, month, day from high to low, so comparing numbers compares dates: 05.03.2024 becomes
    // 20240305.
    return year * 10000 + month * 100 + day;
}

// Numbers each distinct text from 0 upwards, readable as a date or not. The number indexes both
// texts_ and dates_, so the two must grow together. Remembering the last answer spares the look-up
// when neighbouring rows share a date.
std::uint32_t CatchDays::dayOf(std::string_view text) {
    if (last_ && texts_[*last_] == text) return *last_;
    auto it = byText_.find(text);
    if (it == byText_.end()) {
        const auto day = static_cast<std::uint32_t>(texts_.size());
        texts_.emplace_back(text);
        dates_.push_back(readCatchDate(text));
        it = byText_.emplace(std::string(text), day).first;
    }
    last_ = it->second;
    return it->second;
}

std::vector<std::uint32_t> CatchDays::inDateOrder(bool newestOnTop) const {
    std::vector<std::uint32_t> order(texts_.size());
    for (std::uint32_t day = 0; day < order.size(); ++day) order[day] = day;
    // Unreadable dates keep their first-seen numbers, which are their log order.
    std::stable_sort(order.begin(), order.end(), [this, newestOnTop](std::uint32_t a, std::uint32_t b) {
        const auto& da = dates_[a];
        const auto& db = dates_[b];
        // Readable dates come before unreadable ones in either direction; two unreadable ones
        // compare as equal.
        if (da.has_value() != db.has_value()) return da.has_value();
        return da && (newestOnTop ? *da > *db : *da < *db);
    });
    return order;
}

void TotalsCounter::Sum::add(std::int32_t w, std::uint32_t species) {
    // The first catch sets the heaviest whatever its weight, even a negative one; after that a tie
    // keeps the earlier catch.
    if (catches == 0 || w > heaviest) {
        heaviest = w;
        heaviestSpecies = species;
    }
    ++catches;
    weight.add(w);
}

TotalsCounter::TotalsCounter(TotalsOptions options) : options_(std::move(options)) {}

// Names that the species list lacks get a slot too, marked by a negative listIndex. kinds_ and
// speciesSums_ grow together, so one slot indexes both.
std::uint32_t TotalsCounter::speciesSlot(std::string_view name) {
    if (lastKind_ && kinds_[*lastKind_].name == name) return *lastKind_;
    auto it = kindByName_.find(name);
    if (it == kindByName_.end()) {
        const auto slot = static_cast<std::uint32_t>(kinds_.size());
        kinds_.push_back({std::string(name), speciesIndex(name)});
        speciesSums_.emplace_back();
        it = kindByName_.emplace(std::string(name), slot).first;
    }
    lastKind_ = it->second;
    return it->second;
}

void TotalsCounter::add(std::string_view species, std::int32_t weight, std::string_view date) {
    // Compares the exact text, and does so before any slot is given out, so skipped catches leave
    // no empty rows in the totals.
    if (options_.day && date != *options_.day) return;
    const std::uint32_t kind = speciesSlot(species);
    const std::uint32_t day = days_.dayOf(date);
    // Day numbers have no gaps, so a new date's number is exactly the current size and one new sum
    // is enough.
    if (day == daySums_.size()) daySums_.emplace_back();
    all_.add(weight, kind);
    daySums_[day].add(weight, kind);
    speciesSums_[kind].add(weight, kind);
}

TotalsRow TotalsCounter::rowOf(const Sum& sum, std::string key) const {
    TotalsRow row;
    row.key = std::move(key);
    row.catches = sum.catches;
    row.weight = sum.weight;
    row.heaviest = sum.heaviest;
    // Without a catch there may be no kinds_ entry to index, so the name stays empty.
    if (sum.catches > 0) row.heaviestSpecies = kinds_[sum.heaviestSpecies].name;
    return row;
}

CatchTotals TotalsCounter::totals() const {
    CatchTotals totals;
    totals.all = rowOf(all_, std::string());
    const std::vector<std::uint32_t> dayOrder = days_.newestFirst();
    totals.days.reserve(dayOrder.size());
    for (const std::uint32_t day : dayOrder) {
        totals.days.push_back(rowOf(daySums_[day], days_.text(day)));
        totals.days.back().date = days_.date(day);
    }

    // Most caught first, then list order; names the list lacks after the
    // listed ones, in the order the log first has them (their slot order).
    std::vector<std::uint32_t> kinds(kinds_.size());
    for (std::uint32_t kind = 0; kind < kinds.size(); ++kind) kinds[kind] = kind;
    const auto rank = [this](std::uint32_t kind) {
        const int listIndex = kinds_[kind].listIndex;
        // The complement reverses the order of the counts: ~9 is less than ~5, so nine catches
        // come before five. False sorts before true, which puts listed names first. The slot makes
        // every key distinct, so the result does not depend on the sort being stable.
        return std::make_tuple(~speciesSums_[kind].catches, listIndex < 0, listIndex, kind);
    };
    std::sort(kinds.begin(), kinds.end(), [&](std::uint32_t a, std::uint32_t b) { return rank(a) < rank(b); });
    totals.species.reserve(kinds.size());
    for (const std::uint32_t kind : kinds) totals.species.push_back(rowOf(speciesSums_[kind], kinds_[kind].name));
    return totals;
}

CatchTotals catchTotals(const CatchStore& store, const TotalsOptions& options) {
    TotalsCounter counter(options);
    for (std::size_t row = 0; row < store.rowCount(); ++row) {
        counter.add(store.field(row, Field::FishName), store.weight(row), store.field(row, Field::Date));
    }
    return counter.totals();
}

// Each entry must be below rowCount(). A row given twice counts twice, and the order of rows
// decides which of equally heavy catches is named.
CatchTotals catchTotals(const CatchStore& store, std::span<const std::uint32_t> rows, const TotalsOptions& options) {
    TotalsCounter counter(options);
    for (const std::uint32_t row : rows) {
        counter.add(store.field(row, Field::FishName), store.weight(row), store.field(row, Field::Date));
    }
    return counter.totals();
}

std::vector<std::string> dayTotalsFields(const TotalsRow& row) {
    return {row.key,
            intToText(static_cast<std::int64_t>(row.catches)),
            row.weight.text(),
            intToText(row.average()),
            row.heaviestSpecies,
            intToText(row.heaviest)};
}

// One column fewer than for a day, as the key already names the species of the heaviest catch.
std::vector<std::string> speciesTotalsFields(const TotalsRow& row) {
    return {row.key, intToText(static_cast<std::int64_t>(row.catches)), row.weight.text(), intToText(row.average()),
            intToText(row.heaviest)};
}

std::vector<std::string> dayTotalsLines(std::span<const TotalsRow> rows) {
    std::vector<std::string> lines;
    lines.reserve(rows.size());
    for (const TotalsRow& row : rows) lines.push_back(joined(dayTotalsFields(row)));
    return lines;
}

std::vector<std::string> speciesTotalsLines(std::span<const TotalsRow> rows) {
    std::vector<std::string> lines;
    lines.reserve(rows.size());
    for (const TotalsRow& row : rows) lines.push_back(joined(speciesTotalsFields(row)));
    return lines;
}

}  // namespace kl

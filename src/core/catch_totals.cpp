#include "catch_totals.h"

#include "int_text.h"
#include "period_rows.h"
#include "reference_lists.h"
#include "store_ranges.h"
#include "text_dictionary.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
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
    // Nearly every sum fits 64 bits, whose division is far cheaper.
    if (value_ >= INT64_MIN && value_ <= INT64_MAX) return intToText(static_cast<std::int64_t>(value_));
    const bool negative = value_ < 0;
    // Digits taken from the negative side, which has room for the smallest value.
    WeightSumValue rest = negative ? value_ : -value_;
    std::string digits;
    while (rest != 0) {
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

namespace {

// The totals' texts outlive the count and go when a window closes: pieces
// up to 64 MiB, a few for ten million names, and each larger than the heap
// ever keeps for itself, so freeing them gives the memory back.
constexpr std::size_t kResultPiece = std::size_t{64} << 20;

}  // namespace

std::uint32_t CatchDays::dayOf(std::string_view text) {
    if (!adding_) throw std::logic_error("a day added after the days were closed");
    if (last_ && texts_[*last_] == text) return *last_;
    return numbered(text, keyedTextHash(text));
}

std::uint32_t CatchDays::dayOf(std::string_view text, std::uint32_t hash) {
    if (!adding_) throw std::logic_error("a day added after the days were closed");
    if (last_ && texts_[*last_] == text) return *last_;
    return numbered(text, hash);
}

std::uint32_t CatchDays::numbered(std::string_view text, std::uint32_t hash) {
    std::uint32_t day = numbers_.find(text, hash, [this](std::uint32_t d) { return texts_[d]; });
    if (day == TextNumbers::kNone) {
        day = static_cast<std::uint32_t>(texts_.size());
        texts_.push_back(copied_ ? pool_.keep(text) : text);
        dates_.push_back(readCatchDate(text).value_or(kNoDate));
        numbers_.add(hash, day);
    }
    last_ = day;
    return day;
}

std::vector<std::uint32_t> CatchDays::inDateOrder(bool newestOnTop) const {
    // The dates that read, by date; then the others in their first-seen
    // numbers, which are their log order. Sorting the first alone: a log
    // whose dates never repeat writes most of them in no form that reads.
    std::vector<std::uint32_t> order;
    order.reserve(texts_.size());
    for (std::uint32_t day = 0; day < texts_.size(); ++day) {
        if (dates_[day] != kNoDate) order.push_back(day);
    }
    const auto before = [this, newestOnTop](std::uint32_t a, std::uint32_t b) {
        return newestOnTop ? dates_[a] > dates_[b] : dates_[a] < dates_[b];
    };
    // ...and are nearly always in order already: one pass over them costs
    // far less than sorting millions of days.
    if (!std::is_sorted(order.begin(), order.end(), before)) std::stable_sort(order.begin(), order.end(), before);
    for (std::uint32_t day = 0; day < texts_.size(); ++day) {
        if (dates_[day] == kNoDate) order.push_back(day);
    }
    return order;
}

void TotalsSum::add(std::int32_t w, std::uint32_t name) {
    if (catches == 0 || w > heaviest) {
        heaviest = w;
        heaviestName = name;
    }
    ++catches;
    // The weight added as the 128-bit sum would add it: sign-extended, with the carry.
    const std::uint64_t before = weightLow;
    weightLow += static_cast<std::uint64_t>(static_cast<std::int64_t>(w));
    weightHigh += (w < 0 ? -1 : 0) + (weightLow < before ? 1 : 0);
}

TotalsCounter::TotalsCounter(TotalsOptions options, CountedTexts texts)
    : options_(std::move(options)),
      copied_(texts == CountedTexts::Copied),
      speciesCounted_(options_.tables != TotalsTables::Days),
      daysCounted_(options_.tables != TotalsTables::Species),
      days_(texts) {
    kindOfPosition_.fill(TextNumbers::kNone);
}

std::uint32_t TotalsCounter::speciesSlot(std::string_view name, std::optional<std::uint32_t> given, bool unlisted) {
    if (lastKind_ && kindNames_[*lastKind_] == name) return *lastKind_;
    const std::uint32_t hash = given ? *given : keyedTextHash(name);
    std::uint32_t slot = kindNumbers_.find(name, hash, [this](std::uint32_t k) { return kindNames_[k]; });
    if (slot == TextNumbers::kNone) {
        slot = static_cast<std::uint32_t>(kindNames_.size());
        kindNames_.push_back(copied_ ? kindTexts_.keep(name) : name);
        kindLists_.push_back(static_cast<std::int16_t>(unlisted ? -1 : speciesIndex(name)));
        if (speciesCounted_) speciesSums_.emplace_back();
        kindNumbers_.add(hash, slot);
    }
    lastKind_ = slot;
    return slot;
}

std::uint32_t TotalsCounter::daySlot(std::string_view date, std::optional<std::uint32_t> hash) {
    if (!daysCounted_) return kSkipped;
    const std::uint32_t day = hash ? days_.dayOf(date, *hash) : days_.dayOf(date);
    if (day == daySums_.size()) daySums_.emplace_back();
    return day;
}

void TotalsCounter::count(std::uint32_t kind, std::int32_t weight, std::uint32_t day) {
    all_.add(weight, kind);
    if (day != kSkipped) daySums_[day].add(weight, kind);
    if (speciesCounted_) speciesSums_[kind].add(weight, kind);
}

void TotalsCounter::add(std::string_view species, std::int32_t weight, std::string_view date) {
    if (options_.day) {
        // One day's catches are few: their texts are compared, never looked up.
        if (date == *options_.day) countNow(species, weight, date, std::nullopt, std::nullopt);
        return;
    }
    // Tables the cache holds gain nothing by waiting: a game's log names a
    // few thousand days and a few hundred species. The tables only grow,
    // so once a catch waits, every later one does.
    if (days_.size() < kCachedTexts && kindNames_.size() < kCachedTexts) {
        countNow(species, weight, date, std::nullopt, std::nullopt);
        return;
    }
    if (queued_ - served_ == kWaiting) countWaiting();
    Waiting& next = waiting_[queued_ % kWaiting];
    const Waiting* before = queued_ > served_ ? &waiting_[(queued_ - 1) % kWaiting] : nullptr;
    const auto held = [this](std::string& copy, std::string_view text) -> std::string_view {
        if (!copied_) return text;
        copy.assign(text);
        return copy;
    };
    // A log runs in outings: a text the catch before has is found without a
    // look-up, by the counter's last day and species, and is not hashed.
    const bool sameDate = before ? before->date == date : lastDateIs(date);
    const bool sameSpecies = before ? before->species == species : lastKindIs(species);
    next.species = held(next.speciesCopy, species);
    next.date = held(next.dateCopy, date);
    next.weight = weight;
    next.dateHash.reset();
    next.speciesHash.reset();
    if (daysCounted_ && !sameDate) {
        next.dateHash = keyedTextHash(date);
        if (const void* slot = days_.slotOf(*next.dateHash)) __builtin_prefetch(slot);
    }
    if (speciesCounted_ && !sameSpecies) {
        next.speciesHash = keyedTextHash(species);
        if (const void* slot = kindNumbers_.slotOf(*next.speciesHash)) __builtin_prefetch(slot);
    }
    ++queued_;
}

void TotalsCounter::countWaiting() {
    const Waiting& next = waiting_[served_ % kWaiting];
    ++served_;
    countNow(next.species, next.weight, next.date, next.speciesHash, next.dateHash);
}

void TotalsCounter::countNow(std::string_view species, std::int32_t weight, std::string_view date,
                             std::optional<std::uint32_t> speciesHash, std::optional<std::uint32_t> dateHash) {
    if (!speciesCounted_) {
        countDayOnly(species, weight, daySlot(date, dateHash));
        return;
    }
    const std::uint32_t kind = speciesSlot(species, speciesHash);
    count(kind, weight, daySlot(date, dateHash));
}

void TotalsCounter::countDayOnly(std::string_view species, std::int32_t weight, std::uint32_t day) {
    // The days alone want a species only as the name of a heaviest catch:
    // kept when it becomes one, never looked up.
    const auto heavier = [weight](const Sum& sum) { return sum.catches == 0 || weight > sum.heaviest; };
    if (heaviestNames_.empty() || heavier(all_) || heavier(daySums_[day])) {
        heaviestNames_.push_back(copied_ ? kindTexts_.keep(species) : species);
    }
    const auto name = static_cast<std::uint32_t>(heaviestNames_.size() - 1);
    all_.add(weight, name);
    daySums_[day].add(weight, name);
}

void TotalsCounter::addRow(const CatchStore& store, std::size_t row) { addRow(store, row, nullptr); }

void TotalsCounter::lookAhead(const CatchStore& store, std::size_t row, Ahead& ahead) const {
    ahead = {};
    // One day's rows are few: their texts are compared, never looked up.
    if (options_.day) return;
    const CatchStore::RowKeys& keys = store.keys(row);
    if (daysCounted_ && keys.day == CatchStore::kNoDay) {
        ahead.date = store.field(row, Field::Date);
        ahead.dateHash = keyedTextHash(ahead.date);
        ahead.dateHashed = true;
        if (const void* slot = days_.slotOf(ahead.dateHash)) __builtin_prefetch(slot);
    }
    if (speciesCounted_ && keys.species == CatchStore::kNoEntry) {
        ahead.species = store.field(row, Field::FishName);
        ahead.speciesHash = keyedTextHash(ahead.species);
        ahead.speciesHashed = true;
        if (const void* slot = kindNumbers_.slotOf(ahead.speciesHash)) __builtin_prefetch(slot);
    }
}

void TotalsCounter::addRow(const CatchStore& store, std::size_t row, const Ahead* ahead) {
    countAllWaiting();
    const CatchStore::RowKeys& keys = store.keys(row);
    std::uint32_t day = 0;
    if (keys.day != CatchStore::kNoDay) {
        if (keys.day >= dayOfNumber_.size()) dayOfNumber_.resize(std::size_t{keys.day} + 1, TextNumbers::kNone);
        std::uint32_t& known = dayOfNumber_[keys.day];
        if (known == TextNumbers::kNone) {
            const std::string_view date = store.dayText(keys.day);
            // A day of another date than the one asked for is never counted.
            known = options_.day && date != *options_.day ? kOtherDay : daySlot(date);
        }
        if (known == kOtherDay) return;
        day = known;
    } else if (ahead && ahead->dateHashed) {
        day = daySlot(ahead->date, ahead->dateHash);
    } else {
        const std::string_view date = store.field(row, Field::Date);
        if (options_.day && date != *options_.day) return;
        day = daySlot(date);
    }
    if (!speciesCounted_) {
        countDayOnly(keys.species != CatchStore::kNoEntry ? speciesList()[keys.species]
                                                          : store.field(row, Field::FishName),
                     store.weight(row, keys), day);
        return;
    }
    std::uint32_t kind = 0;
    if (keys.species != CatchStore::kNoEntry) {
        std::uint32_t& known = kindOfPosition_[keys.species];
        // The list's own text: equal to the row's, and there for the program's life.
        if (known == TextNumbers::kNone) known = speciesSlot(speciesList()[keys.species]);
        kind = known;
    } else if (ahead && ahead->speciesHashed) {
        kind = speciesSlot(ahead->species, ahead->speciesHash, true);
    } else {
        kind = speciesSlot(store.field(row, Field::FishName), {}, true);
    }
    count(kind, store.weight(row, keys), day);
}

void TotalsCounter::fill(TotalsRow& row, const Sum& sum, std::string_view key, TextPool* pool,
                         bool heaviestNamed) const {
    const auto held = [pool](std::string_view text) { return pool ? pool->keep(text) : text; };
    row.key = held(key);
    row.catches = sum.catches;
    row.weight = WeightSum::fromHalves(sum.weightHigh, sum.weightLow);
    row.heaviest = sum.heaviest;
    if (heaviestNamed && sum.catches > 0) {
        row.heaviestSpecies = speciesCounted_ ? (kindsPooled_ ? kindNames_[sum.heaviestName]
                                                              : held(kindNames_[sum.heaviestName]))
                                              : held(heaviestNames_[sum.heaviestName]);
    } else {
        row.heaviestSpecies = {};
    }
}

std::vector<std::uint32_t> TotalsCounter::speciesOrder() const {
    // Most caught first, then list order; names the list lacks after the
    // listed ones, in the order the log first has them (their slot order).
    std::vector<std::uint32_t> kinds(kindLists_.size());
    for (std::uint32_t kind = 0; kind < kinds.size(); ++kind) kinds[kind] = kind;
    const auto rank = [this](std::uint32_t kind) {
        const int listIndex = kindLists_[kind];
        return std::make_tuple(~speciesSums_[kind].catches, listIndex < 0, listIndex, kind);
    };
    const auto before = [&](std::uint32_t a, std::uint32_t b) { return rank(a) < rank(b); };
    // Names that never repeat are each caught once, in slot order already.
    if (!std::is_sorted(kinds.begin(), kinds.end(), before)) std::sort(kinds.begin(), kinds.end(), before);
    return kinds;
}

void TotalsCounter::eachRow(TotalsTables table, const std::function<void(const TotalsRow&)>& take) {
    countAllWaiting();
    eachRow(table, nullptr, take);
}

void TotalsCounter::eachRow(TotalsTables table, TextPool* pool,
                            const std::function<void(const TotalsRow&)>& take) const {
    TotalsRow row;
    if (table == TotalsTables::Days && daysCounted_) {
        for (const std::uint32_t day : days_.newestFirst()) {
            fill(row, daySums_[day], days_.text(day), pool);
            row.date = days_.date(day);
            take(row);
        }
    } else if (table == TotalsTables::Species && speciesCounted_) {
        for (const std::uint32_t kind : speciesOrder()) {
            // Its heaviest is of the species itself: no table shows the name twice.
            fill(row, speciesSums_[kind], kindNames_[kind], kindsPooled_ ? nullptr : pool, false);
            take(row);
        }
    }
}

TotalsRow TotalsRows::operator[](std::size_t i) const {
    const TotalsSum& sum = sums(i);
    TotalsRow row;
    row.key = key(i);
    row.date = date(i);
    row.catches = sum.catches;
    row.weight = sum.weight();
    row.heaviest = sum.heaviest;
    row.heaviestSpecies = heaviestSpecies(i);
    return row;
}

TotalsRow TotalsRows::at(std::size_t i) const {
    if (i >= size()) throw std::out_of_range("no such totals row");
    return (*this)[i];
}

void TotalsCounter::reserve(std::size_t days, std::size_t kinds) {
    if (daysCounted_ && !options_.day && days > 0) {
        days_.reserve(days_.size() + days);
        daySums_.reserve(daySums_.size() + days);
    }
    if (speciesCounted_ && !options_.day && kinds > 0) {
        kindNumbers_.reserve(kindNames_.size() + kinds);
        kindNames_.reserve(kindNames_.size() + kinds);
        kindLists_.reserve(kindLists_.size() + kinds);
        speciesSums_.reserve(speciesSums_.size() + kinds);
    }
}

TotalsRows::Texts TotalsCounter::kindNames(TextPool& pool) const {
    auto names = std::make_shared<std::vector<std::string_view>>();
    names->reserve(kindNames_.size());
    for (const std::string_view name : kindNames_) names->push_back(kindsPooled_ ? name : pool.keep(name));
    return names;
}

TotalsRows::Texts TotalsCounter::heaviestNames(TextPool& pool) const {
    auto names = std::make_shared<std::vector<std::string_view>>();
    names->reserve(heaviestNames_.size());
    for (const std::string_view name : heaviestNames_) names->push_back(pool.keep(name));
    return names;
}

namespace {

// The order, or none when it is the records' own: a log's days and names
// are nearly always in order already.
std::vector<std::uint32_t> unlessInOrder(std::vector<std::uint32_t> order) {
    bool inOrder = true;
    for (std::uint32_t i = 0; i < order.size() && inOrder; ++i) inOrder = order[i] == i;
    if (inOrder) order = {};
    return order;
}

}  // namespace

void TotalsCounter::dayRows(TotalsRows& rows, TextPool& pool, TotalsRows::Texts names, std::vector<Sum> sums,
                            std::vector<std::string_view> texts, std::vector<std::int32_t> dates,
                            std::vector<std::uint32_t> order) {
    auto keys = std::make_shared<std::vector<std::string_view>>(std::move(texts));
    // Kept in the totals' own pieces, in the room of the views they replace.
    for (std::string_view& key : *keys) key = pool.keep(key);
    rows.records_ = std::move(sums);
    rows.keys_ = std::move(keys);
    rows.dates_ = std::move(dates);
    rows.names_ = std::move(names);
    rows.order_ = unlessInOrder(std::move(order));
}

void TotalsCounter::speciesRows(TotalsRows& rows, TotalsRows::Texts names, std::vector<Sum> sums,
                                std::vector<std::uint32_t> order) {
    rows.records_ = std::move(sums);
    // Its heaviest is of the species itself: no table shows the name twice.
    rows.keys_ = std::move(names);
    rows.order_ = unlessInOrder(std::move(order));
}

CatchTotals TotalsCounter::takeTotals() {
    countAllWaiting();
    days_.stopAdding();
    kindNumbers_.clear();
    lastKind_.reset();
    CatchTotals totals;
    auto pool = std::make_shared<TextPool>(kResultPiece);
    // A species' name is its row's key and the heaviest's name of its
    // days: copied once for all of them.
    for (std::string_view& name : kindNames_) name = pool->keep(name);
    kindsPooled_ = true;
    fill(totals.all, all_, {}, pool.get());
    // The names become the rows', and nothing here reads them any more.
    const TotalsRows::Texts kinds = std::make_shared<const std::vector<std::string_view>>(std::move(kindNames_));
    kindNames_ = {};
    lastKind_.reset();
    if (daysCounted_) {
        std::vector<std::uint32_t> order = days_.newestFirst();
        dayRows(totals.days, *pool, speciesCounted_ ? kinds : heaviestNames(*pool), std::move(daySums_),
                days_.takeTexts(), days_.takeDates(), std::move(order));
    }
    // The days' sums and texts go before the species rows take their room;
    // their heaviest's names are the species', which stay.
    days_ = CatchDays(copied_ ? CountedTexts::Copied : CountedTexts::Outlive);
    daySums_ = {};
    dayOfNumber_ = {};
    daysCounted_ = false;
    heaviestNames_ = {};
    kindTexts_ = TextPool();
    if (speciesCounted_) {
        std::vector<std::uint32_t> order = speciesOrder();
        // What is left of each species goes before its rows are made.
        kindLists_ = {};
        kindOfPosition_.fill(TextNumbers::kNone);
        speciesRows(totals.species, kinds, std::move(speciesSums_), std::move(order));
    }
    speciesSums_ = {};
    totals.texts = std::move(pool);
    return totals;
}

CatchTotals TotalsCounter::totals() {
    countAllWaiting();
    CatchTotals totals;
    auto pool = std::make_shared<TextPool>(kResultPiece);
    fill(totals.all, all_, {}, pool.get());
    const TotalsRows::Texts kinds = kindNames(*pool);
    if (daysCounted_) {
        std::vector<std::int32_t> dates;
        dates.reserve(days_.size());
        std::vector<std::string_view> texts;
        texts.reserve(days_.size());
        for (std::uint32_t day = 0; day < days_.size(); ++day) {
            dates.push_back(days_.date(day).value_or(0));
            texts.push_back(days_.text(day));
        }
        dayRows(totals.days, *pool, speciesCounted_ ? kinds : heaviestNames(*pool), daySums_, std::move(texts),
                std::move(dates), days_.newestFirst());
    }
    if (speciesCounted_) speciesRows(totals.species, kinds, speciesSums_, speciesOrder());
    totals.texts = std::move(pool);
    return totals;
}

namespace {

// Rows are told in blocks this long: the check costs nothing beside them,
// and a block takes well under the time between two paints.
constexpr std::size_t kProgressRows = std::size_t{1} << 16;

// How many rows ahead of the one counted its texts are hashed: enough for
// the slots asked for to come from memory before they are read.
constexpr std::size_t kAheadRows = 16;

// Rows go in blocks: a block hashes ahead only when the one before it met
// rows found by their texts, so a log the store numbers all of pays for no
// more than the check.
constexpr std::size_t kBlock = 4096;
static_assert(kProgressRows % kBlock == 0);

// Counts the rows rowAt(from) to rowAt(to - 1) into counter; rows up to
// rowAt(bound - 1) are still to be counted into it, which bounds the room
// made for rows found by their texts. after(start, end) is told of each
// block counted; false stops the count, and so does this.
template <class RowAt, class After>
bool countInto(TotalsCounter& counter, const CatchStore& store, std::size_t from, std::size_t to, std::size_t bound,
               const RowAt& rowAt, const After& after) {
    std::array<TotalsCounter::Ahead, kAheadRows> ahead;
    bool hashing = true;
    bool daysReserved = false;
    bool kindsReserved = false;
    for (std::size_t start = from; start < to; start += kBlock) {
        const std::size_t end = std::min(to, start + kBlock);
        std::size_t byText = 0;
        if (hashing) {
            for (std::size_t i = start; i < std::min(end, start + kAheadRows); ++i) {
                counter.lookAhead(store, rowAt(i), ahead[i % kAheadRows]);
            }
            for (std::size_t i = start; i < end; ++i) {
                TotalsCounter::Ahead& slot = ahead[i % kAheadRows];
                const TotalsCounter::Ahead now = slot;
                if (i + kAheadRows < end) counter.lookAhead(store, rowAt(i + kAheadRows), slot);
                byText += now.dateHashed || now.speciesHashed;
                // The first row found by its text makes room for every row
                // left to be one: a bound that costs nothing where unused.
                if ((now.dateHashed && !daysReserved) || (now.speciesHashed && !kindsReserved)) {
                    counter.reserve(now.dateHashed && !daysReserved ? bound - i : 0,
                                    now.speciesHashed && !kindsReserved ? bound - i : 0);
                    daysReserved = daysReserved || now.dateHashed;
                    kindsReserved = kindsReserved || now.speciesHashed;
                }
                counter.addRow(store, rowAt(i), now);
            }
        } else {
            for (std::size_t i = start; i < end; ++i) {
                const std::size_t row = rowAt(i);
                byText += counter.foundByText(store.keys(row));
                counter.addRow(store, row);
            }
        }
        hashing = byText > 0;
        if (!after(start, end)) return false;
    }
    return true;
}

// rowAt(i) is the i-th of the total rows to count.
template <class RowAt>
std::optional<CatchTotals> countRows(const CatchStore& store, std::size_t total, const RowAt& rowAt,
                                     const TotalsOptions& options, const CountProgress* progress) {
    TotalsCounter counter(options, CountedTexts::Outlive);
    const bool whole = countInto(counter, store, 0, total, total, rowAt, [&](std::size_t, std::size_t end) {
        return !(progress && end % kProgressRows == 0 && !(*progress)(end, total));
    });
    if (!whole) return std::nullopt;
    return counter.takeTotals();
}

// The rows of a period, found before they are counted: each date is read
// once for its day, so a period switch over a million rows costs a pass of
// their keys, and the count then runs over the rows it keeps as over a
// selection.
template <class RowAt>
std::vector<std::uint32_t> rowsInPeriod(const CatchStore& store, std::size_t total, const RowAt& rowAt,
                                        const CatchPeriod& period) {
    PeriodOfRows inPeriod(store, period);
    std::vector<std::uint32_t> kept;
    for (std::size_t i = 0; i < total; ++i) {
        const std::size_t row = rowAt(i);
        if (inPeriod.contains(row, store.keys(row))) kept.push_back(static_cast<std::uint32_t>(row));
    }
    return kept;
}

// The plan of a count of the rows: a row is found by the texts a counter
// hashes ahead of it.
template <class RowAt>
RangePlan planFor(const CatchStore& store, std::size_t total, const RowAt& rowAt, const TotalsOptions& options,
                  const RangeOptions& ranges) {
    if (const RangePlan plan = planRanges(total, ranges); plan.count <= 1) return plan;
    const TotalsCounter probe(options, CountedTexts::Outlive);
    return planRanges(total, ranges, [&](std::size_t i, std::vector<std::string_view>& texts) {
        TotalsCounter::Ahead found;
        probe.lookAhead(store, rowAt(i), found);
        if (found.dateHashed) texts.push_back(found.date);
        if (found.speciesHashed) texts.push_back(found.species);
    });
}

// The same count in ranges on the plan's threads, each range its own
// counter merged in row order; each range finds its own rows of the period
// first, as the count in order does, its passed-over rows told as counted.
template <class RowAt>
std::optional<CatchTotals> countInRanges(const CatchStore& store, std::size_t total, const RowAt& rowAt,
                                         const TotalsOptions& options, const RangePlan& plan,
                                         const CountProgress* progress) {
    TotalsOptions inRange = options;
    inRange.period = {};
    std::vector<std::optional<TotalsCounter>> counters(plan.count);
    const bool whole = countRanges(
        total, plan,
        [&](std::size_t range, std::size_t from, std::size_t to, RangeTicker& ticker) {
            TotalsCounter& counter = counters[range].emplace(inRange, CountedTexts::Outlive);
            const auto after = [&ticker](std::size_t start, std::size_t end) { return ticker.counted(end - start); };
            // The first range's counter takes the others' days and species: room for all of them at once.
            if (options.period.wholeLog()) {
                countInto(counter, store, from, to, range == 0 ? total : to, rowAt, after);
                return;
            }
            PeriodOfRows inPeriod(store, options.period);
            std::vector<std::uint32_t> kept;
            for (std::size_t start = from; start < to; start += kBlock) {
                const std::size_t end = std::min(to, start + kBlock);
                const std::size_t before = kept.size();
                for (std::size_t i = start; i < end; ++i) {
                    const std::size_t row = rowAt(i);
                    if (inPeriod.contains(row, store.keys(row))) kept.push_back(static_cast<std::uint32_t>(row));
                }
                if (!ticker.counted(end - start - (kept.size() - before))) return;
            }
            countInto(counter, store, 0, kept.size(), range == 0 ? total : kept.size(),
                      [&kept](std::size_t i) { return std::size_t{kept[i]}; }, after);
        },
        progress);
    if (!whole) return std::nullopt;
    TotalsCounter& first = *counters[0];
    for (std::size_t range = 1; range < counters.size(); ++range) {
        first.merge(*counters[range]);
        counters[range].reset();
    }
    return first.takeTotals();
}

}  // namespace

namespace {

// The totals of the rows rowAt(0 .. total - 1), in ranges where the plan
// finds them worth it, otherwise in order; rows outside the period are
// passed over first.
template <class RowAt>
std::optional<CatchTotals> totalsOf(const CatchStore& store, std::size_t total, const RowAt& rowAt,
                                    const TotalsOptions& options, const CountProgress& progress,
                                    const RangeOptions& ranges) {
    if (const RangePlan plan = planFor(store, total, rowAt, options, ranges); plan.count > 1) {
        return countInRanges(store, total, rowAt, options, plan, progress ? &progress : nullptr);
    }
    if (!options.period.wholeLog()) {
        const auto kept = rowsInPeriod(store, total, rowAt, options.period);
        TotalsOptions inKept = options;
        inKept.period = {};
        return catchTotals(store, kept, inKept, progress, ranges);
    }
    return countRows(store, total, rowAt, options, progress ? &progress : nullptr);
}

}  // namespace

std::optional<CatchTotals> catchTotals(const CatchStore& store, const TotalsOptions& options,
                                       const CountProgress& progress, const RangeOptions& ranges) {
    return totalsOf(store, store.rowCount(), [](std::size_t i) { return i; }, options, progress, ranges);
}

std::optional<CatchTotals> catchTotals(const CatchStore& store, std::span<const std::uint32_t> rows,
                                       const TotalsOptions& options, const CountProgress& progress,
                                       const RangeOptions& ranges) {
    return totalsOf(
        store, rows.size(), [rows](std::size_t i) { return std::size_t{rows[i]}; }, options, progress, ranges);
}

CatchTotals catchTotals(const CatchStore& store, const TotalsOptions& options) {
    return *catchTotals(store, options, CountProgress{});
}

CatchTotals catchTotals(const CatchStore& store, std::span<const std::uint32_t> rows, const TotalsOptions& options) {
    return *catchTotals(store, rows, options, CountProgress{});
}

std::vector<std::string> dayTotalsFields(const TotalsRow& row) {
    return {std::string(row.key),
            intToText(static_cast<std::int64_t>(row.catches)),
            row.weight.text(),
            intToText(row.average()),
            std::string(row.heaviestSpecies),
            intToText(row.heaviest)};
}

std::vector<std::string> speciesTotalsFields(const TotalsRow& row) {
    return {std::string(row.key), intToText(static_cast<std::int64_t>(row.catches)), row.weight.text(), intToText(row.average()),
            intToText(row.heaviest)};
}

std::vector<std::string> dayTotalsLines(const TotalsRows& rows) {
    std::vector<std::string> lines;
    lines.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) lines.push_back(joined(dayTotalsFields(rows[i])));
    return lines;
}

std::vector<std::string> speciesTotalsLines(const TotalsRows& rows) {
    std::vector<std::string> lines;
    lines.reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) lines.push_back(joined(speciesTotalsFields(rows[i])));
    return lines;
}

namespace {

void appendNumber(std::string& out, std::int64_t value) {
    char digits[24];
    char* end = digits + sizeof digits;
    char* at = end;
    // From the negative side, which holds the smallest value too.
    std::int64_t rest = value < 0 ? value : -value;
    do {
        *--at = static_cast<char>('0' - rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (value < 0) *--at = '-';
    out.append(at, end);
}

void appendSums(std::string& out, const TotalsRow& row) {
    out += row.key;
    out += '\t';
    appendNumber(out, static_cast<std::int64_t>(row.catches));
    out += '\t';
    out += row.weight.text();
    out += '\t';
    appendNumber(out, row.average());
    out += '\t';
}

}  // namespace

void appendDayTotalsLine(std::string& out, const TotalsRow& row) {
    appendSums(out, row);
    out += row.heaviestSpecies;
    out += '\t';
    appendNumber(out, row.heaviest);
    out += '\n';
}

void appendSpeciesTotalsLine(std::string& out, const TotalsRow& row) {
    appendSums(out, row);
    appendNumber(out, row.heaviest);
    out += '\n';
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

void TotalsCounter::merge(TotalsCounter& later) {
    countAllWaiting();
    later.countAllWaiting();
    // With nothing waiting, no text points into the counter's own room, so it moves whole.
    if (all_.catches == 0 && days_.size() == 0 && kindNames_.empty() && heaviestNames_.empty() &&
        dayOfNumber_.empty()) {
        *this = std::move(later);
        later = TotalsCounter(options_, copied_ ? CountedTexts::Copied : CountedTexts::Outlive);
        return;
    }
    // Later's species slots, or without species its heaviest catches' names, as this counter numbers them.
    std::vector<std::uint32_t> names;
    // A later part whose names or dates never repeat has millions of them,
    // each looked up here by its text: hashed some ahead, so that the slot
    // it is looked for in comes from memory meanwhile, as a count does.
    static constexpr std::size_t kAhead = 16;
    std::array<std::uint32_t, kAhead> hashes{};
    const auto lookUpAll = [&hashes](std::size_t count, const auto& textOf, const auto& slotOf, const auto& take) {
        const auto hashed = [&](std::size_t i) {
            const std::uint32_t hash = keyedTextHash(textOf(i));
            if (const void* slot = slotOf(hash)) __builtin_prefetch(slot);
            return hash;
        };
        for (std::size_t i = 0; i < std::min(count, kAhead); ++i) hashes[i] = hashed(i);
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t hash = hashes[i % kAhead];
            if (i + kAhead < count) hashes[i % kAhead] = hashed(i + kAhead);
            take(i, hash);
        }
    };
    if (speciesCounted_) {
        names.reserve(later.kindNames_.size());
        // A name later found in no list is in none here either.
        lookUpAll(
            later.kindNames_.size(), [&later](std::size_t k) { return later.kindNames_[k]; },
            [this](std::uint32_t hash) { return kindNumbers_.slotOf(hash); },
            [&](std::size_t k, std::uint32_t hash) {
                names.push_back(speciesSlot(later.kindNames_[k], hash, later.kindLists_[k] < 0));
            });
    } else {
        names.reserve(later.heaviestNames_.size());
        for (const std::string_view name : later.heaviestNames_) {
            names.push_back(static_cast<std::uint32_t>(heaviestNames_.size()));
            heaviestNames_.push_back(copied_ ? kindTexts_.keep(name) : name);
        }
    }
    // As add would have summed the later catches: the heaviest stays the first of its weight.
    const auto sumInto = [&names](Sum& into, const Sum& from) {
        if (from.catches == 0) return;
        if (into.catches == 0 || from.heaviest > into.heaviest) {
            into.heaviest = from.heaviest;
            into.heaviestName = names[from.heaviestName];
        }
        into.catches += from.catches;
        const std::uint64_t before = into.weightLow;
        into.weightLow += from.weightLow;
        into.weightHigh += from.weightHigh + (into.weightLow < before ? 1 : 0);
    };
    sumInto(all_, later.all_);
    lookUpAll(
        later.daySums_.size(), [&later](std::size_t day) { return later.days_.text(static_cast<std::uint32_t>(day)); },
        [this](std::uint32_t hash) { return days_.slotOf(hash); },
        [&](std::size_t day, std::uint32_t hash) {
            const std::uint32_t slot = daySlot(later.days_.text(static_cast<std::uint32_t>(day)), hash);
            sumInto(daySums_[slot], later.daySums_[day]);
        });
    for (std::size_t kind = 0; kind < later.speciesSums_.size(); ++kind) {
        sumInto(speciesSums_[names[kind]], later.speciesSums_[kind]);
    }
}

}  // namespace kl

#pragma once

// The few bytes a query, a chart or a tally compares of a catch, made from
// the catch's line alone: the store keeps them for every row it holds, and a
// reader that streams a log makes them for each line it reads, so both run
// the same query, chart and tally code over them.

#include "catch_parse.h"
#include "int_text.h"

#include <cstdint>
#include <string_view>

namespace kl {

// The eight fields of a catch, in the order the log writes them.
enum class Field : int { FishName = 0, Weight, Bait, Base, Location, Date, Time, Depth };
inline constexpr int kFieldCount = 8;

// A value that does not fit its few bits says so, and the reader turns to
// the row's text.
struct RowKeys {
    std::uint8_t species;   // position in speciesList(), or kNoEntry
    std::uint8_t bait;      // position in baitList(), or kNoEntry
    std::uint8_t base;      // position in baseList(), or kNoEntry
    std::uint8_t location;  // position of the entry whose locationName it is, or kNoEntry
    std::int8_t hour;       // of catchHourText(time), or kNotNumber / kOutside
    std::uint8_t weightHigh;
    std::uint16_t weightLow;
    std::int16_t depth;     // or kNotNumber16 / kOutside16
    // The date's number in the store that holds the row (CatchStore::dayText),
    // or kNoDay: a date has no list, so a line read alone has no number.
    std::uint16_t day;

    static constexpr std::uint8_t kNoEntry = 0xFF;
    static constexpr std::int8_t kNotNumber = -128;
    static constexpr std::int8_t kOutside = -127;
    static constexpr std::int16_t kNotNumber16 = -32768;
    static constexpr std::int16_t kOutside16 = -32767;
    static constexpr std::uint16_t kNoDay = 0xFFFF;
    // The weight's keys: this when the weight does not fit their 24 bits.
    static constexpr std::int32_t kWeightOutside = -(std::int32_t{1} << 23);

    // The weight as kept, or kWeightOutside.
    std::int32_t heldWeight() const { return static_cast<std::int8_t>(weightHigh) * 65536 + weightLow; }
    // Whether the hour and the depth are held as numbers; otherwise their
    // texts tell (see SelectionQuery).
    bool holdsHourAndDepth() const {
        return hour != kNotNumber && hour != kOutside && depth != kNotNumber16 && depth != kOutside16;
    }
};
static_assert(sizeof(RowKeys) == 12);

// The whole hour of a catch time: the number before its first "-". A time
// without "-" gives the empty text, which converts to nothing.
inline std::string_view catchHourText(std::string_view time) {
    // A time is a few bytes: a plain loop, where find() would call memchr on
    // every row a query reads.
    for (std::size_t at = 0; at < time.size(); ++at) {
        if (time[at] == '-') return time.substr(0, at);
    }
    return {};
}

// The list position RowKeys keeps of a list field's text (the species, the
// bait, the base, or the location's name), or RowKeys::kNoEntry.
std::uint8_t listPosition(Field field, std::string_view text);

// The keys of a line with the weight it converted to, the day left kNoDay.
// positionOf(field, text) gives listPosition(field, text), perhaps from a
// caller's own memory of the texts it has met: the store, which numbers its
// texts anyway, looks each one up once.
template <class PositionOf>
RowKeys rowKeys(const CatchLine& line, std::int32_t weight, PositionOf&& positionOf) {
    RowKeys keys{};
    const auto text = [&line](Field f) { return line.field(static_cast<int>(f)); };
    keys.species = positionOf(Field::FishName, text(Field::FishName));
    keys.bait = positionOf(Field::Bait, text(Field::Bait));
    keys.base = positionOf(Field::Base, text(Field::Base));
    keys.location = positionOf(Field::Location, text(Field::Location));
    std::int32_t number = 0;
    keys.hour = !readInt32(catchHourText(text(Field::Time)), number) ? RowKeys::kNotNumber
                : number >= -126 && number <= 127                    ? static_cast<std::int8_t>(number)
                                                                     : RowKeys::kOutside;
    keys.depth = !readInt32(text(Field::Depth), number) ? RowKeys::kNotNumber16
                 : number >= -32766 && number <= 32767  ? static_cast<std::int16_t>(number)
                                                        : RowKeys::kOutside16;
    const std::int32_t kept =
        weight > RowKeys::kWeightOutside && weight < -RowKeys::kWeightOutside ? weight : RowKeys::kWeightOutside;
    keys.weightHigh = static_cast<std::uint8_t>(static_cast<std::uint32_t>(kept) >> 16);
    keys.weightLow = static_cast<std::uint16_t>(static_cast<std::uint32_t>(kept) & 0xFFFF);
    keys.day = RowKeys::kNoDay;
    return keys;
}

inline RowKeys rowKeys(const CatchLine& line, std::int32_t weight) {
    return rowKeys(line, weight, [](Field f, std::string_view text) { return listPosition(f, text); });
}

// A line as a reader streams it, for the query, the charts and the tally:
// its keys, its weight and, where the keys cannot tell, its texts.
struct ReadRow {
    const CatchLine& line;
    RowKeys keys;
    std::int32_t weightValue;

    ReadRow(const CatchLine& read, std::int32_t weight) : line(read), keys(rowKeys(read, weight)), weightValue(weight) {}
    std::int32_t weight() const { return weightValue; }
    std::string_view field(Field f) const { return line.field(static_cast<int>(f)); }
};

}  // namespace kl

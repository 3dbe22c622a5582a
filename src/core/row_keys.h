#pragma once

// The few bytes a query, a chart or a tally compares of a catch, made from
// the catch's line alone: the store keeps them for every row it holds, and a
// reader that streams a log makes them for each line it reads, so both run
// the same query, chart and tally code over them.

#include "catch_parse.h"
#include "int_text.h"
#include "reference_lists.h"

#include <cstdint>
#include <span>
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
    // Whether an hour or a depth key is the number itself; otherwise the
    // text tells (see SelectionQuery).
    static bool holds(std::int8_t hourKey) { return hourKey != kNotNumber && hourKey != kOutside; }
    static bool holds(std::int16_t depthKey) { return depthKey != kNotNumber16 && depthKey != kOutside16; }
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
// bait, the base, or the location's name), or RowKeys::kNoEntry. Inline: a
// reader asks it of lines it does not keep.
inline std::uint8_t listPosition(Field field, std::string_view text) {
    int position = -1;
    switch (field) {
        case Field::FishName: position = speciesIndex(text); break;
        case Field::Bait: position = baitIndex(text); break;
        case Field::Base: position = baseIndex(text); break;
        case Field::Location: position = locationNameIndex(text); break;
        default: break;
    }
    return position < 0 ? RowKeys::kNoEntry : static_cast<std::uint8_t>(position);
}

// The key of a catch time's hour and of a depth text.
inline std::int8_t hourKey(std::string_view time) {
    std::int32_t number = 0;
    if (!readInt32(catchHourText(time), number)) return RowKeys::kNotNumber;
    return number >= -126 && number <= 127 ? static_cast<std::int8_t>(number) : RowKeys::kOutside;
}
inline std::int16_t depthKey(std::string_view depth) {
    std::int32_t number = 0;
    if (!readInt32(depth, number)) return RowKeys::kNotNumber16;
    return number >= -32766 && number <= 32767 ? static_cast<std::int16_t>(number) : RowKeys::kOutside16;
}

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
    keys.hour = hourKey(text(Field::Time));
    keys.depth = depthKey(text(Field::Depth));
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

// A list entry a query or a tally looks for: its position, as RowKeys keeps
// it, and the text found there. A row's key is that position exactly when
// its text is that text, as the position is the text's first in its list.
struct ListEntry {
    std::uint8_t position = RowKeys::kNoEntry;
    std::string_view text;
};
// text must outlive the entry.
inline ListEntry listEntry(Field field, std::string_view text) { return {listPosition(field, text), text}; }

// What a reader that streams a log remembers of the lines before: the list
// position each column's last text had. Logs run in sessions, on one bait at
// one place, so a text is often the one before it, and comparing with that
// entry is cheaper than looking the text up.
class PositionMemo {
public:
    PositionMemo();
    // Inline: a chart read from a file asks it of every line.
    KL_ALWAYS_INLINE std::uint8_t position(Field field, std::string_view text) {
        const auto f = static_cast<std::size_t>(field);
        // Compared with the list's own text, as the line's bytes are soon gone.
        if (last_[f] != RowKeys::kNoEntry && text == entries_[f][last_[f]]) return last_[f];
        last_[f] = listPosition(field, text);
        return last_[f];
    }

private:
    // By field: the last text's position, when it had one, and the texts
    // positions stand for (for the location, the entries' names).
    std::uint8_t last_[kFieldCount] = {RowKeys::kNoEntry, RowKeys::kNoEntry, RowKeys::kNoEntry, RowKeys::kNoEntry,
                                       RowKeys::kNoEntry, RowKeys::kNoEntry, RowKeys::kNoEntry, RowKeys::kNoEntry};
    const std::string_view* entries_[kFieldCount] = {};
};

// A line as a reader streams it, for the query, the charts and the tally,
// which ask a row for its keys as they need them (see StoreRow for a row of
// the store): each key is made as rowKeys makes it, only when asked, so a
// reader pays for the keys its question reads.
class ReadRow {
public:
    ReadRow(const CatchLine& line, std::int32_t weight, PositionMemo* memo = nullptr)
        : line_(line), weight_(weight), memo_(memo) {}

    std::int32_t weight() const { return weight_; }
    std::string_view field(Field f) const { return line_.field(static_cast<int>(f)); }
    std::int8_t hourKey() const { return kl::hourKey(field(Field::Time)); }
    std::int16_t depthKey() const { return kl::depthKey(field(Field::Depth)); }
    KL_ALWAYS_INLINE std::uint8_t position(Field f) const { return memo_ ? memo_->position(f, field(f)) : listPosition(f, field(f)); }
    // Whether position(f) is entry.position, which must be a list's: told
    // by the text, which needs no look-up.
    bool is(Field f, const ListEntry& entry) const { return field(f) == entry.text; }
    const CatchLine& line() const { return line_; }

private:
    const CatchLine& line_;
    std::int32_t weight_;
    PositionMemo* memo_;
};

}  // namespace kl

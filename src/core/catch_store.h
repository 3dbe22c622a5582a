#pragma once

#include "catch_parse.h"
#include "large_buffer.h"
#include "row_keys.h"
#include "text_dictionary.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kl {

// Every catch of a loaded log, held in about a third of the log's bytes (see
// the encoding below), or a little more than its bytes when its names do
// not repeat. Rows are held in fixed blocks and text in segments
// that are never moved, so adding lines never copies what is held and costs
// amortised constant time.
//
// After a load that stopped on a bad weight the name column is one entry
// longer than the others: it already holds the failing line's name.
class CatchStore {
public:
    CatchStore() = default;
    CatchStore(CatchStore&&) noexcept = default;
    CatchStore& operator=(CatchStore&&) noexcept = default;

    std::size_t rowCount() const { return rowCount_; }
    std::size_t columnSize(Field field) const {
        return rowCount() + (field == Field::FishName && pendingName_ ? 1 : 0);
    }
    bool empty() const { return rowCount() == 0 && !pendingName_; }

    // row must be below columnSize(field).
    std::string_view field(std::size_t row, Field field) const;
    std::int32_t weight(std::size_t row) const {
        return row < rowCount_ ? weight(row, keys(row)) : weightOfText(row);
    }
    // Appends the row's eight fields joined by colons, when the row keeps its
    // line as the log wrote it (every field ended at its colon, the weight
    // spelt as it prints), which is nearly always: its held text is then the
    // line with its repeated names to put back. False, with nothing
    // appended, otherwise. row must be below rowCount().
    bool appendWrittenLine(std::string& out, std::size_t row) const;
    // The most bytes writeLine writes: a held text is shorter than 255
    // bytes, and a name put back is at most a dictionary's longest.
    static constexpr std::size_t kMostWrittenLine = 255 + kFieldCount * TextDictionary::kMaxLength;
    // The same line written at out, which has room for kMostWrittenLine
    // bytes, for a save that makes ten million of them: the end of what was
    // written, or nullptr with nothing written.
    char* writeLine(char* out, std::size_t row) const;

    void clear();

    // Building. A line cut into its fields with its converted weight; its
    // bytes are copied, so they need not outlive the call. A line that is
    // not valid UTF-8, or whose cuts do not fit it, is refused with
    // std::invalid_argument and the store left as it was: the encoding
    // relies on both.
    void appendLine(const CatchLine& line, std::int32_t weight);
    void setPendingName(std::string_view name);
    // Forgets row and every row after it, and a pending name.
    void dropRowsFrom(std::size_t row);

    // Moves the rows of parts, each built alone from a later stretch of the
    // log, after this store's rows, in order: every row then reads back, and
    // keys and days compare, as if their lines had been appended here one by
    // one, and lines appended afterwards go on after the last part's. Only how
    // the texts are held differs: a part keeps the dictionaries it was built
    // with, so its rows are never rewritten. Only the last part may hold a
    // pending name. The rows' index is copied by copyEach(count, copy), which
    // calls copy(i) for every i below count, on whatever threads it likes,
    // and returns once all have run. The parts are left empty.
    using RunEach = std::function<void(std::size_t count, const std::function<void(std::size_t)>& work)>;
    void adopt(std::span<CatchStore> parts, const RunEach& copyEach);

    // What a query, a chart or a tally compares of a row: rowKeys of its
    // line, made once as the row is added, so that going over ten million
    // rows compares small numbers instead of finding and converting texts.
    // Only the day is the store's own: the date's number for dayText().
    using RowKeys = kl::RowKeys;
    static constexpr std::uint8_t kNoEntry = RowKeys::kNoEntry;
    static constexpr std::int8_t kNotNumber = RowKeys::kNotNumber;
    static constexpr std::int8_t kOutside = RowKeys::kOutside;
    static constexpr std::int16_t kNotNumber16 = RowKeys::kNotNumber16;
    static constexpr std::int16_t kOutside16 = RowKeys::kOutside16;
    static constexpr std::uint16_t kNoDay = RowKeys::kNoDay;
    static constexpr std::int32_t kWeightOutside = RowKeys::kWeightOutside;

    // row must be below rowCount().
    const RowKeys& keys(std::size_t row) const { return keyBlocks_[row >> kBlockShift][row & (kBlockRows - 1)]; }
    // The same, given the row's keys. Inline: a query reads the weight of
    // every row it selects.
    std::int32_t weight(std::size_t row, const RowKeys& at) const {
        const std::int32_t held = at.heldWeight();
        return held != kWeightOutside ? held : weightOfText(row);
    }
    // The keys of row and of the rows after it that are held beside it, for
    // a loop over many rows; row must be below rowCount().
    std::span<const RowKeys> keysFrom(std::size_t row) const {
        const std::size_t end = std::min(rowCount_, ((row >> kBlockShift) + 1) << kBlockShift);
        return {&keys(row), end - row};
    }
    std::string_view dayText(std::uint16_t day) const { return days_.text(day); }

    // Bytes held for the log's text and for the row index, for benchmarks.
    std::size_t textBytes() const;
    std::size_t indexBytes() const;

private:
    // The loader checks UTF-8 a block of lines at a time and cuts the lines
    // itself, so its lines come in without a second look.
    friend struct StoreFiller;
    void appendParsedLine(const CatchLine& line, std::int32_t weight);

    // The encoding. A row's text is its log line without the line end, laid
    // down in a segment, with two in-band marks:
    // - a field of at least kReferenceFrom bytes that the log repeats (a
    //   species, a bait, a place, a date; never the weight) is held as
    //   kReference bytes: kReferenceMark, then its number in that column's
    //   dictionary, low byte first. Held text is otherwise the line's valid
    //   UTF-8, where the byte kReferenceMark never occurs, so a field that
    //   begins with it is a reference and nothing else;
    // - RowIndex::length == kLongRow means the row's held text is kLongRow
    //   bytes or longer, or its weight is spelt otherwise than the number
    //   prints ("0042" shows 42): its length and cuts are in longRows_, in
    //   row order, instead, and RowIndex::cut is unused.
    // In a LongRow, weightLength == 0 means the weight shows as held;
    // otherwise weightText holds the number as it prints.
    // checkRow states these rules as checks, run on every row added in a
    // build with assertions.
    struct RowIndex {
        std::uint32_t offset;          // of the line in its segment
        std::uint8_t cut[kCutCount];   // as CatchLine::cut, of the held text
        std::uint8_t length;           // of the held text, or kLongRow
    };
    static_assert(sizeof(RowIndex) == 12);
    static constexpr std::uint8_t kLongRow = 0xFF;
    struct LongRow {
        std::size_t row;
        std::uint32_t length;
        std::array<std::uint32_t, kCutCount> cut;
        std::uint8_t weightLength;
        char weightText[11];
    };
    static constexpr char kReferenceMark = static_cast<char>(0xFF);
    static constexpr std::size_t kReference = 3;
    // Shorter texts cost no more in the row than a reference would.
    static constexpr std::size_t kReferenceFrom = 6;
    struct NameSet;
    struct Segment {
        LargeBytes data;
        std::size_t size = 0;
        std::size_t capacity = 0;
        std::size_t firstRow = 0;
        NameSet* names = nullptr;  // the dictionaries its references are numbers of
    };
    // Offsets are 32-bit, so no segment is larger.
    static constexpr std::size_t kSegmentLimit = 0xFFFFFFFFu;
    static constexpr std::size_t kBlockShift = 16;
    static constexpr std::size_t kBlockRows = std::size_t{1} << kBlockShift;

    std::int32_t weightOfText(std::size_t row) const;
    const RowIndex& index(std::size_t row) const { return blocks_[row >> kBlockShift][row & (kBlockRows - 1)]; }
    const Segment& segmentOf(std::size_t row) const;
    const LongRow* longRow(std::size_t row) const;
    RowIndex& pushIndex();
    char* textRoom(std::size_t bytes);
    // Indexes a row whose text, cut as held, starts at offset in the last segment.
    void record(const CatchLine& held, std::size_t offset, std::int32_t weight, bool plain, const RowKeys& keys);
    // A list column's position of text, as RowKeys keeps it; id is the
    // text's number in the column's dictionary of names, or -1.
    std::uint8_t positionOf(NameSet& names, int f, std::string_view text, int id);
    // The day number of a date text; id as for positionOf.
    std::uint16_t dayOf(NameSet& names, std::string_view text, int id);
#ifndef NDEBUG
    void checkRow(std::size_t row) const;
#endif

    std::vector<Segment> segments_;
    std::vector<std::unique_ptr<RowIndex[]>> blocks_;
    std::vector<std::unique_ptr<RowKeys[]>> keyBlocks_;  // alongside blocks_
    static constexpr std::uint16_t kUnknownPosition = 0xFFFF;
    TextDictionary days_;  // every date text, numbered for RowKeys::day
    std::vector<LongRow> longRows_;  // by row
    // A column's names, and whether they repeat enough to be worth a
    // dictionary. A log whose names never repeat would otherwise pay a hash
    // and a table miss for every field, and fill the dictionary with texts
    // no other row shares; once a round of look-ups finds fewer than a
    // quarter of its texts held already, the column's later texts stay in
    // their rows. The round is short, so such a log's dictionaries stay
    // small; a quarter, not more, because a first round meets every name
    // for the first time: a column of four thousand dates, each on hundreds
    // of rows, finds little over a third of them in its first 4,096.
    struct NameColumn {
        TextDictionary names;
        std::uint32_t looked = 0;  // in this round
        std::uint32_t found = 0;
        bool repeats = true;
    };
    static constexpr std::uint32_t kRound = 4096;
    // The dictionaries of the rows of one or more segments: a store built
    // in order has one, and a part joined to it brings its own.
    struct NameSet {
        std::array<NameColumn, kFieldCount> columns;  // the weight's stays empty
        // By a column's dictionary number: the text's list position, or
        // kUnknownPosition; for the date, its day number, or kNoDay.
        std::array<std::vector<std::uint16_t>, kFieldCount> positions;
    };
    // For a column that still repeats: the text's number in the column's
    // dictionary, or -1 when the row keeps the text itself. A plain number,
    // as a returned optional is put together in memory and read back whole.
    int reference(NameSet& names, int f, std::string_view text);
    std::string_view referenced(const Segment& segment, int f, std::string_view reference) const;

    // Never moved, as segments point at them.
    std::vector<std::unique_ptr<NameSet>> nameSets_;
    std::size_t rowCount_ = 0;
    std::optional<std::string> pendingName_;
};

// A row of the store for the query, the charts and the tally, as ReadRow is
// a line read: its keys as the store keeps them, its weight and, where the
// keys cannot tell, its texts.
struct StoreRow {
    const CatchStore& store;
    std::size_t row;  // below store.rowCount()
    const RowKeys& keys;

    std::int32_t weight() const { return store.weight(row, keys); }
    std::string_view field(Field f) const { return store.field(row, f); }
    std::int8_t hourKey() const { return keys.hour; }
    std::int16_t depthKey() const { return keys.depth; }
    // f is one of the four list fields.
    std::uint8_t position(Field f) const {
        return f == Field::FishName ? keys.species : f == Field::Bait ? keys.bait : f == Field::Base ? keys.base
                                                                                                     : keys.location;
    }
    bool is(Field f, const ListEntry& entry) const { return position(f) == entry.position; }
};

}  // namespace kl

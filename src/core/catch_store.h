#pragma once

#include "catch_parse.h"
#include "large_buffer.h"
#include "text_dictionary.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kl {

// The eight fields of a catch, in the order the log writes them.
enum class Field : int { FishName = 0, Weight, Bait, Base, Location, Date, Time, Depth };
inline constexpr int kFieldCount = 8;

// One catch as eight texts in log order; the weight is its plain decimal text.
using CatchRow = std::array<std::string, kFieldCount>;

// Every catch of a loaded log. Each row is 12 bytes: where its text starts
// in its segment and where its seven colons cut it, one byte each. The text
// is the line's own, except that a name the log repeats (a species, a bait,
// a place, a date) stands as three bytes, 0xFF and its number in that
// column's dictionary: held text is valid UTF-8, where 0xFF never occurs.
// A real log's text shrinks to a third that way. Rows whose text is 255
// bytes or longer and weights the table shows otherwise than the log spells
// them ("0042" shows 42) keep their cuts in a side list instead. Rows are held
// in fixed blocks and text in segments that are never moved, so adding lines
// never copies what is held and costs amortised constant time.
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
    std::int32_t weight(std::size_t row) const;
    CatchRow row(std::size_t row) const;

    void clear();

    // Building. A line cut into its fields with its converted weight; its
    // bytes are copied, so they need not outlive the call. A line that is
    // not valid UTF-8, or whose cuts do not fit it, is refused with
    // std::invalid_argument and the store left as it was: the held text
    // marks a repeated name with 0xFF, a byte UTF-8 never has.
    void appendLine(const CatchLine& line, std::int32_t weight);
    void setPendingName(std::string_view name);
    // Forgets row and every row after it, and a pending name.
    void dropRowsFrom(std::size_t row);

    // Bytes held for the log's text and for the row index, for benchmarks.
    std::size_t textBytes() const;
    std::size_t indexBytes() const;

private:
    // The loader checks UTF-8 a block of lines at a time and cuts the lines
    // itself, so its lines come in without a second look.
    friend struct StoreFiller;
    void appendParsedLine(const CatchLine& line, std::int32_t weight);

    struct RowIndex {
        std::uint32_t offset;          // of the line in its segment
        std::uint8_t cut[kCutCount];   // as CatchLine::cut
        std::uint8_t length;           // kLongRow: see longRows_
    };
    static_assert(sizeof(RowIndex) == 12);
    static constexpr std::uint8_t kLongRow = 0xFF;
    struct LongRow {
        std::size_t row;
        std::uint32_t length;
        std::array<std::uint32_t, kCutCount> cut;
        std::uint8_t weightLength;  // 0: the weight shows as the log spells it
        char weightText[11];
    };
    struct Segment {
        LargeBytes data;
        std::size_t size = 0;
        std::size_t capacity = 0;
        std::size_t firstRow = 0;
    };
    // Offsets are 32-bit, so no segment is larger.
    static constexpr std::size_t kSegmentLimit = 0xFFFFFFFFu;
    static constexpr std::size_t kBlockShift = 16;
    static constexpr std::size_t kBlockRows = std::size_t{1} << kBlockShift;

    const RowIndex& index(std::size_t row) const { return blocks_[row >> kBlockShift][row & (kBlockRows - 1)]; }
    const Segment& segmentOf(std::size_t row) const;
    const LongRow* longRow(std::size_t row) const;
    RowIndex& pushIndex();
    char* textRoom(std::size_t bytes);
    // Indexes a row whose text, cut as held, starts at offset in the last segment.
    void record(const CatchLine& held, std::size_t offset, std::int32_t weight);

    std::vector<Segment> segments_;
    std::vector<std::unique_ptr<RowIndex[]>> blocks_;
    std::vector<LongRow> longRows_;  // by row
    std::array<TextDictionary, kFieldCount> names_;  // the weight's stays empty
    std::size_t rowCount_ = 0;
    std::optional<std::string> pendingName_;
};

}  // namespace kl

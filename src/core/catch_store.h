#pragma once

#include "catch_parse.h"
#include "large_buffer.h"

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

// Every catch of a loaded log. The log's bytes stay in a few large buffers
// (segments) and each row is 12 bytes: where its line starts in its segment
// and where its seven colons cut it, one byte each. Lines longer than 254
// bytes and weights the table shows otherwise than the log spells them
// ("0042" shows 42) keep their cuts in a side list instead. Rows are held in
// fixed blocks and the last segment grows by doubling, so appending lines
// never copies the rows already held and costs amortised constant time.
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

    // Building. A segment holds whole lines; the reader fills the free room
    // of the last one and then hands the lines it holds to a StoreSink.
    // Room for at least bytes more at the end of the last segment, which
    // grows by doubling; a partial line at its end (its last keep bytes)
    // moves along when a new segment has to be begun.
    char* reserveBytes(std::size_t bytes, std::size_t keep = 0);
    // A new segment of exactly capacity bytes (a file of known size), the
    // last keep bytes of the previous one moved to its front.
    char* beginSegment(std::size_t capacity, std::size_t keep = 0);
    // Free bytes at the end of the last segment, and where they begin.
    std::size_t roomBytes() const;
    char* room();
    // A whole mapped file as a segment, never written to.
    void adoptMapping(std::shared_ptr<const char> bytes, std::size_t size);
    // Forgets the last bytes held (a partial line that waits for its end).
    void dropBytes(std::size_t bytes);
    // The first bytes of the first segment and the last of the last.
    std::string_view headBytes(std::size_t most) const;
    // Marks bytes written into the room reserveBytes gave as held.
    void commitBytes(std::size_t bytes);
    // The last segment's held bytes from offset on.
    std::string_view tailBytes(std::size_t offset) const;
    std::size_t tailSize() const;
    // Rows of lines inside the last segment.
    void appendLine(const CatchLine& line, std::int32_t weight);
    void setPendingName(std::string_view name);

    // Convenience for tests and small tools: appends a row from owned texts.
    void appendOwnedRow(const CatchRow& row, std::int32_t weight);

    // Bytes held for the log's text (mapped files not counted) and for the
    // row index, for benchmarks.
    std::size_t textBytes() const;
    std::size_t indexBytes() const;

private:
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
        bool growable = false;
        std::shared_ptr<const char> mapped;  // a file's pages instead of data
        const char* bytes() const { return mapped ? mapped.get() : data.get(); }
    };
    // Offsets are 32-bit, so no segment is larger.
    static constexpr std::size_t kSegmentLimit = 0xFFFFFFFFu;
    static constexpr std::size_t kGrowableLimit = std::size_t{1} << 30;
    static constexpr std::size_t kBlockShift = 16;
    static constexpr std::size_t kBlockRows = std::size_t{1} << kBlockShift;

    const RowIndex& index(std::size_t row) const { return blocks_[row >> kBlockShift][row & (kBlockRows - 1)]; }
    const Segment& segmentOf(std::size_t row) const;
    const LongRow* longRow(std::size_t row) const;
    RowIndex& pushIndex();
    char* newSegment(std::size_t capacity, std::size_t keep, bool growable);

    std::vector<Segment> segments_;
    std::vector<std::unique_ptr<RowIndex[]>> blocks_;
    std::vector<LongRow> longRows_;  // by row
    std::size_t rowCount_ = 0;
    std::optional<std::string> pendingName_;
};

}  // namespace kl

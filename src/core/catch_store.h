#pragma once

#include "file_io.h"

#include <array>
#include <cstddef>
#include <cstdint>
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

// Every catch of a loaded log. The log's bytes stay in one buffer and each
// field is an offset and a length into it, so a million catches cost one copy
// of the file plus a few bytes per field instead of a heap string per field.
//
// After a load that stopped on a bad weight the name column is one entry
// longer than the others: it already holds the failing line's name.
class CatchStore {
public:
    std::size_t rowCount() const { return weights_.size(); }
    std::size_t columnSize(Field field) const {
        return rowCount() + (field == Field::FishName && pendingName_ ? 1 : 0);
    }
    bool empty() const { return rowCount() == 0 && !pendingName_; }

    // row must be below columnSize(field).
    std::string_view field(std::size_t row, Field field) const;
    std::int32_t weight(std::size_t row) const { return weights_[row]; }
    CatchRow row(std::size_t row) const;

    void clear();

    // Building, used by the reader and by tests.
    void setBuffer(FileBytes bytes);
    std::string_view buffer() const { return bytes_.view(); }
    // Each view must lie inside buffer(), except the weight text, which is
    // stored as the plain decimal text of weight.
    void appendRow(const std::array<std::string_view, kFieldCount>& fields, std::int32_t weight);
    void setPendingName(std::string_view name);
    // The same for a name that lies outside buffer(); the store keeps a copy.
    void setPendingOwnedName(std::string_view name);
    void reserveRows(std::size_t rows);
    // Convenience for tests and small tools: appends a row from owned texts.
    void appendOwnedRow(const CatchRow& row, std::int32_t weight);

private:
    struct Span {
        std::uint32_t offset;
        std::uint32_t length;  // top bit set: the text lives in extra_
    };
    static constexpr std::uint32_t kExtraBit = 0x80000000u;

    Span spanOf(std::string_view text) const;
    Span extraSpan(std::string_view text);
    std::string_view view(Span span) const;

    FileBytes bytes_;
    std::string extra_;  // weight texts that the log did not write in plain form
    std::vector<Span, LargeAllocator<Span>> spans_;  // kFieldCount per row
    std::vector<std::int32_t, LargeAllocator<std::int32_t>> weights_;
    std::optional<Span> pendingName_;
};

}  // namespace kl

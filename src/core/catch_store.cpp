#include "catch_store.h"

#include "errors.h"
#include "int_text.h"

#include <algorithm>
#include <cstring>

namespace kl {
namespace {

// True when text, which already converted to a number, is written the way
// the number prints: no blanks, no plus, no leading zeros, no "-0".
bool isPlainNumber(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    if (text.empty() || text.front() < '0' || text.front() > '9') return false;
    return text.front() != '0' || (text.size() == 1 && !negative);
}

std::string_view fieldOf(const char* text, std::size_t length, const std::uint32_t* cut, int f) {
    const std::size_t start = f == 0 ? 0 : cut[f - 1];
    if (f == kCutCount) return {text + start, length - start};
    const std::size_t after = cut[f];
    return after == start ? std::string_view{} : std::string_view{text + start, after - 1 - start};
}

}  // namespace

const CatchStore::Segment& CatchStore::segmentOf(std::size_t row) const {
    if (segments_.size() == 1) return segments_.front();
    const auto after = std::upper_bound(segments_.begin(), segments_.end(), row,
                                        [](std::size_t r, const Segment& s) { return r < s.firstRow; });
    return *(after - 1);
}

const CatchStore::LongRow* CatchStore::longRow(std::size_t row) const {
    const auto it = std::lower_bound(longRows_.begin(), longRows_.end(), row,
                                     [](const LongRow& l, std::size_t r) { return l.row < r; });
    return it != longRows_.end() && it->row == row ? &*it : nullptr;
}

std::string_view CatchStore::field(std::size_t row, Field field) const {
    if (row == rowCount_ && field == Field::FishName && pendingName_) return *pendingName_;
    const RowIndex& at = index(row);
    const char* text = segmentOf(row).bytes() + at.offset;
    const int f = static_cast<int>(field);
    if (at.length != kLongRow) {
        const std::size_t start = f == 0 ? 0 : at.cut[f - 1];
        if (f == kCutCount) return {text + start, at.length - start};
        const std::size_t after = at.cut[f];
        return after == start ? std::string_view{} : std::string_view{text + start, after - 1 - start};
    }
    const LongRow& longer = *longRow(row);
    if (field == Field::Weight && longer.weightLength != 0) return {longer.weightText, longer.weightLength};
    return fieldOf(text, longer.length, longer.cut.data(), f);
}

std::int32_t CatchStore::weight(std::size_t row) const {
    // The shown text is the plain spelling of a number that converted.
    return parseInt32(field(row, Field::Weight)).value_or(0);
}

CatchRow CatchStore::row(std::size_t row) const {
    CatchRow result;
    for (int f = 0; f < kFieldCount; ++f) result[f] = std::string(field(row, static_cast<Field>(f)));
    return result;
}

void CatchStore::clear() { *this = CatchStore{}; }

char* CatchStore::newSegment(std::size_t capacity, std::size_t keep, bool growable) {
    if (capacity > kSegmentLimit) throw Error("Строка журнала улова длиннее 4 ГБ");
    Segment segment;
    segment.data = makeLargeBytes(capacity);
    segment.capacity = capacity;
    segment.firstRow = rowCount_;
    segment.growable = growable;
    if (keep > 0) {
        Segment& previous = segments_.back();
        std::memcpy(segment.data.get(), previous.bytes() + previous.size - keep, keep);
        previous.size -= keep;
        segment.size = keep;
    }
    segments_.push_back(std::move(segment));
    return segments_.back().data.get() + keep;
}

void CatchStore::adoptMapping(std::shared_ptr<const char> bytes, std::size_t size) {
    if (size > kSegmentLimit) throw Error("Журнал улова больше 4 ГБ не отображается в память");
    Segment segment;
    segment.mapped = std::move(bytes);
    segment.size = size;
    segment.capacity = size;
    segment.firstRow = rowCount_;
    segments_.push_back(std::move(segment));
}

char* CatchStore::beginSegment(std::size_t capacity, std::size_t keep) {
    return newSegment(std::max(capacity, keep), keep, false);
}

char* CatchStore::reserveBytes(std::size_t bytes, std::size_t keep) {
    if (!segments_.empty()) {
        Segment& last = segments_.back();
        if (last.capacity - last.size >= bytes) return last.data.get() + last.size;
        const std::size_t wanted = std::max(last.capacity * 2, last.size + bytes);
        if (last.growable && wanted <= kGrowableLimit) {
            LargeBytes larger = makeLargeBytes(wanted);
            std::memcpy(larger.get(), last.data.get(), last.size);
            last.data = std::move(larger);
            last.capacity = wanted;
            return last.data.get() + last.size;
        }
    }
    constexpr std::size_t kFirstGrowable = std::size_t{64} << 10;
    return newSegment(std::max(kFirstGrowable, bytes + keep), keep, true);
}

std::size_t CatchStore::roomBytes() const {
    return segments_.empty() ? 0 : segments_.back().capacity - segments_.back().size;
}

char* CatchStore::room() { return segments_.back().data.get() + segments_.back().size; }

void CatchStore::dropBytes(std::size_t bytes) {
    if (bytes > 0) segments_.back().size -= bytes;
}

std::string_view CatchStore::headBytes(std::size_t most) const {
    if (segments_.empty()) return {};
    const Segment& first = segments_.front();
    return std::string_view(first.bytes(), std::min(first.size, most));
}

void CatchStore::commitBytes(std::size_t bytes) { segments_.back().size += bytes; }

std::string_view CatchStore::tailBytes(std::size_t offset) const {
    if (segments_.empty()) return {};
    const Segment& last = segments_.back();
    return std::string_view(last.bytes(), last.size).substr(offset);
}

std::size_t CatchStore::tailSize() const { return segments_.empty() ? 0 : segments_.back().size; }

CatchStore::RowIndex& CatchStore::pushIndex() {
    if ((rowCount_ & (kBlockRows - 1)) == 0 && (rowCount_ >> kBlockShift) == blocks_.size()) {
        blocks_.push_back(std::make_unique_for_overwrite<RowIndex[]>(kBlockRows));
    }
    RowIndex& at = blocks_[rowCount_ >> kBlockShift][rowCount_ & (kBlockRows - 1)];
    ++rowCount_;
    return at;
}

void CatchStore::appendLine(const CatchLine& line, std::int32_t weight) {
    pendingName_.reset();
    const Segment& segment = segments_.back();
    const std::size_t row = rowCount_;
    RowIndex& at = pushIndex();
    at.offset = static_cast<std::uint32_t>(line.text - segment.bytes());
    const std::string_view weightText = line.field(1);
    const bool plain = isPlainNumber(weightText);
    if (line.length < kLongRow && plain) {
        for (int f = 0; f < kCutCount; ++f) at.cut[f] = static_cast<std::uint8_t>(line.cut[static_cast<std::size_t>(f)]);
        at.length = static_cast<std::uint8_t>(line.length);
        return;
    }
    at.length = kLongRow;
    LongRow longer{};
    longer.row = row;
    longer.length = static_cast<std::uint32_t>(line.length);
    for (int f = 0; f < kCutCount; ++f) longer.cut[f] = static_cast<std::uint32_t>(line.cut[static_cast<std::size_t>(f)]);
    if (!plain) {
        // The table shows the number, not the log's spelling of it ("0042" shows 42).
        const std::string text = intToText(weight);
        std::memcpy(longer.weightText, text.data(), text.size());
        longer.weightLength = static_cast<std::uint8_t>(text.size());
    }
    longRows_.push_back(longer);
}

void CatchStore::setPendingName(std::string_view name) { pendingName_ = std::string(name); }

void CatchStore::appendOwnedRow(const CatchRow& row, std::int32_t weight) {
    // The texts are joined as a line with the cuts set from their lengths,
    // so a text may hold a colon.
    std::string text;
    CatchLine line;
    for (int f = 0; f < kFieldCount; ++f) {
        if (f > 0) {
            text += ':';
            line.cut[static_cast<std::size_t>(f - 1)] = text.size();
        }
        text += f == static_cast<int>(Field::Weight) ? intToText(weight) : row[static_cast<std::size_t>(f)];
    }
    char* room = reserveBytes(text.size());
    std::memcpy(room, text.data(), text.size());
    commitBytes(text.size());
    line.text = room;
    line.length = text.size();
    appendLine(line, weight);
}

std::size_t CatchStore::textBytes() const {
    std::size_t bytes = 0;
    for (const Segment& segment : segments_) bytes += segment.mapped ? 0 : segment.capacity;
    return bytes;
}

std::size_t CatchStore::indexBytes() const {
    return blocks_.size() * kBlockRows * sizeof(RowIndex) + longRows_.capacity() * sizeof(LongRow);
}

}  // namespace kl

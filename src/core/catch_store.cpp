#include "catch_store.h"

#include "errors.h"
#include "int_text.h"
#include "reference_lists.h"
#include "text_codec.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <stdexcept>

namespace kl {
namespace {

std::uint16_t referenceId(std::string_view reference) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(reference[1]) |
                                      (static_cast<unsigned char>(reference[2]) << 8));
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
    const char* text = segmentOf(row).data.get() + at.offset;
    const int f = static_cast<int>(field);
    std::string_view held;
    if (at.length != kLongRow) {
        held = cutField(text, at.length, at.cut, f);
    } else {
        const LongRow& longer = *longRow(row);
        if (field == Field::Weight && longer.weightLength != 0) return {longer.weightText, longer.weightLength};
        held = cutField(text, longer.length, longer.cut.data(), f);
    }
    if (held.size() == kReference && held[0] == kReferenceMark) return referenced(segmentOf(row), f, held);
    return held;
}

std::string_view CatchStore::referenced(const Segment& segment, int f, std::string_view reference) const {
    return segment.names->columns[static_cast<std::size_t>(f)].names.text(referenceId(reference));
}

bool CatchStore::appendWrittenLine(std::string& out, std::size_t row) const {
    char line[kMostWrittenLine];
    const char* end = writeLine(line, row);
    if (!end) return false;
    out.append(line, static_cast<std::size_t>(end - line));
    return true;
}

char* CatchStore::writeLine(char* out, std::size_t row) const {
    const RowIndex& at = index(row);
    if (at.length == kLongRow || !everyFieldEnded(at.cut)) return nullptr;
    const Segment& segment = segmentOf(row);
    const char* text = segment.data.get() + at.offset;
    const auto put = [&out](const char* from, std::size_t bytes) {
        std::memcpy(out, from, bytes);
        out += bytes;
    };
    // Runs of the held text between references go out as they stand.
    std::size_t copied = 0;
    std::size_t start = 0;
    for (int f = 0; f < kFieldCount; ++f) {
        const std::size_t end = f == kCutCount ? at.length : at.cut[f] - 1u;
        if (end - start == kReference && text[start] == kReferenceMark) {
            put(text + copied, start - copied);
            const std::string_view name = referenced(segment, f, {text + start, kReference});
            put(name.data(), name.size());
            copied = end;
        }
        if (f < kCutCount) start = at.cut[f];
    }
    put(text + copied, at.length - copied);
    return out;
}

std::int32_t CatchStore::weightOfText(std::size_t row) const {
    // The shown text is the plain spelling of a number that converted.
    return parseInt32(field(row, Field::Weight)).value_or(0);
}

std::uint8_t CatchStore::positionOf(NameSet& names, int f, std::string_view text, int id) {
    const auto look = [f, text] { return listPosition(static_cast<Field>(f), text); };
    if (id < 0) return look();
    // A column that repeats names a few hundred texts: each is looked up once.
    std::vector<std::uint16_t>& known = names.positions[static_cast<std::size_t>(f)];
    const auto at = static_cast<std::size_t>(id);
    if (at >= known.size()) known.resize(at + 1, kUnknownPosition);
    if (known[at] == kUnknownPosition) known[at] = look();
    return static_cast<std::uint8_t>(known[at]);
}

void CatchStore::clear() { *this = CatchStore{}; }

char* CatchStore::textRoom(std::size_t bytes) {
    std::size_t previous = 0;
    if (!segments_.empty()) {
        const Segment& last = segments_.back();
        if (last.capacity - last.size >= bytes) return last.data.get() + last.size;
        previous = last.capacity;
    }
    // Each new segment twice the last, up to a size whose unused end costs
    // nothing: pages never written are never given memory.
    constexpr std::size_t kFirst = std::size_t{1} << 20;
    constexpr std::size_t kLargest = std::size_t{64} << 20;
    const std::size_t capacity = std::max(std::clamp(previous * 2, kFirst, kLargest), bytes);
    if (capacity > kSegmentLimit) throw Error("Строка журнала улова длиннее 4 ГБ");
    Segment segment;
    segment.data = makeLargeBytes(capacity);
    segment.capacity = capacity;
    segment.firstRow = rowCount_;
    // A new segment goes on with the names of the rows before it.
    if (segments_.empty()) {
        nameSets_.push_back(std::make_unique<NameSet>());
        segment.names = nameSets_.back().get();
    } else {
        segment.names = segments_.back().names;
    }
    segments_.push_back(std::move(segment));
    return segments_.back().data.get();
}

CatchStore::RowIndex& CatchStore::pushIndex() {
    if ((rowCount_ & (kBlockRows - 1)) == 0 && (rowCount_ >> kBlockShift) == blocks_.size()) {
        blocks_.push_back(std::make_unique_for_overwrite<RowIndex[]>(kBlockRows));
        keyBlocks_.push_back(std::make_unique_for_overwrite<RowKeys[]>(kBlockRows));
    }
    RowIndex& at = blocks_[rowCount_ >> kBlockShift][rowCount_ & (kBlockRows - 1)];
    ++rowCount_;
    return at;
}

void CatchStore::appendLine(const CatchLine& line, std::int32_t weight) {
    if (line.length > 0 && line.text == nullptr) throw std::invalid_argument("a line without its text");
    std::size_t previous = 0;
    for (std::size_t cut : line.cut) {
        // A cut is just past a colon of the line, or where the previous one stood.
        if (cut < previous || cut > line.length || (cut > previous && line.text[cut - 1] != ':')) {
            throw std::invalid_argument("a line cut outside its text");
        }
        previous = cut;
    }
    if (!isValidUtf8(std::string_view(line.text, line.length))) {
        throw std::invalid_argument("a line that is not UTF-8");
    }
    appendParsedLine(line, weight);
}

void CatchStore::dropRowsFrom(std::size_t row) {
    pendingName_.reset();
    if (row >= rowCount_) return;
    // Text is laid down in row order, so the row's text begins what is dropped.
    const std::size_t offset = index(row).offset;
    const auto holder = static_cast<std::size_t>(&segmentOf(row) - segments_.data());
    segments_.resize(holder + 1);
    segments_.back().size = offset;
    while (!longRows_.empty() && longRows_.back().row >= row) longRows_.pop_back();
    // The index blocks stay: the next rows are written into them again.
    rowCount_ = row;
}

void CatchStore::adopt(std::span<CatchStore> parts, const RunEach& copyEach) {
    // Where each part's rows begin here, and its day numbers here: a day
    // keeps the number this store gives its text, as if its rows had come
    // in here. Days are numbered in the order they come, so numbering the
    // parts' days part after part keeps that order.
    std::vector<std::size_t> firstRow(parts.size());
    std::vector<std::vector<std::uint16_t>> dayNumbers(parts.size());
    std::size_t rows = rowCount_;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        const CatchStore& part = parts[p];
        assert(!part.pendingName_ || p + 1 == parts.size());
        firstRow[p] = rows;
        rows += part.rowCount_;
        std::vector<std::uint16_t>& numbers = dayNumbers[p];
        numbers.resize(part.days_.size());
        for (std::size_t d = 0; d < numbers.size(); ++d) {
            const auto day = days_.intern(part.days_.text(static_cast<std::uint16_t>(d)));
            numbers[d] = day ? *day : kNoDay;
        }
    }
    // The index of every row in one place, so that a row is found by its
    // number alone; the parts' blocks go as soon as they are copied.
    while (blocks_.size() << kBlockShift < rows) {
        blocks_.push_back(std::make_unique_for_overwrite<RowIndex[]>(kBlockRows));
        keyBlocks_.push_back(std::make_unique_for_overwrite<RowKeys[]>(kBlockRows));
    }
    copyEach(parts.size(), [&](std::size_t p) {
        CatchStore& part = parts[p];
        const std::vector<std::uint16_t>& numbers = dayNumbers[p];
        std::size_t to = firstRow[p];
        for (std::size_t from = 0; from < part.rowCount_;) {
            const std::size_t block = from >> kBlockShift;
            // A run that stays within one block here and one block there.
            const std::size_t run = std::min({kBlockRows - (from & (kBlockRows - 1)),
                                              kBlockRows - (to & (kBlockRows - 1)), part.rowCount_ - from});
            std::memcpy(&blocks_[to >> kBlockShift][to & (kBlockRows - 1)],
                        &part.blocks_[block][from & (kBlockRows - 1)], run * sizeof(RowIndex));
            const RowKeys* keys = &part.keyBlocks_[block][from & (kBlockRows - 1)];
            RowKeys* into = &keyBlocks_[to >> kBlockShift][to & (kBlockRows - 1)];
            for (std::size_t r = 0; r < run; ++r) {
                into[r] = keys[r];
                if (keys[r].day != kNoDay) into[r].day = numbers[keys[r].day];
            }
            from += run;
            to += run;
            if ((from & (kBlockRows - 1)) == 0 || from == part.rowCount_) {
                part.blocks_[block].reset();
                part.keyBlocks_[block].reset();
            }
        }
    });
    for (std::size_t p = 0; p < parts.size(); ++p) {
        CatchStore& part = parts[p];
        for (Segment& segment : part.segments_) {
            segment.firstRow += firstRow[p];
            segments_.push_back(std::move(segment));
        }
        for (LongRow& longer : part.longRows_) {
            longer.row += firstRow[p];
            longRows_.push_back(longer);
        }
        for (auto& names : part.nameSets_) {
            // A date's number, where the part found it by its dictionary, is now this store's.
            for (std::uint16_t& day : names->positions[static_cast<std::size_t>(Field::Date)]) {
                if (day != kNoDay) day = dayNumbers[p][day];
            }
            nameSets_.push_back(std::move(names));
        }
        if (part.rowCount_ > 0) pendingName_.reset();
        if (part.pendingName_) pendingName_ = std::move(part.pendingName_);
        part.clear();
    }
    rowCount_ = rows;
#ifndef NDEBUG
    for (std::size_t row = firstRow.empty() ? rows : firstRow.front(); row < rows; ++row) checkRow(row);
#endif
}

int CatchStore::reference(NameSet& names, int f, std::string_view text) {
    NameColumn& column = names.columns[static_cast<std::size_t>(f)];
    if (column.looked == kRound) {
        // A column given up stays so until the store is cleared: rows read
        // back the same either way, and a log that starts to repeat itself
        // after a long run of new names costs at most its own size.
        column.repeats = column.found >= kRound / 4;
        column.looked = 0;
        column.found = 0;
        if (!column.repeats) {
            // What rows hold already still reads back; nothing more is looked up.
            column.names.stopAdding();
            if (f == static_cast<int>(Field::Date)) days_.stopAdding();
            return -1;
        }
    }
    ++column.looked;
    const std::size_t held = column.names.size();
    const auto id = column.names.intern(text);
    if (!id) return -1;
    if (column.names.size() == held) ++column.found;
    return *id;
}

void CatchStore::appendParsedLine(const CatchLine& line, std::int32_t weight) {
    // A reference is never longer than the text it stands for, so the line's
    // length is room enough.
    char* out = textRoom(line.length);
    NameSet& names = *segments_.back().names;
    CatchLine held;
    held.text = out;
    // Each text's number in its column's dictionary, or -1.
    std::array<int, kFieldCount> ids;
    for (int f = 0; f < kFieldCount; ++f) {
        const std::string_view text = line.field(f);
        int& id = ids[static_cast<std::size_t>(f)];
        id = -1;
        // Asked here, not in reference(): a column given up costs one test.
        if (f != static_cast<int>(Field::Weight) && text.size() >= kReferenceFrom &&
            names.columns[static_cast<std::size_t>(f)].repeats) {
            id = reference(names, f, text);
        }
    }
    // The weight the row shows: the log's spelling of it when that is how
    // the number prints, as it nearly always is.
    const bool plain = isPlainNumber(line.field(static_cast<int>(Field::Weight)));
    const std::int32_t shown = plain ? parseInt32(line.field(static_cast<int>(Field::Weight))).value_or(0) : weight;
    // A numbered text's list position is looked up once for all its rows.
    RowKeys keys = rowKeys(line, shown, [this, &names, &ids](Field f, std::string_view text) {
        return positionOf(names, static_cast<int>(f), text, ids[static_cast<std::size_t>(f)]);
    });
    keys.day = dayOf(names, line.field(static_cast<int>(Field::Date)), ids[static_cast<std::size_t>(Field::Date)]);
    std::size_t at = 0;
    for (int f = 0; f < kFieldCount; ++f) {
        const std::string_view text = line.field(f);
        const int id = ids[static_cast<std::size_t>(f)];
        if (id >= 0) {
            out[at] = kReferenceMark;
            out[at + 1] = static_cast<char>(id & 0xFF);
            out[at + 2] = static_cast<char>(id >> 8);
            at += kReference;
        } else if (!text.empty()) {
            std::memcpy(out + at, text.data(), text.size());
            at += text.size();
        }
        if (f == kCutCount) break;
        // A colon the line had; a line short of colons leaves its last fields empty.
        const std::size_t start = line.fieldStart(f);
        if (line.cut[static_cast<std::size_t>(f)] > start) out[at++] = ':';
        held.cut[static_cast<std::size_t>(f)] = at;
    }
    held.length = at;
    Segment& segment = segments_.back();
    const std::size_t offset = segment.size;
    segment.size += at;
    record(held, offset, weight, plain, keys);
#ifndef NDEBUG
    checkRow(rowCount_ - 1);
#endif
}

std::uint16_t CatchStore::dayOf(NameSet& names, std::string_view text, int id) {
    const auto look = [this, text]() -> std::uint16_t {
        const auto day = days_.intern(text);
        return day ? *day : kNoDay;
    };
    if (id < 0) {
        // Dates that stopped repeating would fill the day numbers with
        // texts no other row shares, each at the cost of a look-up: such a
        // row has no day number, and a chart of days reads its text.
        if (!names.columns[static_cast<std::size_t>(Field::Date)].repeats) return kNoDay;
        return look();
    }
    // The column's dictionary already found the date: its day is looked up once.
    std::vector<std::uint16_t>& known = names.positions[static_cast<std::size_t>(Field::Date)];
    const auto at = static_cast<std::size_t>(id);
    if (at >= known.size()) known.resize(at + 1, kNoDay);
    if (known[at] == kNoDay) known[at] = look();
    return known[at];
}

void CatchStore::record(const CatchLine& held, std::size_t offset, std::int32_t weight, bool plain,
                        const RowKeys& keys) {
    pendingName_.reset();
    const std::size_t row = rowCount_;
    RowIndex& at = pushIndex();
    at.offset = static_cast<std::uint32_t>(offset);
    // The weight is never replaced by a reference, so the held text spells it
    // as the log does, and plain tells of it too.
    keyBlocks_[row >> kBlockShift][row & (kBlockRows - 1)] = keys;
    if (held.length < kLongRow && plain) {
        for (int f = 0; f < kCutCount; ++f) at.cut[f] = static_cast<std::uint8_t>(held.cut[static_cast<std::size_t>(f)]);
        at.length = static_cast<std::uint8_t>(held.length);
        return;
    }
    at.length = kLongRow;
    LongRow longer{};
    longer.row = row;
    longer.length = static_cast<std::uint32_t>(held.length);
    for (int f = 0; f < kCutCount; ++f) longer.cut[f] = static_cast<std::uint32_t>(held.cut[static_cast<std::size_t>(f)]);
    if (!plain) {
        // The table shows the number, not the log's spelling of it ("0042" shows 42).
        const std::string text = intToText(weight);
        std::memcpy(longer.weightText, text.data(), text.size());
        longer.weightLength = static_cast<std::uint8_t>(text.size());
    }
    longRows_.push_back(longer);
}

#ifndef NDEBUG
void CatchStore::checkRow(std::size_t row) const {
    const RowIndex& at = index(row);
    const Segment& segment = segmentOf(row);
    const LongRow* longer = at.length == kLongRow ? longRow(row) : nullptr;
    assert(at.length != kLongRow || longer != nullptr);
    // longRow() looks rows up by halving: the side list is in row order.
    assert(!longer || longer == longRows_.data() || (longer - 1)->row < row);
    const std::size_t length = longer ? longer->length : at.length;
    assert(at.offset + length <= segment.size);
    const char* text = segment.data.get() + at.offset;
    std::size_t previous = 0;
    for (int f = 0; f < kCutCount; ++f) {
        const std::size_t cut = longer ? longer->cut[static_cast<std::size_t>(f)] : at.cut[f];
        assert(cut >= previous && cut <= length);
        assert(cut == previous || text[cut - 1] == ':');
        previous = cut;
    }
    const auto fieldAt = [&](int f) {
        return longer ? cutField(text, length, longer->cut.data(), f) : cutField(text, length, at.cut, f);
    };
    for (int f = 0; f < kFieldCount; ++f) {
        const std::string_view held = fieldAt(f);
        const std::size_t mark = held.find(kReferenceMark);
        // The mark only ever opens a whole field, and never the weight's.
        assert(mark == std::string_view::npos ||
               (mark == 0 && held.size() == kReference && f != static_cast<int>(Field::Weight) &&
                referenceId(held) < segment.names->columns[static_cast<std::size_t>(f)].names.size()));
    }
    // The weight shows as the number prints, from the row or from the side list.
    const int weight = static_cast<int>(Field::Weight);
    if (longer && longer->weightLength != 0) {
        assert(longer->weightLength <= sizeof longer->weightText);
        assert(isPlainNumber({longer->weightText, longer->weightLength}));
    } else {
        assert(isPlainNumber(fieldAt(weight)));
    }
}
#endif

void CatchStore::setPendingName(std::string_view name) { pendingName_ = std::string(name); }

std::size_t CatchStore::textBytes() const {
    // The written part of a segment: the rest was never touched and holds no memory.
    std::size_t bytes = 0;
    for (const Segment& segment : segments_) bytes += segment.size;
    for (const auto& names : nameSets_) {
        for (const NameColumn& column : names->columns) bytes += column.names.heldBytes();
    }
    return bytes;
}

std::size_t CatchStore::indexBytes() const {
    return blocks_.size() * kBlockRows * sizeof(RowIndex) + longRows_.capacity() * sizeof(LongRow);
}

}  // namespace kl

#include "catch_store.h"

#include "errors.h"
#include "int_text.h"

namespace kl {

std::string_view CatchStore::view(Span span) const {
    if (span.length & kExtraBit) return std::string_view(extra_).substr(span.offset, span.length & ~kExtraBit);
    return bytes_.view().substr(span.offset, span.length);
}

std::string_view CatchStore::field(std::size_t row, Field field) const {
    if (row == rowCount() && field == Field::FishName && pendingName_) return view(*pendingName_);
    return view(spans_[row * kFieldCount + static_cast<int>(field)]);
}

CatchRow CatchStore::row(std::size_t row) const {
    CatchRow result;
    for (int f = 0; f < kFieldCount; ++f) result[f] = std::string(field(row, static_cast<Field>(f)));
    return result;
}

void CatchStore::clear() {
    bytes_ = {};
    extra_.clear();
    extra_.shrink_to_fit();
    spans_.clear();
    spans_.shrink_to_fit();
    weights_.clear();
    weights_.shrink_to_fit();
    pendingName_.reset();
}

void CatchStore::setBuffer(FileBytes bytes) {
    clear();
    if (bytes.size >= kExtraBit) throw FileError("Файл слишком большой: журнал улова больше 2 ГБ не поддерживается");
    bytes_ = std::move(bytes);
}

CatchStore::Span CatchStore::spanOf(std::string_view text) const {
    if (text.empty()) return {0, 0};
    return {static_cast<std::uint32_t>(text.data() - bytes_.data.get()), static_cast<std::uint32_t>(text.size())};
}

CatchStore::Span CatchStore::extraSpan(std::string_view text) {
    Span span{static_cast<std::uint32_t>(extra_.size()), static_cast<std::uint32_t>(text.size()) | kExtraBit};
    extra_.append(text);
    return span;
}

void CatchStore::reserveRows(std::size_t rows) {
    spans_.reserve(rows * kFieldCount);
    weights_.reserve(rows);
}

namespace {

// True when text, which already converted to a number, is written the way
// the number prints: no blanks, no plus, no leading zeros, no "-0".
bool isPlainNumber(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    if (text.empty() || text.front() < '0' || text.front() > '9') return false;
    return text.front() != '0' || (text.size() == 1 && !negative);
}

}  // namespace

void CatchStore::appendRow(const std::array<std::string_view, kFieldCount>& fields, std::int32_t weight) {
    pendingName_.reset();
    for (int f = 0; f < kFieldCount; ++f) {
        if (f == static_cast<int>(Field::Weight)) {
            // The table shows the number, not the log's spelling of it ("0042" shows 42).
            spans_.push_back(isPlainNumber(fields[f]) ? spanOf(fields[f]) : extraSpan(intToText(weight)));
        } else {
            spans_.push_back(spanOf(fields[f]));
        }
    }
    weights_.push_back(weight);
}

void CatchStore::setPendingName(std::string_view name) { pendingName_ = spanOf(name); }

void CatchStore::setPendingOwnedName(std::string_view name) { pendingName_ = extraSpan(name); }

void CatchStore::appendOwnedRow(const CatchRow& row, std::int32_t weight) {
    pendingName_.reset();
    for (int f = 0; f < kFieldCount; ++f) {
        spans_.push_back(f == static_cast<int>(Field::Weight) ? extraSpan(intToText(weight)) : extraSpan(row[f]));
    }
    weights_.push_back(weight);
}

}  // namespace kl

#include "catch_store.h"

#include "errors.h"
#include "int_text.h"

namespace kl {

std::string_view CatchStore::view(Span span) const {
    if (span.length & kExtraBit) return std::string_view(extra_).substr(span.offset, span.length & ~kExtraBit);
    return std::string_view(bytes_).substr(span.offset, span.length);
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
    bytes_.clear();
    bytes_.shrink_to_fit();
    extra_.clear();
    extra_.shrink_to_fit();
    spans_.clear();
    spans_.shrink_to_fit();
    weights_.clear();
    weights_.shrink_to_fit();
    pendingName_.reset();
}

void CatchStore::setBuffer(std::string bytes) {
    clear();
    if (bytes.size() >= kExtraBit) throw FileError("Файл слишком большой: журнал улова больше 2 ГБ не поддерживается");
    bytes_ = std::move(bytes);
}

CatchStore::Span CatchStore::spanOf(std::string_view text) const {
    if (text.empty()) return {0, 0};
    return {static_cast<std::uint32_t>(text.data() - bytes_.data()), static_cast<std::uint32_t>(text.size())};
}

CatchStore::Span CatchStore::extraSpan(std::string_view text) {
    Span span{static_cast<std::uint32_t>(extra_.size()), static_cast<std::uint32_t>(text.size()) | kExtraBit};
    extra_.append(text);
    return span;
}

void CatchStore::appendRow(const std::array<std::string_view, kFieldCount>& fields, std::int32_t weight) {
    pendingName_.reset();
    for (int f = 0; f < kFieldCount; ++f) {
        if (f == static_cast<int>(Field::Weight)) {
            // The table shows the number, not the log's spelling of it ("0042" shows 42).
            std::string plain = intToText(weight);
            spans_.push_back(fields[f] == plain ? spanOf(fields[f]) : extraSpan(plain));
        } else {
            spans_.push_back(spanOf(fields[f]));
        }
    }
    weights_.push_back(weight);
}

void CatchStore::setPendingName(std::string_view name) { pendingName_ = spanOf(name); }

void CatchStore::appendOwnedRow(const CatchRow& row, std::int32_t weight) {
    pendingName_.reset();
    for (int f = 0; f < kFieldCount; ++f) {
        spans_.push_back(f == static_cast<int>(Field::Weight) ? extraSpan(intToText(weight)) : extraSpan(row[f]));
    }
    weights_.push_back(weight);
}

}  // namespace kl

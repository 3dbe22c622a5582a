#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kl {

namespace int_text_detail {
std::optional<std::int32_t> parseSpelledInt32(std::string_view text);
[[noreturn]] void throwNotANumber(std::string_view text);

// Nearly every text is a few plain digits, which cannot overflow: value
// gets them, and false means the text needs the full rules.
inline bool fewPlainDigits(std::string_view text, std::int32_t& value) {
    if (text.empty() || text.size() > 9) return false;
    std::int32_t digits = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
        digits = digits * 10 + (c - '0');
    }
    value = digits;
    return true;
}
}  // namespace int_text_detail

// Strict whole-number conversion: optional leading blanks, an optional sign,
// one or more decimal digits and nothing after them, within the signed
// 32-bit range. Anything else gives nullopt.
inline std::optional<std::int32_t> parseInt32(std::string_view text) {
    // This runs once per log line, so the common case is inline.
    std::int32_t value;
    if (int_text_detail::fewPlainDigits(text, value)) return value;
    return int_text_detail::parseSpelledInt32(text);
}

// The same into value, false when the text does not convert. For a caller
// that converts every row: the common case returns its number without an
// optional, which, joined with the other case's in memory, cost a stalled
// load on every row.
inline bool readInt32(std::string_view text, std::int32_t& value) {
    if (int_text_detail::fewPlainDigits(text, value)) return true;
    const auto spelled = int_text_detail::parseSpelledInt32(text);
    if (spelled) value = *spelled;
    return spelled.has_value();
}

// The same, but a text that does not convert throws ConversionError. Inline
// too: a query converts two texts of every row it reads.
inline std::int32_t toInt32(std::string_view text) {
    std::int32_t value;
    if (!readInt32(text, value)) int_text_detail::throwNotANumber(text);
    return value;
}

// Plain decimal text: no leading zeros, no grouping, a minus only for negatives.
std::string intToText(std::int64_t value);

// True when text, which already converted to a number, is written the way
// the number prints (intToText): no blanks, no plus, no leading zeros, no "-0".
inline bool isPlainNumber(std::string_view text) {
    const bool negative = !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    if (text.empty() || text.front() < '0' || text.front() > '9') return false;
    return text.front() != '0' || (text.size() == 1 && !negative);
}

}  // namespace kl

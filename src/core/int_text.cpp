/*
 * Handles the number texts the inline fast path passes on (blanks, signs, ten or more digits,
 * malformed text), throws for failed conversions and prints numbers.
 */
#include "int_text.h"

#include "errors.h"

#include <charconv>

namespace kl {

std::optional<std::int32_t> int_text_detail::parseSpelledInt32(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size()) return std::nullopt;
    std::int64_t value = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
        // One past INT32_MAX is let through so that "-2147483648" converts; without the minus, the
        // range check below refuses it.
        if (value > 2147483648LL) return std::nullopt;  // keeps long digit runs from overflowing
    }
    if (negative) value = -value;
    if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

void int_text_detail::throwNotANumber(std::string_view text) { throw ConversionError(text); }

std::string intToText(std::int64_t value) {
    // The longest value, INT64_MIN, takes 20 characters, so to_chars cannot run out of room.
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace kl

#include "utf16_text.h"

#include <cstdint>

namespace kl::xls {

namespace {

// Length and value of the well-formed sequence at text[at], or 0 when there is none.
std::size_t decodeOne(std::string_view text, std::size_t at, char32_t& code) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[at + i]); };
    const std::uint8_t lead = byte(0);
    std::size_t length = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code = lead & 0x1Fu, min = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code = lead & 0x0Fu, min = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code = lead & 0x07u, min = 0x10000;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0u) != 0x80u) return 0;
        code = (code << 6) | (byte(i) & 0x3Fu);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

}  // namespace

std::u16string utf8ToUtf16(std::string_view text) {
    std::u16string result;
    result.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        char32_t code = 0;
        const std::size_t length = decodeOne(text, at, code);
        if (length == 0) {
            result += u'\uFFFD';
            ++at;
            continue;
        }
        at += length;
        if (code < 0x10000) {
            result += static_cast<char16_t>(code);
        } else {
            code -= 0x10000;
            result += static_cast<char16_t>(0xD800 + (code >> 10));
            result += static_cast<char16_t>(0xDC00 + (code & 0x3FFu));
        }
    }
    return result;
}

std::u16string truncateUtf16(std::u16string text, std::size_t maxUnits) {
    if (text.size() <= maxUnits) return text;
    std::size_t keep = maxUnits;
    if (keep > 0 && isHighSurrogate(text[keep - 1])) --keep;
    text.resize(keep);
    return text;
}

}  // namespace kl::xls

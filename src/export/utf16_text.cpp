/*
 * Converts UTF-8 to UTF-16 and shortens UTF-16 text without splitting a surrogate pair.
 */
#include "utf16_text.h"

#include "text_codec.h"

#include <cstdint>

namespace kl::xls {

std::u16string utf8ToUtf16(std::string_view text) {
    std::u16string result;
    // Enough for any input: no sequence yields more units than it has bytes.
    result.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        char32_t code = 0;
        const std::size_t length = decodeUtf8(text, at, code);
        if (length == 0) {
            result += u'\uFFFD';
            ++at;
            continue;
        }
        at += length;
        if (code < 0x10000) {
            result += static_cast<char16_t>(code);
        } else {
            // U+1F41F leaves 0xF41F, whose upper and lower ten bits give 0xD83D and 0xDC1F.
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
    // With maxUnits 0 there is no last unit to look at.
    if (keep > 0 && isHighSurrogate(text[keep - 1])) --keep;
    text.resize(keep);
    return text;
}

}  // namespace kl::xls

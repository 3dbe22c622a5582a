#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kl::xls {

// UTF-8 to UTF-16. Each byte that does not start a well-formed sequence
// becomes U+FFFD, so any file-system name can still be written.
std::u16string utf8ToUtf16(std::string_view text);

// The text cut to at most maxUnits code units, never between the two halves
// of a surrogate pair.
std::u16string truncateUtf16(std::u16string text, std::size_t maxUnits);

inline bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

}  // namespace kl::xls

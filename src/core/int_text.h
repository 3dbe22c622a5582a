#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kl {

// Strict whole-number conversion: optional leading blanks, an optional sign,
// one or more decimal digits and nothing after them, within the signed
// 32-bit range. Anything else gives nullopt.
std::optional<std::int32_t> parseInt32(std::string_view text);

// The same, but a text that does not convert throws ConversionError.
std::int32_t toInt32(std::string_view text);

// Plain decimal text: no leading zeros, no grouping, a minus only for negatives.
std::string intToText(std::int64_t value);

}  // namespace kl

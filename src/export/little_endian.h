#pragma once

// Both containers of an .xls file store every number little-endian,
// whatever the machine's own order.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

namespace kl::xls {

inline void putU8(std::string& out, std::uint8_t value) { out += static_cast<char>(value); }

inline void putU16(std::string& out, std::uint16_t value) {
    putU8(out, static_cast<std::uint8_t>(value & 0xFFu));
    putU8(out, static_cast<std::uint8_t>(value >> 8));
}

inline void putU32(std::string& out, std::uint32_t value) {
    putU16(out, static_cast<std::uint16_t>(value & 0xFFFFu));
    putU16(out, static_cast<std::uint16_t>(value >> 16));
}

inline void putU64(std::string& out, std::uint64_t value) {
    putU32(out, static_cast<std::uint32_t>(value & 0xFFFFFFFFu));
    putU32(out, static_cast<std::uint32_t>(value >> 32));
}

inline void putF64(std::string& out, double value) { putU64(out, std::bit_cast<std::uint64_t>(value)); }

// Overwrites four bytes already written, for offsets known only later.
inline void setU32(std::string& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFFu);
}

}  // namespace kl::xls

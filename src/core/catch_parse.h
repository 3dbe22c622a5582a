#pragma once

// The catch log's line and field rules in one pass over the bytes: every
// complete line is cut into its eight fields and handed, with its converted
// weight, to a sink, so a caller decides what to keep (the window keeps every
// row, a summary only counts). The bytes are scanned 64 at a time for line
// ends and colons, and checked for UTF-8 a block of lines at a time.

#include "errors.h"
#include "int_text.h"
#include "text_codec.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#define KL_PARSE_SSE2 1
#endif

namespace kl {

inline constexpr int kCutCount = 7;  // fields 1 to 7 end at a colon; field 8 is the rest

// True when each of fields 1 to 7 ended at its colon, by the cuts of a line
// (CatchLine::cut, or the store's copy of them): the eight fields joined by
// colons then give back the line itself.
//
// Each colon found moves the cut on, and once a line has no colon left
// every later cut stands where the last one did: so the last cut moved on
// from the one before exactly when all seven colons were there.
template <class Cut>
bool everyFieldEnded(const Cut* cut) {
    return cut[kCutCount - 1] != cut[kCutCount - 2];
}

// Always inline where the compiler takes the hint: a reader cuts fields of
// every line inside its loop over the bytes, and a call there, which the
// compiler's own reckoning made, slowed the whole loop. Never inline, for a
// rare path that would crowd a loop's registers.
#if defined(_MSC_VER)
#define KL_ALWAYS_INLINE __forceinline
#define KL_NEVER_INLINE __declspec(noinline)
#elif defined(__GNUC__)
#define KL_ALWAYS_INLINE [[gnu::always_inline]] inline
#define KL_NEVER_INLINE [[gnu::noinline]]
#else
#define KL_ALWAYS_INLINE inline
#define KL_NEVER_INLINE
#endif

// Field f of a text of length bytes by its cuts (see CatchLine::cut), which
// a line keeps in words and the store in single bytes.
template <class Cut>
KL_ALWAYS_INLINE std::string_view cutField(const char* text, std::size_t length, const Cut* cut, int f) {
    const std::size_t start = f == 0 ? 0 : static_cast<std::size_t>(cut[f - 1]);
    if (f == kCutCount) return {text + start, length - start};
    const std::size_t after = cut[f];
    return after == start ? std::string_view{} : std::string_view{text + start, after - 1 - start};
}

// One line of a log cut into its fields. cut[f] is where the text stood after
// field f was cut: just past its colon, or, when no colon remained, where it
// stood before (the field is then empty and nothing was removed).
struct CatchLine {
    const char* text = nullptr;
    std::size_t length = 0;  // without its line end
    std::array<std::size_t, kCutCount> cut{};

    std::size_t fieldStart(int f) const { return f == 0 ? 0 : cut[static_cast<std::size_t>(f - 1)]; }
    std::string_view field(int f) const { return cutField(text, length, cut.data(), f); }
};

namespace parse_detail {

// Bits of the 64 bytes at p: where the colons and where the line ends are.
inline void separatorMasks(const char* p, std::uint64_t& colons, std::uint64_t& ends) {
#ifdef KL_PARSE_SSE2
    const __m128i colon = _mm_set1_epi8(':');
    const __m128i lineEnd = _mm_set1_epi8('\n');
    colons = 0;
    ends = 0;
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        colons |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, colon))))
                  << (16 * k);
        ends |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lineEnd))))
                << (16 * k);
    }
#else
    colons = 0;
    ends = 0;
    for (int k = 0; k < 64; ++k) {
        colons |= static_cast<std::uint64_t>(p[k] == ':') << k;
        ends |= static_cast<std::uint64_t>(p[k] == '\n') << k;
    }
#endif
}

// Where the first line of bytes that is not valid UTF-8 starts; bytes.size()
// when every line is valid. Only asked once a block is known to hold one.
inline std::size_t firstInvalidLine(std::string_view bytes) {
    std::size_t start = 0;
    while (start < bytes.size()) {
        const void* found = std::memchr(bytes.data() + start, '\n', bytes.size() - start);
        const std::size_t end = found ? static_cast<std::size_t>(static_cast<const char*>(found) - bytes.data())
                                      : bytes.size();
        if (!isValidUtf8Scalar(bytes.substr(start, end - start))) return start;
        start = end + 1;
    }
    return bytes.size();
}

// The weight of a line into value, as readInt32 converts it. Nearly every
// weight is a few plain digits; they are read eight bytes at once with no
// branch on their count, which, varying from line to line, the processor
// guessed wrong about once a line. readable is where the bytes that may be
// read end: the eight bytes must lie before it.
inline bool readWeight(std::string_view text, const char* readable, std::int32_t& value) {
    const std::size_t n = text.size();
    if constexpr (std::endian::native == std::endian::little) {
        if (n - 1 < 8 && readable - text.data() >= 8) {
            std::uint64_t v;
            std::memcpy(&v, text.data(), 8);
            // The digits move to the high end, behind zeros for the places
            // they do not fill: the first digit, the highest, stays first.
            const unsigned spare = static_cast<unsigned>(8 - n) * 8;
            const std::uint64_t zeros = 0x3030303030303030u;
            v = spare == 0 ? v : (v << spare) | (zeros >> (64 - spare));
            const std::uint64_t high = 0xF0F0F0F0F0F0F0F0u;
            if (((v & high) | (((v + 0x0606060606060606u) & high) >> 4)) == 0x3333333333333333u) {
                std::uint64_t d = v - zeros;
                d = (d * 10 + (d >> 8)) & 0x00FF00FF00FF00FFu;
                d = (d * 100 + (d >> 16)) & 0x0000FFFF0000FFFFu;
                d = (d * 10000 + (d >> 32)) & 0xFFFFFFFFu;
                value = static_cast<std::int32_t>(d);
                return true;
            }
        }
    }
    return readInt32(text, value);
}

// Lines of bytes, each ended by LF (the last one too unless last is set).
// Returns where the first line not ended by LF starts.
template <class Sink>
std::size_t scanValidLines(std::string_view bytes, bool last, Sink& sink) {
    const char* data = bytes.data();
    const std::size_t size = bytes.size();
    CatchLine line;
    std::size_t lineStart = 0;
    int colons = 0;

    auto finish = [&](std::size_t end, bool endedByLf) {
        line.text = data + lineStart;
        line.length = end - lineStart;
        // A CR is part of the line end only before an LF.
        if (endedByLf && line.length > 0 && line.text[line.length - 1] == '\r') --line.length;
        const std::size_t lastCut = colons == 0 ? 0 : line.cut[static_cast<std::size_t>(colons - 1)];
        for (int f = colons; f < kCutCount; ++f) line.cut[static_cast<std::size_t>(f)] = lastCut;
        const std::string_view weightText = line.field(1);
        std::int32_t weight;
        if (!readWeight(weightText, data + size, weight)) {
            sink.badWeight(line.field(0));
            throw ConversionError(weightText);
        }
        sink.row(line, weight);
    };

    alignas(16) char padded[64];
    for (std::size_t at = 0; at < size; at += 64) {
        std::uint64_t colonBits, endBits;
        if (size - at >= 64) {
            separatorMasks(data + at, colonBits, endBits);
        } else {
            std::memset(padded, 0, sizeof padded);
            std::memcpy(padded, data + at, size - at);
            separatorMasks(padded, colonBits, endBits);
        }
        std::uint64_t bits = colonBits | endBits;
        while (bits != 0) {
            const int bit = std::countr_zero(bits);
            bits &= bits - 1;
            const std::size_t pos = at + static_cast<std::size_t>(bit);
            if ((endBits >> bit) & 1u) {
                finish(pos, true);
                lineStart = pos + 1;
                colons = 0;
            } else if (colons < kCutCount) {
                line.cut[static_cast<std::size_t>(colons++)] = pos - lineStart + 1;
            }
        }
    }
    if (last && lineStart < size) {
        finish(size, false);
        lineStart = size;
    }
    return lineStart;
}

}  // namespace parse_detail

// Parses the complete lines at the front of bytes (with last, all of them,
// the final one also without a line end) and returns how many bytes they
// took. For each line, in order: sink.row(line, weight); a weight that does
// not convert calls sink.badWeight(name) and throws ConversionError. A line
// that is not valid UTF-8 reads as the empty text, so it stops there too.
template <class Sink>
std::size_t parseCatchLines(std::string_view bytes, bool last, Sink& sink) {
    std::size_t complete = bytes.size();
    if (!last) {
        while (complete > 0 && bytes[complete - 1] != '\n') --complete;
    }
    const std::string_view lines = bytes.substr(0, complete);
    if (lines.empty()) return 0;
    if (isValidUtf8(lines)) return parse_detail::scanValidLines(lines, last, sink);
    // Some line is not UTF-8: the lines before it load, then it stops the load.
    const std::size_t bad = parse_detail::firstInvalidLine(lines);
    parse_detail::scanValidLines(lines.substr(0, bad), false, sink);
    sink.badWeight(std::string_view{});
    throw ConversionError(std::string_view{});
}

}  // namespace kl

// UTF-8 validity at the speed of memory. The check is the table method of
// Keiser and Lemire ("Validating UTF-8 in less than one instruction per
// byte", 2021): three 16-entry tables, indexed by the high and low nibble of
// each byte's predecessor and by the high nibble of the byte itself, give
// bit sets of the errors each nibble allows; a byte pair is wrong exactly
// when the three sets share a bit. What the tables cannot see (a third or
// fourth byte that should continue a sequence) is checked by comparing the
// bytes two and three places back with the lead bytes 0xE0 and 0xF0.
//
// x86 processors with SSSE3 or AVX2 run the table method (the byte shuffle
// that does the look-ups came with SSSE3); the choice is made once, at run
// time, so one build serves every processor. Others, and x86 without SSSE3,
// skip plain ASCII eight bytes at a time and check the rest byte by byte.

#include "text_codec.h"

#include <cstdint>
#include <cstring>

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define KL_UTF8_X86 1
#include <immintrin.h>
#endif

namespace kl {
namespace {

#ifdef KL_UTF8_X86

// Error bits of a byte pair (previous byte, this byte).
constexpr std::uint8_t kTooShort = 1 << 0;      // a lead byte not followed by a continuation
constexpr std::uint8_t kTooLong = 1 << 1;       // ASCII followed by a continuation
constexpr std::uint8_t kOverlong3 = 1 << 2;     // E0 80..9F
constexpr std::uint8_t kTooLarge = 1 << 3;      // F4 90..BF, F5..FF
constexpr std::uint8_t kSurrogate = 1 << 4;     // ED A0..BF
constexpr std::uint8_t kOverlong2 = 1 << 5;     // C0, C1
constexpr std::uint8_t kTooLarge1000 = 1 << 6;  // F5..FF 80..8F
constexpr std::uint8_t kOverlong4 = 1 << 6;     // F0 80..8F (told apart from the above by the low nibble)
constexpr std::uint8_t kTwoConts = 1 << 7;      // continuation after continuation: right only inside a sequence
constexpr std::uint8_t kCarry = kTooShort | kTooLong | kTwoConts;

alignas(16) constexpr std::uint8_t kByte1High[16] = {kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTooLong, kTwoConts, kTwoConts, kTwoConts, kTwoConts, kTooShort | kOverlong2, kTooShort, kTooShort | kOverlong3 | kSurrogate, kTooShort | kTooLarge | kTooLarge1000 | kOverlong4};

alignas(16) constexpr std::uint8_t kByte1Low[16] = {kCarry | kOverlong3 | kOverlong2 | kOverlong4, kCarry | kOverlong2, kCarry, kCarry, kCarry | kTooLarge, kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000 | kSurrogate, kCarry | kTooLarge | kTooLarge1000, kCarry | kTooLarge | kTooLarge1000};

alignas(16) constexpr std::uint8_t kByte2High[16] = {kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooShort, kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge1000 | kOverlong4, kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge, kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge, kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge, kTooShort, kTooShort, kTooShort, kTooShort};

// Bytes 0xEF, 0xDF and 0xBF in the last three lanes: a lead byte that far
// from the end of a block above them needs the next block. Each unit reads
// the last lanes of its width.
alignas(32) constexpr std::uint8_t kIncompleteBelow[32] = {
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF0 - 1, 0xE0 - 1, 0xC0 - 1};

// Each unit is a namespace with the same few operations on its vector type;
// the algorithm, written once over them, is compiled into each namespace
// with that unit's instructions allowed.

namespace ssse3 {
#define KL_UTF8_TARGET __attribute__((target("ssse3")))
using Bytes = __m128i;
constexpr std::size_t kWidth = 16;
KL_UTF8_TARGET inline Bytes load(const unsigned char* from) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
}
KL_UTF8_TARGET inline Bytes table(const std::uint8_t* sixteen) {
    return _mm_load_si128(reinterpret_cast<const __m128i*>(sixteen));
}
KL_UTF8_TARGET inline Bytes zero() { return _mm_setzero_si128(); }
KL_UTF8_TARGET inline Bytes splat(std::uint8_t byte) { return _mm_set1_epi8(static_cast<char>(byte)); }
KL_UTF8_TARGET inline Bytes orBits(Bytes a, Bytes b) { return _mm_or_si128(a, b); }
KL_UTF8_TARGET inline Bytes andBits(Bytes a, Bytes b) { return _mm_and_si128(a, b); }
KL_UTF8_TARGET inline Bytes xorBits(Bytes a, Bytes b) { return _mm_xor_si128(a, b); }
KL_UTF8_TARGET inline Bytes subtractSaturated(Bytes a, Bytes b) { return _mm_subs_epu8(a, b); }
KL_UTF8_TARGET inline Bytes lookUp(Bytes table16, Bytes nibbles) { return _mm_shuffle_epi8(table16, nibbles); }
KL_UTF8_TARGET inline Bytes highNibbles(Bytes v) { return _mm_and_si128(_mm_srli_epi16(v, 4), _mm_set1_epi8(0x0F)); }
KL_UTF8_TARGET inline Bytes lowNibbles(Bytes v) { return _mm_and_si128(v, _mm_set1_epi8(0x0F)); }
KL_UTF8_TARGET inline bool isAscii(Bytes v) { return _mm_movemask_epi8(v) == 0; }
KL_UTF8_TARGET inline bool isZero(Bytes v) { return _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())) == 0xFFFF; }
// Each lane gets the byte `back` places before it, reaching into the previous block.
template <int back>
KL_UTF8_TARGET inline Bytes before(Bytes input, Bytes previous) {
    return _mm_alignr_epi8(input, previous, 16 - back);
}
#include "utf8_valid_blocks.h"
#undef KL_UTF8_TARGET
}  // namespace ssse3

namespace avx2 {
#define KL_UTF8_TARGET __attribute__((target("avx2")))
using Bytes = __m256i;
constexpr std::size_t kWidth = 32;
KL_UTF8_TARGET inline Bytes load(const unsigned char* from) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
}
// The 16-entry table in both halves: the byte shuffle looks up within each half.
KL_UTF8_TARGET inline Bytes table(const std::uint8_t* sixteen) {
    return _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(sixteen)));
}
KL_UTF8_TARGET inline Bytes zero() { return _mm256_setzero_si256(); }
KL_UTF8_TARGET inline Bytes splat(std::uint8_t byte) { return _mm256_set1_epi8(static_cast<char>(byte)); }
KL_UTF8_TARGET inline Bytes orBits(Bytes a, Bytes b) { return _mm256_or_si256(a, b); }
KL_UTF8_TARGET inline Bytes andBits(Bytes a, Bytes b) { return _mm256_and_si256(a, b); }
KL_UTF8_TARGET inline Bytes xorBits(Bytes a, Bytes b) { return _mm256_xor_si256(a, b); }
KL_UTF8_TARGET inline Bytes subtractSaturated(Bytes a, Bytes b) { return _mm256_subs_epu8(a, b); }
KL_UTF8_TARGET inline Bytes lookUp(Bytes table16, Bytes nibbles) { return _mm256_shuffle_epi8(table16, nibbles); }
KL_UTF8_TARGET inline Bytes highNibbles(Bytes v) {
    return _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x0F));
}
KL_UTF8_TARGET inline Bytes lowNibbles(Bytes v) { return _mm256_and_si256(v, _mm256_set1_epi8(0x0F)); }
KL_UTF8_TARGET inline bool isAscii(Bytes v) { return _mm256_movemask_epi8(v) == 0; }
KL_UTF8_TARGET inline bool isZero(Bytes v) { return _mm256_testz_si256(v, v) != 0; }
// The byte shift works within each 128-bit half, so the lower half takes
// its earlier bytes from the previous block's upper half.
template <int back>
KL_UTF8_TARGET inline Bytes before(Bytes input, Bytes previous) {
    const Bytes carried = _mm256_permute2x128_si256(previous, input, 0x21);
    return _mm256_alignr_epi8(input, carried, 16 - back);
}
#include "utf8_valid_blocks.h"
#undef KL_UTF8_TARGET
}  // namespace avx2

bool viaAvx2(std::string_view bytes) {
    return avx2::validBlocks(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}
bool viaSsse3(std::string_view bytes) {
    return ssse3::validBlocks(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

#endif  // KL_UTF8_X86

using Validator = bool (*)(std::string_view);

Validator validatorOf(Utf8Unit unit) {
    switch (unit) {
#ifdef KL_UTF8_X86
    case Utf8Unit::Avx2: return viaAvx2;
    case Utf8Unit::Ssse3: return viaSsse3;
#endif
    default: return isValidUtf8Scalar;
    }
}

Utf8Unit widestUnit() {
#ifdef KL_UTF8_X86
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return Utf8Unit::Avx2;
    if (__builtin_cpu_supports("ssse3")) return Utf8Unit::Ssse3;
#endif
    return Utf8Unit::Scalar;
}

}  // namespace

bool hasUtf8Unit(Utf8Unit unit) {
    static const Utf8Unit widest = widestUnit();
    return static_cast<int>(unit) <= static_cast<int>(widest);
}

bool isValidUtf8With(Utf8Unit unit, std::string_view bytes) {
    return validatorOf(hasUtf8Unit(unit) ? unit : Utf8Unit::Scalar)(bytes);
}

bool isValidUtf8(std::string_view bytes) {
    static const Validator chosen = validatorOf(widestUnit());
    return chosen(bytes);
}

}  // namespace kl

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

// The intrinsics take signed chars.
#define KL_C(x) static_cast<char>(static_cast<signed char>(x))

__attribute__((target("avx2"))) bool validAvx2(const unsigned char* data, std::size_t size) {
    const __m256i table1High = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(kByte1High)));
    const __m256i table1Low = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(kByte1Low)));
    const __m256i table2High = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(kByte2High)));
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    // A lead byte this close to the end of a block needs the next block.
    const __m256i incompleteBelow = _mm256_setr_epi8(
        KL_C(0xFF), KL_C(0xFF), KL_C(0xFF), KL_C(0xFF), KL_C(0xFF), KL_C(0xFF), KL_C(0xFF), KL_C(0xFF), KL_C(0xFF),
        KL_C(0xFF), KL_C(0xFF), KL_C(0xFF), KL_C(0xFF), KL_C(0xFF), KL_C(0xFF), KL_C(0xFF), KL_C(0xFF), KL_C(0xFF),
        KL_C(0xFF), KL_C(0xFF), KL_C(0xFF), KL_C(0xFF), KL_C(0xFF), KL_C(0xFF), KL_C(0xFF), KL_C(0xFF), KL_C(0xFF),
        KL_C(0xFF), KL_C(0xFF), KL_C(0xF0 - 1), KL_C(0xE0 - 1), KL_C(0xC0 - 1));

    __m256i previous = _mm256_setzero_si256();
    __m256i error = _mm256_setzero_si256();
    __m256i previousIncomplete = _mm256_setzero_si256();
    alignas(32) unsigned char tail[32];
    for (std::size_t at = 0; at < size; at += 32) {
        const unsigned char* from = data + at;
        if (size - at < 32) {
            // The tail padded with zeros, which are ASCII: a sequence cut off
            // by the end then meets a byte that cannot continue it.
            std::memset(tail, 0, sizeof tail);
            std::memcpy(tail, from, size - at);
            from = tail;
        }
        const __m256i input = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
        if (_mm256_movemask_epi8(input) == 0) {
            error = _mm256_or_si256(error, previousIncomplete);
            previousIncomplete = _mm256_setzero_si256();
            previous = input;
            continue;
        }
        const __m256i carried = _mm256_permute2x128_si256(previous, input, 0x21);
        const __m256i prev1 = _mm256_alignr_epi8(input, carried, 16 - 1);
        const __m256i prev2 = _mm256_alignr_epi8(input, carried, 16 - 2);
        const __m256i prev3 = _mm256_alignr_epi8(input, carried, 16 - 3);
        const __m256i byte1High =
            _mm256_shuffle_epi8(table1High, _mm256_and_si256(_mm256_srli_epi16(prev1, 4), nibble));
        const __m256i byte1Low = _mm256_shuffle_epi8(table1Low, _mm256_and_si256(prev1, nibble));
        const __m256i byte2High =
            _mm256_shuffle_epi8(table2High, _mm256_and_si256(_mm256_srli_epi16(input, 4), nibble));
        const __m256i special = _mm256_and_si256(_mm256_and_si256(byte1High, byte1Low), byte2High);
        const __m256i third = _mm256_subs_epu8(prev2, _mm256_set1_epi8(KL_C(0xE0 - 0x80)));
        const __m256i fourth = _mm256_subs_epu8(prev3, _mm256_set1_epi8(KL_C(0xF0 - 0x80)));
        const __m256i mustContinue = _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(KL_C(0x80)));
        error = _mm256_or_si256(error, _mm256_xor_si256(mustContinue, special));
        previousIncomplete = _mm256_subs_epu8(input, incompleteBelow);
        previous = input;
    }
    error = _mm256_or_si256(error, previousIncomplete);
    return _mm256_testz_si256(error, error) != 0;
}

__attribute__((target("ssse3"))) bool validSsse3(const unsigned char* data, std::size_t size) {
    const __m128i table1High = _mm_load_si128(reinterpret_cast<const __m128i*>(kByte1High));
    const __m128i table1Low = _mm_load_si128(reinterpret_cast<const __m128i*>(kByte1Low));
    const __m128i table2High = _mm_load_si128(reinterpret_cast<const __m128i*>(kByte2High));
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i incompleteBelow =
        _mm_setr_epi8(KL_C(0xFF), KL_C(0xFF), KL_C(0xFF), KL_C(0xFF), KL_C(0xFF), KL_C(0xFF), KL_C(0xFF),
                      KL_C(0xFF), KL_C(0xFF), KL_C(0xFF), KL_C(0xFF), KL_C(0xFF), KL_C(0xFF), KL_C(0xF0 - 1),
                      KL_C(0xE0 - 1), KL_C(0xC0 - 1));

    __m128i previous = _mm_setzero_si128();
    __m128i error = _mm_setzero_si128();
    __m128i previousIncomplete = _mm_setzero_si128();
    alignas(16) unsigned char tail[16];
    for (std::size_t at = 0; at < size; at += 16) {
        const unsigned char* from = data + at;
        if (size - at < 16) {
            std::memset(tail, 0, sizeof tail);
            std::memcpy(tail, from, size - at);
            from = tail;
        }
        const __m128i input = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        if (_mm_movemask_epi8(input) == 0) {
            error = _mm_or_si128(error, previousIncomplete);
            previousIncomplete = _mm_setzero_si128();
            previous = input;
            continue;
        }
        const __m128i prev1 = _mm_alignr_epi8(input, previous, 16 - 1);
        const __m128i prev2 = _mm_alignr_epi8(input, previous, 16 - 2);
        const __m128i prev3 = _mm_alignr_epi8(input, previous, 16 - 3);
        const __m128i byte1High = _mm_shuffle_epi8(table1High, _mm_and_si128(_mm_srli_epi16(prev1, 4), nibble));
        const __m128i byte1Low = _mm_shuffle_epi8(table1Low, _mm_and_si128(prev1, nibble));
        const __m128i byte2High = _mm_shuffle_epi8(table2High, _mm_and_si128(_mm_srli_epi16(input, 4), nibble));
        const __m128i special = _mm_and_si128(_mm_and_si128(byte1High, byte1Low), byte2High);
        const __m128i third = _mm_subs_epu8(prev2, _mm_set1_epi8(KL_C(0xE0 - 0x80)));
        const __m128i fourth = _mm_subs_epu8(prev3, _mm_set1_epi8(KL_C(0xF0 - 0x80)));
        const __m128i mustContinue = _mm_and_si128(_mm_or_si128(third, fourth), _mm_set1_epi8(KL_C(0x80)));
        error = _mm_or_si128(error, _mm_xor_si128(mustContinue, special));
        previousIncomplete = _mm_subs_epu8(input, incompleteBelow);
        previous = input;
    }
    error = _mm_or_si128(error, previousIncomplete);
    return _mm_movemask_epi8(_mm_cmpeq_epi8(error, _mm_setzero_si128())) == 0xFFFF;
}

#undef KL_C

bool viaAvx2(std::string_view bytes) {
    return validAvx2(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}
bool viaSsse3(std::string_view bytes) {
    return validSsse3(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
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

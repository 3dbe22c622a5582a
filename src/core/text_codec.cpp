/*
 * Converts text between UTF-8 and Windows-1251, checks UTF-8, and cuts quotes at character
 * borders, working one code point at a time. Except for the shortcuts in the validity check,
 * decodeUtf8 decides what is well formed, and each caller chooses what its 0 means: refuse the
 * text, skip a byte or count it as a character. The code page's upper half is read in both
 * directions from one array, so the two directions cannot drift apart. The only lasting state is
 * constant tables, built at first use, so calls may come in any order.
 */
#include "text_codec.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace kl {
namespace {

// Code points of Windows-1251 bytes 0x80 to 0xBF; 0xC0 to 0xFF are U+0410 to U+044F.
constexpr std::array<char32_t, 64> kCp1251High = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,
};

// Byte 0xE0 gives 0x0410 + 0x20 = U+0430, and 0x88 reads entry 8, U+20AC.
char32_t cp1251ToCodePoint(unsigned char byte) {
    if (byte < 0x80) return byte;
    if (byte >= 0xC0) return 0x0410 + (byte - 0xC0);
    return kCp1251High[byte - 0x80];
}

}  // namespace

// The value is not checked, so the caller must pass a real code point, not a surrogate. U+0416
// takes two bytes: 0xC0 | 0x10 = 0xD0, then 0x80 | 0x16 = 0x96.
void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// i must be below bytes.size(), as the first byte is read unchecked. On a return of 0, cp may hold
// a partial value and must not be used.
std::size_t decodeUtf8(std::string_view bytes, std::size_t i, char32_t& cp) {
    auto b0 = static_cast<unsigned char>(bytes[i]);
    if (b0 < 0x80) {
        cp = b0;
        return 1;
    }
    std::size_t length;
    char32_t min;
    // 0xC0 and 0xC1 could only begin overlong forms, and leads above 0xF4 only values past
    // U+10FFFF. min is the least value that needs this length.
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2, min = 0x80, cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3, min = 0x800, cp = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4, min = 0x10000, cp = b0 & 0x07;
    } else {
        return 0;
    }
    // Must come before the loop, which reads length bytes without looking at the end.
    if (bytes.size() - i < length) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        auto b = static_cast<unsigned char>(bytes[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b & 0x3F);
    }
    // Catches what the lead byte alone cannot: E0 80 80 gives 0, below min; ED A0 80 gives the
    // surrogate 0xD800; F4 90 80 80 gives 0x110000.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return length;
}

bool isValidUtf8Scalar(std::string_view bytes) {
    std::size_t i = 0;
    const std::size_t n = bytes.size();
    while (i < n) {
        // Catch logs are mostly ASCII digits and punctuation between Cyrillic
        // words, so skip plain bytes eight at a time where possible.
        while (i + 8 <= n) {
            std::uint64_t chunk;
            std::memcpy(&chunk, bytes.data() + i, 8);
            // One set top bit means a non-ASCII byte somewhere in the eight; i stays at their
            // start, and the code below steps up to it.
            if (chunk & 0x8080808080808080ULL) break;
            i += 8;
        }
        // The skip may end exactly at n, as with 16 ASCII bytes, leaving no byte to read.
        if (i >= n) break;
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // Two-byte sequences (Cyrillic among them) are the common case.
        if (lead >= 0xC2 && lead <= 0xDF && i + 1 < n && (static_cast<unsigned char>(bytes[i + 1]) & 0xC0) == 0x80) {
            // No range check is needed: a lead from 0xC2 up with one continuation byte always
            // gives U+0080 to U+07FF.
            i += 2;
            continue;
        }
        char32_t cp;
        std::size_t length = decodeUtf8(bytes, i, cp);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

std::string cp1251ToUtf8(std::string_view bytes) {
    // Each byte's UTF-8 made once: a note of a hundred megabytes is decoded
    // a byte at a time, and no byte needs more than three.
    struct Encoded {
        char bytes[3];
        unsigned char size;
    };
    static const std::array<Encoded, 256> table = [] {
        std::array<Encoded, 256> made{};
        for (unsigned byte = 0; byte < 256; ++byte) {
            std::string utf8;
            appendUtf8(utf8, cp1251ToCodePoint(static_cast<unsigned char>(byte)));
            made[byte].size = static_cast<unsigned char>(utf8.size());
            for (std::size_t k = 0; k < utf8.size(); ++k) made[byte].bytes[k] = utf8[k];
        }
        return made;
    }();
    // Three bytes of room per input byte keep the fixed three-byte writes below inside the buffer,
    // even for the last character.
    std::string out(bytes.size() * 3, '\0');
    char* at = out.data();
    for (char c : bytes) {
        const Encoded& e = table[static_cast<unsigned char>(c)];
        // All three bytes are copied whatever the size, which saves a branch. The next character
        // overwrites the spare ones, or the final resize cuts them off.
        at[0] = e.bytes[0];
        at[1] = e.bytes[1];
        at[2] = e.bytes[2];
        at += e.size;
    }
    out.resize(static_cast<std::size_t>(at - out.data()));
    return out;
}

std::u16string cp1251ToUtf16(std::string_view bytes) {
    static const std::array<char16_t, 256> table = [] {
        std::array<char16_t, 256> made{};
        for (unsigned byte = 0; byte < 256; ++byte) {
            // Nothing is lost in the cast, as no value in the table exceeds 0xFFFD.
            made[byte] = static_cast<char16_t>(cp1251ToCodePoint(static_cast<unsigned char>(byte)));
        }
        return made;
    }();
    std::u16string out(bytes.size(), u'\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) out[i] = table[static_cast<unsigned char>(bytes[i])];
    return out;
}

namespace {

// The code page's byte for a character, or -1 when it has none. 0x98 is
// unassigned: U+FFFD decoded from it is not a character the page can store.
int cp1251Byte(char32_t cp) {
    if (cp < 0x80) return static_cast<int>(cp);
    if (cp >= 0x0410 && cp <= 0x044F) return static_cast<int>(0xC0 + (cp - 0x0410));
    // Must precede the search, which would find U+FFFD in the array and answer 0x98.
    if (cp == 0xFFFD) return -1;
    for (std::size_t k = 0; k < kCp1251High.size(); ++k) {
        if (kCp1251High[k] == cp) return static_cast<int>(0x80 + k);
    }
    return -1;
}

}  // namespace

std::optional<std::string> utf8ToCp1251(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp;
        std::size_t length = decodeUtf8(text, i, cp);
        // One malformed sequence discards everything converted so far.
        if (length == 0) return std::nullopt;
        i += length;
        const int byte = cp1251Byte(cp);
        out += byte < 0 ? '?' : static_cast<char>(byte);
    }
    return out;
}

std::u32string charactersCp1251Lacks(std::string_view text) {
    std::u32string lacking;
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp;
        const std::size_t length = decodeUtf8(text, i, cp);
        if (length == 0) {
            // Moves one byte only, so a good sequence right after a bad byte is still seen.
            ++i;
            continue;
        }
        i += length;
        if (cp1251Byte(cp) < 0 && lacking.find(cp) == std::u32string::npos) lacking += cp;
    }
    return lacking;
}

std::size_t quotedLength(std::string_view text) {
    std::size_t at = 0;
    for (std::size_t chars = 0; chars < kMaxQuotedChars && at < text.size(); ++chars) {
        char32_t code = 0;
        const std::size_t length = decodeUtf8(text, at, code);
        // Cannot pass the end, since decodeUtf8 returns 0 for a cut-off sequence. A hundred
        // four-byte characters give the most, 400 bytes.
        at += length == 0 ? 1 : length;
    }
    return at;
}

std::string quotedText(std::string_view text) {
    const std::size_t kept = quotedLength(text);
    // A text of exactly kMaxQuotedChars characters is kept whole and gets no ellipsis.
    if (kept >= text.size()) return std::string(text);
    return std::string(text.substr(0, kept)) + "…";
}

}  // namespace kl

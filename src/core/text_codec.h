#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kl {

// True when bytes are well-formed UTF-8 (no overlong forms, surrogates or
// values above U+10FFFF, no cut-off sequence).
// Uses the widest vector unit the processor has (chosen once, at the first
// call); isValidUtf8Scalar gives the same answer a byte at a time.
bool isValidUtf8(std::string_view bytes);
bool isValidUtf8Scalar(std::string_view bytes);

// The vector units the check can use, narrowest first. Tests run each one
// the processor has against the scalar check.
enum class Utf8Unit { Scalar = 0, Ssse3 = 1, Avx2 = 2 };
bool hasUtf8Unit(Utf8Unit unit);
// Falls back to the scalar check for a unit the processor lacks.
bool isValidUtf8With(Utf8Unit unit, std::string_view bytes);

// Decodes the one sequence at bytes[at] into code; returns its length, or 0
// when no well-formed sequence starts there.
std::size_t decodeUtf8(std::string_view bytes, std::size_t at, char32_t& code);

// Appends the code point as UTF-8.
void appendUtf8(std::string& out, char32_t code);

// Windows-1251 bytes to UTF-8. Every byte maps to a character (0x98, which
// the code page leaves unassigned, becomes U+FFFD).
std::string cp1251ToUtf8(std::string_view bytes);
// The same as UTF-16, the form a text editor holds: every character of the
// code page is one unit.
std::u16string cp1251ToUtf16(std::string_view bytes);

// UTF-8 to Windows-1251. Characters the code page lacks become '?'; invalid
// UTF-8 gives nullopt.
std::optional<std::string> utf8ToCp1251(std::string_view text);

// The characters of UTF-8 text that Windows-1251 cannot store (and
// utf8ToCp1251 would turn into '?'), each once, in order of first
// appearance. Bytes that are not UTF-8 are passed over.
std::u32string charactersCp1251Lacks(std::string_view text);

// The longest quote of a log's text that a message carries, in characters.
inline constexpr std::size_t kMaxQuotedChars = 100;

// How many bytes the first kMaxQuotedChars characters of text take: the one
// cut for any log text put before the user, in a message or in a window. A
// field of megabytes would otherwise freeze the window that lays it out and
// flood a terminal. A byte that begins no well-formed UTF-8 sequence counts
// as one character, and no sequence is ever split. Reads no further than
// the bytes it keeps, however long the text.
std::size_t quotedLength(std::string_view text);

// A text taken from a log, as a message quotes it: its first quotedLength
// bytes, then "…" when there was more.
std::string quotedText(std::string_view text);

}  // namespace kl

// The notes' text codec over any bytes: UTF-8 to Windows-1251 and back, the
// characters named before a note loses them, and the line breaks of a note.

#include "notes_store.h"
#include "text_codec.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}

void checkUtf8(std::string_view text) {
    const auto stored = kl::utf8ToCp1251(text);
    check(stored.has_value() == kl::isValidUtf8(text), "only invalid UTF-8 is refused");
    const std::u32string lacking = kl::charactersCp1251Lacks(text);
    if (!stored) return;

    // Decoding piece by piece and encoding again gives the same bytes.
    std::string rebuilt;
    std::size_t characters = 0;
    std::size_t lost = 0;
    for (std::size_t at = 0; at < text.size(); ++characters) {
        char32_t code = 0;
        const std::size_t length = kl::decodeUtf8(text, at, code);
        check(length > 0, "valid text decodes everywhere");
        kl::appendUtf8(rebuilt, code);
        if (lacking.find(code) != std::u32string::npos) ++lost;
        at += length;
    }
    check(rebuilt == text, "decode and encode are inverse");
    check(stored->size() == characters, "one byte per character");

    // Exactly the named characters become "?"; everything else comes back.
    const auto questionMarks = [](std::string_view s) { return std::count(s.begin(), s.end(), '?'); };
    check(static_cast<std::size_t>(questionMarks(*stored)) == lost + static_cast<std::size_t>(questionMarks(text)),
          "each lacking character is one question mark");
    const std::string back = kl::cp1251ToUtf8(*stored);
    check(kl::isValidUtf8(back), "decoded note is UTF-8");
    if (lacking.empty()) check(back == text, "nothing lost when nothing is named");
}

void checkCp1251(std::string_view bytes) {
    const std::string text = kl::cp1251ToUtf8(bytes);
    check(kl::isValidUtf8(text), "every code page byte decodes");
    const auto again = kl::utf8ToCp1251(text);
    check(again.has_value() && again->size() == bytes.size(), "one character per byte");
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // 0x98 is unassigned in the code page and cannot be written back.
        const char expected = bytes[i] == '\x98' ? '?' : bytes[i];
        check((*again)[i] == expected, "code page bytes come back");
    }
}

void checkLineBreaks(std::string_view text) {
    const std::string crlf = kl::toCrLf(text);
    check(kl::toCrLf(crlf) == crlf, "CR LF text stays as it is");
    for (std::size_t i = 0; i < crlf.size(); ++i) {
        if (crlf[i] == '\r') check(i + 1 < crlf.size() && crlf[i + 1] == '\n', "no lone CR");
        if (crlf[i] == '\n') check(i > 0 && crlf[i - 1] == '\r', "no lone LF");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    checkUtf8(bytes);
    checkCp1251(bytes);
    checkLineBreaks(bytes);
    return 0;
}

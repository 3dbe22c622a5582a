#include "errors.h"

#include "text_codec.h"

#include <string>

namespace kl {

std::size_t quotedLength(std::string_view text) {
    std::size_t at = 0;
    for (std::size_t chars = 0; chars < kMaxQuotedChars && at < text.size(); ++chars) {
        char32_t code = 0;
        const std::size_t length = decodeUtf8(text, at, code);
        at += length == 0 ? 1 : length;
    }
    return at;
}

std::string quotedText(std::string_view text) {
    const std::size_t kept = quotedLength(text);
    if (kept >= text.size()) return std::string(text);
    return std::string(text.substr(0, kept)) + "…";
}

ConversionError::ConversionError(std::string_view text)
    : Error("'" + quotedText(text) + "' is not a valid integer value"), text_(text) {}

namespace {

// A size as a person says it: whole mebibytes or kibibytes where it is one.
std::string sizeText(std::size_t bytes) {
    constexpr std::size_t kKiB = 1024;
    constexpr std::size_t kMiB = kKiB * kKiB;
    if (bytes != 0 && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " МиБ";
    if (bytes != 0 && bytes % kKiB == 0) return std::to_string(bytes / kKiB) + " КиБ";
    return std::to_string(bytes) + " байт";
}

}  // namespace

LineTooLong::LineTooLong(std::size_t longestLine)
    : Error("Строка журнала длиннее " + sizeText(longestLine) + ": такой файл не читается как журнал."),
      longestLine_(longestLine) {}

std::string withFullStop(std::string message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.')) {
        message += '.';
    }
    return message;
}

}  // namespace kl

/*
 * Composes the messages of errors that carry a value, which the constructors hand to the Error
 * base while keeping the raw value beside it, and ends a report's message with a full stop.
 */
#include "errors.h"

#include "text_codec.h"

#include <string>

namespace kl {

ConversionError::ConversionError(std::string_view text)
    : Error("'" + quotedText(text) + "' is not a valid integer value"), text_(text) {}

namespace {

// A size as a person says it: whole mebibytes or kibibytes where it is one.
std::string sizeText(std::size_t bytes) {
    constexpr std::size_t kKiB = 1024;
    constexpr std::size_t kMiB = kKiB * kKiB;
    // Mebibytes go first, since whole mebibytes are whole kibibytes too: 2097152 gives 2, not 2048
    // of the smaller unit. Zero divides evenly by both, so it is kept for the bytes line.
    if (bytes != 0 && bytes % kMiB == 0) return std::to_string(bytes / kMiB) + " МиБ";
    if (bytes != 0 && bytes % kKiB == 0) return std::to_string(bytes / kKiB) + " КиБ";
    return std::to_string(bytes) + " байт";
}

}  // namespace

LineTooLong::LineTooLong(std::size_t longestLine)
    : Error("Строка журнала длиннее " + sizeText(longestLine) + ": такой файл не читается как журнал."),
      longestLine_(longestLine) {}

std::string withFullStop(std::string message) {
    // back() needs a non-empty message. Bytes of Cyrillic UTF-8 are negative where char is signed,
    // so without the casts such a message would get no stop.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > static_cast<unsigned char>('.')) {
        message += '.';
    }
    return message;
}

}  // namespace kl

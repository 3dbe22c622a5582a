#pragma once

#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kl {

// An error that ends the running command. Its message (UTF-8) is what the
// user reads in the error report; whatever the command changed before the
// error stays changed.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message)
        : std::runtime_error(message), message_(std::make_shared<const std::string>(message)) {}
    // The whole message: what() ends at the first NUL byte, and a quoted
    // field of a log may hold one. Shared, so a copy of the error cannot throw.
    const std::string& message() const { return *message_; }

private:
    std::shared_ptr<const std::string> message_;
};

// Text that should have been a whole number: "'<text>' is not a valid integer
// value", the text quoted as quotedText (text_codec.h) does.
class ConversionError : public Error {
public:
    explicit ConversionError(std::string_view text);
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// A file that could not be read, created or written.
class FileError : public Error {
public:
    using Error::Error;
};

// A log line longer than the reader holds (see kLongestLine in catch_log.h);
// the message names the bound.
class LineTooLong : public Error {
public:
    explicit LineTooLong(std::size_t longestLine);
    std::size_t longestLine() const { return longestLine_; }

private:
    std::size_t longestLine_;
};

// What the user reads when memory ran out, before the report's full stop.
inline constexpr std::string_view kOutOfMemoryText = "Недостаточно памяти";

// The report adds a full stop unless the message already ends in a character
// whose code is not above that of "." (so "…value" gets one, "…)" does not).
std::string withFullStop(std::string message);

}  // namespace kl

namespace kl {

class CannotOpenFile : public FileError {
public:
    CannotOpenFile() : FileError("Файл не открывается.") {}
};

}  // namespace kl

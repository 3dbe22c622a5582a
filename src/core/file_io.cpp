#include "file_io.h"

#include "errors.h"

#include <fstream>
#include <system_error>
#include <utility>

namespace kl {

std::string pathToUtf8(const std::filesystem::path& path) {
    auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::filesystem::path utf8ToPath(std::string_view text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

LogSource LogSource::fromReader(std::function<std::size_t(char* into, std::size_t max)> read) {
    LogSource source;
    source.reader_ = std::move(read);
    return source;
}

LogSource::LogSource(LogSource&& other) noexcept
    : handle_(std::exchange(other.handle_, kNoHandle)),
      reader_(std::move(other.reader_)),
      owned_(other.owned_),
      regular_(other.regular_),
      size_(other.size_) {}

bool isFolderSeparator(char c) {
#ifdef _WIN32
    return c == '\\' || c == '/';
#else
    return c == '/';
#endif
}

char folderSeparator() {
#ifdef _WIN32
    return '\\';
#else
    return '/';
#endif
}

bool isDriveAlone(std::string_view text) {
#ifdef _WIN32
    const char letter = text.empty() ? '\0' : text[0];
    return text.size() == 2 && text[1] == ':' && ((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z'));
#else
    (void)text;
    return false;
#endif
}

std::string readWholeFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) throw CannotOpenFile();
    std::ifstream in(path, std::ios::binary);
    if (!in) throw CannotOpenFile();
    in.seekg(0, std::ios::end);
    const auto size = in.tellg();
    if (size < 0) throw CannotOpenFile();
    std::string bytes(static_cast<std::size_t>(size), '\0');
    in.seekg(0, std::ios::beg);
    if (size > 0 && !in.read(bytes.data(), size)) throw CannotOpenFile();
    return bytes;
}

}  // namespace kl

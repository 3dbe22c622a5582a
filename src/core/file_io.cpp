#include "file_io.h"

#include "errors.h"

#include <utility>

namespace kl {

std::string pathToUtf8(const std::filesystem::path& path) {
    auto text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string pathForMessage(const std::filesystem::path& path) {
    std::filesystem::path shown = path;
    shown.make_preferred();
    return pathToUtf8(shown);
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
      size_(other.size_),
      stamp_(other.stamp_) {}

// Through the log reader, so that a note is reached wherever a log is
// (long Windows paths included) and a folder or device is refused alike.
std::string readWholeFile(const std::filesystem::path& path) {
    LogSource source = LogSource::open(path, LogSource::Accept::RegularFiles);
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(source.size()));
    constexpr std::size_t kPiece = std::size_t{1} << 16;
    for (;;) {
        const std::size_t had = bytes.size();
        bytes.resize(had + kPiece);
        const std::size_t got = source.read(bytes.data() + had, kPiece);
        bytes.resize(had + got);
        if (got == 0) return bytes;
    }
}

}  // namespace kl

#include "file_io.h"

#include "errors.h"
#include "log_source_platform.h"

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

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    const auto first = log_source::identityOf(a);
    const auto second = log_source::identityOf(b);
    return first && second && *first == *second;
}

namespace {

bool accepted(log_source::Kind kind, LogSource::Accept accept) {
    return kind == log_source::Kind::Regular ||
           (kind == log_source::Kind::Stream && accept == LogSource::Accept::FilesAndStreams);
}

// Closes the file on the way out unless it was handed on.
struct Opened {
    log_source::Handle handle;
    ~Opened() {
        if (handle != log_source::kNoHandle) log_source::close(handle);
    }
    log_source::Handle release() { return std::exchange(handle, log_source::kNoHandle); }
};

}  // namespace

LogSource LogSource::open(const std::filesystem::path& path, Accept accept) {
    if (const auto kind = log_source::kindOfPath(path); kind && !accepted(*kind, accept)) throw CannotOpenFile();
    // A FIFO the user named is opened as a reader of it would be: waiting
    // for its writer, however late, and then read to the end of what it
    // sends. Where streams are refused, nothing waits, so a file swapped for
    // a FIFO after the look above is refused below, not waited on.
    const bool streams = accept == Accept::FilesAndStreams;
    Opened opened{log_source::openForReading(path, streams)};
    if (opened.handle == log_source::kNoHandle) throw CannotOpenFile();
    const log_source::Description description = log_source::describe(opened.handle);
    if (!accepted(description.kind, accept)) throw CannotOpenFile();
    if (!streams && !log_source::readsWait(opened.handle)) throw CannotOpenFile();
    LogSource source;
    source.handle_ = opened.release();
    source.regular_ = description.kind == log_source::Kind::Regular;
    if (source.regular_) {
        source.size_ = description.size;
        source.stamp_ = description.stamp;
    }
    return source;
}

LogSource LogSource::standardInput() {
    LogSource source;
    source.handle_ = log_source::standardInput();
    source.owned_ = false;
    // Redirected from a file, standard input is read like the file, from
    // where it stands, as any reader of it would. Whatever else it is, a
    // terminal too, it is read to its end: the user handed it over.
    if (source.handle_ == log_source::kNoHandle) return source;
    const log_source::Description description = log_source::describe(source.handle_);
    if (description.kind == log_source::Kind::Regular) {
        const auto at = log_source::position(source.handle_);
        source.regular_ = true;
        source.size_ = at && description.size >= *at ? description.size - *at : 0;
    }
    return source;
}

LogSource LogSource::fromReader(std::function<std::size_t(char* into, std::size_t max)> read) {
    LogSource source;
    source.reader_ = std::move(read);
    return source;
}

LogSource::LogSource(LogSource&& other) noexcept
    : handle_(std::exchange(other.handle_, log_source::kNoHandle)),
      reader_(std::move(other.reader_)),
      owned_(other.owned_),
      regular_(other.regular_),
      size_(other.size_),
      stamp_(other.stamp_) {}

LogSource::~LogSource() {
    if (handle_ != log_source::kNoHandle && owned_) log_source::close(handle_);
}

std::size_t LogSource::read(char* into, std::size_t max) {
    if (reader_) return reader_(into, max);
    // A signal caught meanwhile stops a read that has read nothing yet; one
    // that has read some returns those, and the caller asks for the rest.
    for (;;) {
        const std::ptrdiff_t got = log_source::readSome(handle_, into, max);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (got != log_source::kInterrupted) throw CannotOpenFile();
    }
}

std::size_t LogSource::readAt(std::uint64_t offset, char* into, std::size_t max) const {
    for (;;) {
        const std::ptrdiff_t got = log_source::readSomeAt(handle_, offset, into, max);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (got != log_source::kInterrupted) throw CannotOpenFile();
    }
}

void LogSource::seek(std::uint64_t offset) {
    if (!log_source::seekTo(handle_, offset)) throw CannotOpenFile();
}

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

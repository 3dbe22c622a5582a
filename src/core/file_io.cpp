#include "file_io.h"

#include "errors.h"

#include <fstream>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <limits>
#endif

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

#ifdef _WIN32

LogSource LogSource::open(const std::filesystem::path& path, Accept accept) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec) throw CannotOpenFile();
    const bool regular = std::filesystem::is_regular_file(status);
    if (!regular && !(accept == Accept::FilesAndStreams && std::filesystem::is_fifo(status))) throw CannotOpenFile();
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file) throw CannotOpenFile();
    LogSource source;
    source.handle_ = file;
    source.regular_ = regular;
    if (regular) {
        struct _stat64 info;
        if (_fstat64(_fileno(file), &info) != 0) {
            std::fclose(file);
            throw CannotOpenFile();
        }
        source.size_ = static_cast<std::uint64_t>(info.st_size);
    }
    return source;
}

LogSource LogSource::standardInput() {
    _setmode(_fileno(stdin), _O_BINARY);
    LogSource source;
    source.handle_ = stdin;
    source.owned_ = false;
    return source;
}

LogSource::~LogSource() {
    if (handle_ && owned_) std::fclose(static_cast<FILE*>(handle_));
}

std::size_t LogSource::read(char* into, std::size_t max) {
    if (reader_) return reader_(into, max);
    FILE* file = static_cast<FILE*>(handle_);
    const std::size_t got = std::fread(into, 1, max, file);
    if (got == 0 && std::ferror(file)) throw CannotOpenFile();
    return got;
}

std::shared_ptr<const char> LogSource::map() { return {}; }

void LogSource::seek(std::uint64_t offset) {
    if (_fseeki64(static_cast<FILE*>(handle_), static_cast<long long>(offset), SEEK_SET) != 0) throw CannotOpenFile();
}

#else

LogSource LogSource::open(const std::filesystem::path& path, Accept accept) {
    // The kind is asked before opening: opening a device can act on it, and
    // opening a FIFO waits for a writer. A FIFO is opened without waiting
    // and then read as a pipe, to the end of what its writer sends.
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) throw CannotOpenFile();
    const bool fifo = S_ISFIFO(info.st_mode);
    if (!S_ISREG(info.st_mode) && !(fifo && accept == Accept::FilesAndStreams)) throw CannotOpenFile();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | (fifo ? O_NONBLOCK : 0));
    if (fd < 0) throw CannotOpenFile();
    LogSource source;
    source.handle_ = fd;
    if (::fstat(fd, &info) != 0 || (!S_ISREG(info.st_mode) && !S_ISFIFO(info.st_mode)) ||
        (S_ISFIFO(info.st_mode) && accept != Accept::FilesAndStreams)) {
        throw CannotOpenFile();
    }
    if (fifo) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) throw CannotOpenFile();
    }
    source.regular_ = S_ISREG(info.st_mode);
    source.size_ = source.regular_ ? static_cast<std::uint64_t>(info.st_size) : 0;
    return source;
}

LogSource LogSource::standardInput() {
    LogSource source;
    source.handle_ = 0;
    source.owned_ = false;
    struct stat info;
    // Redirected from a file, standard input is read like the file, from
    // where it stands.
    if (::fstat(0, &info) == 0 && S_ISREG(info.st_mode)) {
        const off_t at = ::lseek(0, 0, SEEK_CUR);
        if (at >= 0 && info.st_size >= at) {
            source.regular_ = true;
            source.size_ = static_cast<std::uint64_t>(info.st_size - at);
        }
    }
    return source;
}

LogSource::~LogSource() {
    if (handle_ >= 0 && owned_) ::close(handle_);
}

std::size_t LogSource::read(char* into, std::size_t max) {
    if (reader_) return reader_(into, max);
    for (;;) {
        const ssize_t got = ::read(handle_, into, max);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) throw CannotOpenFile();
    }
}

std::shared_ptr<const char> LogSource::map() {
    if (!regular_ || reader_ || size_ == 0 || size_ > std::numeric_limits<std::size_t>::max()) return {};
    const auto bytes = static_cast<std::size_t>(size_);
#ifdef MAP_POPULATE
    constexpr int kFlags = MAP_PRIVATE | MAP_POPULATE;  // one call maps every page instead of a fault each
#else
    constexpr int kFlags = MAP_PRIVATE;
#endif
    void* memory = ::mmap(nullptr, bytes, PROT_READ, kFlags, handle_, 0);
    if (memory == MAP_FAILED) return {};
    ::madvise(memory, bytes, MADV_SEQUENTIAL);
    return std::shared_ptr<const char>(static_cast<const char*>(memory),
                                       [bytes](const char* at) { ::munmap(const_cast<char*>(at), bytes); });
}

void LogSource::seek(std::uint64_t offset) {
    if (::lseek(handle_, static_cast<off_t>(offset), SEEK_SET) < 0) throw CannotOpenFile();
}

#endif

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

#include "file_io.h"

#include "errors.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace kl {
namespace {

// Closes a descriptor on the way out unless it was handed on.
struct OpenedFd {
    int fd;
    ~OpenedFd() {
        if (fd >= 0) ::close(fd);
    }
    int release() { return std::exchange(fd, -1); }
};

}  // namespace

bool isFolderSeparator(char c) { return c == '/'; }

char folderSeparator() { return '/'; }

bool isDriveAlone(std::string_view) { return false; }

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    struct stat first;
    struct stat second;
    if (::stat(a.c_str(), &first) != 0 || ::stat(b.c_str(), &second) != 0) return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

LogSource LogSource::open(const std::filesystem::path& path, Accept accept) {
    // The kind is asked before opening: opening a device can act on it.
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) throw CannotOpenFile();
    const bool streams = accept == Accept::FilesAndStreams;
    if (!S_ISREG(info.st_mode) && !(S_ISFIFO(info.st_mode) && streams)) throw CannotOpenFile();
    // A FIFO the user named is opened as a reader of it would be: waiting
    // for its writer, however late, and then read to the end of what it
    // sends. Where FIFOs are refused, nothing waits, so a file swapped for
    // a FIFO after the look above is refused below, not waited on.
    OpenedFd opened{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | (streams ? 0 : O_NONBLOCK))};
    if (opened.fd < 0) throw CannotOpenFile();
    if (::fstat(opened.fd, &info) != 0 || !(S_ISREG(info.st_mode) || (S_ISFIFO(info.st_mode) && streams))) {
        throw CannotOpenFile();
    }
    if (!streams) {
        const int flags = ::fcntl(opened.fd, F_GETFL);
        if (flags < 0 || ::fcntl(opened.fd, F_SETFL, flags & ~O_NONBLOCK) != 0) throw CannotOpenFile();
    }
    LogSource source;
    source.handle_ = opened.release();
    source.regular_ = S_ISREG(info.st_mode);
    source.size_ = source.regular_ ? static_cast<std::uint64_t>(info.st_size) : 0;
    if (source.regular_) {
        const auto nanoseconds = [](const timespec& at) {
            return static_cast<std::int64_t>(at.tv_sec) * 1'000'000'000 + at.tv_nsec;
        };
        source.stamp_ = FileStamp{source.size_, nanoseconds(info.st_mtim), nanoseconds(info.st_ctim),
                                  static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
    }
    return source;
}

LogSource LogSource::standardInput() {
    LogSource source;
    source.handle_ = 0;
    source.owned_ = false;
    // Redirected from a file, standard input is read like the file, from
    // where it stands, as any reader of it would.
    struct stat info;
    if (::fstat(0, &info) == 0 && S_ISREG(info.st_mode)) {
        const off_t at = ::lseek(0, 0, SEEK_CUR);
        source.regular_ = true;
        source.size_ = at >= 0 && info.st_size >= at ? static_cast<std::uint64_t>(info.st_size - at) : 0;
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

void LogSource::seek(std::uint64_t offset) {
    if (::lseek(handle_, static_cast<off_t>(offset), SEEK_SET) < 0) throw CannotOpenFile();
}

}  // namespace kl

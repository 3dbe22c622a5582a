/*
 * Does the path and log reading work with POSIX calls, a Handle being simply a file descriptor's
 * number. Nothing is remembered here between calls: the position that readSome, position and
 * seekTo share belongs to the open descriptor. Failures come back as values for the caller to
 * check, such as kNoHandle, false or an empty optional.
 */
#include "file_io.h"
#include "log_source_platform.h"

#include <cerrno>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kl {

bool isFolderSeparator(char c) { return c == '/'; }

char folderSeparator() { return '/'; }

bool isDriveAlone(std::string_view) { return false; }

namespace log_source {
namespace {

Kind kindOf(const struct stat& info) {
    if (S_ISREG(info.st_mode)) return Kind::Regular;
    if (S_ISFIFO(info.st_mode)) return Kind::Stream;
    return Kind::Other;
}

int fd(Handle handle) { return static_cast<int>(handle); }

}  // namespace

std::optional<Kind> kindOfPath(const std::filesystem::path& path) {
    struct stat info;
    // A path that cannot be looked at counts as Other, the same answer a folder or device gets.
    if (::stat(path.c_str(), &info) != 0) return Kind::Other;
    return kindOf(info);
}

// Without waitForWriter, O_NONBLOCK lets the open of a FIFO return at once though nobody writes to
// it yet. The flag then stays on the descriptor until readsWait clears it.
Handle openForReading(const std::filesystem::path& path, bool waitForWriter) {
    const int opened = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | (waitForWriter ? 0 : O_NONBLOCK));
    return opened < 0 ? kNoHandle : opened;
}

// Left non-blocking, a read from a pipe that is empty for the moment would fail with EAGAIN, which
// readSome reports as kFailed.
bool readsWait(Handle handle) {
    const int flags = ::fcntl(fd(handle), F_GETFL);
    return flags >= 0 && ::fcntl(fd(handle), F_SETFL, flags & ~O_NONBLOCK) == 0;
}

Description describe(Handle handle) {
    struct stat info;
    if (::fstat(fd(handle), &info) != 0) return {};
    Description description;
    description.kind = kindOf(info);
    if (description.kind == Kind::Regular) {
        // 2 s and 5 ns become 2,000,000,005.
        const auto nanoseconds = [](const timespec& at) {
            return static_cast<std::int64_t>(at.tv_sec) * 1'000'000'000 + at.tv_nsec;
        };
        description.size = static_cast<std::uint64_t>(info.st_size);
        description.stamp = FileStamp{description.size, nanoseconds(info.st_mtim), nanoseconds(info.st_ctim),
                                      static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
    }
    return description;
}

Handle standardInput() { return 0; }

std::optional<std::uint64_t> position(Handle handle) {
    // Moving by 0 only asks for the position; a pipe has none, so lseek fails.
    const off_t at = ::lseek(fd(handle), 0, SEEK_CUR);
    if (at < 0) return std::nullopt;
    return static_cast<std::uint64_t>(at);
}

bool seekTo(Handle handle, std::uint64_t offset) {
    return ::lseek(fd(handle), static_cast<off_t>(offset), SEEK_SET) >= 0;
}

void close(Handle handle) { ::close(fd(handle)); }

std::ptrdiff_t readSome(Handle handle, char* into, std::size_t max) {
    const ssize_t got = ::read(fd(handle), into, max);
    if (got >= 0) return got;
    return errno == EINTR ? kInterrupted : kFailed;
}

std::ptrdiff_t readSomeAt(Handle handle, std::uint64_t offset, char* into, std::size_t max) {
    // pread leaves the descriptor's position alone, so threads can share one handle.
    const ssize_t got = ::pread(fd(handle), into, max, static_cast<off_t>(offset));
    if (got >= 0) return got;
    return errno == EINTR ? kInterrupted : kFailed;
}

unsigned usableProcessors() {
#ifdef __linux__
    cpu_set_t set;
    CPU_ZERO(&set);
    // Counts the processors this process may run on: bound to 2 of 16, it gets 2.
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<unsigned>(count);
    }
#endif
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned>(online) : 1;
}

std::optional<Identity> identityOf(const std::filesystem::path& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return Identity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

}  // namespace log_source
}  // namespace kl

/*
 * Reads a whole file and makes a single folder, reaching both through the link_walk functions,
 * which hand back an open handle or the reason they stopped. Later steps work on that handle
 * instead of resolving the full path again, so what was checked is what gets used. Failures become
 * PlayerFileRefused with a text for the user.
 */
#include "player_files.h"

#include "link_walk_posix.h"
#include "safe_save_platform.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kl {
namespace {

namespace fs = std::filesystem;

// The reasons a save gives, where the same thing stops a read.
using safe_save::kForeignLink;
using safe_save::kLinkLoop;
using safe_save::kNotAFile;
constexpr const char* kUnreadable = "нет доступа к файлу или папке";
constexpr const char* kNotAFolder = "на этом месте не папка";

[[noreturn]] void refuse(link_walk::Stop stop) {
    switch (stop) {
    case link_walk::Stop::ForeignLink:
        throw PlayerFileRefused(kForeignLink);
    case link_walk::Stop::LinkLoop:
        throw PlayerFileRefused(kLinkLoop);
    case link_walk::Stop::NotAFile:
        throw PlayerFileRefused(kNotAFile);
    // A missing folder lands here too when makePlayerFolder cannot open the parent; readPlayerFile
    // handles Missing before calling.
    default:
        throw PlayerFileRefused(kUnreadable);
    }
}

// Closes the handle on every way out of the scope, exceptions included.
struct Closing {
    int fd;
    ~Closing() { ::close(fd); }
};

}  // namespace

std::optional<std::string> readPlayerFile(const fs::path& path) {
    link_walk::Stop stop{};
    // Not a device or pipe an open could wait on; the kind is checked below.
    const int fd = link_walk::openFile(path, O_RDONLY | O_NONBLOCK | O_NOCTTY, stop);
    if (fd < 0) {
        if (stop == link_walk::Stop::Missing) return std::nullopt;
        refuse(stop);
    }
    const Closing closing{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) throw PlayerFileRefused(kUnreadable);
    if (!S_ISREG(info.st_mode)) throw PlayerFileRefused(kNotAFile);
    std::string bytes;
    // The size is a hint for the allocation; the loop reads until the end, so a file that grows or
    // shrinks meanwhile is still read correctly.
    bytes.reserve(static_cast<std::size_t>(info.st_size));
    constexpr std::size_t kPiece = std::size_t{1} << 16;
    for (;;) {
        const std::size_t had = bytes.size();
        bytes.resize(had + kPiece);
        const ssize_t got = ::read(fd, bytes.data() + had, kPiece);
        if (got < 0 && errno == EINTR) {
            // Drops the unfilled piece before trying again, or its zero bytes would stay in the
            // result.
            bytes.resize(had);
            continue;
        }
        if (got < 0) throw PlayerFileRefused(kUnreadable);
        // Trims the piece to what arrived: 70000 bytes come, for instance, as 65536, then 4464,
        // then 0, which ends the loop.
        bytes.resize(had + static_cast<std::size_t>(got));
        if (got == 0) return bytes;
    }
}

void makePlayerFolder(const fs::path& path) {
    const fs::path name = path.filename();
    // A path ending in a separator has an empty filename and is refused here as well.
    if (name.empty() || name == "." || name == "..") throw PlayerFileRefused(kNotAFile);
    fs::path parent = path.parent_path();
    if (parent.empty()) parent = ".";
    int linksLeft = link_walk::kMaxLinks;
    bool readable = false;
    link_walk::Stop stop{};
    const int folder = link_walk::openFolder(parent, linksLeft, readable, stop);
    if (folder < 0) refuse(stop);
    const Closing closing{folder};
    // Creating by name relative to the open parent keeps the system from walking the path again
    // under its own link rules. The process's umask narrows the 0777.
    if (::mkdirat(folder, name.c_str(), 0777) == 0) return;
    if (errno == EEXIST) {
        // A link there is left to the save, which walks the path again by
        // the same rule.
        struct stat info {};
        if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            (S_ISDIR(info.st_mode) || S_ISLNK(info.st_mode))) {
            return;
        }
        throw PlayerFileRefused(kNotAFolder);
    }
    throw PlayerFileRefused(errno == EROFS ? safe_save::kReadOnlyDisk : kUnreadable);
}

}  // namespace kl

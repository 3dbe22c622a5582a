/*
 * Walks a path from the root or the working folder, one component at a time, each looked up
 * relative to the descriptor of the folder reached before it. A component that is a link passes
 * through takeLink, which judges it, reads it and looks at it again; its target's components then
 * join those still to walk. openFile lets openFolder walk everything but the last name, handles
 * that name itself, and starts over with a new path when it is a link. One count of links left
 * runs through all those passes, so a chain or loop of links comes to an end.
 */
#include "link_walk_posix.h"

#include <cerrno>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace kl::link_walk {
namespace {

namespace fs = std::filesystem;

// A folder passed on the way need not be listable, only passable.
#ifdef O_PATH
constexpr int kPass = O_PATH;
#else
constexpr int kPass = O_RDONLY;
#endif

// Owns one descriptor and closes it when it goes. A move leaves -1 in the source, so no descriptor
// is closed twice.
class Fd {
public:
    Fd() = default;
    explicit Fd(int fd) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = std::exchange(other.fd_, -1);
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }
    void reset() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

// Everything but a missing name or a link loop counts as Closed, EACCES and ENOTDIR among them.
Stop stopFor(int error) {
    if (error == ENOENT) return Stop::Missing;
    if (error == ELOOP) return Stop::LinkLoop;
    return Stop::Closed;
}

enum class Step { Follow, Again, Stopped };

// The link at name in folder, its details in info, checked and read: a link
// swapped between the look and the reading is looked at again, each look
// spending one link of the walk, so a swapping loop still ends.
Step takeLink(int folder, const std::string& name, const struct stat& info, int& linksLeft, std::string& target,
              Stop& stop) {
    // With 40 links allowed, the 40th brings the count to 0 and is still followed; the 41st brings
    // it to -1 and stops the walk.
    if (--linksLeft < 0) {
        stop = Stop::LinkLoop;
        return Step::Stopped;
    }
    // Asked through the open descriptor, so the folder judged is the very one the link is read
    // from.
    struct stat here {};
    if (::fstat(folder, &here) != 0) {
        stop = Stop::Closed;
        return Step::Stopped;
    }
    if (plantedByAnotherUser(here, info)) {
        stop = Stop::ForeignLink;
        return Step::Stopped;
    }
    if (!readLink(folder, name, target)) {
        stop = stopFor(errno);
        return Step::Stopped;
    }
    // The verdict depends on the link's owner only, so the same link (or one
    // of the same owner in its place) read is the link checked.
    struct stat again {};
    if (::fstatat(folder, name.c_str(), &again, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(again.st_mode) ||
        again.st_dev != info.st_dev || again.st_ino != info.st_ino || again.st_uid != info.st_uid) {
        return Step::Again;
    }
    return Step::Follow;
}

// Components still to walk, the next one last.
void pushComponents(std::vector<std::string>& pending, const fs::path& path) {
    std::vector<std::string> parts;
    for (const auto& part : path) parts.push_back(part.native());
    // Reversed, because the walk takes from the back: "/a/b" is added as "b", "a", "/".
    pending.insert(pending.end(), parts.rbegin(), parts.rend());
}

}  // namespace

bool plantedByAnotherUser(const struct stat& folder, const struct stat& link) {
    // Both bits must be set: mode 1777 counts as shared, 0777 and 1755 do not.
    const bool shared = (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    return shared && link.st_uid != folder.st_uid && link.st_uid != ::geteuid();
}

bool readLink(int folder, const std::string& name, std::string& target) {
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t length = ::readlinkat(folder, name.c_str(), buffer.data(), buffer.size());
        if (length < 0) return false;
        // readlinkat cuts a long target without an error, so a full buffer may hold only part of
        // it: a target of exactly 256 bytes is read again into 512.
        if (static_cast<std::size_t>(length) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(length));
            target = std::move(buffer);
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

int openFolder(const fs::path& path, int& linksLeft, bool& readable, Stop& stop) {
    readable = false;
    Fd at(::open(path.is_absolute() ? "/" : ".", kPass | O_DIRECTORY | O_CLOEXEC));
    if (at.get() < 0) {
        stop = stopFor(errno);
        return -1;
    }
    std::vector<std::string> pending;
    pushComponents(pending, path);
    while (!pending.empty()) {
        const std::string name = std::move(pending.back());
        pending.pop_back();
        // A path ending in a slash yields an empty last component.
        if (name.empty() || name == ".") continue;
        // Stands first in an absolute path or link target, and takes the walk back to the root.
        if (name == "/") {
            at = Fd(::open("/", kPass | O_DIRECTORY | O_CLOEXEC));
            if (at.get() < 0) {
                stop = stopFor(errno);
                return -1;
            }
            continue;
        }
        struct stat info {};
        if (::fstatat(at.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            stop = stopFor(errno);
            return -1;
        }
        if (S_ISLNK(info.st_mode)) {
            std::string target;
            switch (takeLink(at.get(), name, info, linksLeft, target, stop)) {
            case Step::Stopped:
                return -1;
            case Step::Again:
                pending.push_back(name);
                continue;
            case Step::Follow:
                // The folder stays where the link lies, so a relative target goes on from there.
                // In a/l/c with l pointing to x/y, x and y are walked before c.
                pushComponents(pending, fs::path(target));
                continue;
            }
        }
        if (!S_ISDIR(info.st_mode)) {
            stop = Stop::Closed;
            return -1;
        }
        // No link is followed here: one put in the folder's place since the
        // look above makes the open fail.
        Fd next(::openat(at.get(), name.c_str(), kPass | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.get() < 0) {
            // A link met here is reported as Closed, not as LinkLoop, which is why stopFor is not
            // used.
            stop = errno == ENOENT ? Stop::Missing : Stop::Closed;
            return -1;
        }
        at = std::move(next);
    }
    // An O_PATH descriptor cannot list, so the folder is opened anew through itself, with no name
    // another folder could have taken.
    Fd listed(::openat(at.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (listed.get() >= 0) {
        readable = true;
        return listed.release();
    }
    // Without the right to list, the passing descriptor still serves for look-ups below it;
    // readable stays false.
    if (errno == EACCES && kPass != O_RDONLY) return at.release();
    stop = stopFor(errno);
    return -1;
}

int openFile(const fs::path& path, int flags, Stop& stop) {
    int linksLeft = kMaxLinks;
    fs::path current = path;
    for (;;) {
        const fs::path name = current.filename();
        if (name.empty() || name == "." || name == "..") {
            stop = Stop::NotAFile;
            return -1;
        }
        fs::path folderPath = current.parent_path();
        if (folderPath.empty()) folderPath = ".";
        bool readable = false;
        const Fd folder(openFolder(folderPath, linksLeft, readable, stop));
        if (folder.get() < 0) return -1;
        struct stat info {};
        // A file not there ends the call here, before flags are used.
        if (::fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            stop = stopFor(errno);
            return -1;
        }
        if (S_ISLNK(info.st_mode)) {
            std::string target;
            switch (takeLink(folder.get(), name.native(), info, linksLeft, target, stop)) {
            case Step::Stopped:
                return -1;
            case Step::Again:
                continue;
            case Step::Follow: {
                const fs::path next(target);
                // A relative target counts from the link's folder: /a/l pointing to ../b/f becomes
                // /a/../b/f, walked again from the start.
                current = next.is_absolute() ? next : folderPath / next;
                continue;
            }
            }
        }
        if (S_ISDIR(info.st_mode)) {
            stop = Stop::NotAFile;
            return -1;
        }
        // O_NOFOLLOW makes the open fail if a link took the file's place after the look above.
        const int fd = ::openat(folder.get(), name.c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) stop = errno == ENOENT ? Stop::Missing : Stop::Closed;
        return fd;
    }
}

}  // namespace kl::link_walk

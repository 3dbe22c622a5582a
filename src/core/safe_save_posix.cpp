#include "safe_save_platform.h"

#include "link_walk_posix.h"

#include <cerrno>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kl::safe_save {
namespace {

namespace fs = std::filesystem;

struct Descriptor {
    int fd = -1;
    Descriptor() = default;
    explicit Descriptor(int d) : fd(d) {}
    Descriptor(Descriptor&& other) noexcept : fd(other.fd) { other.fd = -1; }
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            close();
            fd = other.fd;
            other.fd = -1;
        }
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { close(); }
    bool valid() const { return fd >= 0; }
    bool close() {
        if (fd < 0) return true;
        const bool closed = ::close(fd) == 0;
        fd = -1;
        return closed;
    }
};

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A lock on the whole file that belongs to this open file, not to the
// process: another save of the same process must not take it for its own.
bool tryLock(int fd, bool exclusive) {
#ifdef F_OFD_SETLK
    struct flock lock {};
    lock.l_type = static_cast<short>(exclusive ? F_WRLCK : F_RDLCK);
    lock.l_whence = SEEK_SET;
    while (::fcntl(fd, F_OFD_SETLK, &lock) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
#else
    while (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
#endif
}

// Where the bytes go: the folder, held open from the moment its links were
// checked, so that nothing swapped into the path later redirects the save,
// and the name in it.
struct Place {
    fs::path folderPath;
    Descriptor folder;
    bool folderReadable = false;  // so it can be listed and flushed
    std::string name;
    struct stat old {};
    bool exists = false;
};

Fault faultOf(int error) {
    switch (error) {
    case EEXIST:
        return Fault::NameTaken;
    case EACCES:
    case EPERM:
        return Fault::Denied;
    case EROFS:
        return Fault::ReadOnlyDisk;
    case ENOSPC:
    case EDQUOT:
        return Fault::NoSpace;
    case EFBIG:
        return Fault::TooLarge;
    default:
        return Fault::Other;
    }
}

Fault faultOf(link_walk::Stop stop) {
    switch (stop) {
    case link_walk::Stop::LinkLoop:
        return Fault::LinkLoop;
    case link_walk::Stop::ForeignLink:
        return Fault::ForeignLink;
    default:
        return Fault::Other;
    }
}

// Follows the chain of links at path one step at a time, checking each
// step as the system would, to the file that the save replaces; the links
// themselves stay. A link that points nowhere ends at the name it points
// to, which the save then creates, if that name is in the link's own folder.
Fault resolve(const fs::path& path, Place& place) {
    fs::path current = path;
    bool throughLink = false;
    struct stat lastLinkFolder {};
    // One budget for the links of the folders on the way and those of the
    // last name, as the system keeps for one lookup.
    int linksLeft = kMaxLinks;
    for (;;) {
        place = Place{};
        const fs::path name = current.filename();
        if (name.empty() || name == "." || name == "..") {
            struct stat info {};
            return ::stat(current.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? Fault::IsFolder : Fault::Other;
        }
        place.folderPath = folderOf(current);
        link_walk::Stop stop{};
        place.folder = Descriptor(link_walk::openFolder(place.folderPath, linksLeft, place.folderReadable, stop));
        if (!place.folder.valid()) return faultOf(stop);
        place.name = name.native();
        const int dir = place.folder.fd;

        struct stat folderInfo {};
        if (::fstat(dir, &folderInfo) != 0) return Fault::Other;
        if (::fstatat(dir, place.name.c_str(), &place.old, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) return Fault::Other;
            // A link to a missing file elsewhere would make a file wherever
            // its owner chose.
            if (throughLink && !sameFile(folderInfo, lastLinkFolder)) return Fault::DanglingLink;
            return Fault::None;
        }
        if (!S_ISLNK(place.old.st_mode)) {
            place.exists = true;
            return Fault::None;
        }
        if (--linksLeft < 0) return Fault::LinkLoop;
        if (link_walk::plantedByAnotherUser(folderInfo, place.old)) return Fault::ForeignLink;
        std::string target;
        if (!link_walk::readLink(dir, place.name, target)) return Fault::Other;
        // The link read must be the link checked; if it was swapped between
        // the two, the step is taken again.
        struct stat again {};
        if (::fstatat(dir, place.name.c_str(), &again, AT_SYMLINK_NOFOLLOW) != 0 || !sameFile(again, place.old) ||
            again.st_uid != place.old.st_uid) {
            continue;
        }
        throughLink = true;
        lastLinkFolder = folderInfo;
        const fs::path next(target);
        current = next.is_absolute() ? next : place.folderPath / next;
    }
}

// A save between making its temporary file and locking it shows an empty,
// unlocked file for a moment; only an empty file older than this is taken
// for a leftover.
constexpr std::time_t kEmptyLeftoverAge = 60;

void removeIfStale(int folder, const char* name) {
    // Not a link (O_NOFOLLOW), not a device or pipe that an open could wait on.
    Descriptor file(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.valid()) return;
    struct stat info {};
    if (::fstat(file.fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() || info.st_nlink != 1) {
        return;
    }
    if (info.st_size == 0 && std::time(nullptr) - info.st_mtime < kEmptyLeftoverAge) return;
    // A save that still writes holds its lock until the file has its final
    // name; taking a lock proves there is none.
    if (!tryLock(file.fd, false)) return;
    struct stat now {};
    if (::fstatat(folder, name, &now, AT_SYMLINK_NOFOLLOW) != 0 || !sameFile(now, info)) return;
    ::unlinkat(folder, name, 0);
}

// Removes what killed saves left in the folder: only files named as ours,
// regular, the user's own, and with no save writing them.
void removeLeftoversIn(int folder) {
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;
    DIR* entries = ::fdopendir(listing);
    if (!entries) {
        ::close(listing);
        return;
    }
    std::vector<std::string> found;
    while (const dirent* entry = ::readdir(entries)) {
        if (isTemporaryName(entry->d_name)) found.emplace_back(entry->d_name);
    }
    ::closedir(entries);
    for (const auto& name : found) removeIfStale(folder, name.c_str());
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (written == 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

bool writeAllAt(int fd, std::uint64_t at, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(at));
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (written == 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
        at += static_cast<std::uint64_t>(written);
    }
    return true;
}

// Some file systems cannot flush and say so; that is no failure of the data
// itself.
bool flushToDisk(int fd) { return ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS; }

class PosixSteps final : public SaveSteps {
public:
    Fault resolve(const fs::path& path) override { return safe_save::resolve(path, place_); }

    Target inspect() override {
        Target target;
        target.exists = place_.exists;
        if (!target.exists) return target;
        target.folder = S_ISDIR(place_.old.st_mode);
        target.regular = S_ISREG(place_.old.st_mode);
        if (::faccessat(place_.folder.fd, place_.name.c_str(), W_OK, AT_EACCESS) != 0) {
            target.writable = errno == EROFS ? Fault::ReadOnlyDisk : Fault::Denied;
        }
        target.links = place_.old.st_nlink;
        target.sizeOnDisk = static_cast<std::uint64_t>(place_.old.st_blocks) * 512;
        return target;
    }

    fs::path folder() const override { return place_.folderPath; }

    void removeLeftovers() override {
        if (place_.folderReadable) removeLeftoversIn(place_.folder.fd);
    }

    Fault createTemporary(const std::string& name, bool replacing) override {
        // A new file gets the usual mode the user's umask leaves; a
        // replacement starts private and takes the old file's mode below.
        const int fd = ::openat(place_.folder.fd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                replacing ? 0600 : 0666);
        if (fd < 0) return faultOf(errno);
        temporary_ = name;
        // Held until the file has its final name: while it holds, no later save
        // takes the file for a leftover. A file system without locks leaves the
        // file unprovable, and so never removed by another save.
        out_ = Descriptor(fd);
        tryLock(out_.fd, true);
        return Fault::None;
    }

    bool carryOverBeforeReplace() override {
        // Owner before mode: a change of owner clears the set-user-ID bits.
        // Only root may give a file away; anyone may set a group they belong
        // to; what cannot be carried over stays the saver's own.
        if (::fchown(out_.fd, place_.old.st_uid, place_.old.st_gid) != 0) {
            [[maybe_unused]] const int ignored = ::fchown(out_.fd, static_cast<uid_t>(-1), place_.old.st_gid);
        }
        return ::fchmod(out_.fd, place_.old.st_mode & 07777) == 0;
    }

    Fault writeTemporary(std::string_view bytes) override {
        return writeAll(out_.fd, bytes) ? Fault::None : faultOf(errno);
    }

    // Starts the writing of what came since the last call. Where the system
    // can wait for a part written, the part before that is waited for and
    // its cache let go, so a gigabyte's save keeps reusing the same few
    // megabytes of cache instead of taking new memory for every page: on a
    // virtual machine that first touch costs more than the writing itself.
    // Elsewhere the advice alone starts the writing (and frees what is
    // written by then).
    void writeBehind(std::uint64_t from, std::uint64_t to) override {
        const auto start = static_cast<off_t>(from);
        const auto size = static_cast<off_t>(to - from);
#ifdef SYNC_FILE_RANGE_WRITE
        ::sync_file_range(out_.fd, start, size, SYNC_FILE_RANGE_WRITE);
        if (previousTo_ != 0) {
            const auto before = static_cast<off_t>(previousFrom_);
            const auto length = static_cast<off_t>(previousTo_ - previousFrom_);
            ::sync_file_range(out_.fd, before, length,
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
            ::posix_fadvise(out_.fd, before, length, POSIX_FADV_DONTNEED);
        }
#else
        ::posix_fadvise(out_.fd, start, size, POSIX_FADV_DONTNEED);
#endif
        previousFrom_ = from;
        previousTo_ = to;
    }

    Fault flushTemporary() override { return flushToDisk(out_.fd) ? Fault::None : faultOf(errno); }

    std::size_t readTemporary(std::uint64_t at, char* into, std::size_t size) override {
        for (;;) {
            const ssize_t got = ::pread(out_.fd, into, size, static_cast<off_t>(at));
            if (got < 0 && errno == EINTR) continue;
            return got > 0 ? static_cast<std::size_t>(got) : 0;
        }
    }

    Fault replaceTarget() override {
        const int dir = place_.folder.fd;
        if (::renameat(dir, temporary_.c_str(), dir, place_.name.c_str()) != 0) {
            return errno == EPERM || errno == EACCES ? Fault::Denied : Fault::Other;
        }
        temporary_.clear();
        // The text reached the disk at the flush before; what closing could
        // still report concerns nothing left to write.
        out_.close();
        return Fault::None;
    }

    void afterReplace() override {
        if (place_.folderReadable) ::fsync(place_.folder.fd);
    }

    void removeTemporary() override {
        if (!temporary_.empty()) ::unlinkat(place_.folder.fd, temporary_.c_str(), 0);
        temporary_.clear();
        out_.close();
    }

    // Opens the file checked, not one put in its place since.
    Fault openInPlace() override {
        inPlace_ = Descriptor(
            ::openat(place_.folder.fd, place_.name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (!inPlace_.valid()) return errno == EROFS ? Fault::ReadOnlyDisk : Fault::Denied;
        struct stat now {};
        if (::fstat(inPlace_.fd, &now) != 0 || !S_ISREG(now.st_mode) || !sameFile(now, place_.old)) {
            return Fault::Changed;
        }
        sizeInPlace_ = now.st_size;
        return Fault::None;
    }

    // Takes the blocks the new text needs, so that a full disk or quota
    // refuses the save while the file is still whole. The file's size stays
    // as it is until the text is written.
    Fault reserveInPlace(std::uint64_t size) override {
        // The file size limit is not checked by a reservation, only by writes.
        rlimit limit{};
        if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && size > limit.rlim_cur) {
            return Fault::TooLarge;
        }
        if (size == 0) return Fault::None;
#ifdef FALLOC_FL_KEEP_SIZE
        int result;
        while ((result = ::fallocate(inPlace_.fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size))) != 0 &&
               errno == EINTR) {
        }
        if (result == 0) return Fault::None;
        const Fault fault = faultOf(errno);
        if (fault == Fault::NoSpace) {
            // What part was taken lies past the end; cutting at the old end
            // gives it back.
            [[maybe_unused]] const int ignored = ::ftruncate(inPlace_.fd, sizeInPlace_);
            return fault;
        }
        return fault == Fault::TooLarge ? fault : Fault::Other;
#else
        return Fault::Other;
#endif
    }

    bool writeInPlace(std::uint64_t at, std::string_view bytes) override {
        return writeAllAt(inPlace_.fd, at, bytes);
    }

    bool finishInPlace(std::uint64_t size) override {
        return ::ftruncate(inPlace_.fd, static_cast<off_t>(size)) == 0 && flushToDisk(inPlace_.fd) && inPlace_.close();
    }

private:
    Place place_;
    std::string temporary_;  // the temporary file's name while it is ours to remove
    Descriptor out_;
    std::uint64_t previousFrom_ = 0;  // the part handed on last
    std::uint64_t previousTo_ = 0;
    Descriptor inPlace_;
    off_t sizeInPlace_ = 0;
};

}  // namespace

std::unique_ptr<SaveSteps> stepsOfThisSystem() { return std::make_unique<PosixSteps>(); }

}  // namespace kl::safe_save

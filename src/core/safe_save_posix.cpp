#include "safe_save_platform.h"

#include "link_walk_posix.h"

#include <algorithm>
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

const char* reasonFor(link_walk::Stop stop) {
    switch (stop) {
    case link_walk::Stop::LinkLoop:
        return kLinkLoop;
    case link_walk::Stop::ForeignLink:
        return kForeignLink;
    default:
        return kFolderClosed;
    }
}

// Follows the chain of links at path one step at a time, checking each
// step as the system would, to the file that the save replaces; the links
// themselves stay. A link that points nowhere ends at the name it points
// to, which the save then creates, if that name is in the link's own folder.
Place resolve(const fs::path& path) {
    fs::path current = path;
    bool throughLink = false;
    struct stat lastLinkFolder {};
    // One budget for the links of the folders on the way and those of the
    // last name, as the system keeps for one lookup.
    int linksLeft = kMaxLinks;
    for (;;) {
        Place place;
        const fs::path name = current.filename();
        if (name.empty() || name == "." || name == "..") {
            struct stat info {};
            failSave(path, ::stat(current.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? kIsFolder : kFolderClosed);
        }
        place.folderPath = folderOf(current);
        link_walk::Stop stop{};
        place.folder = Descriptor(link_walk::openFolder(place.folderPath, linksLeft, place.folderReadable, stop));
        if (!place.folder.valid()) failSave(path, reasonFor(stop));
        place.name = name.native();
        const int dir = place.folder.fd;

        struct stat folderInfo {};
        if (::fstat(dir, &folderInfo) != 0) failSave(path, kFolderClosed);
        if (::fstatat(dir, place.name.c_str(), &place.old, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) failSave(path, kFolderClosed);
            // A link to a missing file elsewhere would make a file wherever
            // its owner chose.
            if (throughLink && !sameFile(folderInfo, lastLinkFolder)) failSave(path, kDanglingLink);
            return place;
        }
        if (!S_ISLNK(place.old.st_mode)) {
            place.exists = true;
            return place;
        }
        if (--linksLeft < 0) failSave(path, kLinkLoop);
        if (link_walk::plantedByAnotherUser(folderInfo, place.old)) failSave(path, kForeignLink);
        std::string target;
        if (!link_walk::readLink(dir, place.name, target)) failSave(path, kFolderClosed);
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
void removeLeftovers(int folder) {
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

// Some file systems cannot flush and say so; that is no failure of the data
// itself.
bool flushToDisk(int fd) { return ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS; }

bool noSpace(int error) { return error == ENOSPC || error == EDQUOT; }

const char* writeFailure() {
    if (errno == EROFS) return kReadOnlyDisk;
    return noSpace(errno) ? kNoSpace : kWriteFailed;
}

// Why a file could not be opened or checked for writing.
const char* refusal(int error) { return error == EROFS ? kReadOnlyDisk : kNoWriteRight; }

// Takes the blocks the new text needs before one byte of the old is
// overwritten, so that a full disk or quota refuses the save while the file
// is still whole. The file's size stays as it is until the text is written.
void reserveSpace(const fs::path& path, int fd, off_t oldSize, std::size_t size) {
    // The file size limit is not checked by a reservation, only by writes.
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && size > limit.rlim_cur) {
        failSave(path, kTooLarge);
    }
    if (size == 0) return;
#ifdef FALLOC_FL_KEEP_SIZE
    int result;
    while ((result = ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(size))) != 0 && errno == EINTR) {
    }
    if (result == 0) return;
    const int error = errno;
    if (noSpace(error)) {
        // What part was taken lies past the end; cutting at the old end
        // gives it back.
        [[maybe_unused]] const int ignored = ::ftruncate(fd, oldSize);
        failSave(path, kNoSpace);
    }
    failSave(path, error == EFBIG ? kTooLarge : kCannotReserve);
#else
    (void)fd;
    (void)oldSize;
    failSave(path, kCannotReserve);
#endif
}

// Opens the file checked, not one put in its place since, to be written in
// place, with the space for size bytes taken.
Descriptor openInPlace(const fs::path& path, const Place& place, std::uint64_t size) {
    Descriptor out(
        ::openat(place.folder.fd, place.name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!out.valid()) failSave(path, refusal(errno));
    struct stat now {};
    if (::fstat(out.fd, &now) != 0 || !S_ISREG(now.st_mode) || !sameFile(now, place.old)) failSave(path, kReplaceFailed);
    reserveSpace(path, out.fd, now.st_size, static_cast<std::size_t>(size));
    return out;
}

void finishInPlace(const fs::path& path, Descriptor& out, std::uint64_t size) {
    if (::ftruncate(out.fd, static_cast<off_t>(size)) != 0 || !flushToDisk(out.fd) || !out.close()) {
        failSave(path, kWrittenInPart);
    }
}

void writeInPlace(const fs::path& path, const Place& place, std::string_view bytes) {
    Descriptor out = openInPlace(path, place, bytes.size());
    if (!writeAll(out.fd, bytes)) failSave(path, kWrittenInPart);
    finishInPlace(path, out, bytes.size());
}

// Writes in place the text a complete temporary file holds, a piece at a time.
void copyInPlace(const fs::path& path, const Place& place, int from, std::uint64_t size) {
    Descriptor out = openInPlace(path, place, size);
    std::string piece(kWritePiece, '\0');
    for (std::uint64_t at = 0; at < size;) {
        const ssize_t got = ::pread(from, piece.data(), piece.size(), static_cast<off_t>(at));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0 || !writeAll(out.fd, std::string_view(piece.data(), static_cast<std::size_t>(got)))) {
            failSave(path, kWrittenInPart);
        }
        at += static_cast<std::uint64_t>(got);
    }
    finishInPlace(path, out, size);
}

void flushFolder(const Place& place) {
    if (place.folderReadable) ::fsync(place.folder.fd);
}

class PosixSave final : public PlatformSave {
public:
    explicit PosixSave(const fs::path& path) : path_(path), place_(resolve(path)) {
        const int dir = place_.folder.fd;
        if (place_.folderReadable) removeLeftovers(dir);

        if (place_.exists) {
            if (S_ISDIR(place_.old.st_mode)) failSave(path, kIsFolder);
            if (!S_ISREG(place_.old.st_mode)) failSave(path, kNotAFile);
            // Checked against the rights the process acts with: a file the user
            // may not write is not theirs to replace, even where the folder would
            // let a rename through.
            if (::faccessat(dir, place_.name.c_str(), W_OK, AT_EACCESS) != 0) failSave(path, refusal(errno));
            // Replacing one name of several would split the file from its other
            // names: the text is put together in a temporary file and then
            // written in place.
            if (place_.old.st_nlink > 1) mode_ = Mode::InPlace;
            roomInPlace_ = static_cast<std::uint64_t>(place_.old.st_blocks) * 512;
        }

        int fd = -1;
        for (int attempt = 0; attempt < 100; ++attempt) {
            temporary_ = temporaryName();
            // A new file gets the usual mode the user's umask leaves; a
            // replacement starts private and takes the old file's mode below.
            fd = ::openat(dir, temporary_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          place_.exists ? 0600 : 0666);
            if (fd >= 0 || errno != EEXIST) break;
        }
        if (fd < 0) {
            temporary_.clear();
            // A folder closed to new files: the text waits in memory.
            if (place_.exists && (errno == EACCES || errno == EPERM)) {
                mode_ = Mode::InPlaceFromMemory;
                return;
            }
            if (place_.exists && noSpace(errno)) {
                mode_ = Mode::InPlaceFromMemory;
                shortOfSpace_ = true;
                return;
            }
            if (errno == EROFS) failSave(path, kReadOnlyDisk);
            failSave(path, noSpace(errno) ? kNoSpace : kFolderClosed);
        }
        // Held until the file has its final name: while it holds, no later save
        // takes the file for a leftover. A file system without locks leaves the
        // file unprovable, and so never removed by another save.
        out_ = Descriptor(fd);
        tryLock(out_.fd, true);

        if (place_.exists && mode_ == Mode::Replace) {
            // Owner before mode: a change of owner clears the set-user-ID bits.
            // Only root may give a file away; anyone may set a group they belong
            // to; what cannot be carried over stays the saver's own.
            if (::fchown(out_.fd, place_.old.st_uid, place_.old.st_gid) != 0) {
                [[maybe_unused]] const int ignored = ::fchown(out_.fd, static_cast<uid_t>(-1), place_.old.st_gid);
            }
            if (::fchmod(out_.fd, place_.old.st_mode & 07777) != 0) discard(kWriteFailed);
        }
    }

    ~PosixSave() override {
        if (!temporary_.empty()) ::unlinkat(place_.folder.fd, temporary_.c_str(), 0);
    }

    PosixSave(const PosixSave&) = delete;
    PosixSave& operator=(const PosixSave&) = delete;

    void write(std::string_view bytes) override {
        if (mode_ == Mode::InPlaceFromMemory) {
            hold(bytes);
            return;
        }
        writeOut(bytes);
    }

    void commit() override {
        if (mode_ == Mode::InPlaceFromMemory) {
            writeInPlace(path_, place_, memory_);
            return;
        }
        // An empty text still makes its file, and the hook sees it.
        if (!temporaryWritten_) writeOut({});
        if (mode_ == Mode::InPlace) {
            copyFromTemporary();
            return;
        }
        if (!flushToDisk(out_.fd)) {
            // A file system that allots blocks late finds the disk full only now.
            if (noSpace(errno) && mayWriteInPlaceForSpace(0)) {
                takeBackFromTemporary();
                writeInPlace(path_, place_, memory_);
                return;
            }
            discard(writeFailure());
        }

        const int dir = place_.folder.fd;
        if (::renameat(dir, temporary_.c_str(), dir, place_.name.c_str()) != 0) {
            // A sticky folder (such as /tmp) lets anyone add a file but replace
            // only their own: another user's file they may write is written in
            // place, as in a folder closed to new files.
            const bool replaceRefused = errno == EPERM || errno == EACCES;
            if (!place_.exists || !replaceRefused) discard(kReplaceFailed);
            copyFromTemporary();
            return;
        }
        temporary_.clear();
        // The text reached the disk at the flush above; what closing could still
        // report concerns nothing left to write.
        out_.close();
        flushFolder(place_);
    }

private:
    enum class Mode {
        Replace,           // the temporary file takes the target's name
        InPlace,           // the temporary file's text is written over the target
        InPlaceFromMemory  // no temporary file: the text is held until commit
    };

    // A failure leaves the temporary file to the destructor.
    void copyFromTemporary() {
        copyInPlace(path_, place_, out_.fd, written_);
        ::unlinkat(place_.folder.fd, temporary_.c_str(), 0);
        temporary_.clear();
        out_.close();
    }

    [[noreturn]] void discard(const char* reason) {
        ::unlinkat(place_.folder.fd, temporary_.c_str(), 0);
        temporary_.clear();
        out_.close();
        failSave(path_, reason);
    }

    // With no room left for a temporary file beside the target, a text no
    // longer than the blocks the target already holds still fits in them:
    // the save falls back to writing it in place, which cannot be whole or
    // nothing (a failure half-way leaves the file cut, and says so), but
    // the blocks it needs are taken before the first byte is overwritten,
    // so a text that does not fit after all leaves the file whole. The text
    // is held in memory meanwhile, never more than the target's own size
    // on disk.
    bool mayWriteInPlaceForSpace(std::uint64_t more) const {
        return place_.exists && written_ + more <= roomInPlace_;
    }

    // Takes the text written so far out of the temporary file, which goes,
    // giving its blocks back.
    void takeBackFromTemporary() {
        memory_.resize(static_cast<std::size_t>(written_));
        for (std::uint64_t at = 0; at < written_;) {
            const ssize_t got = ::pread(out_.fd, memory_.data() + at, static_cast<std::size_t>(written_ - at),
                                        static_cast<off_t>(at));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) discard(kNoSpace);
            at += static_cast<std::uint64_t>(got);
        }
        ::unlinkat(place_.folder.fd, temporary_.c_str(), 0);
        temporary_.clear();
        out_.close();
        mode_ = Mode::InPlaceFromMemory;
        shortOfSpace_ = true;
    }

    void hold(std::string_view bytes) {
        if (shortOfSpace_ && memory_.size() + bytes.size() > roomInPlace_) failSave(path_, kNoSpace);
        memory_.append(bytes);
    }

    void writeOut(std::string_view bytes) {
        if (!writeAll(out_.fd, bytes)) {
            if (noSpace(errno) && mayWriteInPlaceForSpace(bytes.size())) {
                takeBackFromTemporary();
                hold(bytes);
                return;
            }
            // In place, only the target's own limit could stop the text,
            // and that is what the user is told.
            discard(mode_ == Mode::InPlace && errno == EFBIG ? kTooLarge : writeFailure());
        }
        written_ += bytes.size();
        if (!temporaryWritten_) {
            temporaryWritten_ = true;
            temporaryFileWritten(place_.folderPath / temporary_);
        }
        // A long text goes to the disk while the rest is made, so that the
        // flush at commit waits for its last part only; a text read back for
        // writing in place keeps its cache.
        if (mode_ == Mode::Replace && written_ - handedToDisk_ >= kWriteBehind) handToDisk();
    }

    // Starts the writing of what came since the last call. Where the system
    // can wait for a part written, the part before that is waited for and
    // its cache let go, so a gigabyte's save keeps reusing the same few
    // megabytes of cache instead of taking new memory for every page: on a
    // virtual machine that first touch costs more than the writing itself.
    // Elsewhere the advice alone starts the writing (and frees what is
    // written by then).
    void handToDisk() {
        const auto from = static_cast<off_t>(handedToDisk_);
        const auto size = static_cast<off_t>(written_ - handedToDisk_);
#ifdef SYNC_FILE_RANGE_WRITE
        ::sync_file_range(out_.fd, from, size, SYNC_FILE_RANGE_WRITE);
        if (handedToDisk_ != 0) {
            const auto before = static_cast<off_t>(handedToDisk_ - previousPart_);
            const auto length = static_cast<off_t>(previousPart_);
            ::sync_file_range(out_.fd, before, length,
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
            ::posix_fadvise(out_.fd, before, length, POSIX_FADV_DONTNEED);
        }
#else
        ::posix_fadvise(out_.fd, from, size, POSIX_FADV_DONTNEED);
#endif
        previousPart_ = written_ - handedToDisk_;
        handedToDisk_ = written_;
    }

    fs::path path_;
    Place place_;
    Mode mode_ = Mode::Replace;
    std::string temporary_;  // the temporary file's name while it is ours to remove
    Descriptor out_;
    std::uint64_t written_ = 0;
    std::uint64_t handedToDisk_ = 0;
    std::uint64_t previousPart_ = 0;  // the part handed on last, ending at handedToDisk_
    static constexpr std::uint64_t kWriteBehind = std::uint64_t{8} << 20;
    bool temporaryWritten_ = false;
    std::string memory_;
    std::uint64_t roomInPlace_ = 0;  // the target's size on disk
    bool shortOfSpace_ = false;      // in place for want of room for a temporary file
};

}  // namespace

std::unique_ptr<PlatformSave> beginSaveOnThisSystem(const fs::path& path) { return std::make_unique<PosixSave>(path); }

}  // namespace kl::safe_save

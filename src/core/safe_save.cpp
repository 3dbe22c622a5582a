#include "safe_save.h"

#include "errors.h"
#include "file_io.h"

#include <algorithm>
#include <random>
#include <string>
#include <system_error>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace kl {
namespace {

namespace fs = std::filesystem;

constexpr const char* kNoWriteRight = "нет прав на запись в этот файл";
constexpr const char* kFolderClosed = "нет доступа к папке или недопустимое имя";
constexpr const char* kWriteFailed = "ошибка записи";
constexpr const char* kNoSpace = "недостаточно места на диске";
constexpr const char* kReplaceFailed = "не удалось заменить прежний файл";
constexpr const char* kIsFolder = "на этом месте папка";
constexpr const char* kNotAFile = "на этом месте не обычный файл";
constexpr const char* kLinkLoop = "слишком много символических ссылок";

[[noreturn]] void failSave(const fs::path& path, const char* reason) {
    throw FileError("Не удается записать файл " + pathToUtf8(path) + ": " + reason);
}

// The file a chain of symbolic links ends at, so that the link itself stays
// and what it points to is replaced. A link that points nowhere ends at the
// name it points to, which the save then creates.
fs::path finalTarget(const fs::path& path) {
    fs::path current = path;
    // The system's own limit on links followed in one path lookup.
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(current, ec))) return current;
        const fs::path next = fs::read_symlink(current, ec);
        if (ec) return current;
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    failSave(path, kLinkLoop);
}

// Short, so that a target whose name is at the file system's limit still
// has room for its temporary file beside it; a leading point keeps it out of
// folder listings for the moment it exists.
template <typename Char>
std::basic_string<Char> temporaryName() {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kLetters) - 2);
    std::basic_string<Char> name{Char('.'), Char('k'), Char('l')};
    for (int i = 0; i < 6; ++i) name += static_cast<Char>(kLetters[pick(random)]);
    return name;
}

fs::path folderOf(const fs::path& target) {
    const fs::path folder = target.parent_path();
    return folder.empty() ? fs::path(".") : folder;
}

#ifdef _WIN32

struct Handle {
    HANDLE h = INVALID_HANDLE_VALUE;
    Handle() = default;
    explicit Handle(HANDLE handle) : h(handle) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { close(); }
    bool valid() const { return h != INVALID_HANDLE_VALUE; }
    bool close() {
        if (!valid()) return true;
        const bool closed = CloseHandle(h) != 0;
        h = INVALID_HANDLE_VALUE;
        return closed;
    }
};

bool writeAll(HANDLE h, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(h, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
        bytes.remove_prefix(written);
    }
    return true;
}

const char* writeFailure() {
    const DWORD error = GetLastError();
    return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? kNoSpace : kWriteFailed;
}

void writeInPlace(const fs::path& path, HANDLE h, std::string_view bytes) {
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(h, start, nullptr, FILE_BEGIN) || !writeAll(h, bytes) || !SetEndOfFile(h) ||
        !FlushFileBuffers(h)) {
        failSave(path, writeFailure());
    }
}

void saveTo(const fs::path& path, const fs::path& target, std::string_view bytes) {
    const std::wstring name = target.native();
    const DWORD attributes = GetFileAttributesW(name.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    Handle existing;
    if (exists) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) failSave(path, kIsFolder);
        if (attributes & FILE_ATTRIBUTE_READONLY) failSave(path, kNoWriteRight);
        // Opening it for writing is the one sure test that the user may write
        // it; the handle also tells the number of its hard links.
        existing.h = CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (!existing.valid()) failSave(path, kNoWriteRight);
        if (GetFileType(existing.h) != FILE_TYPE_DISK) failSave(path, kNotAFile);
        BY_HANDLE_FILE_INFORMATION info{};
        if (GetFileInformationByHandle(existing.h, &info) && info.nNumberOfLinks > 1) {
            writeInPlace(path, existing.h, bytes);
            return;
        }
    }

    const fs::path folder = folderOf(target);
    std::wstring temporary;
    Handle out;
    for (int attempt = 0; attempt < 100 && !out.valid(); ++attempt) {
        temporary = (folder / temporaryName<wchar_t>()).native();
        out.h = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (out.valid()) break;
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
        if (exists && error == ERROR_ACCESS_DENIED) {
            writeInPlace(path, existing.h, bytes);
            return;
        }
        failSave(path, kFolderClosed);
    }
    if (!out.valid()) failSave(path, kFolderClosed);

    const bool written = writeAll(out.h, bytes) && FlushFileBuffers(out.h);
    const char* failure = written ? nullptr : writeFailure();
    if (!out.close() && written) failure = kWriteFailed;
    if (failure) {
        DeleteFileW(temporary.c_str());
        failSave(path, failure);
    }
    existing.close();
    if (!MoveFileExW(temporary.c_str(), name.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(temporary.c_str());
        failSave(path, kReplaceFailed);
    }
    if (exists) {
        // The marks a user sets on a file; the rest belong to the system.
        const DWORD kept = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                         FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
        if (kept) SetFileAttributesW(name.c_str(), kept);
    }
}

#else

struct Descriptor {
    int fd = -1;
    explicit Descriptor(int d) : fd(d) {}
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

// Some file systems (pipes aside) cannot flush and say so; that is no failure
// of the data itself.
bool flushToDisk(int fd) { return ::fsync(fd) == 0 || errno == EINVAL || errno == EROFS; }

const char* writeFailure() { return errno == ENOSPC || errno == EDQUOT ? kNoSpace : kWriteFailed; }

void writeInPlace(const fs::path& path, const fs::path& target, std::string_view bytes) {
    Descriptor out(::open(target.c_str(), O_WRONLY | O_CLOEXEC));
    if (!out.valid()) failSave(path, kNoWriteRight);
    // Truncated only after the new bytes are written, so a short write
    // leaves as much of the earlier content as it can.
    if (!writeAll(out.fd, bytes) || ::ftruncate(out.fd, static_cast<off_t>(bytes.size())) != 0 ||
        !flushToDisk(out.fd)) {
        failSave(path, writeFailure());
    }
    if (!out.close()) failSave(path, kWriteFailed);
}

void flushFolder(const fs::path& folder) {
    Descriptor dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.valid()) ::fsync(dir.fd);
}

void saveTo(const fs::path& path, const fs::path& target, std::string_view bytes) {
    struct stat old {};
    bool exists = ::stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) failSave(path, kFolderClosed);
    if (exists) {
        if (S_ISDIR(old.st_mode)) failSave(path, kIsFolder);
        if (!S_ISREG(old.st_mode)) failSave(path, kNotAFile);
        // Checked against the rights the process acts with: a file the user
        // may not write is not theirs to replace, even where the folder would
        // let a rename through.
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) failSave(path, kNoWriteRight);
        // Replacing one name of several would split the file from its other
        // names.
        if (old.st_nlink > 1) {
            writeInPlace(path, target, bytes);
            return;
        }
    }

    const fs::path folder = folderOf(target);
    fs::path temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folder / temporaryName<char>();
        // A new file gets the usual mode the user's umask leaves; a
        // replacement starts private and takes the old file's mode below.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : 0666);
        if (fd >= 0 || errno != EEXIST) break;
    }
    if (fd < 0) {
        if (exists && (errno == EACCES || errno == EPERM)) {
            writeInPlace(path, target, bytes);
            return;
        }
        failSave(path, errno == ENOSPC || errno == EDQUOT ? kNoSpace : kFolderClosed);
    }
    Descriptor out(fd);
    auto discard = [&](const char* reason) {
        out.close();
        ::unlink(temporary.c_str());
        failSave(path, reason);
    };

    if (exists) {
        // Owner before mode: a change of owner clears the set-user-ID bits.
        // Only root may give a file away; anyone may set a group they belong
        // to; what cannot be carried over stays the saver's own.
        if (::fchown(out.fd, old.st_uid, old.st_gid) != 0) {
            [[maybe_unused]] const int ignored = ::fchown(out.fd, static_cast<uid_t>(-1), old.st_gid);
        }
        if (::fchmod(out.fd, old.st_mode & 07777) != 0) discard(kWriteFailed);
    }
    if (!writeAll(out.fd, bytes) || !flushToDisk(out.fd)) discard(writeFailure());
    if (!out.close()) discard(kWriteFailed);
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        // A sticky folder (such as /tmp) lets anyone add a file but replace
        // only their own: another user's file they may write is written in
        // place, as in a folder closed to new files.
        const bool replaceRefused = errno == EPERM || errno == EACCES;
        ::unlink(temporary.c_str());
        if (!exists || !replaceRefused) failSave(path, kReplaceFailed);
        writeInPlace(path, target, bytes);
        return;
    }
    flushFolder(folder);
}

#endif

}  // namespace

void saveFile(const fs::path& path, std::string_view bytes) { saveTo(path, finalTarget(path), bytes); }

}  // namespace kl

#include "safe_save_platform.h"

#include "platform_windows.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace kl::safe_save {
namespace {

namespace fs = std::filesystem;

// The file a chain of symbolic links ends at, so that the link itself stays
// and what it points to is replaced. A link that points nowhere ends at the
// name it points to, which the save then creates. Windows has no folder
// where anyone may plant a link that others follow, as /tmp is on POSIX.
// Empty when there are more links than one lookup may follow.
std::optional<fs::path> finalTarget(const fs::path& path) {
    fs::path current = path;
    for (int hops = 0; hops < kMaxLinks; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(current, ec))) return current;
        const fs::path next = fs::read_symlink(current, ec);
        if (ec) return current;
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    return std::nullopt;
}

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

std::wstring wide(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

unsigned long long ticks(const FILETIME& time) {
    return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}
constexpr unsigned long long kRecentTicks = 60ull * 10'000'000ull;  // a minute, in 100 ns

// A save that still writes its temporary file holds it open without
// sharing deletion, so only a leftover can be deleted. Links and folders
// named like ours are not ours.
void removeLeftoversIn(const std::wstring& folder) {
    WIN32_FIND_DATAW found{};
    const std::wstring pattern = folder + L".klevora-save-*.tmp";
    HANDLE search = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch, nullptr, 0);
    if (search == INVALID_HANDLE_VALUE) return;
    std::vector<std::wstring> leftovers;
    do {
        const std::wstring name = found.cFileName;
        const bool ascii = std::all_of(name.begin(), name.end(), [](wchar_t c) { return c < 0x80; });
        if (!ascii || !isTemporaryName(std::string(name.begin(), name.end()))) continue;
        if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_READONLY |
                                      FILE_ATTRIBUTE_SYSTEM)) {
            continue;
        }
        // Between its last write and its rename a save has closed its file;
        // a file written a moment ago may be one in that step.
        FILETIME now{};
        GetSystemTimeAsFileTime(&now);
        if (ticks(now) - ticks(found.ftLastWriteTime) < kRecentTicks) continue;
        leftovers.push_back(name);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    for (const auto& name : leftovers) DeleteFileW((folder + name).c_str());
}

bool writeAll(HANDLE h, std::string_view bytes) {
    while (!bytes.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(h, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
        bytes.remove_prefix(written);
    }
    return true;
}

bool heldByAnother(DWORD error) { return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION; }

Fault faultOf(DWORD error) {
    switch (error) {
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return Fault::NameTaken;
    case ERROR_ACCESS_DENIED:
        return Fault::Denied;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return Fault::NoSpace;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return Fault::Busy;
    default:
        return Fault::Other;
    }
}

bool seek(HANDLE h, std::uint64_t at) {
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(at);
    return SetFilePointerEx(h, to, nullptr, FILE_BEGIN) != 0;
}

class WindowsSteps final : public SaveSteps {
public:
    Fault resolve(const fs::path& path) override {
        const std::optional<fs::path> target = finalTarget(path);
        if (!target) return Fault::LinkLoop;
        target_ = *target;
        // Long forms throughout, so that a save reaches as deep as a search.
        name_ = longPath(target_.native());
        folder_ = longPath(folderOf(target_).native());
        if (name_.empty() || folder_.empty()) return Fault::Other;
        if (!folder_.ends_with(L'\\')) folder_ += L'\\';
        return Fault::None;
    }

    Target inspect() override {
        Target target;
        attributes_ = GetFileAttributesW(name_.c_str());
        target.exists = attributes_ != INVALID_FILE_ATTRIBUTES;
        if (!target.exists) return target;
        exists_ = true;
        target.folder = (attributes_ & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (target.folder) return target;
        if (attributes_ & FILE_ATTRIBUTE_READONLY) {
            target.writable = Fault::Denied;
            return target;
        }
        // Opening it for writing is the one sure test that the user may write
        // it; the handle also tells the number of its hard links. Opened
        // unshared first, it also tells whether another program has it open.
        existing_.h =
            CreateFileW(name_.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (!existing_.valid()) {
            if (!heldByAnother(GetLastError())) {
                target.writable = Fault::Denied;
                return target;
            }
            // Where the program that has it open lets others write it, the
            // file can still be written in place.
            existing_.h = CreateFileW(name_.c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
            if (!existing_.valid()) {
                target.writable = heldByAnother(GetLastError()) ? Fault::Busy : Fault::Denied;
                return target;
            }
            target.openElsewhere = true;
        }
        if (GetFileType(existing_.h) != FILE_TYPE_DISK) {
            target.regular = false;
            return target;
        }
        BY_HANDLE_FILE_INFORMATION info{};
        if (GetFileInformationByHandle(existing_.h, &info)) target.links = info.nNumberOfLinks;
        FILE_STANDARD_INFO standard{};
        if (GetFileInformationByHandleEx(existing_.h, FileStandardInfo, &standard, sizeof standard)) {
            target.sizeOnDisk = static_cast<std::uint64_t>(standard.AllocationSize.QuadPart);
        }
        return target;
    }

    fs::path folder() const override { return folderOf(target_); }

    void removeLeftovers() override { removeLeftoversIn(folder_); }

    Fault createTemporary(const std::string& name, bool) override {
        const std::wstring temporary = folder_ + wide(name);
        // No sharing: while this handle is open, nothing can delete the
        // file. Read too, for a text that goes in place from here.
        out_.h = CreateFileW(temporary.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        if (!out_.valid()) return faultOf(GetLastError());
        temporary_ = temporary;
        return Fault::None;
    }

    // The marks a file keeps are set once the new file has the name.
    bool carryOverBeforeReplace() override { return true; }

    Fault writeTemporary(std::string_view bytes) override {
        return writeAll(out_.h, bytes) ? Fault::None : faultOf(GetLastError());
    }

    void writeBehind(std::uint64_t, std::uint64_t) override {}

    // The file is closed here, as a file open without sharing cannot be
    // renamed.
    Fault flushTemporary() override {
        if (!FlushFileBuffers(out_.h)) return faultOf(GetLastError());
        return out_.close() ? Fault::None : Fault::Other;
    }

    std::size_t readTemporary(std::uint64_t at, char* into, std::size_t size) override {
        DWORD got = 0;
        const auto chunk = static_cast<DWORD>(std::min<std::size_t>(size, 1u << 30));
        if (!seek(out_.h, at) || !ReadFile(out_.h, into, chunk, &got, nullptr)) return 0;
        return got;
    }

    // The handle on the old file goes first, for the new one to take its
    // name; with it gone, a refused replace cannot fall back to writing in
    // place, and is told as busy or as failed.
    Fault replaceTarget() override {
        existing_.close();
        if (!MoveFileExW(temporary_.c_str(), name_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            return heldByAnother(GetLastError()) ? Fault::Busy : Fault::Other;
        }
        temporary_.clear();
        return Fault::None;
    }

    void afterReplace() override {
        if (!exists_) return;
        // The marks a user sets on a file; the rest belong to the system.
        const DWORD kept = attributes_ & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                          FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
        if (kept) SetFileAttributesW(name_.c_str(), kept);
    }

    void removeTemporary() override {
        out_.close();
        if (!temporary_.empty()) DeleteFileW(temporary_.c_str());
        temporary_.clear();
    }

    Fault openInPlace() override {
        // A part another program has locked would stop the writing half-way:
        // the whole file is taken first, or nothing is written.
        OVERLAPPED whole{};
        if (!LockFileEx(existing_.h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD,
                        &whole) &&
            heldByAnother(GetLastError())) {
            return Fault::Busy;
        }
        return Fault::None;
    }

    // Nothing here takes the space beforehand: the space the new text needs
    // beyond the old is asked for, while the file is still whole.
    Fault reserveInPlace(std::uint64_t size) override {
        LARGE_INTEGER oldSize{};
        if (!GetFileSizeEx(existing_.h, &oldSize)) return Fault::Other;
        const auto old = static_cast<std::uint64_t>(oldSize.QuadPart);
        if (size > old) {
            ULARGE_INTEGER available{};
            if (!GetDiskFreeSpaceExW(folder_.c_str(), &available, nullptr, nullptr)) return Fault::Other;
            if (available.QuadPart < size - old) return Fault::NoSpace;
        }
        return Fault::None;
    }

    bool writeInPlace(std::uint64_t at, std::string_view bytes) override {
        return seek(existing_.h, at) && writeAll(existing_.h, bytes);
    }

    bool finishInPlace(std::uint64_t size) override {
        return seek(existing_.h, size) && SetEndOfFile(existing_.h) && FlushFileBuffers(existing_.h);
    }

private:
    fs::path target_;  // where a chain of links ends
    std::wstring name_;
    std::wstring folder_;
    DWORD attributes_ = INVALID_FILE_ATTRIBUTES;
    bool exists_ = false;
    Handle existing_;
    std::wstring temporary_;  // the temporary file's long name while it is ours to remove
    Handle out_;
};

}  // namespace

std::unique_ptr<SaveSteps> stepsOfThisSystem() { return std::make_unique<WindowsSteps>(); }

}  // namespace kl::safe_save

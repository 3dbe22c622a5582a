#ifdef _WIN32

#include "safe_save_platform.h"

#include "platform_windows.h"

#include <algorithm>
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
fs::path finalTarget(const fs::path& path) {
    fs::path current = path;
    for (int hops = 0; hops < kMaxLinks; ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(current, ec))) return current;
        const fs::path next = fs::read_symlink(current, ec);
        if (ec) return current;
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    failSave(path, kLinkLoop);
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
void removeLeftovers(const std::wstring& folder) {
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

const char* writeFailure() {
    const DWORD error = GetLastError();
    return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? kNoSpace : kWriteFailed;
}

// Overwriting the old text cannot be undone, so the space the new text
// needs beyond the old is asked for first, while the file is still whole.
void writeInPlace(const fs::path& path, const std::wstring& folder, HANDLE h, std::string_view bytes) {
    // A part another program has locked would stop the writing half-way:
    // the whole file is taken first, or nothing is written.
    OVERLAPPED whole{};
    if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole) &&
        heldByAnother(GetLastError())) {
        failSave(path, kInUse);
    }
    LARGE_INTEGER oldSize{};
    if (!GetFileSizeEx(h, &oldSize)) failSave(path, kCannotReserve);
    const auto size = static_cast<unsigned long long>(bytes.size());
    const auto old = static_cast<unsigned long long>(oldSize.QuadPart);
    if (size > old) {
        ULARGE_INTEGER available{};
        if (!GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr)) failSave(path, kCannotReserve);
        if (available.QuadPart < size - old) failSave(path, kNoSpace);
    }
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(h, start, nullptr, FILE_BEGIN) || !writeAll(h, bytes) || !SetEndOfFile(h) ||
        !FlushFileBuffers(h)) {
        failSave(path, kWrittenInPart);
    }
}

void saveTo(const fs::path& path, const fs::path& target, std::string_view bytes) {
    // Long forms throughout, so that a save reaches as deep as a search.
    const std::wstring name = longPath(target.native());
    std::wstring folder = longPath(folderOf(target).native());
    if (name.empty() || folder.empty()) failSave(path, kFolderClosed);
    if (!folder.ends_with(L'\\')) folder += L'\\';
    const DWORD attributes = GetFileAttributesW(name.c_str());
    const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
    Handle existing;
    if (exists) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) failSave(path, kIsFolder);
        if (attributes & FILE_ATTRIBUTE_READONLY) failSave(path, kNoWriteRight);
        // Opening it for writing is the one sure test that the user may write
        // it; the handle also tells the number of its hard links. Opened
        // unshared first, it also tells whether another program has it open.
        existing.h =
            CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        bool openElsewhere = false;
        if (!existing.valid()) {
            if (!heldByAnother(GetLastError())) failSave(path, kNoWriteRight);
            // A program that lets others write the file keeps working on it,
            // so it is written in place: replaced, the program would go on
            // with the old file, or hold the name so it cannot be replaced.
            existing.h = CreateFileW(name.c_str(), GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
            if (!existing.valid()) failSave(path, heldByAnother(GetLastError()) ? kInUse : kNoWriteRight);
            openElsewhere = true;
        }
        if (GetFileType(existing.h) != FILE_TYPE_DISK) failSave(path, kNotAFile);
        BY_HANDLE_FILE_INFORMATION info{};
        if (openElsewhere || (GetFileInformationByHandle(existing.h, &info) && info.nNumberOfLinks > 1)) {
            writeInPlace(path, folder, existing.h, bytes);
            return;
        }
    }

    removeLeftovers(folder);
    std::string temporaryLeaf;
    std::wstring temporary;
    Handle out;
    for (int attempt = 0; attempt < 100 && !out.valid(); ++attempt) {
        temporaryLeaf = temporaryName();
        temporary = folder + wide(temporaryLeaf);
        // No sharing: while this handle is open, nothing can delete the file.
        out.h = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (out.valid()) break;
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
        if (exists && error == ERROR_ACCESS_DENIED) {
            writeInPlace(path, folder, existing.h, bytes);
            return;
        }
        failSave(path, kFolderClosed);
    }
    if (!out.valid()) failSave(path, kFolderClosed);

    const std::size_t first = std::min(bytes.size(), kWritePiece);
    bool written = writeAll(out.h, bytes.substr(0, first));
    if (written) temporaryFileWritten(folderOf(target) / temporaryLeaf);
    written = written && writeAll(out.h, bytes.substr(first)) && FlushFileBuffers(out.h);
    const char* failure = written ? nullptr : writeFailure();
    if (!out.close() && written) failure = kWriteFailed;
    if (failure) {
        DeleteFileW(temporary.c_str());
        failSave(path, failure);
    }
    existing.close();
    if (!MoveFileExW(temporary.c_str(), name.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        // Another program may have opened it since it was looked at.
        const DWORD error = GetLastError();
        DeleteFileW(temporary.c_str());
        failSave(path, heldByAnother(error) ? kInUse : kReplaceFailed);
    }
    if (exists) {
        // The marks a user sets on a file; the rest belong to the system.
        const DWORD kept = attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                         FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
        if (kept) SetFileAttributesW(name.c_str(), kept);
    }
}

}  // namespace

void saveOnThisSystem(const fs::path& path, std::string_view bytes) { saveTo(path, finalTarget(path), bytes); }

}  // namespace kl::safe_save

#endif  // _WIN32

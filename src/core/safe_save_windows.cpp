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
// fill writes the size bytes of the new text to the handle it is given.
template <typename Fill>
void writeInPlace(const fs::path& path, const std::wstring& folder, HANDLE h, unsigned long long size, Fill fill) {
    // A part another program has locked would stop the writing half-way:
    // the whole file is taken first, or nothing is written.
    OVERLAPPED whole{};
    if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &whole) &&
        heldByAnother(GetLastError())) {
        failSave(path, kInUse);
    }
    LARGE_INTEGER oldSize{};
    if (!GetFileSizeEx(h, &oldSize)) failSave(path, kCannotReserve);
    const auto old = static_cast<unsigned long long>(oldSize.QuadPart);
    if (size > old) {
        ULARGE_INTEGER available{};
        if (!GetDiskFreeSpaceExW(folder.c_str(), &available, nullptr, nullptr)) failSave(path, kCannotReserve);
        if (available.QuadPart < size - old) failSave(path, kNoSpace);
    }
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(h, start, nullptr, FILE_BEGIN) || !fill(h) || !SetEndOfFile(h) || !FlushFileBuffers(h)) {
        failSave(path, kWrittenInPart);
    }
}

// One save, streamed: the checks and the temporary file come first, the
// text follows as it is made, and commit() puts it in the target's place.
class WindowsSave final : public PlatformSave {
public:
    explicit WindowsSave(const fs::path& path) : path_(path) {
        target_ = finalTarget(path);
        // Long forms throughout, so that a save reaches as deep as a search.
        name_ = longPath(target_.native());
        folder_ = longPath(folderOf(target_).native());
        if (name_.empty() || folder_.empty()) failSave(path, kFolderClosed);
        if (!folder_.ends_with(L'\\')) folder_ += L'\\';
        attributes_ = GetFileAttributesW(name_.c_str());
        exists_ = attributes_ != INVALID_FILE_ATTRIBUTES;
        if (exists_) openExisting();

        if (mode_ == Mode::Replace) removeLeftovers(folder_);
        for (int attempt = 0; attempt < 100 && !out_.valid(); ++attempt) {
            temporaryLeaf_ = temporaryName();
            temporary_ = folder_ + wide(temporaryLeaf_);
            // No sharing: while this handle is open, nothing can delete the
            // file. Read too, for a text that goes in place from here.
            out_.h = CreateFileW(temporary_.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
            if (out_.valid()) break;
            const DWORD error = GetLastError();
            if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
            temporary_.clear();
            // A folder closed to new files, or a text bound for a file in
            // place anyway: the text waits in memory.
            if (mode_ == Mode::InPlace || (exists_ && error == ERROR_ACCESS_DENIED)) {
                mode_ = Mode::InPlaceFromMemory;
                return;
            }
            failSave(path, kFolderClosed);
        }
        if (!out_.valid()) {
            temporary_.clear();
            failSave(path, kFolderClosed);
        }
    }

    ~WindowsSave() override { removeTemporary(); }

    WindowsSave(const WindowsSave&) = delete;
    WindowsSave& operator=(const WindowsSave&) = delete;

    void write(std::string_view bytes) override {
        if (mode_ == Mode::InPlaceFromMemory) {
            memory_.append(bytes);
            return;
        }
        writeOut(bytes);
    }

    void commit() override {
        if (mode_ == Mode::InPlaceFromMemory) {
            writeInPlace(path_, folder_, existing_.h, memory_.size(),
                         [this](HANDLE h) { return writeAll(h, memory_); });
            return;
        }
        // An empty text still makes its file, and the hook sees it.
        if (!temporaryWritten_) writeOut({});
        if (mode_ == Mode::InPlace) {
            copyFromTemporary();
            return;
        }
        if (!FlushFileBuffers(out_.h)) discard(writeFailure());
        if (!out_.close()) discard(kWriteFailed);
        existing_.close();
        if (!MoveFileExW(temporary_.c_str(), name_.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            // Another program may have opened it since it was looked at.
            discard(heldByAnother(GetLastError()) ? kInUse : kReplaceFailed);
        }
        temporary_.clear();
        if (exists_) {
            // The marks a user sets on a file; the rest belong to the system.
            const DWORD kept = attributes_ & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                              FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
            if (kept) SetFileAttributesW(name_.c_str(), kept);
        }
    }

private:
    enum class Mode {
        Replace,           // the temporary file takes the target's name
        InPlace,           // the temporary file's text is written over the target
        InPlaceFromMemory  // no temporary file: the text is held until commit
    };

    void openExisting() {
        if (attributes_ & FILE_ATTRIBUTE_DIRECTORY) failSave(path_, kIsFolder);
        if (attributes_ & FILE_ATTRIBUTE_READONLY) failSave(path_, kNoWriteRight);
        // Opening it for writing is the one sure test that the user may write
        // it; the handle also tells the number of its hard links. Opened
        // unshared first, it also tells whether another program has it open.
        existing_.h =
            CreateFileW(name_.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        bool openElsewhere = false;
        if (!existing_.valid()) {
            if (!heldByAnother(GetLastError())) failSave(path_, kNoWriteRight);
            // A program that lets others write the file keeps working on it,
            // so it is written in place: replaced, the program would go on
            // with the old file, or hold the name so it cannot be replaced.
            existing_.h = CreateFileW(name_.c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
            if (!existing_.valid()) failSave(path_, heldByAnother(GetLastError()) ? kInUse : kNoWriteRight);
            openElsewhere = true;
        }
        if (GetFileType(existing_.h) != FILE_TYPE_DISK) failSave(path_, kNotAFile);
        // Replacing one name of several would split the file from its other
        // names: the text is put together in a temporary file and then
        // written in place.
        BY_HANDLE_FILE_INFORMATION info{};
        if (openElsewhere || (GetFileInformationByHandle(existing_.h, &info) && info.nNumberOfLinks > 1)) {
            mode_ = Mode::InPlace;
        }
    }

    void writeOut(std::string_view bytes) {
        if (!writeAll(out_.h, bytes)) discard(writeFailure());
        written_ += bytes.size();
        if (!temporaryWritten_) {
            temporaryWritten_ = true;
            temporaryFileWritten(folderOf(target_) / temporaryLeaf_);
        }
    }

    // Reads the complete temporary file back, a piece at a time, over the target.
    void copyFromTemporary() {
        writeInPlace(path_, folder_, existing_.h, written_, [this](HANDLE h) {
            LARGE_INTEGER start{};
            if (!SetFilePointerEx(out_.h, start, nullptr, FILE_BEGIN)) return false;
            std::string piece(kWritePiece, '\0');
            for (unsigned long long at = 0; at < written_;) {
                DWORD got = 0;
                if (!ReadFile(out_.h, piece.data(), static_cast<DWORD>(piece.size()), &got, nullptr) || got == 0) {
                    return false;
                }
                if (!writeAll(h, std::string_view(piece.data(), got))) return false;
                at += got;
            }
            return true;
        });
        removeTemporary();
    }

    void removeTemporary() {
        out_.close();
        if (!temporary_.empty()) DeleteFileW(temporary_.c_str());
        temporary_.clear();
    }

    [[noreturn]] void discard(const char* reason) {
        removeTemporary();
        failSave(path_, reason);
    }

    fs::path path_;
    fs::path target_;  // where a chain of links ends
    std::wstring name_;
    std::wstring folder_;
    DWORD attributes_ = INVALID_FILE_ATTRIBUTES;
    bool exists_ = false;
    Handle existing_;
    Mode mode_ = Mode::Replace;
    std::string temporaryLeaf_;
    std::wstring temporary_;  // the temporary file's long name while it is ours to remove
    Handle out_;
    unsigned long long written_ = 0;
    bool temporaryWritten_ = false;
    std::string memory_;
};

}  // namespace

std::unique_ptr<PlatformSave> beginSaveOnThisSystem(const fs::path& path) {
    return std::make_unique<WindowsSave>(path);
}

}  // namespace kl::safe_save

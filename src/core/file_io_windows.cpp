#include "file_io.h"
#include "log_source_platform.h"
#include "platform_windows.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cwctype>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace kl {

bool isFolderSeparator(char c) { return c == '\\' || c == '/'; }

char folderSeparator() { return '\\'; }

bool isDriveAlone(std::string_view text) {
    const char letter = text.empty() ? '\0' : text[0];
    return text.size() == 2 && text[1] == ':' && ((letter >= 'A' && letter <= 'Z') || (letter >= 'a' && letter <= 'z'));
}

namespace log_source {
namespace {

HANDLE win(Handle handle) { return reinterpret_cast<HANDLE>(handle); }

std::uint64_t fileIndex(const BY_HANDLE_FILE_INFORMATION& info) {
    return (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
}

}  // namespace

// Of the device names only a named pipe is a stream a log can come from;
// any other file tells what it is once opened.
std::optional<Kind> kindOfPath(const std::filesystem::path& path) {
    const std::wstring name = longPath(path.native());
    if (name.empty()) return Kind::Other;
    if (!name.starts_with(L"\\\\.\\")) return std::nullopt;
    std::wstring lower = name;
    for (wchar_t& c : lower) c = static_cast<wchar_t>(towlower(c));
    return lower.starts_with(L"\\\\.\\pipe\\") ? Kind::Stream : Kind::Other;
}

// The long form reaches logs past 260 characters, where a player's profile
// folder may well lie. A named pipe's opening does not wait for its writer.
Handle openForReading(const std::filesystem::path& path, bool) {
    const std::wstring name = longPath(path.native());
    if (name.empty()) return kNoHandle;
    HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    return handle == INVALID_HANDLE_VALUE ? kNoHandle : reinterpret_cast<Handle>(handle);
}

bool readsWait(Handle) { return true; }

Description describe(Handle handle) {
    const DWORD type = GetFileType(win(handle));
    Description description;
    if (type == FILE_TYPE_PIPE) {
        description.kind = Kind::Stream;
        return description;
    }
    BY_HANDLE_FILE_INFORMATION info{};
    if (type != FILE_TYPE_DISK || !GetFileInformationByHandle(win(handle), &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return description;
    }
    description.kind = Kind::Regular;
    description.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    // FILETIME counts 100 ns from 1601; the change time is NTFS's own.
    const auto nanoseconds = [](std::int64_t ticks) { return (ticks - 116444736000000000LL) * 100; };
    FILE_BASIC_INFO times{};
    if (GetFileInformationByHandleEx(win(handle), FileBasicInfo, &times, sizeof times)) {
        description.stamp = FileStamp{description.size, nanoseconds(times.LastWriteTime.QuadPart),
                                      nanoseconds(times.ChangeTime.QuadPart), info.dwVolumeSerialNumber,
                                      fileIndex(info)};
    }
    return description;
}

// Read as bytes through the system, never the C runtime's text mode, which
// would stop at a 0x1A byte and turn CR LF into LF on the way in.
Handle standardInput() {
    HANDLE handle = GetStdHandle(STD_INPUT_HANDLE);
    return handle == nullptr || handle == INVALID_HANDLE_VALUE ? kNoHandle : reinterpret_cast<Handle>(handle);
}

std::optional<std::uint64_t> position(Handle handle) {
    LARGE_INTEGER at{};
    if (!SetFilePointerEx(win(handle), LARGE_INTEGER{}, &at, FILE_CURRENT) || at.QuadPart < 0) return std::nullopt;
    return static_cast<std::uint64_t>(at.QuadPart);
}

bool seekTo(Handle handle, std::uint64_t offset) {
    LARGE_INTEGER to{};
    to.QuadPart = static_cast<LONGLONG>(offset);
    return SetFilePointerEx(win(handle), to, nullptr, FILE_BEGIN) != 0;
}

void close(Handle handle) { CloseHandle(win(handle)); }

// A pipe whose writer has closed it is at its end, as the C runtime takes it.
std::ptrdiff_t readSome(Handle handle, char* into, std::size_t max) {
    const auto want = static_cast<DWORD>(std::min<std::size_t>(max, DWORD{1} << 30));
    DWORD got = 0;
    if (ReadFile(win(handle), into, want, &got, nullptr)) return static_cast<std::ptrdiff_t>(got);
    const DWORD error = GetLastError();
    return error == ERROR_BROKEN_PIPE || error == ERROR_HANDLE_EOF ? 0 : kFailed;
}

// A synchronous handle given an offset reads there; the handle's own
// position moves too, which only the one reader of it in order would mind,
// and pieces are never read that way.
std::ptrdiff_t readSomeAt(Handle handle, std::uint64_t offset, char* into, std::size_t max) {
    const auto want = static_cast<DWORD>(std::min<std::size_t>(max, DWORD{1} << 30));
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD got = 0;
    if (ReadFile(win(handle), into, want, &got, &at)) return static_cast<std::ptrdiff_t>(got);
    return GetLastError() == ERROR_HANDLE_EOF ? 0 : kFailed;
}

unsigned usableProcessors() {
    DWORD_PTR process = 0;
    DWORD_PTR system = 0;
    if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) && process != 0) {
        return static_cast<unsigned>(std::popcount(static_cast<std::uint64_t>(process)));
    }
    SYSTEM_INFO info{};
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? static_cast<unsigned>(info.dwNumberOfProcessors) : 1;
}

// Opened for no access at all, so that neither a file the game holds open
// nor a folder is refused.
std::optional<Identity> identityOf(const std::filesystem::path& path) {
    const std::wstring name = longPath(path.native());
    if (name.empty()) return std::nullopt;
    HANDLE handle = CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool known = GetFileInformationByHandle(handle, &info) != 0;
    CloseHandle(handle);
    if (!known) return std::nullopt;
    return Identity{info.dwVolumeSerialNumber, fileIndex(info)};
}

}  // namespace log_source
}  // namespace kl

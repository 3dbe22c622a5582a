#include "file_io.h"

#include "errors.h"
#include "platform_windows.h"

#include <cstdint>
#include <cstdio>
#include <cwctype>
#include <fcntl.h>
#include <io.h>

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

namespace {

// Opened for no access at all, so that neither a file the game holds open
// nor a folder is refused.
bool fileIdentity(const std::filesystem::path& path, BY_HANDLE_FILE_INFORMATION& info) {
    const std::wstring name = longPath(path.native());
    if (name.empty()) return false;
    HANDLE handle = CreateFileW(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const bool known = GetFileInformationByHandle(handle, &info) != 0;
    CloseHandle(handle);
    return known;
}

}  // namespace

bool sameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    BY_HANDLE_FILE_INFORMATION first{};
    BY_HANDLE_FILE_INFORMATION second{};
    if (!fileIdentity(a, first) || !fileIdentity(b, second)) return false;
    return first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

LogSource LogSource::open(const std::filesystem::path& path, Accept accept) {
    // The long form reaches logs past 260 characters, where a player's
    // profile folder may well lie.
    const std::wstring name = longPath(path.native());
    if (name.empty()) throw CannotOpenFile();
    const bool streams = accept == Accept::FilesAndStreams;
    // The kind is asked before opening: opening a device can act on it. Of
    // the device names only a named pipe is a stream a log can come from.
    if (name.starts_with(L"\\\\.\\")) {
        std::wstring lower = name;
        for (wchar_t& c : lower) c = static_cast<wchar_t>(towlower(c));
        if (!streams || !lower.starts_with(L"\\\\.\\pipe\\")) throw CannotOpenFile();
    }
    // The game goes on writing its log, and may replace it, while it is read.
    HANDLE handle = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw CannotOpenFile();
    const DWORD type = GetFileType(handle);
    BY_HANDLE_FILE_INFORMATION info{};
    const bool regular = type == FILE_TYPE_DISK && GetFileInformationByHandle(handle, &info) &&
                         !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    if (!regular && !(streams && type == FILE_TYPE_PIPE)) {
        CloseHandle(handle);
        throw CannotOpenFile();
    }
    // Handed to the C runtime, which owns it from here and closes it with the stream.
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(handle);
        throw CannotOpenFile();
    }
    FILE* file = _fdopen(descriptor, "rb");
    if (!file) {
        _close(descriptor);
        throw CannotOpenFile();
    }
    LogSource source;
    source.handle_ = file;
    source.regular_ = regular;
    if (regular) {
        source.size_ = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
        // FILETIME counts 100 ns from 1601; the change time is NTFS's own.
        const auto nanoseconds = [](std::int64_t ticks) { return (ticks - 116444736000000000LL) * 100; };
        FILE_BASIC_INFO times{};
        if (GetFileInformationByHandleEx(handle, FileBasicInfo, &times, sizeof times)) {
            source.stamp_ = FileStamp{
                source.size_, nanoseconds(times.LastWriteTime.QuadPart), nanoseconds(times.ChangeTime.QuadPart),
                info.dwVolumeSerialNumber,
                (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
        }
    }
    return source;
}

LogSource LogSource::standardInput() {
    _setmode(_fileno(stdin), _O_BINARY);
    LogSource source;
    source.handle_ = stdin;
    source.owned_ = false;
    return source;
}

LogSource::~LogSource() {
    if (handle_ && owned_) std::fclose(static_cast<FILE*>(handle_));
}

std::size_t LogSource::read(char* into, std::size_t max) {
    if (reader_) return reader_(into, max);
    FILE* file = static_cast<FILE*>(handle_);
    const std::size_t got = std::fread(into, 1, max, file);
    if (got == 0 && std::ferror(file)) throw CannotOpenFile();
    return got;
}

void LogSource::seek(std::uint64_t offset) {
    if (_fseeki64(static_cast<FILE*>(handle_), static_cast<long long>(offset), SEEK_SET) != 0) throw CannotOpenFile();
}

}  // namespace kl

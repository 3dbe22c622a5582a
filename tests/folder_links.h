#pragma once

// Links for the finder's tests: a link to a folder (on Windows a junction,
// which is what a user meets there) and a link to a file. Only the tests use
// this.

#include "temp_folder.h"

#include <filesystem>
#include <string>
#include <vector>

// Links a test made, removed before its temporary folder is: the C++
// library of MinGW takes a link to a folder for the folder itself and would
// walk through it, endlessly for a link back up the tree.
inline std::vector<std::filesystem::path>& madeLinks() {
    static std::vector<std::filesystem::path> links;
    return links;
}
inline void removeMadeLinks();

// Declared after the test's TempFolder, so it goes first.
struct RemoveLinksAtEnd {
    RemoveLinksAtEnd() = default;
    RemoveLinksAtEnd(const RemoveLinksAtEnd&) = delete;
    RemoveLinksAtEnd& operator=(const RemoveLinksAtEnd&) = delete;
    ~RemoveLinksAtEnd() { removeMadeLinks(); }
};

#ifndef _WIN32

inline void makeFolderLink(const std::string& target, const std::filesystem::path& link) {
    std::filesystem::create_directory_symlink(utf8Path(target), link);
    madeLinks().push_back(link);
}
inline void makeFileLink(const std::string& target, const std::filesystem::path& link) {
    std::filesystem::create_symlink(utf8Path(target), link);
    madeLinks().push_back(link);
}
inline void removeMadeLinks() {
    std::error_code ignored;
    for (const auto& link : madeLinks()) std::filesystem::remove(link, ignored);
    madeLinks().clear();
}

#else

#include <windows.h>
#include <winioctl.h>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace folder_links {

// The mount-point form of the reparse data that a junction holds.
struct MountPointData {
    DWORD tag;
    WORD dataLength;
    WORD reserved;
    WORD substituteOffset;
    WORD substituteLength;
    WORD printOffset;
    WORD printLength;
    WCHAR paths[1];
};

inline bool makeJunction(const std::filesystem::path& link, const std::filesystem::path& target) {
    const std::wstring substitute = L"\\??\\" + std::filesystem::absolute(target).wstring();
    if (!CreateDirectoryW(link.c_str(), nullptr)) return false;
    HANDLE handle = CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return false;
    const std::size_t bytes = substitute.size() * sizeof(WCHAR);
    std::vector<char> buffer(offsetof(MountPointData, paths) + bytes + 2 * sizeof(WCHAR));
    auto* data = reinterpret_cast<MountPointData*>(buffer.data());
    data->tag = IO_REPARSE_TAG_MOUNT_POINT;
    data->dataLength = static_cast<WORD>(buffer.size() - offsetof(MountPointData, substituteOffset));
    data->substituteLength = static_cast<WORD>(bytes);
    data->printOffset = static_cast<WORD>(bytes + sizeof(WCHAR));
    std::memcpy(data->paths, substitute.c_str(), bytes);
    DWORD returned = 0;
    const BOOL made = DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, buffer.data(), static_cast<DWORD>(buffer.size()),
                                      nullptr, 0, &returned, nullptr);
    CloseHandle(handle);
    if (!made) RemoveDirectoryW(link.c_str());
    return made;
}

// Wine (8.0) makes no reparse points of its own, but shows a Unix symbolic
// link to a folder as a folder with the reparse-point attribute, exactly as
// Windows shows a junction. Under Wine the link is made by the system's
// ln, which a Windows program there may start.
inline bool underWine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

// Runs a Unix program that Wine can start for a Windows one, on Unix paths,
// and waits until the file at watched exists (or no longer does): Wine does
// not wait on a Unix process for us.
inline void runUnix(const wchar_t* program, const std::wstring& commandLine, const std::filesystem::path& watched,
                    bool untilExists) {
    std::wstring command = commandLine;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        throw std::runtime_error("a Unix program could not be started");
    }
    for (int tries = 0; tries < 200; ++tries) {
        const bool exists = GetFileAttributesW(watched.c_str()) != INVALID_FILE_ATTRIBUTES;
        if (exists == untilExists) break;
        Sleep(25);
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

inline std::string unixName(const std::filesystem::path& path) {
    using UnixName = char*(CDECL*)(LPCWSTR);
    const FARPROC found = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name");
    UnixName toUnix = nullptr;
    static_assert(sizeof found == sizeof toUnix);
    std::memcpy(&toUnix, &found, sizeof toUnix);
    if (!toUnix) throw std::runtime_error("wine_get_unix_file_name missing");
    char* name = toUnix(std::filesystem::absolute(path).c_str());
    if (!name) throw std::runtime_error("no Unix name for " + utf8Text(path));
    std::string text = name;
    HeapFree(GetProcessHeap(), 0, name);
    return text;
}

inline std::wstring unixArgument(const std::string& text) { return L"\"" + utf8Path(text).wstring() + L"\""; }

inline void makeUnixLink(const std::string& target, const std::filesystem::path& link) {
    std::string unixTarget = utf8Path(target).is_absolute() ? unixName(utf8Path(target)) : target;
    for (char& c : unixTarget) {
        if (c == '\\') c = '/';
    }
    runUnix(L"Z:\\bin\\ln", L"ln -s " + unixArgument(unixTarget) + L" " + unixArgument(unixName(link)), link, true);
}

// Wine deletes neither a Unix link to a folder nor the folder behind it
// through the link; rm removes the link itself.
inline void removeUnixLink(const std::filesystem::path& link) {
    runUnix(L"Z:\\bin\\rm", L"rm -f " + unixArgument(unixName(link)), link, false);
}

// A link to a folder must show as a reparse point, or the test would not
// test what it claims; a link to a file need only exist.
inline void checkMade(const std::filesystem::path& link, bool folder) {
    const DWORD attributes = GetFileAttributesW(link.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (folder && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))) {
        throw std::runtime_error("the link was not made: " + utf8Text(link));
    }
}

}  // namespace folder_links

// target is relative to the link's folder, or absolute.
inline void makeFolderLink(const std::string& target, const std::filesystem::path& link) {
    if (folder_links::underWine()) {
        folder_links::makeUnixLink(target, link);
    } else {
        const std::filesystem::path targetPath = utf8Path(target);
        const auto full = targetPath.is_absolute() ? targetPath : link.parent_path() / targetPath;
        if (!folder_links::makeJunction(link, full.lexically_normal())) throw std::runtime_error("no junction made");
    }
    madeLinks().push_back(link);
    folder_links::checkMade(link, true);
}

inline void makeFileLink(const std::string& target, const std::filesystem::path& link) {
    if (folder_links::underWine()) {
        folder_links::makeUnixLink(target, link);
    } else {
        std::filesystem::create_symlink(utf8Path(target), link);
    }
    madeLinks().push_back(link);
    folder_links::checkMade(link, false);
}

inline void removeMadeLinks() {
    // A junction goes with RemoveDirectoryW, a link to a file with DeleteFileW.
    for (const auto& link : madeLinks()) {
        if (folder_links::underWine()) folder_links::removeUnixLink(link);
        else if (!RemoveDirectoryW(link.c_str())) DeleteFileW(link.c_str());
    }
    madeLinks().clear();
}

#endif

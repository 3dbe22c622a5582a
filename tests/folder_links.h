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

inline void makeUnixLink(const std::string& target, const std::filesystem::path& link) {
    using UnixName = char*(CDECL*)(LPCWSTR);
    const FARPROC found = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name");
    UnixName unixName = nullptr;
    static_assert(sizeof found == sizeof unixName);
    std::memcpy(&unixName, &found, sizeof unixName);
    if (!unixName) throw std::runtime_error("wine_get_unix_file_name missing");
    char* linkName = unixName(std::filesystem::absolute(link).c_str());
    if (!linkName) throw std::runtime_error("no Unix name for the link");
    std::string unixTarget = target;
    if (utf8Path(target).is_absolute()) {
        char* targetName = unixName(utf8Path(target).c_str());
        if (!targetName) throw std::runtime_error("no Unix name for the target");
        unixTarget = targetName;
        HeapFree(GetProcessHeap(), 0, targetName);
    }
    for (char& c : unixTarget) {
        if (c == '\\') c = '/';
    }
    std::wstring command =
        L"ln -s \"" + utf8Path(unixTarget).wstring() + L"\" \"" + utf8Path(linkName).wstring() + L"\"";
    HeapFree(GetProcessHeap(), 0, linkName);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(L"Z:\\bin\\ln", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
        throw std::runtime_error("ln could not be started");
    }
    // Wine does not wait on a Unix process for us: the link is awaited.
    for (int tries = 0; tries < 200 && GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES; ++tries) Sleep(25);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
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
    // A junction goes with RemoveDirectoryW, a Unix link under Wine with DeleteFileW.
    for (const auto& link : madeLinks()) {
        if (!RemoveDirectoryW(link.c_str())) DeleteFileW(link.c_str());
    }
    madeLinks().clear();
}

#endif

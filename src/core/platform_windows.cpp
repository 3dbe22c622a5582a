/*
 * Converts text between UTF-8 and UTF-16 and turns paths into the long form. longFolderPath sends
 * its converted text through longPath and passes an empty result on unchanged, so callers can test
 * for failure. No state is kept between calls.
 */
#include "platform_windows.h"

#include <windows.h>

namespace kl {

std::wstring wideFromUtf8(std::string_view text) {
    // The system call rejects a zero length, so empty text must return before the size is asked
    // for.
    if (text.empty()) return {};
    const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
    return wide;
}

std::string utf8FromWide(std::wstring_view text) {
    if (text.empty()) return {};
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(), size, nullptr, nullptr);
    return utf8;
}

std::wstring longPath(std::wstring_view path) {
    std::wstring given(path);
    for (wchar_t& c : given) {
        if (c == L'/') c = L'\\';
    }
    if (given.starts_with(L"\\\\?\\") || given.starts_with(L"\\\\.\\")) return given;
    // Makes it absolute and resolves "." and "..", which the long form
    // would take as names. "Z:name" is relative to drive Z's own folder.
    DWORD size = GetFullPathNameW(given.c_str(), 0, nullptr, nullptr);
    if (size == 0) return {};
    std::wstring full(size, L'\0');
    size = GetFullPathNameW(given.c_str(), size, full.data(), nullptr);
    // The first call's size counts the closing null, the second's does not: for "C:\a" they are 5
    // and 4, so this cuts the null off.
    full.resize(size);
    if (full.starts_with(L"\\\\.\\")) return full;  // a device name such as NUL or COM1
    // "\\server\share" drops its two leading backslashes and becomes "\\?\UNC\server\share".
    if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::wstring longFolderPath(std::string_view utf8Folder) {
    std::wstring full = longPath(utf8Folder.empty() ? std::wstring(L".") : wideFromUtf8(utf8Folder));
    if (!full.empty() && !full.ends_with(L'\\')) full += L'\\';
    return full;
}

}  // namespace kl

#pragma once

// Text conversions at the edge to the Windows API, which speaks UTF-16.
// The program holds all its text as UTF-8.

#ifdef _WIN32

#include <string>
#include <string_view>

namespace kl {

std::wstring wideFromUtf8(std::string_view text);
// An unpaired surrogate, which a Windows file name may hold, becomes U+FFFD.
std::string utf8FromWide(std::wstring_view text);

// The path in the system's long form ("\\?\C:\..." or "\\?\UNC\server\..."),
// absolute, with backslashes, so that no limit of 260 characters applies to
// it. A path already in that form is kept, and so is a device's ("\\.\..."),
// which has no long form. Empty when the system cannot make it absolute.
std::wstring longPath(std::wstring_view path);
// The folder's long path with a trailing backslash, ready for names to be
// appended. Empty text: the working folder.
std::wstring longFolderPath(std::string_view utf8Folder);

}  // namespace kl

#endif

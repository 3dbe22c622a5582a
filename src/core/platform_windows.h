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

// The path as the system's long form ("\\?\C:\..." or "\\?\UNC\server\..."),
// absolute, with backslashes and a trailing backslash, so that no limit of
// 260 characters applies to it or to names appended to it. Empty: the
// working folder.
std::wstring longFolderPath(std::string_view utf8Folder);

}  // namespace kl

#endif

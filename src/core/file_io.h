#pragma once

#include "errors.h"
#include "large_buffer.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace kl {

// Reads a whole file as bytes; throws CannotOpenFile, whose message is the
// notice the user sees.
std::string readWholeFile(const std::filesystem::path& path);

// The same into a buffer that is never filled with zeros first, for logs of
// a hundred megabytes where that pass alone is noticeable.
struct FileBytes {
    LargeBytes data;
    std::size_t size = 0;
    std::string_view view() const { return {data.get(), size}; }
};
FileBytes readWholeFileBytes(const std::filesystem::path& path);

// A path as UTF-8 text, for messages and printing.
std::string pathToUtf8(const std::filesystem::path& path);

// Folder separators in path texts: on Windows "\" and "/" both count,
// elsewhere "/". folderSeparator() is the one this platform writes.
bool isFolderSeparator(char c);
char folderSeparator();
std::filesystem::path utf8ToPath(std::string_view text);

}  // namespace kl

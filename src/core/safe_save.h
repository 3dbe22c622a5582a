#pragma once

#include <filesystem>
#include <string_view>

namespace kl {

// Saves bytes as the file at path, the way a careful editor does, for every
// file the user keeps (saved selections, workbooks, notes):
// - the bytes go to a short-named temporary file in the target's folder,
//   flushed to disk, then renamed over the target, and the folder is flushed,
//   so a failed or interrupted save leaves the earlier file whole and no
//   temporary file behind;
// - an existing file the user may not write is refused, never replaced;
// - the replaced file's permission bits, and its owner and group where the
//   process may set them, carry over to the new file;
// - a symbolic link (or a chain of them) stays a link and the file it ends
//   at is replaced;
// - a file with more than one hard link, or a writable file in a folder
//   where no new file can be made, is written in place: the only saves that
//   are not whole-or-nothing.
// Throws FileError with the message the user reads ("Не удается записать
// файл <path>: <reason>").
void saveFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace kl

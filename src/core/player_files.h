#pragma once

// Reading a file the player keeps, and making a folder for such files, by
// the same rule for links that the careful save (safe_save.h) follows: on
// POSIX systems a symbolic link anywhere on the path is followed only where
// the system itself would follow a protected one, so that a link another
// user planted in a shared folder such as /tmp never leads the program to a
// file of the user's that the path does not name. Windows has no such rule.

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace kl {

// Why a player's file or folder could not be reached, as the user reads it.
class PlayerFileRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The whole regular file at path, or nothing when the path leads to no file
// at all (a folder of it or the file is not there). Throws PlayerFileRefused.
std::optional<std::string> readPlayerFile(const std::filesystem::path& path);

// Makes the folder at path, one level, unless it is there already (as a
// folder, or as anything the save into it will then find and judge).
// Throws PlayerFileRefused.
void makePlayerFolder(const std::filesystem::path& path);

}  // namespace kl

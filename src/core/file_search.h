#pragma once

#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

namespace kl {

// Called with the full path (UTF-8) of every file found, in the order found.
using FileFound = std::function<void(const std::string& path)>;
// Called once for every folder visited, after its whole subtree, also for a
// folder that could not be listed.
using FolderDone = std::function<void(const std::string& folderPrefix)>;

// The folder text as the prefix of the paths built under it: the text as
// typed, with the separator added when it does not end in one. So "C:\Games"
// means the folder Games itself, never every name in C:\ that begins with
// "Games". An empty text stays empty and means the working folder; so does
// a Windows drive alone ("Z:"), which means that drive's current folder.
std::string folderPrefix(std::string_view folderText);

// Searches the folder and all its subfolders, depth-first in the order the
// file system lists each folder, for files whose name equals wantedName
// byte for byte (letter case counts). Hidden and system files are found too;
// a folder of that name is searched through but never reported. A folder
// that cannot be listed is skipped. Links to folders are not followed, so a
// link back up the tree never makes the search endless; every folder under
// the starting one is still reached through its real path.
//
// A stop asked for through stop ends the search before the next entry, also
// in the middle of one huge folder's listing, so a search of a whole disk
// can be stopped at once from another thread. What was found stays found.
enum class SearchEnd { Finished, Stopped };
SearchEnd SearchFolder(std::string_view folderText, std::string_view wantedName, const FileFound& found,
                       const FolderDone& folderDone = {}, std::stop_token stop = {});

}  // namespace kl

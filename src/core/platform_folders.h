#pragma once

#include <filesystem>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace kl {

// One entry of a listing that a search keeps: a subfolder, or a file of the
// wanted name.
struct FolderEntry {
    std::string name;  // UTF-8
    bool folder = false;
};

// The chain of folders from the starting folder down to the one being
// searched. Each folder is reached from its parent by name, never through
// one long path text, so no limit on the length of a path applies (on Linux
// folders are opened relative to their parent's handle; on Windows they are
// named by "\\?\" paths). A link to a folder is never stepped through: a
// symbolic link, and on Windows a junction or any other reparse point.
class FolderChain {
public:
    // The starting folder as the search's prefix text (empty: the working
    // folder). Links are followed here, since the user named this folder.
    explicit FolderChain(const std::string& prefix);
    ~FolderChain();
    FolderChain(const FolderChain&) = delete;
    FolderChain& operator=(const FolderChain&) = delete;

    // Steps into a subfolder of the deepest folder of the chain.
    void enter(const std::string& name);
    // Steps back out to the parent.
    void leave();
    // Lists the deepest folder: its subfolders and its files named wanted,
    // in the order the file system gives them. A folder that cannot be
    // opened or read, or was replaced by a link since its parent was listed,
    // gives nothing. A stop asked for through stop ends the listing before
    // the next entry, what it kept so far staying in entries.
    void list(std::string_view wanted, std::vector<FolderEntry>& entries, const std::stop_token& stop = {});

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Whether the text names a folder, as a search would start from it (links
// followed); on Windows also past 260 characters, and "Z:" alone is drive
// Z's current folder.
bool isFolder(const std::string& utf8Path);

// The last name of path as the file system keeps it, for typedName, the
// last name as typed. Windows finds a name whatever letter case or short
// form is typed, so there the name is asked of the file system; elsewhere a
// name matches only itself. When the entry cannot be found, the typed name.
std::string nameOnDisk(const std::filesystem::path& path, const std::string& typedName);

// Where the game keeps the catch log of an offline player, written the way
// this system writes paths, for the help text's example (UTF-8).
const char* exampleLogPath();

// A folder to start a search from, written the same way, for the finder's
// hint beside its folder edit (UTF-8).
const char* exampleSearchFolder();

}  // namespace kl

#pragma once

// How the program reaches a file the player keeps on a POSIX system: the
// path is walked one component at a time from an open folder, and every
// symbolic link met on the way, not only the last, is checked before it is
// followed, as the system does when links are protected
// (fs.protected_symlinks): in a folder anyone may add to and only owners may
// remove from, such as /tmp, a link is followed only when it belongs to the
// folder's owner or to the user following it. The check is made whatever the
// system is set to, since a path's links are resolved here, not by the
// system. Only the POSIX halves of the core include this.

#include <filesystem>
#include <string>

#include <sys/stat.h>

namespace kl::link_walk {

// Why a walk stopped short.
enum class Stop {
    Missing,      // a component is not there
    Closed,       // not a folder, no right to pass, or changed under the walk
    LinkLoop,     // more links than one lookup may follow
    ForeignLink,  // a link the rule above does not let be followed
    NotAFile,     // the path ends at a folder or at no name
};

// The most links one walk follows: the system's own limit for one lookup.
inline constexpr int kMaxLinks = 40;

// Whether the link, found in that folder, is one the rule refuses.
bool plantedByAnotherUser(const struct stat& folder, const struct stat& link);

// The text of the link name in folder; false when it cannot be read.
bool readLink(int folder, const std::string& name, std::string& target);

// Opens the folder at path, following links on the way by the rule and
// spending them from linksLeft. Opened for listing where the user may list
// it (readable), else, where the system can, only for passing through it.
// Returns the descriptor, or -1 with stop set.
int openFolder(const std::filesystem::path& path, int& linksLeft, bool& readable, Stop& stop);

// Opens the file at path with flags (O_NOFOLLOW is added), following the
// links of every component, the last included, by the rule. Returns the
// descriptor, or -1 with stop set (errno as the last call left it).
int openFile(const std::filesystem::path& path, int flags, Stop& stop);

}  // namespace kl::link_walk

#include "file_search.h"

#include "file_io.h"
#include "platform_folders.h"

#include <vector>

namespace kl {

std::string folderPrefix(std::string_view folderText) {
    std::string prefix(folderText);
    if (prefix.empty() || isDriveAlone(prefix)) return prefix;
    if (!isFolderSeparator(prefix.back())) prefix += folderSeparator();
    return prefix;
}

SearchEnd SearchFolder(std::string_view folderText, std::string_view wantedName, const FileFound& found,
                       const FolderDone& folderDone, std::stop_token stop) {
    // An explicit stack instead of recursion: the depth of the tree decides
    // the depth of the walk, and no listing stays open while its subfolders
    // are searched. One path text serves the whole walk, growing by a name
    // on the way down and cut back on the way up; each level keeps only
    // where its own part of it ends. So memory follows the deepest path and
    // the listings on the way to it, never a copy of the path per level.
    // The folders themselves are reached through the chain, by name.
    struct Frame {
        std::size_t prefixLength = 0;
        std::vector<FolderEntry> entries;
        std::size_t next = 0;
    };
    std::string path = folderPrefix(folderText);
    std::vector<Frame> stack;
    stack.push_back({path.size(), {}, 0});
    FolderChain chain(path);
    chain.list(wantedName, stack.back().entries, stop);
    const char separator = folderSeparator();
    while (!stack.empty()) {
        if (stop.stop_requested()) return SearchEnd::Stopped;
        Frame& frame = stack.back();
        path.resize(frame.prefixLength);
        if (frame.next == frame.entries.size()) {
            stack.pop_back();
            if (!stack.empty()) chain.leave();
            if (folderDone) folderDone(path);
            continue;
        }
        FolderEntry& entry = frame.entries[frame.next++];
        path += entry.name;
        if (entry.folder) {
            path += separator;
            chain.enter(entry.name);
            // The name lives on in the chain and in the path; the listing
            // need not keep a third copy while the subtree is searched.
            std::string().swap(entry.name);
            Frame child;
            child.prefixLength = path.size();
            chain.list(wantedName, child.entries, stop);
            stack.push_back(std::move(child));  // frame is not used after this
        } else if (found) {
            found(path);
        }
    }
    return SearchEnd::Finished;
}

}  // namespace kl

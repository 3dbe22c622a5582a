#include "file_search.h"

#include "file_io.h"
#include "platform_folders.h"

#include <vector>

namespace kl {

std::string folderPrefix(std::string_view folderText) {
    std::string prefix(folderText);
    if (prefix.empty()) return prefix;
    if (!isFolderSeparator(prefix.back())) prefix += folderSeparator();
    return prefix;
}

void SearchFolder(std::string_view folderText, std::string_view wantedName, const FileFound& found,
                  const FolderDone& folderDone) {
    // An explicit stack instead of recursion: the depth of the tree decides
    // the depth of the walk, and no listing stays open while its subfolders
    // are searched. The path texts are only built for the results; the
    // folders themselves are reached through the chain, by name.
    struct Frame {
        std::string prefix;
        std::vector<FolderEntry> entries;
        std::size_t next = 0;
    };
    std::vector<Frame> stack;
    stack.push_back({folderPrefix(folderText), {}, 0});
    FolderChain chain(stack.back().prefix);
    chain.list(wantedName, stack.back().entries);
    const char separator = folderSeparator();
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.entries.size()) {
            const std::string prefix = std::move(frame.prefix);
            stack.pop_back();
            if (!stack.empty()) chain.leave();
            if (folderDone) folderDone(prefix);
            continue;
        }
        const FolderEntry& entry = frame.entries[frame.next++];
        if (entry.folder) {
            Frame child;
            child.prefix.reserve(frame.prefix.size() + entry.name.size() + 1);
            child.prefix.append(frame.prefix).append(entry.name) += separator;
            chain.enter(entry.name);
            chain.list(wantedName, child.entries);
            stack.push_back(std::move(child));  // frame is not used after this
        } else if (found) {
            found(frame.prefix + entry.name);
        }
    }
}

}  // namespace kl

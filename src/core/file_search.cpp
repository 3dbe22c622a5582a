#include "file_search.h"

#include "file_io.h"

#include <vector>

#ifdef _WIN32
#include <filesystem>
#include <system_error>
#else
#include <dirent.h>
#include <sys/stat.h>
#endif

namespace kl {
namespace {

// What a search needs to keep of one listing: its subfolders and the files
// of the wanted name, in listing order. Everything else is dropped at once,
// so a folder of thousands of files costs almost nothing to hold.
struct Hit {
    std::string name;
    bool folder = false;
};

bool isDotName(std::string_view name) { return name == "." || name == ".."; }

#ifdef _WIN32

// std::filesystem lists with FindFirstFileExW here, which includes hidden
// and system entries. Junctions and symbolic links report a type of their
// own through symlink_status, so they are never taken for folders.
void listFolder(const std::string& prefix, std::string_view wanted, std::vector<Hit>& hits) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path folder = prefix.empty() ? fs::path(L".") : utf8ToPath(prefix);
    fs::directory_iterator it(folder, error);
    const fs::directory_iterator end;
    while (!error && it != end) {
        const auto utf8 = it->path().filename().u8string();
        const std::string name(utf8.begin(), utf8.end());
        std::error_code typeError;
        const fs::file_type type = it->symlink_status(typeError).type();
        if (type == fs::file_type::directory) {
            if (!isDotName(name)) hits.push_back({name, true});
        } else if (name == wanted) {
            std::error_code targetError;
            const bool linkToFolder = type != fs::file_type::regular && fs::is_directory(it->path(), targetError);
            if (!linkToFolder) hits.push_back({name, false});
        }
        it.increment(error);
    }
}

#else

class FolderHandle {
public:
    explicit FolderHandle(const char* path) : dir_(opendir(path)) {}
    ~FolderHandle() {
        if (dir_) closedir(dir_);
    }
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;
    DIR* get() const { return dir_; }

private:
    DIR* dir_;
};

// readdir gives each entry's type without a further call on the file
// systems that matter; only links and unknown types cost a stat.
void listFolder(const std::string& prefix, std::string_view wanted, std::vector<Hit>& hits) {
    FolderHandle dir(prefix.empty() ? "." : prefix.c_str());
    if (!dir.get()) return;
    std::string path;
    while (const dirent* entry = readdir(dir.get())) {
        const std::string_view name(entry->d_name);
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat info {};
            path.assign(prefix).append(name);
            if (lstat(path.c_str(), &info) == 0) {
                if (S_ISDIR(info.st_mode)) type = DT_DIR;
                else if (S_ISLNK(info.st_mode)) type = DT_LNK;
                else type = DT_REG;
            }
        }
        if (type == DT_DIR) {
            if (!isDotName(name)) hits.push_back({std::string(name), true});
        } else if (name == wanted) {
            if (type == DT_LNK) {
                // A link named like the file but leading to a folder is a
                // folder to the user, and folders are never reported.
                struct stat target {};
                path.assign(prefix).append(name);
                if (stat(path.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) continue;
            }
            hits.push_back({std::string(name), false});
        }
    }
}

#endif

}  // namespace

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
    // are searched.
    struct Frame {
        std::string prefix;
        std::vector<Hit> hits;
        std::size_t next = 0;
    };
    std::vector<Frame> stack;
    stack.push_back({folderPrefix(folderText), {}, 0});
    listFolder(stack.back().prefix, wantedName, stack.back().hits);
    const char separator = folderSeparator();
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.hits.size()) {
            const std::string prefix = std::move(frame.prefix);
            stack.pop_back();
            if (folderDone) folderDone(prefix);
            continue;
        }
        const Hit& hit = frame.hits[frame.next++];
        if (hit.folder) {
            Frame child;
            child.prefix.reserve(frame.prefix.size() + hit.name.size() + 1);
            child.prefix.append(frame.prefix).append(hit.name) += separator;
            listFolder(child.prefix, wantedName, child.hits);
            stack.push_back(std::move(child));  // frame is not used after this
        } else if (found) {
            found(frame.prefix + hit.name);
        }
    }
}

}  // namespace kl

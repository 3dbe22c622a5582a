#include "platform_folders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kl {
namespace {

bool isDotName(std::string_view name) { return name == "." || name == ".."; }

// Handles kept open at once: enough that a usual tree never reopens one,
// few enough that a tree thousands of folders deep cannot run the process
// out of handles. On the way back up, a folder whose handle was closed is
// opened again as ".." of its child, as fts does; should that not be the
// folder first opened (the tree moved meanwhile), it is opened by name from
// its nearest open ancestor, and dropped if even that is not the same.
constexpr std::size_t kOpenHandles = 64;

}  // namespace

struct FolderChain::Impl {
    struct Level {
        std::string name;
        int fd = -1;
        bool known = false;  // dev and ino hold the folder first opened
        bool lost = false;   // it could not be opened, or is no longer the same folder
        dev_t dev = 0;
        ino_t ino = 0;
    };
    std::vector<Level> levels;

    // Takes fd as level i's handle when it is the folder that level first
    // was (or, at the first opening, records which folder that is).
    bool adopt(std::size_t i, int fd) {
        Level& level = levels[i];
        struct stat info {};
        if (::fstat(fd, &info) != 0) {
            ::close(fd);
            return false;
        }
        if (!level.known) {
            level.known = true;
            level.dev = info.st_dev;
            level.ino = info.st_ino;
        } else if (level.dev != info.st_dev || level.ino != info.st_ino) {
            ::close(fd);
            return false;
        }
        level.fd = fd;
        if (i > kOpenHandles) closeLevel(i - kOpenHandles);
        return true;
    }

    // Opens level i by name, and first every closed level between it and
    // its nearest open ancestor; a loop, since the chain may be thousands
    // of levels long.
    int open(std::size_t i) {
        if (levels[i].fd >= 0) return levels[i].fd;
        std::size_t first = i;
        while (first > 0 && levels[first - 1].fd < 0) --first;
        for (std::size_t k = first; k <= i; ++k) {
            Level& level = levels[k];
            if (level.fd >= 0) continue;
            int fd = -1;
            if (!level.lost) {
                if (k == 0) {
                    fd = ::open(level.name.empty() ? "." : level.name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                } else {
                    fd = ::openat(levels[k - 1].fd, level.name.c_str(),
                                  O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                }
            }
            // What is there now may not be the folder whose listing the walk
            // is in (moved or replaced while the walk was below it).
            if (fd < 0 || !adopt(k, fd)) {
                for (std::size_t below = k; below <= i; ++below) levels[below].lost = true;
                return -1;
            }
        }
        return levels[i].fd;
    }

    // Before the deepest level goes: its parent, if its handle was closed,
    // is opened again through "..", which costs one step however deep.
    void reopenParentOfDeepest() {
        const std::size_t i = levels.size() - 1;
        if (i == 0 || levels[i].fd < 0) return;
        Level& parent = levels[i - 1];
        if (parent.fd >= 0 || parent.lost || !parent.known) return;
        const int fd = ::openat(levels[i].fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd >= 0) static_cast<void>(adopt(i - 1, fd));
    }

    void closeLevel(std::size_t i) {
        if (levels[i].fd >= 0) ::close(levels[i].fd);
        levels[i].fd = -1;
    }
};

FolderChain::FolderChain(const std::string& prefix) : impl_(std::make_unique<Impl>()) {
    impl_->levels.push_back({prefix});
}

FolderChain::~FolderChain() {
    for (std::size_t i = 0; i < impl_->levels.size(); ++i) impl_->closeLevel(i);
}

void FolderChain::enter(const std::string& name) { impl_->levels.push_back({name}); }

void FolderChain::leave() {
    impl_->reopenParentOfDeepest();
    impl_->closeLevel(impl_->levels.size() - 1);
    impl_->levels.pop_back();
}

void FolderChain::list(std::string_view wanted, std::vector<FolderEntry>& entries, const std::stop_token& stop) {
    const int fd = impl_->open(impl_->levels.size() - 1);
    if (fd < 0) return;
    // The listing gets a handle of its own: closedir closes it, and the
    // folder's own handle stays for opening its subfolders.
    const int listing = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (listing < 0) return;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return;
    }
    while (!stop.stop_requested()) {
        const dirent* entry = ::readdir(dir);
        if (!entry) break;
        const std::string_view name(entry->d_name);
        unsigned char type = entry->d_type;
        // readdir gives the type without a further call on the file
        // systems that matter; only links and unknown types cost a stat.
        if (type == DT_UNKNOWN) {
            struct stat info {};
            if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0) {
                if (S_ISDIR(info.st_mode)) type = DT_DIR;
                else if (S_ISLNK(info.st_mode)) type = DT_LNK;
                else type = DT_REG;
            }
        }
        if (type == DT_DIR) {
            if (!isDotName(name)) entries.push_back({std::string(name), true});
        } else if (name == wanted) {
            if (type == DT_LNK) {
                // A link named like the file but leading to a folder is a
                // folder to the user, and folders are never reported.
                struct stat target {};
                if (::fstatat(fd, entry->d_name, &target, 0) == 0 && S_ISDIR(target.st_mode)) continue;
            }
            entries.push_back({std::string(name), false});
        }
    }
    ::closedir(dir);
}

bool isFolder(const std::string& utf8Path) {
    struct stat info;
    return ::stat(utf8Path.empty() ? "." : utf8Path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string nameOnDisk(const std::filesystem::path&, const std::string& typedName) { return typedName; }

const char* exampleLogPath() { return "/home/igrok/Games/Klevora 3.0/Profiles/Рыбак/Fishlog.txt"; }

const char* exampleSearchFolder() { return "/home/user/"; }

}  // namespace kl

#include "platform_folders.h"
#include "platform_windows.h"

#include <windows.h>

namespace kl {

struct FolderChain::Impl {
    // The long path of the deepest folder, ending in a backslash, and where
    // each shallower folder's path ends in it: one text for the whole chain,
    // however deep. Empty when the starting folder has no long path.
    std::wstring path;
    std::vector<std::size_t> ends;
};

FolderChain::FolderChain(const std::string& prefix) : impl_(std::make_unique<Impl>()) {
    impl_->path = longFolderPath(prefix);
    impl_->ends.push_back(impl_->path.size());
}

FolderChain::~FolderChain() = default;

void FolderChain::enter(const std::string& name) {
    if (!impl_->path.empty()) {
        impl_->path += wideFromUtf8(name);
        impl_->path += L'\\';
    }
    impl_->ends.push_back(impl_->path.size());
}

void FolderChain::leave() {
    impl_->ends.pop_back();
    impl_->path.resize(impl_->ends.back());
}

void FolderChain::list(std::string_view wanted, std::vector<FolderEntry>& entries, const std::stop_token& stop) {
    const std::wstring& folder = impl_->path;
    if (folder.empty()) return;
    const std::wstring pattern = folder + L'*';
    WIN32_FIND_DATAW data{};
    // Lists every entry, hidden and system ones included.
    HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr,
                                   FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring_view wide(data.cFileName);
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // A junction, a folder link or a mount point leads elsewhere,
            // possibly back up the tree: never stepped through, and being a
            // folder to the user, never reported either.
            if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
            if (wide == L"." || wide == L"..") continue;
            entries.push_back({utf8FromWide(wide), true});
        } else {
            std::string name = utf8FromWide(wide);
            if (name == wanted) entries.push_back({std::move(name), false});
        }
    } while (!stop.stop_requested() && FindNextFileW(find, &data));
    FindClose(find);
}

bool isFolder(const std::string& utf8Path) {
    const std::wstring folder = longFolderPath(utf8Path);
    if (folder.empty()) return false;
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::string nameOnDisk(const std::filesystem::path& path, const std::string& typedName) {
    // A wildcard would match some other entry; no real name holds one.
    if (typedName.find_first_of("*?") != std::string::npos) return typedName;
    const std::wstring name = longPath(path.native());
    if (name.empty()) return typedName;
    WIN32_FIND_DATAW data{};
    HANDLE find = FindFirstFileExW(name.c_str(), FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) return typedName;
    FindClose(find);
    return utf8FromWide(data.cFileName);
}

const char* exampleLogPath() { return "C:\\Games\\Klevora 3.0\\Profiles\\Рыбак\\Fishlog.txt"; }

const char* exampleSearchFolder() { return "C:\\Program Files\\"; }

}  // namespace kl

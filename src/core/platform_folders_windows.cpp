#ifdef _WIN32

#include "platform_folders.h"
#include "platform_windows.h"

#include <windows.h>

namespace kl {

struct FolderChain::Impl {
    // The long path of each folder of the chain, ending in a backslash.
    std::vector<std::wstring> paths;
};

FolderChain::FolderChain(const std::string& prefix) : impl_(std::make_unique<Impl>()) {
    impl_->paths.push_back(longFolderPath(prefix));
}

FolderChain::~FolderChain() = default;

void FolderChain::enter(const std::string& name) {
    const std::wstring& parent = impl_->paths.back();
    impl_->paths.push_back(parent.empty() ? std::wstring() : parent + wideFromUtf8(name) + L'\\');
}

void FolderChain::leave() { impl_->paths.pop_back(); }

void FolderChain::list(std::string_view wanted, std::vector<FolderEntry>& entries) {
    const std::wstring& folder = impl_->paths.back();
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
    } while (FindNextFileW(find, &data));
    FindClose(find);
}

}  // namespace kl

#endif

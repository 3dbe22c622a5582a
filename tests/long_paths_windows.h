#pragma once

// A player's folder deeper than 260 characters, named in Cyrillic, for the
// Windows tests: made and removed with the system's own long paths, which
// the C++ library of MinGW does not reach. Only the tests use this.

#ifdef _WIN32

#include "temp_folder.h"

#include "platform_windows.h"

#include <windows.h>

#include <string>
#include <vector>

class DeepCyrillicFolder {
public:
    // Folders of 100 Cyrillic letters each, under a temporary folder of its
    // own, until the path is longer than 300 characters.
    DeepCyrillicFolder() : root_("klevora-long") {
        text_ = utf8Text(root_.root());
        const std::string level = [] {
            std::string name;
            for (int i = 0; i < 50; ++i) name += "Ры";
            return name;
        }();
        for (int depth = 0; kl::wideFromUtf8(text_).size() <= 300; ++depth) {
            text_ += "\\" + level + std::to_string(depth);
            const std::wstring made = longForm(text_);
            if (!CreateDirectoryW(made.c_str(), nullptr)) {
                made_ = false;
                return;
            }
        }
        made_ = true;
    }
    ~DeepCyrillicFolder() { removeTree(longForm(utf8Text(root_.root()))); }
    DeepCyrillicFolder(const DeepCyrillicFolder&) = delete;
    DeepCyrillicFolder& operator=(const DeepCyrillicFolder&) = delete;

    // Whether the system let the whole chain be made.
    bool made() const { return made_; }
    // The deepest folder as a user types it: no "\\?\" before it.
    const std::string& path() const { return text_; }
    std::string path(const std::string& name) const { return text_ + "\\" + name; }

    bool write(const std::string& name, const std::string& bytes) const {
        const std::wstring file = longForm(path(name));
        HANDLE h = CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        DWORD written = 0;
        const bool whole = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                           written == bytes.size();
        CloseHandle(h);
        return whole;
    }
    // The file's bytes, or "(missing)".
    std::string read(const std::string& name) const {
        const std::wstring file = longForm(path(name));
        HANDLE h = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) return "(missing)";
        std::string bytes;
        char buffer[65536];
        DWORD got = 0;
        while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
        CloseHandle(h);
        return bytes;
    }
    // The names in the deepest folder.
    std::vector<std::string> names() const {
        std::vector<std::string> found;
        WIN32_FIND_DATAW data{};
        const std::wstring pattern = longForm(text_) + L"\\*";
        HANDLE find = FindFirstFileW(pattern.c_str(), &data);
        if (find == INVALID_HANDLE_VALUE) return found;
        do {
            const std::wstring name = data.cFileName;
            if (name != L"." && name != L"..") found.push_back(kl::utf8FromWide(name));
        } while (FindNextFileW(find, &data));
        FindClose(find);
        return found;
    }

private:
    // The system's long form of an absolute path such as the temporary
    // folder's, written out here rather than asked of the code under test.
    static std::wstring longForm(const std::string& absolute) {
        std::wstring wide = L"\\\\?\\" + kl::wideFromUtf8(absolute);
        for (wchar_t& c : wide) {
            if (c == L'/') c = L'\\';
        }
        return wide;
    }

    static void removeTree(const std::wstring& folder) {
        WIN32_FIND_DATAW data{};
        HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = data.cFileName;
                if (name == L"." || name == L"..") continue;
                const std::wstring full = folder + L"\\" + name;
                if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                    removeTree(full);
                } else {
                    SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
                    DeleteFileW(full.c_str());
                }
            } while (FindNextFileW(find, &data));
            FindClose(find);
        }
        RemoveDirectoryW(folder.c_str());
    }

    TempFolder root_;
    std::string text_;
    bool made_ = false;
};

#endif

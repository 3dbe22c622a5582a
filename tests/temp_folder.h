#pragma once

// What the test programs share for working with files: a folder of its own
// in the temporary folder for one test, removed with it, and two small
// helpers for reading files and building shell commands.

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

// Test texts are UTF-8 on every system; on Windows a std::string given
// straight to std::filesystem would be read in the ANSI code page.
inline std::filesystem::path utf8Path(const std::string& text) {
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}
inline std::string utf8Text(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

// Paths in the cases are written with "/"; the program builds its paths
// with the system's own separator.
inline std::string native(std::string text) {
#ifdef _WIN32
    for (char& c : text) {
        if (c == '/') c = '\\';
    }
#endif
    return text;
}

class TempFolder {
public:
    explicit TempFolder(const std::string& stem = "klevora-test") {
        std::random_device random;
        root_ = std::filesystem::temp_directory_path() /
                (stem + "-" + std::to_string(random()) + "-" + std::to_string(random()));
        std::filesystem::create_directories(root_);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path operator/(const std::string& name) const { return root_ / utf8Path(name); }
    std::string path(const std::string& name = "") const { return utf8Text(root_ / utf8Path(name)); }
    // Writes bytes to a file under the folder, making its folders first.
    std::string write(const std::string& name, const std::string& bytes) const {
        const auto file = root_ / utf8Path(name);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        return utf8Text(file);
    }

private:
    std::filesystem::path root_;
};

inline std::string readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::string shellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') quoted += "'\\''";
        else quoted += c;
    }
    return quoted + "'";
}

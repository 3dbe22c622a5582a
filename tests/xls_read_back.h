#pragma once

// Reads a written .xls back with an outside reader (tests/data/read_xls.py:
// its own compound file and record checks, then xlrd) and keeps what it
// printed. Only the tests use this, on the machines the tests run on.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

class ScratchFolder {
public:
    ScratchFolder() {
        std::random_device random;
        root_ = std::filesystem::temp_directory_path() / ("klevora-xls-" + std::to_string(random()));
        std::filesystem::create_directories(root_);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path operator/(const std::string& name) const { return root_ / name; }

private:
    std::filesystem::path root_;
};

struct XlsReadBack {
    int exitCode = -1;
    std::vector<std::string> lines;  // every line but the problems
    std::vector<std::string> problems;
    std::string errors;

    // The lines that start with prefix, in order.
    std::vector<std::string> starting(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const auto& line : lines) {
            if (line.rfind(prefix, 0) == 0) found.push_back(line);
        }
        return found;
    }
};

inline std::string quoteForShell(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        if (c == '\'') quoted += "'\\''";
        else quoted += c;
    }
    return quoted + "'";
}

inline std::string fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// extraArgs are passed to the reader after the file, already quoted.
inline XlsReadBack readXlsBack(const std::filesystem::path& file, const std::string& extraArgs = "") {
    ScratchFolder scratch;
    const auto out = scratch / "out.txt";
    const auto err = scratch / "err.txt";
    const std::string command = quoteForShell(KLEVORA_PYTHON3) + " " + quoteForShell(KLEVORA_XLS_READER) + " " +
                                quoteForShell(file.string()) + " " + extraArgs + " >" + quoteForShell(out.string()) +
                                " 2>" + quoteForShell(err.string());
    XlsReadBack result;
    result.exitCode = std::system(command.c_str());
    result.errors = fileBytes(err);
    std::istringstream lines(fileBytes(out));
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("problem ", 0) == 0) result.problems.push_back(line);
        else result.lines.push_back(line);
    }
    return result;
}

// A text as the reader prints it (JSON, non-ASCII kept).
inline std::string jsonQuoted(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (c == '\n') {
            quoted += "\\n";
        } else if (byte < 0x20) {
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04x", byte);
            quoted += code;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

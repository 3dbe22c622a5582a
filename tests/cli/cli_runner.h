#pragma once

// Runs the built fishlog as a user would, from a shell, and captures what it
// prints. Only the tests use this, on the machines the tests run on.

#include <cstdlib>
#include <sys/wait.h>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <random>
#include <sstream>
#include <string>
#include <vector>

struct CliResult {
    int exitCode = -1;
    std::string out;
    std::string err;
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

class TempFolder {
public:
    TempFolder() {
        std::random_device random;
        root_ = std::filesystem::temp_directory_path() / ("klevora-test-" + std::to_string(random()));
        std::filesystem::create_directories(root_);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string path(const std::string& name = "") const { return (root_ / name).string(); }
    std::string write(const std::string& name, const std::string& bytes) const {
        const auto file = root_ / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
        return file.string();
    }

private:
    std::filesystem::path root_;
};

inline CliResult runFishlog(const std::vector<std::string>& args, const std::string& workDir = "") {
    // ctest runs test processes side by side: the capture files need names
    // no other process picks.
    static std::random_device random;
    const auto base = std::filesystem::temp_directory_path() /
                      ("fishlog-out-" + std::to_string(random()) + "-" + std::to_string(random()));
    std::string command;
    if (!workDir.empty()) command += "cd " + shellQuote(workDir) + " && ";
    command += shellQuote(FISHLOG_EXE);
    for (const auto& arg : args) command += " " + shellQuote(arg);
    command += " </dev/null >" + shellQuote(base.string() + ".out") + " 2>" + shellQuote(base.string() + ".err");
    const int status = std::system(command.c_str());
    CliResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = readBytes(base.string() + ".out");
    result.err = readBytes(base.string() + ".err");
    std::filesystem::remove(base.string() + ".out");
    std::filesystem::remove(base.string() + ".err");
    return result;
}

inline std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

inline CliResult runFishlog(std::initializer_list<std::string> args, const std::string& workDir = "") {
    return runFishlog(std::vector<std::string>(args), workDir);
}

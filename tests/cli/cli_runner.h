#pragma once

// Runs the built fishlog as a user would, from a shell, and captures what it
// prints. Only the tests use this, on the machines the tests run on.

#include "../temp_folder.h"

#include <cstdlib>
#include <sys/wait.h>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

struct CliResult {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs fishlog as an unprivileged user: "nobody" when the tests run as root.
inline CliResult runFishlog(const std::vector<std::string>& args, const std::string& workDir = "",
                            bool unprivileged = false) {
    // A capture folder per run: ctest runs test processes side by side.
    const TempFolder capture("fishlog-out");
    const std::string out = capture.path("out");
    const std::string err = capture.path("err");
    std::string command;
    if (!workDir.empty()) command += "cd " + shellQuote(workDir) + " && ";
    if (unprivileged) command += shellQuote(RUN_AS_NOBODY_EXE) + " ";
    command += shellQuote(FISHLOG_EXE);
    for (const auto& arg : args) command += " " + shellQuote(arg);
    command += " </dev/null >" + shellQuote(out) + " 2>" + shellQuote(err);
    const int status = std::system(command.c_str());
    CliResult result;
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = readBytes(out);
    result.err = readBytes(err);
    return result;
}

inline CliResult runFishlog(std::initializer_list<std::string> args, const std::string& workDir = "",
                            bool unprivileged = false) {
    return runFishlog(std::vector<std::string>(args), workDir, unprivileged);
}

inline std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

#pragma once

// Reads a written .xls back with an outside reader (tests/data/read_xls.py:
// its own compound file and record checks, then xlrd) and keeps what it
// printed. Only the tests use this, on the machines the tests run on.

#include "temp_folder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

// The reader is Debian's python3 with xlrd, which a test running under
// Windows cannot start: there the cases that read a workbook back are
// skipped, and the Linux run of the same tests reads them.
#ifdef _WIN32
#define KLEVORA_NEEDS_XLS_READER() \
    GTEST_SKIP() << "reading the workbook back needs Debian's python3-xlrd, run by the Linux tests"
#else
#define KLEVORA_NEEDS_XLS_READER() static_cast<void>(0)
#endif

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

// extraArgs are passed to the reader after the file, already quoted.
inline XlsReadBack readXlsBack(const std::filesystem::path& file, const std::string& extraArgs = "") {
    const TempFolder scratch("klevora-xls");
    const auto out = scratch / "out.txt";
    const auto err = scratch / "err.txt";
    const std::string command = shellQuote(KLEVORA_PYTHON3) + " " + shellQuote(KLEVORA_XLS_READER) + " " +
                                shellQuote(file.string()) + " " + extraArgs + " >" + shellQuote(out.string()) +
                                " 2>" + shellQuote(err.string());
    XlsReadBack result;
    result.exitCode = std::system(command.c_str());
    result.errors = readBytes(err);
    std::istringstream lines(readBytes(out));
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
        const auto value = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (c == '\n') {
            quoted += "\\n";
        } else if (value < 0x20) {
            char code[8];
            std::snprintf(code, sizeof code, "\\u%04x", value);
            quoted += code;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

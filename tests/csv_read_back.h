#pragma once

// Reads a written CSV back with Python's csv module (tests/data/read_csv.py)
// and gives its rows' cells. Only the tests use this, on the machines the
// tests run on.

#include "temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

// The reader is Debian's python3, which a test running under Windows cannot
// start: there the cases that read a table back are skipped, and the Linux
// run of the same tests reads them.
#ifdef _WIN32
#define KLEVORA_NEEDS_CSV_READER() GTEST_SKIP() << "reading the table back needs Debian's python3, run by the Linux tests"
#else
#define KLEVORA_NEEDS_CSV_READER() static_cast<void>(0)
#endif

using CsvRows = std::vector<std::vector<std::string>>;

struct CsvReadBack {
    int exitCode = -1;
    bool byteOrderMark = false;
    CsvRows rows;
    std::string errors;
};

inline std::string fromHex(const std::string& hex) {
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

// delimiter: ";" or "tab".
inline CsvReadBack readCsvBack(const std::filesystem::path& file, const std::string& delimiter = ";") {
    const TempFolder scratch("klevora-csv");
    const auto out = scratch / "out.txt";
    const auto err = scratch / "err.txt";
    const std::string command = shellQuote(KLEVORA_PYTHON3) + " " + shellQuote(KLEVORA_CSV_READER) + " " +
                                shellQuote(file.string()) + " " + shellQuote(delimiter) + " >" +
                                shellQuote(out.string()) + " 2>" + shellQuote(err.string());
    CsvReadBack result;
    result.exitCode = std::system(command.c_str());
    result.errors = readBytes(err);
    std::istringstream lines(readBytes(out));
    std::string line;
    if (std::getline(lines, line)) result.byteOrderMark = line == "bom";
    while (std::getline(lines, line)) {
        std::vector<std::string> cells;
        std::istringstream words(line);
        std::string word;
        std::getline(words, word, ' ');  // "row"
        while (std::getline(words, word, ' ')) cells.push_back(fromHex(word));
        // A last empty cell leaves the line ending in a blank, which getline gives no word for.
        if (!line.empty() && line.back() == ' ') cells.emplace_back();
        result.rows.push_back(std::move(cells));
    }
    return result;
}

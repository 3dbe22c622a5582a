// The file finder's search over a large folder tree, against GNU find
// looking for the same name in the same tree: best of several warm runs.
//
//   bench_find [FILES] [FOLDERS]     (default 200000 files in 20000 folders)

#include "file_search.h"
#include "process_measure.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

namespace fs = std::filesystem;

namespace {

// Twenty top folders, each holding ten folders of leaves; the files are
// spread evenly over the leaves, and a few of them are named Fishlog.txt.
std::size_t buildTree(const fs::path& root, std::size_t files, std::size_t folders) {
    const std::size_t leaves = std::max<std::size_t>(folders, 1);
    const std::size_t perLeaf = std::max<std::size_t>(files / leaves, 1);
    std::size_t made = 0;
    std::size_t wanted = 0;
    for (std::size_t leaf = 0; leaf < leaves; ++leaf) {
        const fs::path folder = root / ("top" + std::to_string(leaf % 20)) / ("mid" + std::to_string(leaf / 20 % 10)) /
                                ("Игрок " + std::to_string(leaf));
        fs::create_directories(folder);
        for (std::size_t i = 0; i < perLeaf && made < files; ++i, ++made) {
            const bool isLog = leaf % 4000 == 7 && i == 0;
            wanted += isLog ? 1 : 0;
            std::ofstream(folder / (isLog ? std::string("Fishlog.txt") : "file" + std::to_string(i) + ".dat"));
        }
    }
    return wanted;
}

}  // namespace

int main(int argc, char** argv) {
    const std::size_t files = argc > 1 ? std::stoull(argv[1]) : 200000;
    const std::size_t folders = argc > 2 ? std::stoull(argv[2]) : 20000;

    std::random_device random;
    const fs::path root = fs::temp_directory_path() / ("bench-find-" + std::to_string(random()));
    std::cout << "building " << files << " files in " << folders << " folders under " << root.string() << "\n";
    auto start = std::chrono::steady_clock::now();
    const std::size_t planted = buildTree(root, files, folders);
    std::cout << "  built in " << bench::secondsSince(start) << " s, " << planted << " named Fishlog.txt\n";

    const std::string folderText = root.string();
    double core = 1e9;
    std::size_t found = 0;
    std::size_t visited = 0;
    const int runs = 5;
    for (int run = 0; run < runs; ++run) {
        found = 0;
        visited = 0;
        start = std::chrono::steady_clock::now();
        kl::SearchFolder(
            folderText, "Fishlog.txt", [&](const std::string&) { ++found; },
            [&](const std::string&) { ++visited; });
        core = std::min(core, bench::secondsSince(start));
    }

    const std::string command = "find '" + folderText + "' -name Fishlog.txt > /dev/null";
    const std::string shellOnly = "true > /dev/null";
    double gnu = 1e9;
    double shell = 1e9;
    bool findRan = true;
    for (int run = 0; run < runs && findRan; ++run) {
        start = std::chrono::steady_clock::now();
        findRan = std::system(command.c_str()) == 0;
        gnu = std::min(gnu, bench::secondsSince(start));
        start = std::chrono::steady_clock::now();
        if (std::system(shellOnly.c_str()) != 0) break;
        shell = std::min(shell, bench::secondsSince(start));
    }

    std::cout << "kl SearchFolder: " << core << " s (" << found << " found, " << visited << " folders)\n";
    if (findRan) {
        std::cout << "GNU find:        " << gnu << " s (of which starting a shell: " << shell << " s)\n";
        std::cout << "ratio kl / find: " << core / gnu << "\n";
    } else {
        std::cout << "GNU find did not run\n";
    }

    std::error_code ignored;
    fs::remove_all(root, ignored);
    return found == planted ? 0 : 1;
}

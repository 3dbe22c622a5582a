// The file finder's search over a large folder tree, against GNU find
// looking for the same name in the same tree: best of several warm runs.
//
//   bench_find [FILES] [FOLDERS]     (default 200000 files in 20000 folders)
//
// With --deep, the peak memory of a search down one chain of folders, as a
// whole process, alternating with GNU find on the same chain; one chain per
// depth, so the growth with depth shows (memory should follow the deepest
// path, not its square):
//
//   bench_find --deep [NAME_BYTES] [RUNS] [DEPTH...]   (default 100 5 1250 2500 5000)
//
// bench_find --walk FOLDER is the searching process the --deep runs start.

#include "file_search.h"
#include "process_measure.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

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

#ifndef _WIN32

// A chain of folders depth deep under root, each name nameBytes long, with a
// Fishlog.txt at the bottom. Made relative to each parent's handle, since no
// path text may name its deep end.
std::vector<std::string> buildChain(const fs::path& root, std::size_t depth, std::size_t nameBytes) {
    std::vector<std::string> names;
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
    for (std::size_t i = 0; i < depth && fd >= 0; ++i) {
        std::string name = std::to_string(i);
        name.insert(0, nameBytes > name.size() ? nameBytes - name.size() : 0, static_cast<char>('a' + i % 26));
        if (::mkdirat(fd, name.c_str(), 0755) != 0) break;
        const int child = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = child;
        names.push_back(std::move(name));
    }
    if (fd >= 0) {
        const int file = ::openat(fd, "Fishlog.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (file >= 0) ::close(file);
        ::close(fd);
    }
    return names;
}

// Removes what buildChain made, bottom first, climbing by "..".
void removeChain(const fs::path& root, const std::vector<std::string>& names) {
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY);
    for (const std::string& name : names) {
        const int child = fd < 0 ? -1 : ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = child;
    }
    if (fd >= 0) ::unlinkat(fd, "Fishlog.txt", 0);
    for (std::size_t i = names.size(); i > 0 && fd >= 0; --i) {
        const int parent = ::openat(fd, "..", O_RDONLY | O_DIRECTORY);
        ::close(fd);
        fd = parent;
        if (fd >= 0) ::unlinkat(fd, names[i - 1].c_str(), AT_REMOVEDIR);
    }
    if (fd >= 0) ::close(fd);
}

int walk(const std::string& folder) {
    std::size_t found = 0;
    std::size_t visited = 0;
    kl::SearchFolder(
        folder, "Fishlog.txt", [&](const std::string&) { ++found; }, [&](const std::string&) { ++visited; });
    std::cout << found << " found, " << visited << " folders\n";
    return found == 1 ? 0 : 1;
}

int deep(int argc, char** argv) {
    const std::size_t nameBytes = argc > 2 ? std::stoull(argv[2]) : 100;
    const int runs = argc > 3 ? std::stoi(argv[3]) : 5;
    std::vector<std::size_t> depths;
    for (int i = 4; i < argc; ++i) depths.push_back(std::stoull(argv[i]));
    if (depths.empty()) depths = {1250, 2500, 5000};
    const std::string self = bench::selfPath(argv[0]);
    int status = 0;
    for (const std::size_t depth : depths) {
        std::random_device random;
        const fs::path root = fs::temp_directory_path() / ("bench-find-deep-" + std::to_string(random()));
        fs::create_directory(root);
        const auto names = buildChain(root, depth, nameBytes);
        const std::size_t pathBytes = root.string().size() + depth * (nameBytes + 1);
        std::cout << "chain " << names.size() << " folders deep, names of " << nameBytes << " bytes, deepest path "
                  << pathBytes / 1024 << " KiB\n";
        const std::string ours = bench::quoted(self) + " --walk " + bench::quoted(root.string()) + " > /dev/null";
        const std::string gnu = "find " + bench::quoted(root.string()) + " -name Fishlog.txt > /dev/null";
        std::vector<double> ourPeaks, gnuPeaks, ratios;
        for (int run = 0; run < runs; ++run) {
            // Alternating, so that a change in the machine's load falls on both.
            const bench::CommandRun a = bench::runMeasured(ours);
            const bench::CommandRun b = bench::runMeasured(gnu);
            if (a.status != 0 || a.peakKiB == 0) {
                std::cout << "  the search failed or its peak is unknown (is /usr/bin/time there?)\n";
                status = 1;
                break;
            }
            ourPeaks.push_back(static_cast<double>(a.peakKiB));
            if (b.status == 0 && b.peakKiB != 0) {
                gnuPeaks.push_back(static_cast<double>(b.peakKiB));
                ratios.push_back(static_cast<double>(a.peakKiB) / static_cast<double>(b.peakKiB));
            }
        }
        const auto show = [](const char* what, const std::vector<double>& kib) {
            if (kib.empty()) return;
            const bench::Spread s = bench::spreadOf(kib);
            std::cout << "  " << what << " peak: median " << bench::kibText(static_cast<std::uint64_t>(s.median))
                      << " (min " << bench::kibText(static_cast<std::uint64_t>(s.min)) << ", max "
                      << bench::kibText(static_cast<std::uint64_t>(s.max)) << ")\n";
        };
        show("kl SearchFolder", ourPeaks);
        show("GNU find       ", gnuPeaks);
        if (!ratios.empty()) {
            const bench::Spread r = bench::spreadOf(ratios);
            std::cout << "  ratio kl / find: median " << r.median << " (min " << r.min << ", max " << r.max << ")\n";
        }
        removeChain(root, names);
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    return status;
}

#endif

}  // namespace

int main(int argc, char** argv) {
#ifndef _WIN32
    if (argc > 2 && std::strcmp(argv[1], "--walk") == 0) return walk(argv[2]);
    if (argc > 1 && std::strcmp(argv[1], "--deep") == 0) return deep(argc, argv);
#endif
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

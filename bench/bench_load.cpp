// Loading a million-line catch log with its per-species counts and records, against awk
// counting and maxing the same file: time, peak memory and memory per byte
// of log. The core runs in a child process of its own so that its peak is
// not the generator's.
//
//   bench_load [LINES]

#include "catch_log.h"
#include "process_measure.h"
#include "catch_tally.h"
#include "synthetic_log.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

// The child: load and tally, then print seconds, rows and peak KiB (0 when unknown).
int loadChild(const std::string& path) {
    const auto start = std::chrono::steady_clock::now();
    kl::CatchStore store;
    kl::CatchTally tally;
    kl::loadCatchLog(path, store, tally);
    const auto lines = kl::countLines(tally, store.rowCount());
    const auto records = kl::recordLines(tally.records());
    const double seconds = bench::secondsSince(start);
    std::cout << seconds << ' ' << store.rowCount() << ' ' << bench::peakMemoryKiB().value_or(0) << ' '
              << lines.size() + records.size() << '\n';
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--child") return loadChild(argv[2]);
    const std::uint64_t lines = argc > 1 ? std::stoull(argv[1]) : 1000000;

    bench::TempFile log("bench-load-log");
    {
        const std::string bytes = bench::makeSyntheticLog(lines, 7);
        std::ofstream(log.path(), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const auto fileBytes = std::filesystem::file_size(log.path());

    // Best of three for time; the peak is the same each run.
    bench::TempFile childOut("bench-load-child");
    double coreInside = 1e9, coreProcess = 1e9;
    std::uint64_t rows = 0, coreHwm = 0;
    std::uint64_t coreMaxRss = 0;
    for (int run = 0; run < 3; ++run) {
        const auto measured = bench::runMeasured(bench::quoted(bench::selfPath(argv[0])) + " --child " +
                                                 bench::quoted(log.str()) + " > " + bench::quoted(childOut.str()));
        if (measured.status != 0) {
            std::cerr << "the loading child failed\n";
            return 1;
        }
        double inside = 0;
        std::size_t summaryLines = 0;
        std::istringstream(bench::readText(childOut.path())) >> inside >> rows >> coreHwm >> summaryLines;
        coreInside = std::min(coreInside, inside);
        coreProcess = std::min(coreProcess, measured.seconds);
        coreMaxRss = measured.peakKiB;
    }

    const std::string awkProgram =
        "awk -F: '{c[$1]++; if ($2+0>m[$1]) m[$1]=$2+0} END{for (k in c) print k, c[k], m[k]}' ";
    double awkSeconds = 1e9;
    std::uint64_t awkPeak = 0;
    for (int run = 0; run < 3; ++run) {
        const auto measured = bench::runMeasured(awkProgram + bench::quoted(log.str()) + " > /dev/null");
        if (measured.status != 0) {
            std::cerr << "awk failed\n";
            return 1;
        }
        awkSeconds = std::min(awkSeconds, measured.seconds);
        awkPeak = measured.peakKiB;
    }

    std::printf("log: %llu lines, %.1f MiB (%llu rows loaded)\n", static_cast<unsigned long long>(lines),
                static_cast<double>(fileBytes) / (1024.0 * 1024.0), static_cast<unsigned long long>(rows));
    std::printf("%-34s %12s %12s %12s %14s\n", "", "time, s", "process, s", "peak", "peak/file");
    std::printf("%-34s %12.3f %12.3f %12s %14s\n", "core loadCatchLog + tally (VmHWM)", coreInside, coreProcess,
                bench::kibText(coreHwm).c_str(), bench::ratioText(coreHwm, fileBytes).c_str());
    if (coreMaxRss != 0) {
        std::printf("%-34s %12s %12s %12s %14s\n", "core, as /usr/bin/time sees it", "", "",
                    bench::kibText(coreMaxRss).c_str(), bench::ratioText(coreMaxRss, fileBytes).c_str());
    }
    std::printf("%-34s %12s %12.3f %12s %14s\n", "awk count + max per species", "", awkSeconds,
                bench::kibText(awkPeak).c_str(), bench::ratioText(awkPeak, fileBytes).c_str());
    std::printf("process time ratio core/awk: %.2f\n", coreProcess / awkSeconds);
    return 0;
}

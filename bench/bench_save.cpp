// The window's «Сохранить как» of a selection of every row, through the
// core's save of store rows (what the window calls), against `cp` of the
// same log: each run a whole process that loads the log first, so the save
// is timed alone inside it; runs alternate with cp, and the median of the
// per-pair ratios is given with their minimum and maximum. Memory is the
// peak during the save above what the process held before it (the loaded
// log), read from /proc after the peak is reset. With --csv the save is
// «Сохранить выборку в CSV…» of the same rows instead.
//
//   bench_save [LINES] [PAIRS] [--csv]

#include "catch_csv.h"
#include "catch_log.h"
#include "catch_tally.h"
#include "process_measure.h"
#include "synthetic_log.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Loads LOG, saves every row to OUT, and prints the save's seconds and its
// peak memory above what the loaded log holds, in KiB.
int child(const std::string& logPath, const std::string& outPath, bool csv) {
    kl::CatchStore store;
    kl::CatchTally tally;
    kl::loadCatchLog(logPath, store, tally);
    std::vector<std::uint32_t> rows(store.rowCount());
    std::iota(rows.begin(), rows.end(), 0u);
    const std::uint64_t before = bench::statusKiB("VmRSS:").value_or(0);
    // Writing 5 resets the peak to what is held now.
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    const auto start = std::chrono::steady_clock::now();
    if (csv) {
        kl::saveSelectionCsv(outPath, store, rows);
    } else {
        kl::saveSelection(outPath, store, rows);
    }
    const double seconds = bench::secondsSince(start);
    const std::uint64_t peak = bench::peakMemoryKiB().value_or(0);
    std::printf("%.6f %lld %llu\n", seconds, static_cast<long long>(peak) - static_cast<long long>(before),
                static_cast<unsigned long long>(before));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && std::string(argv[1]) == "--child") return child(argv[2], argv[3], argc > 4);
    const bool csv = argc > 3 && std::string(argv[3]) == "--csv";
    const std::uint64_t lines = argc > 1 ? std::stoull(argv[1]) : 1000000;
    const int pairs = argc > 2 ? std::stoi(argv[2]) : 7;

    bench::TempFile log("bench-save-log");
    {
        const std::string bytes = bench::makeSyntheticLog(lines, 7);
        std::ofstream(log.path(), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    bench::TempFile saved("bench-save-out");
    bench::TempFile copied("bench-save-cp");
    bench::TempFile report("bench-save-report");
    const std::string self = bench::selfPath(argv[0]);
    const std::string ours = bench::quoted(self) + " --child " + bench::quoted(log.str()) + " " +
                             bench::quoted(saved.str()) + (csv ? " --csv" : "") + " > " +
                             bench::quoted(report.str());
    const std::string theirs = "cp " + bench::quoted(log.str()) + " " + bench::quoted(copied.str());
    // The save flushes its file to disk before it takes the target's place;
    // cp does not, so cp followed by a flush of the copy is shown too.
    const std::string flushed = theirs + " && sync " + bench::quoted(copied.str());
    std::printf("log: %llu lines, %.1f MiB; %d alternating pairs\n", static_cast<unsigned long long>(lines),
                static_cast<double>(std::filesystem::file_size(log.path())) / (1024.0 * 1024.0), pairs);

    std::vector<double> ratios, flushedRatios, saveSeconds, cpSeconds;
    long long worstExtra = 0;
    unsigned long long held = 0;
    for (int pair = 0; pair < pairs; ++pair) {
        const bench::RunPair run = bench::runAlternating(ours, theirs, pair);
        const bench::CommandRun& a = run.ours;
        const bench::CommandRun& b = run.theirs;
        const bench::CommandRun f = bench::runMeasured(flushed);
        if (a.status != 0 || b.status != 0 || f.status != 0) {
            std::cerr << "a run failed\n";
            return 1;
        }
        double seconds = 0;
        long long extra = 0;
        std::istringstream(bench::readText(report.path())) >> seconds >> extra >> held;
        ratios.push_back(seconds / b.seconds);
        flushedRatios.push_back(seconds / f.seconds);
        saveSeconds.push_back(seconds);
        cpSeconds.push_back(b.seconds);
        worstExtra = std::max(worstExtra, extra);
    }
    const bench::Spread r = bench::spreadOf(ratios);
    const bench::Spread s = bench::spreadOf(saveSeconds);
    const bench::Spread c = bench::spreadOf(cpSeconds);
    const bench::Spread rf = bench::spreadOf(flushedRatios);
    std::printf("save / cp, ratio min/med/max: %.2f/%.2f/%.2f\n", r.min, r.median, r.max);
    std::printf("save / (cp + sync of the copy), ratio min/med/max: %.2f/%.2f/%.2f\n", rf.min, rf.median, rf.max);
    std::printf("save, s: %.3f/%.3f/%.3f   cp, s: %.3f/%.3f/%.3f\n", s.min, s.median, s.max, c.min, c.median,
                c.max);
    std::printf("held before the save: %s; most the save added: %s\n", bench::kibText(held).c_str(),
                bench::kibText(static_cast<std::uint64_t>(std::max(0LL, worstExtra))).c_str());
    return 0;
}

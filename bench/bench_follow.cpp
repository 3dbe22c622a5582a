// Following a log while the game writes it: one look at the file that finds
// APPENDED new lines, plus adding them to the loaded store and tally, on a
// loaded log of LINES lines; against loading the grown log again, which is
// what following saves. The two alternate, round after round, in this one
// process (the append only makes sense on a log already in memory).
//
// Memory of one operation: how far the resident set rose above where it
// stood before it (peak, with the kernel's high-water mark reset first) and
// what stayed afterwards.
//
//   bench_follow [LINES] [APPENDED] [ROUNDS]

#include "catch_append.h"
#include "catch_log.h"
#include "log_follow.h"
#include "process_measure.h"
#include "synthetic_log.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct Memory {
    std::uint64_t rssKiB = 0;
    std::uint64_t peakKiB = 0;
};

Memory memoryNow() {
    Memory memory;
#ifdef __linux__
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) memory.rssKiB = std::stoull(line.substr(6));
        if (line.rfind("VmHWM:", 0) == 0) memory.peakKiB = std::stoull(line.substr(6));
    }
#endif
    return memory;
}

// Linux lets a process set its own high-water mark back to what it uses now.
void resetPeak() {
#ifdef __linux__
    std::ofstream("/proc/self/clear_refs") << "5";
#endif
}

struct Measured {
    double seconds = 0;
    double cpuSeconds = 0;  // the process's processor time: what a busy machine's wait does not swell
    std::int64_t peakRiseKiB = 0;
    std::int64_t keptKiB = 0;
};

template <typename Operation>
Measured measure(Operation operation) {
    resetPeak();
    const Memory before = memoryNow();
    const auto start = std::chrono::steady_clock::now();
    const std::clock_t cpuStart = std::clock();
    operation();
    Measured result;
    result.cpuSeconds = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
    result.seconds = bench::secondsSince(start);
    const Memory after = memoryNow();
    result.peakRiseKiB = static_cast<std::int64_t>(after.peakKiB) - static_cast<std::int64_t>(before.rssKiB);
    result.keptKiB = static_cast<std::int64_t>(after.rssKiB) - static_cast<std::int64_t>(before.rssKiB);
    return result;
}

template <typename T>
T median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void printSpread(const char* what, std::vector<double> values, const char* unit) {
    std::sort(values.begin(), values.end());
    std::printf("  %-36s min %10.3f  median %10.3f  max %10.3f %s\n", what, values.front(), median(values),
                values.back(), unit);
}

}  // namespace

int main(int argc, char** argv) {
    const std::uint64_t lines = argc > 1 ? std::stoull(argv[1]) : 1000000;
    const std::uint64_t appended = argc > 2 ? std::stoull(argv[2]) : 1000;
    const int rounds = argc > 3 ? std::stoi(argv[3]) : 11;

    bench::TempFile log("bench-follow-log");
    {
        const std::string bytes = bench::makeSyntheticLog(lines, 7);
        std::ofstream(log.path(), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    kl::CatchStore store;
    kl::CatchTally tally;
    kl::loadCatchLog(log.path(), store, tally);
    kl::LogFollow follow(log.path(), store.buffer());
    std::printf("log: %llu lines, %.1f MiB; %llu lines appended per round, %d rounds\n",
                static_cast<unsigned long long>(lines),
                static_cast<double>(store.buffer().size()) / (1024.0 * 1024.0),
                static_cast<unsigned long long>(appended), rounds);

    std::vector<Measured> appends, reloads;
    for (int round = 0; round < rounds; ++round) {
        const std::string more = bench::makeSyntheticLog(appended, 100 + static_cast<std::uint64_t>(round));
        std::ofstream(log.path(), std::ios::binary | std::ios::app).write(more.data(),
                                                                           static_cast<std::streamsize>(more.size()));
        std::size_t taken = 0;
        appends.push_back(measure([&] {
            const kl::LogCheck check = follow.check();
            if (check.change != kl::LogChange::Grown) throw std::runtime_error("the follower saw no growth");
            taken = kl::appendCatchLog(check.newLines, store, tally);
        }));
        if (taken != more.size()) {
            std::cerr << "the append took " << taken << " of " << more.size() << " bytes\n";
            return 1;
        }
        reloads.push_back(measure([&] {
            kl::CatchStore again;
            kl::CatchTally againTally;
            kl::loadCatchLog(log.path(), again, againTally);
            if (again.rowCount() != store.rowCount() || againTally.counts() != tally.counts()) {
                throw std::runtime_error("the reload and the appends disagree");
            }
        }));
    }

    auto column = [](const std::vector<Measured>& runs, std::size_t from, auto get) {
        std::vector<double> values;
        for (std::size_t i = from; i < runs.size(); ++i) values.push_back(get(runs[i]));
        return values;
    };
    const auto ms = [](const Measured& m) { return m.seconds * 1000.0; };
    const auto cpuMs = [](const Measured& m) { return m.cpuSeconds * 1000.0; };
    const auto peak = [](const Measured& m) { return static_cast<double>(m.peakRiseKiB) / 1024.0; };
    const auto kept = [](const Measured& m) { return static_cast<double>(m.keptKiB) / 1024.0; };

    std::printf("first append after the load (the store's row arrays grow to twice their size):\n");
    std::printf("  time %.3f ms, processor time %.3f ms, peak rise %.1f MiB, kept %.1f MiB\n", ms(appends[0]),
                cpuMs(appends[0]), peak(appends[0]), kept(appends[0]));
    std::printf("appends 2 to %d:\n", rounds);
    printSpread("time of one append", column(appends, 1, ms), "ms");
    printSpread("processor time of one append", column(appends, 1, cpuMs), "ms");
    printSpread("peak rise of one append", column(appends, 1, peak), "MiB");
    printSpread("kept by one append", column(appends, 1, kept), "MiB");
    std::printf("loading the grown log again, all rounds:\n");
    printSpread("time of one reload", column(reloads, 0, ms), "ms");
    printSpread("processor time of one reload", column(reloads, 0, cpuMs), "ms");
    printSpread("peak rise of one reload", column(reloads, 0, peak), "MiB");
    std::vector<double> ratios, cpuRatios;
    for (int i = 1; i < rounds; ++i) {
        ratios.push_back(appends[i].seconds / reloads[i].seconds);
        cpuRatios.push_back(appends[i].cpuSeconds / std::max(reloads[i].cpuSeconds, 1e-9));
    }
    printSpread("time ratio append/reload, rounds 2 on", ratios, "");
    printSpread("processor ratio append/reload, 2 on", cpuRatios, "");
    return 0;
}

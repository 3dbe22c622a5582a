// The chart series over a million-line catch log.
//
// First the series alone, the log already loaded as in the window: each kind
// over every row and over a selection listing every row, several runs,
// min / median / max in milliseconds (the window redraws on every change of
// a choice, so this is what the user waits for).
// Then whole processes: `fishlog chart LOG --by KIND` against awk counting
// the same column of the same file, run in turn, with the median of the
// per-pair ratios and their min and max.
//
//   bench_chart [LINES] [PROCESS_PAIRS] [--series-only]

#include "catch_log.h"
#include "../tests/log_text.h"
#include "chart_series.h"
#include "process_measure.h"
#include "synthetic_log.h"

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Kind {
    const char* name;
    kl::ChartKind kind;
    const char* awkProgram;  // counts the same key of every line
};

}  // namespace

int main(int argc, char** argv) {
    const std::uint64_t lines = argc > 1 ? std::stoull(argv[1]) : 1000000;
    const int pairs = argc > 2 ? std::max(1, std::stoi(argv[2])) : 5;
    const std::string bytes = bench::makeSyntheticLog(lines, 17);

    kl::CatchStore store;
    kl::CatchTally tally;
    loadLogText(bytes, store, tally);
    // The largest selection the window can hold: every row of the log.
    std::vector<std::uint32_t> selection;
    for (std::uint32_t row = 0; row < store.rowCount(); ++row) selection.push_back(row);

    const Kind kinds[] = {
        {"hour", kl::ChartKind::Hour,
         "{ split($7, t, \"-\"); h = t[1]; if (h ~ /^[0-9]+$/ && h + 0 < 24) c[h + 0]++; else n++ } "
         "END { for (i = 0; i < 24; i++) print i \"\\t\" c[i] + 0; if (n) print \"-\\t\" n }"},
        {"bait", kl::ChartKind::Bait, "{ c[$3]++ } END { for (k in c) print k \"\\t\" c[k] }"},
        {"base", kl::ChartKind::Base, "{ c[$4]++ } END { for (k in c) print k \"\\t\" c[k] }"},
        {"species", kl::ChartKind::Species, "{ c[$1]++ } END { for (k in c) print k \"\\t\" c[k] }"},
    };

    std::printf("log: %llu lines, %.1f MiB\n\n", static_cast<unsigned long long>(store.rowCount()),
                static_cast<double>(bytes.size()) / (1024.0 * 1024.0));
    std::printf("series in process, ms, 11 runs, min / median / max\n");
    std::printf("  %-8s %-22s %-22s %-22s %-22s (rows counted)\n", "kind", "all rows, wall", "all rows, cpu",
                "selection, wall", "selection, cpu");
    for (const Kind& kind : kinds) {
        std::vector<double> all, half, cpu, halfCpu;
        std::int64_t check = 0;
        for (int run = 0; run < 11; ++run) {
            auto start = std::chrono::steady_clock::now();
            const std::clock_t cpuStart = std::clock();
            check += kl::chartSeries(store, kind.kind).counted;
            cpu.push_back(1000.0 * static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC);
            all.push_back(bench::secondsSince(start) * 1000.0);
            start = std::chrono::steady_clock::now();
            const std::clock_t halfStart = std::clock();
            check += kl::chartSeries(store, kind.kind, selection).counted;
            halfCpu.push_back(1000.0 * static_cast<double>(std::clock() - halfStart) / CLOCKS_PER_SEC);
            half.push_back(bench::secondsSince(start) * 1000.0);
        }
        const bench::Spread a = bench::spreadOf(all), h = bench::spreadOf(half), c = bench::spreadOf(cpu), hc = bench::spreadOf(halfCpu);
        std::printf("  %-8s %6.1f %6.1f %6.1f   %6.1f %6.1f %6.1f   %6.1f %6.1f %6.1f   %6.1f %6.1f %6.1f  (%lld)\n",
                    kind.name, a.min, a.median, a.max, c.min, c.median, c.max, h.min, h.median, h.max, hc.min,
                    hc.median, hc.max, static_cast<long long>(check));
    }

#ifdef FISHLOG_EXE
    if (argc > 3 && std::string(argv[3]) == "--series-only") return 0;
    bench::TempFile log("bench-chart-log");
    std::ofstream(log.path(), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    std::printf("\nwhole processes, %d pairs in turn: fishlog chart / awk\n", pairs);
    std::printf("  %-10s %22s %22s %24s\n", "kind", "fishlog s min/med/max", "awk s min/med/max",
                "ratio min/med/max");
    for (const Kind& kind : kinds) {
        const std::string ours = bench::quoted(FISHLOG_EXE) + " chart " + bench::quoted(log.str()) + " --by " +
                                 kind.name + " > /dev/null";
        const std::string awk = "awk -F: " + bench::quoted(kind.awkProgram) + " " + bench::quoted(log.str()) +
                                " > /dev/null";
        std::vector<double> oursSeconds, awkSeconds, ratios;
        for (int pair = 0; pair < pairs; ++pair) {
            const double a = bench::runMeasured(ours).seconds;
            const double b = bench::runMeasured(awk).seconds;
            oursSeconds.push_back(a);
            awkSeconds.push_back(b);
            ratios.push_back(a / b);
        }
        const bench::Spread o = bench::spreadOf(oursSeconds), w = bench::spreadOf(awkSeconds), r = bench::spreadOf(ratios);
        std::printf("  %-10s %6.3f %6.3f %6.3f   %6.3f %6.3f %6.3f   %6.2f %6.2f %6.2f\n", kind.name, o.min, o.median,
                    o.max, w.min, w.median, w.max, r.min, r.median, r.max);
    }
#else
    (void)pairs;
#endif
    return 0;
}

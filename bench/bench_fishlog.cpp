// `fishlog summary`, `select`, `bait` and `chart` against mawk doing the same counts
// and maxima, as whole processes a user starts, run alternately so that both
// meet the same machine: the median of the per-pair time ratios with their
// minimum and maximum, and each side's peak memory as a multiple of the log.
//
//   bench_fishlog FISHLOG [LINES] [PAIRS]
//
// mawk comes with the install script; LINES defaults to 1,000,000 and PAIRS to 7.

#include "process_measure.h"
#include "synthetic_log.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

struct Task {
    const char* name;
    std::string ours;  // arguments after the log
    std::string mawk;  // the program, given the log as its file
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "bench_fishlog FISHLOG [LINES] [PAIRS]\n";
        return 2;
    }
    const std::string fishlog = argv[1];
    const std::uint64_t lines = argc > 2 ? std::stoull(argv[2]) : 1000000;
    const int pairs = argc > 3 ? std::stoi(argv[3]) : 7;
    if (std::system("command -v mawk >/dev/null") != 0) {
        std::cerr << "mawk is missing: run scripts/install-deps.sh\n";
        return 1;
    }

    bench::TempFile log("bench-fishlog-log");
    {
        const std::string bytes = bench::makeSyntheticLog(lines, 7);
        std::ofstream(log.path(), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const auto fileBytes = std::filesystem::file_size(log.path());
    std::printf("log: %llu lines, %.1f MiB; %d alternating pairs per command\n",
                static_cast<unsigned long long>(lines), static_cast<double>(fileBytes) / (1024.0 * 1024.0), pairs);

    const std::vector<Task> tasks = {
        {"summary", "", "-F: '{c[$1]++; if ($2+0>m[$1]) m[$1]=$2+0} END{for (k in c) print k, c[k], m[k]}'"},
        {"select --species Щука", " --species Щука",
         "-F: '$1==\"Щука\"{n++; sub(/\\r$/, \"\"); print; if ($2+0>m) m=$2+0} END{print n, m > \"/dev/stderr\"}'"},
        {"bait --species Щука", " --species Щука", "-F: '$1==\"Щука\"{c[$3]++} END{for (k in c) print k, c[k]}'"},
        {"bait --bait Мотыль", " --bait Мотыль", "-F: '$3==\"Мотыль\"{c[$1]++} END{for (k in c) print k, c[k]}'"},
        {"chart --by hour", " --by hour",
         "-F: '{n=index($7, \"-\"); h=substr($7, 1, n-1); if (n && h ~ /^[0-9]+$/ && h+0<24) c[h+0]++; else u++}"
         " END{for (k in c) print k \"\\t\" c[k]; if (u) print \"-\\t\" u}'"},
        {"chart --by bait --species Щука", " --by bait --species Щука",
         "-F: '$1==\"Щука\"{c[$3]++} END{for (k in c) print k \"\\t\" c[k]}'"},
    };
    std::printf("%-24s %22s %22s %12s %12s\n", "", "wall ratio min/med/max", "cpu ratio min/med/max",
                "peak/file", "mawk peak");
    for (const Task& task : tasks) {
        const std::string command = task.name;
        const std::string ours = bench::quoted(fishlog) + " " + command.substr(0, command.find(' ')) + " " +
                                 bench::quoted(log.str()) + task.ours + " >/dev/null 2>&1";
        const std::string theirs = "mawk " + task.mawk + " " + bench::quoted(log.str()) + " >/dev/null 2>&1";
        bench::PairRatios ratios;
        for (int pair = 0; pair < pairs; ++pair) {
            const bench::RunPair run = bench::runAlternating(ours, theirs, pair);
            if (run.ours.status != 0 || run.theirs.status != 0) {
                std::cerr << task.name << ": a run failed\n";
                return 1;
            }
            ratios.add(run);
        }
        std::printf("%-24s %22s %22s %12s %12s\n", task.name, ratios.wallText().c_str(), ratios.cpuText().c_str(),
                    bench::ratioText(ratios.ourPeak, fileBytes).c_str(), bench::kibText(ratios.theirPeak).c_str());
        std::printf("%-24s %22s %22s %12s\n", "", "", "", bench::kibText(ratios.ourPeak).c_str());
    }
    return 0;
}

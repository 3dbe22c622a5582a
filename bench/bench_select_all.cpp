// `fishlog select` of every row against mawk printing every row
// (`mawk '{print}' LOG > FILE`), as whole processes run alternately: the
// median of the per-pair time ratios with their minimum and maximum, and
// each side's peak memory as a multiple of the log. A second fishlog (an
// earlier build, say) is timed the same way against the same mawk. `chart`
// with a criterion that takes every row is measured alongside for its memory,
// and so is select --csv, the same rows as the spreadsheet table.
//
//   bench_select_all FISHLOG [EARLIER_FISHLOG|-] [LINES] [PAIRS]

#include "process_measure.h"
#include "synthetic_log.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "bench_select_all FISHLOG [EARLIER_FISHLOG|-] [LINES] [PAIRS]\n";
        return 2;
    }
    std::vector<std::pair<std::string, std::string>> tools = {{"fishlog", argv[1]}};
    if (argc > 2 && std::string(argv[2]) != "-") tools.emplace_back("earlier", argv[2]);
    const std::uint64_t lines = argc > 3 ? std::stoull(argv[3]) : 1000000;
    const int pairs = argc > 4 ? std::stoi(argv[4]) : 7;
    if (std::system("command -v mawk >/dev/null") != 0) {
        std::cerr << "mawk is missing: run scripts/install-deps.sh\n";
        return 1;
    }

    bench::TempFile log("bench-select-all-log");
    {
        const std::string bytes = bench::makeSyntheticLog(lines, 7);
        std::ofstream(log.path(), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    bench::TempFile out("bench-select-all-out");
    const auto fileBytes = std::filesystem::file_size(log.path());
    std::printf("log: %llu lines, %.1f MiB; %d alternating pairs\n", static_cast<unsigned long long>(lines),
                static_cast<double>(fileBytes) / (1024.0 * 1024.0), pairs);
    std::printf("%-34s %22s %22s %10s %12s\n", "against mawk '{print}' > FILE", "wall ratio min/med/max",
                "cpu ratio min/med/max", "peak/file", "peak");

    // A weight range that holds every catch puts the query in force on every row.
    const std::string everyRow = " --weight 0 9999999";
    const std::string theirs = "mawk '{print}' " + bench::quoted(log.str()) + " > " + bench::quoted(out.str());
    for (const auto& [label, tool] : tools) {
        struct Task {
            std::string name;
            std::string command;
        };
        std::vector<Task> tasks = {
            {label + " select, every row",
             bench::quoted(tool) + " select " + bench::quoted(log.str()) + everyRow + " > " +
                 bench::quoted(out.str()) + " 2>/dev/null"},
            {label + " chart --by day, every row",
             bench::quoted(tool) + " chart " + bench::quoted(log.str()) + " --by day" + everyRow + " > " +
                 bench::quoted(out.str())},
        };
        // The spreadsheet table of the same rows; an earlier build may not have it.
        if (label == "fishlog") {
            tasks.push_back({label + " select --csv, every row",
                             bench::quoted(tool) + " select " + bench::quoted(log.str()) + everyRow + " --csv > " +
                                 bench::quoted(out.str()) + " 2>/dev/null"});
        }
        for (const Task& task : tasks) {
            bench::PairRatios ratios;
            for (int pair = 0; pair < pairs; ++pair) {
                const bench::RunPair run = bench::runAlternating(task.command, theirs, pair);
                if (run.ours.status != 0 || run.theirs.status != 0) {
                    std::cerr << task.name << ": a run failed\n";
                    return 1;
                }
                ratios.add(run);
            }
            std::printf("%-34s %22s %22s %10s %12s\n", task.name.c_str(), ratios.wallText().c_str(),
                        ratios.cpuText().c_str(), bench::ratioText(ratios.ourPeak, fileBytes).c_str(),
                        bench::kibText(ratios.ourPeak).c_str());
        }
    }
    return 0;
}

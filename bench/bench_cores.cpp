// `fishlog summary` on 1, 2, 4 and 8 cores (taskset), each in rounds that
// alternate it with `wc -l` and `mawk '{print}'` over the same log and, where
// DuckDB's Node package is installed, the same counts and maxima as a DuckDB
// query on as many threads: the median, smallest and largest time of each
// as whole processes, the per-round ratios of fishlog's time to each of
// theirs, fishlog's speed-up over its time on one core and its peak memory.
// fishlog is given no KLEVORA_THREADS, so it takes the cores it is let run on.
//
//   bench_cores FISHLOG LOG [ROUNDS] [DUCKDB_FOLDER]
//
// LOG: e.g. `make_fishlog 10000000 LOG`. ROUNDS defaults to 7. DUCKDB_FOLDER:
// a folder where `npm install @duckdb/node-api` was run (outside the
// repository); without it, or without node, DuckDB is left out.

#include "process_measure.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct Command {
    Command(std::string name_, std::string line_) : name(std::move(name_)), line(std::move(line_)) {}
    std::string name;
    std::string line;  // the shell command, before taskset is put in front
    std::vector<double> seconds;
    std::uint64_t peakKiB = 0;
};

std::string ratioSpread(const std::vector<double>& ours, const std::vector<double>& theirs) {
    std::vector<double> ratios;
    for (std::size_t i = 0; i < ours.size() && i < theirs.size(); ++i) ratios.push_back(ours[i] / theirs[i]);
    const bench::Spread s = bench::spreadOf(ratios);
    char text[64];
    std::snprintf(text, sizeof text, "%.2f/%.2f/%.2f", s.min, s.median, s.max);
    return text;
}

std::string secondsSpread(const std::vector<double>& seconds) {
    const bench::Spread s = bench::spreadOf(seconds);
    char text[64];
    std::snprintf(text, sizeof text, "%.3f/%.3f/%.3f", s.min, s.median, s.max);
    return text;
}

// Whether DuckDB's package loads from folder.
bool duckdbThere(const std::string& folder) {
    if (folder.empty() || std::system("command -v node >/dev/null 2>&1") != 0) return false;
    const std::string probe = "cd " + bench::quoted(folder) + " && node -e \"require('@duckdb/node-api')\" >/dev/null 2>&1";
    return std::system(probe.c_str()) == 0;
}

// The summary's counts and maxima per species, as DuckDB reads the log.
std::string duckdbScript(const std::string& log) {
    std::string path;
    for (const char c : log) path += c == '\'' ? std::string("''") : std::string(1, c);
    return "const { DuckDBInstance } = require(require.resolve('@duckdb/node-api', { paths: [process.cwd()] }));\n"
           "(async () => {\n"
           "  const db = await DuckDBInstance.create(':memory:', { threads: process.argv[2] });\n"
           "  const connection = await db.connect();\n"
           "  const reader = await connection.runAndReadAll(\"SELECT name, count(*), max(weight) FROM read_csv('" +
           path +
           "', delim=':', header=false, quote='', escape='', columns={'name': 'VARCHAR', 'weight': 'INTEGER', "
           "'bait': 'VARCHAR', 'base': 'VARCHAR', 'location': 'VARCHAR', 'date': 'VARCHAR', 'time': 'VARCHAR', "
           "'depth': 'VARCHAR'}) GROUP BY name\");\n"
           "  process.stdout.write(reader.getRows().length + ' species\\n');\n"
           "})().catch((e) => { console.error(e); process.exit(1); });\n";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::cerr << "bench_cores FISHLOG LOG [ROUNDS] [DUCKDB_FOLDER]\n";
        return 2;
    }
    const std::string fishlog = argv[1];
    const std::string log = argv[2];
    const int rounds = argc > 3 ? std::stoi(argv[3]) : 7;
    const std::string duckFolder = argc > 4 ? argv[4] : "";
    if (std::system("command -v mawk >/dev/null && command -v taskset >/dev/null") != 0) {
        std::cerr << "mawk or taskset is missing: run scripts/install-deps.sh\n";
        return 1;
    }
    const bool duckdb = duckdbThere(duckFolder);
    bench::TempFile script("bench-cores-duckdb");
    if (duckdb) std::ofstream(script.path()) << duckdbScript(log);
    const auto fileBytes = std::filesystem::file_size(log);
    const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    std::printf("log: %.1f MiB; %d rounds per core count; DuckDB: %s\n",
                static_cast<double>(fileBytes) / (1024.0 * 1024.0), rounds,
                duckdb ? "yes (node, whole process)" : "not installed, left out");

    bench::TempFile first("bench-cores-first");
    bench::TempFile again("bench-cores-again");
    std::vector<double> oneCore;
    for (const unsigned cores : {1u, 2u, 4u, 8u}) {
        if (cores > processors) break;
        const std::string taskset = "taskset -c 0-" + std::to_string(cores - 1) + " ";
        std::vector<Command> commands = {
            {"fishlog summary", "env -u KLEVORA_THREADS " + bench::quoted(fishlog) + " summary " + bench::quoted(log)},
            {"wc -l", "wc -l " + bench::quoted(log)},
            {"mawk '{print}'", "mawk '{print}' " + bench::quoted(log)},
        };
        if (duckdb) {
            commands.emplace_back("duckdb", "cd " + bench::quoted(duckFolder) + " && node " +
                                              bench::quoted(script.str()) + " " + std::to_string(cores));
        }
        // fishlog says the same on every core count.
        const std::string check = taskset + commands[0].line + " >" +
                                  bench::quoted(cores == 1 ? first.str() : again.str()) + " 2>&1";
        if (std::system(check.c_str()) != 0 ||
            (cores > 1 && bench::readText(first.path()) != bench::readText(again.path()))) {
            std::cerr << "fishlog summary failed or differs on " << cores << " cores\n";
            return 1;
        }
        for (int round = 0; round < rounds; ++round) {
            for (std::size_t k = 0; k < commands.size(); ++k) {
                Command& command = commands[(k + static_cast<std::size_t>(round)) % commands.size()];
                const bench::CommandRun run = bench::runMeasured(taskset + "sh -c " + bench::quoted(command.line) +
                                                                 " >/dev/null 2>&1");
                if (run.status != 0) {
                    std::cerr << command.name << " failed on " << cores << " cores\n";
                    return 1;
                }
                command.seconds.push_back(run.seconds);
                command.peakKiB = std::max(command.peakKiB, run.peakKiB);
            }
        }
        if (cores == 1) oneCore = commands[0].seconds;
        std::printf("\n%u core%s: seconds min/median/max, fishlog's time over theirs min/median/max\n", cores,
                    cores == 1 ? "" : "s");
        for (const Command& command : commands) {
            std::printf("  %-16s %22s", command.name.c_str(), secondsSpread(command.seconds).c_str());
            if (&command != &commands[0]) {
                std::printf("   fishlog/this %s", ratioSpread(commands[0].seconds, command.seconds).c_str());
            } else {
                std::printf("   peak %s, speed-up over 1 core %.2f", bench::kibText(command.peakKiB).c_str(),
                            bench::spreadOf(oneCore).median / bench::spreadOf(command.seconds).median);
            }
            std::printf("\n");
        }
    }
    return 0;
}

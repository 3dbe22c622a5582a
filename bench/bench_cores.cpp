// Every fishlog command that reads a log (summary, select, chart, bait,
// bests, records, totals) on 1, 2, 4 and 8 cores (taskset), in rounds that
// alternate them with `wc -l` and `mawk '{print}'` over the same log and,
// where DuckDB's Node package is installed, the summary's counts and maxima
// as a DuckDB query on as many threads and on every core of the machine:
// the median, smallest and largest time of each as whole processes, the
// per-round ratios of each command's time to wc's and mawk's, its speed-up
// over its time on one core and its peak memory.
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
    Command(std::string name_, std::string line_, bool pinned_ = true)
        : name(std::move(name_)), line(std::move(line_)), pinned(pinned_) {}
    std::string name;
    std::string line;  // the shell command, before taskset is put in front
    bool pinned;       // run on the cores of the round; otherwise on all the machine has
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
    bench::TempFile written("bench-cores-written");
    const std::string fish = "env -u KLEVORA_THREADS " + bench::quoted(fishlog) + " ";
    const std::string logArg = " " + bench::quoted(log);
    // Each command's arguments after the log; select's output goes where mawk's does.
    const std::vector<std::pair<std::string, std::string>> fishlogCommands = {
        {"summary", "summary" + logArg},
        {"select, every row", "select" + logArg + " --weight 0 9999999"},
        {"select --species", "select" + logArg + " --species Щука"},
        {"chart --by hour", "chart" + logArg + " --by hour"},
        {"chart --by day, crit.", "chart" + logArg + " --by day --weight 100 5000"},
        {"bait --species", "bait" + logArg + " --species Щука"},
        {"bests", "bests" + logArg},
        {"bests --species", "bests" + logArg + " --species Щука --time 6 22"},
        {"records", "records" + logArg + " " + bench::quoted(written.str()) + " --player Тест"},
        {"totals --by day", "totals" + logArg + " --by day"},
        {"totals --by species", "totals" + logArg + " --by species --weight 100 5000"},
    };
    std::vector<std::vector<double>> oneCore(fishlogCommands.size());
    for (const unsigned cores : {1u, 2u, 4u, 8u}) {
        if (cores > processors) break;
        const std::string taskset = "taskset -c 0-" + std::to_string(cores - 1) + " ";
        std::vector<Command> commands;
        for (const auto& [name, arguments] : fishlogCommands) commands.emplace_back("fishlog " + name, fish + arguments);
        const std::size_t wc = commands.size();
        commands.emplace_back("wc -l", "wc -l" + logArg);
        commands.emplace_back("mawk '{print}'", "mawk '{print}'" + logArg);
        if (duckdb) {
            const std::string node = "cd " + bench::quoted(duckFolder) + " && node " + bench::quoted(script.str()) + " ";
            commands.emplace_back("duckdb", node + std::to_string(cores));
            // The reference the goal names: DuckDB on every core of the machine.
            commands.emplace_back("duckdb, all " + std::to_string(processors) + " cores",
                                  node + std::to_string(processors), false);
        }
        // fishlog says the same on every core count.
        for (std::size_t k = 0; k < fishlogCommands.size(); ++k) {
            const bench::TempFile& out = cores == 1 ? first : again;
            const std::string check = taskset + commands[k].line + " >" + bench::quoted(out.str()) + " 2>&1";
            if (std::system(check.c_str()) != 0) {
                std::cerr << commands[k].name << " failed on " << cores << " cores\n";
                return 1;
            }
            if (cores == 1) {
                std::filesystem::copy_file(first.path(), first.path().string() + std::to_string(k),
                                           std::filesystem::copy_options::overwrite_existing);
            } else if (bench::readText(first.path().string() + std::to_string(k)) != bench::readText(again.path())) {
                std::cerr << commands[k].name << " differs on " << cores << " cores\n";
                return 1;
            }
        }
        for (int round = 0; round < rounds; ++round) {
            for (std::size_t k = 0; k < commands.size(); ++k) {
                Command& command = commands[(k + static_cast<std::size_t>(round)) % commands.size()];
                const bench::CommandRun run = bench::runMeasured((command.pinned ? taskset : std::string()) + "sh -c " +
                                                                 bench::quoted(command.line) + " >/dev/null 2>&1");
                if (run.status != 0) {
                    std::cerr << command.name << " failed on " << cores << " cores\n";
                    return 1;
                }
                command.seconds.push_back(run.seconds);
                command.peakKiB = std::max(command.peakKiB, run.peakKiB);
            }
        }
        std::printf("\n%u core%s: seconds min/median/max; time over wc's and mawk's min/median/max\n", cores,
                    cores == 1 ? "" : "s");
        for (std::size_t k = 0; k < commands.size(); ++k) {
            const Command& command = commands[k];
            std::printf("  %-30s %22s", command.name.c_str(), secondsSpread(command.seconds).c_str());
            if (k < wc) {
                if (cores == 1) oneCore[k] = command.seconds;
                std::printf("  /wc %s  /mawk %s  peak %s  speed-up %.2f",
                            ratioSpread(command.seconds, commands[wc].seconds).c_str(),
                            ratioSpread(command.seconds, commands[wc + 1].seconds).c_str(),
                            bench::kibText(command.peakKiB).c_str(),
                            bench::spreadOf(oneCore[k]).median / bench::spreadOf(command.seconds).median);
            } else if (command.name.starts_with("duckdb")) {
                std::printf("  summary/this %s", ratioSpread(commands[0].seconds, command.seconds).c_str());
            }
            std::printf("\n");
        }
    }
    for (std::size_t k = 0; k < fishlogCommands.size(); ++k) {
        std::filesystem::remove(first.path().string() + std::to_string(k));
    }
    return 0;
}

// `fishlog summary` on a log whose one line is 32, 64 and 128 MiB long, as a
// file and through a pipe, as whole processes: reading must cost time in
// proportion to the log whatever its line lengths, so each doubling of the
// line should cost about double. Runs of a log and of the log twice as long
// alternate; the figure is the median of the per-pair time ratios, with
// their minimum and maximum.
//
//   bench_long_line [FISHLOG] [PAIRS]
//
// PAIRS defaults to 5.

#include "process_measure.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

// A few ordinary catches around one whose depth is the long line, so that
// the whole line is checked and cut as any other.
void writeLog(const std::filesystem::path& path, std::size_t lineBytes) {
    std::ofstream out(path, std::ios::binary);
    const std::string catchLine = "Щука:700:Живец:Волга:Островки:01.05.2024:05-10:30\r\n";
    for (int i = 0; i < 100; ++i) out << catchLine;
    const std::string start = "Щука:9000:Живец:Волга:Островки:01.05.2024:05-10:";
    out << start;
    const std::string block(1 << 20, '7');
    std::size_t left = lineBytes - start.size();
    while (left > 0) {
        const std::size_t n = std::min(left, block.size());
        out.write(block.data(), static_cast<std::streamsize>(n));
        left -= n;
    }
    out << "\r\n";
    for (int i = 0; i < 100; ++i) out << catchLine;
}

}  // namespace

int main(int argc, char** argv) {
#ifdef FISHLOG_EXE
    const std::string fishlog = argc > 1 ? argv[1] : FISHLOG_EXE;
#else
    if (argc < 2) {
        std::cerr << "bench_long_line FISHLOG [PAIRS]\n";
        return 2;
    }
    const std::string fishlog = argv[1];
#endif
    const int pairs = argc > 2 ? std::stoi(argv[2]) : 5;

    const std::vector<std::size_t> sizes = {std::size_t{32} << 20, std::size_t{64} << 20, std::size_t{128} << 20};
    std::vector<std::unique_ptr<bench::TempFile>> logs;
    for (std::size_t size : sizes) {
        logs.push_back(std::make_unique<bench::TempFile>("bench-long-line"));
        writeLog(logs.back()->path(), size);
    }
    struct Way {
        const char* name;
        std::string (*command)(const std::string& fishlog, const std::string& log);
    };
    const Way ways[] = {
        {"file", [](const std::string& f, const std::string& log) {
             return bench::quoted(f) + " summary " + bench::quoted(log) + " >/dev/null";
         }},
        {"pipe", [](const std::string& f, const std::string& log) {
             return "cat " + bench::quoted(log) + " | " + bench::quoted(f) + " summary - >/dev/null";
         }},
    };
    std::printf("fishlog summary, one long line; %d alternating pairs per doubling\n", pairs);
    std::printf("%-6s %-14s %14s %14s %24s\n", "way", "line MiB", "s (shorter)", "s (longer)",
                "longer/shorter min/med/max");
    for (const Way& way : ways) {
        for (std::size_t i = 0; i + 1 < sizes.size(); ++i) {
            const std::string shorter = way.command(fishlog, logs[i]->str());
            const std::string longer = way.command(fishlog, logs[i + 1]->str());
            std::vector<double> ratios, shortTimes, longTimes;
            for (int pair = 0; pair < pairs; ++pair) {
                // Who goes first alternates too, so neither always meets a warm cache.
                bench::CommandRun a, b;
                if (pair % 2 == 0) {
                    a = bench::runMeasured(shorter);
                    b = bench::runMeasured(longer);
                } else {
                    b = bench::runMeasured(longer);
                    a = bench::runMeasured(shorter);
                }
                if (a.status != 0 || b.status != 0) {
                    std::cerr << way.name << ": a run failed\n";
                    return 1;
                }
                ratios.push_back(b.seconds / a.seconds);
                shortTimes.push_back(a.seconds);
                longTimes.push_back(b.seconds);
            }
            const bench::Spread r = bench::spreadOf(ratios);
            const std::string label = std::to_string(sizes[i] >> 20) + " -> " + std::to_string(sizes[i + 1] >> 20);
            std::printf("%-6s %-14s %14.3f %14.3f %10.2f/%.2f/%.2f\n", way.name, label.c_str(),
                        bench::spreadOf(shortTimes).median, bench::spreadOf(longTimes).median, r.min, r.median,
                        r.max);
        }
    }
    return 0;
}

#pragma once

// The window benchmarks that time several steps in one process, in turn
// with a reference build of the same program: each process is started as
// `PROGRAM --open LOG` and prints one processor-seconds figure per step.

#include "process_measure.h"

#include <QtGlobal>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace bench {

// One process of a pair: its figure for each step.
inline std::vector<double> runSteps(const std::string& program, const std::string& log, std::size_t steps) {
    TempFile said("bench-steps-out");
    const std::string command = quoted(program) + " --open " + quoted(log) + " >" + quoted(said.str()) + " 2>/dev/null";
    if (std::system(command.c_str()) != 0) {
        std::cerr << command << " failed\n";
        std::exit(1);
    }
    std::istringstream text(readText(said.path()));
    std::vector<double> figures(steps);
    for (double& seconds : figures) text >> seconds;
    return figures;
}

// main's work for `NAME LOG REFERENCE_PROGRAM [PAIRS]`: the pairs, who goes
// first alternating, then min / median / max of each side and step and the
// median per-pair ratio with its min and max. what says what the figures
// are, when not every one is processor seconds.
inline int compareSteps(int argc, char** argv, std::span<const char* const> steps, const char* name,
                        const char* what = "processor seconds") {
    if (argc < 3) {
        std::cerr << "usage: " << name << " LOG REFERENCE_PROGRAM [PAIRS]\n";
        return 2;
    }
    const std::string log = std::filesystem::absolute(argv[1]).string();
    const std::string self = std::filesystem::absolute(argv[0]).string();
    const std::string reference = std::filesystem::absolute(argv[2]).string();
    const int pairs = argc > 3 ? std::max(1, std::stoi(argv[3])) : 7;

    const std::size_t count = steps.size();
    std::vector<std::vector<double>> mine(count), theirs(count), ratios(count);
    for (int pair = 0; pair < pairs; ++pair) {
        // Who goes first alternates, so neither always meets a warm cache.
        const bool referenceFirst = pair % 2 == 0;
        const std::vector<double> first = runSteps(referenceFirst ? reference : self, log, count);
        const std::vector<double> second = runSteps(referenceFirst ? self : reference, log, count);
        const std::vector<double>& ref = referenceFirst ? first : second;
        const std::vector<double>& ours = referenceFirst ? second : first;
        for (std::size_t i = 0; i < count; ++i) {
            mine[i].push_back(ours[i]);
            theirs[i].push_back(ref[i]);
            // A step too quick for the clock counts as a microsecond.
            ratios[i].push_back(ours[i] / std::max(ref[i], 1e-6));
        }
    }
    int width = 0;
    for (const char* step : steps) width = std::max(width, static_cast<int>(std::strlen(step)));
    std::printf("log: %s; %d processes of each, in turn\n", log.c_str(), pairs);
    std::printf("%s min / median / max; ratio this / reference median (min, max)\n", what);
    for (std::size_t i = 0; i < count; ++i) {
        const Spread m = spreadOf(mine[i]), t = spreadOf(theirs[i]), r = spreadOf(ratios[i]);
        std::printf("  %-*s this %.3f / %.3f / %.3f   reference %.3f / %.3f / %.3f   ratio %.2f (%.2f, %.2f)\n", width,
                    steps[i], m.min, m.median, m.max, t.min, t.median, t.max, r.median, r.min, r.max);
    }
    return 0;
}

// One process of a pair ends here: its figures, one a line, or failure said
// on the error stream when not every step ran.
inline int printSteps(const std::vector<double>& figures, std::size_t steps, const char* failure) {
    if (figures.size() != steps) {
        std::cerr << failure << '\n';
        return 1;
    }
    for (const double seconds : figures) std::printf("%.6f\n", seconds);
    return 0;
}

// The whole of such a benchmark's main: `NAME --open LOG` is one process of
// a pair, open(argc, argv, LOG); anything else, compareSteps.
template <class Open>
int stepsMain(int argc, char** argv, std::span<const char* const> steps, const char* name, Open open,
              const char* what = "processor seconds") {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && std::string(argv[1]) == "--open") return open(argc, argv, argv[2]);
    return compareSteps(argc, argv, steps, name, what);
}

}  // namespace bench

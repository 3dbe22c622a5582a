// The selection query over a million-line catch log, against awk applying
// the same filter to the same file. The core's figure is the query alone
// (the log already loaded, as in the window) and load plus query (what awk
// does in one go); awk is timed as a whole process.
//
//   bench_select [LINES]
//   bench_select LOG REFERENCE_PROGRAM [PAIRS]   whole processes, in turn with
//                                                a reference build of this program
//   bench_select --once LOG                      one process of a pair
//
// The second form loads LOG through LoadedLog, as the window does, and
// prints the processor seconds of each query of kProcessQueries (one of
// them selects every row); min / median / max of each side and the median
// per-pair ratio with its min and max.

#include "catch_log.h"
#include "../tests/log_text.h"
#include "loaded_log.h"
#include "process_measure.h"
#include "reference_lists.h"
#include "selection.h"
#include "catch_tally.h"
#include "synthetic_log.h"

#include <algorithm>
#include <ctime>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// One row of the awk comparison. The criteria and the awk text must describe the same filter, or
// the agree column prints NO.
struct Query {
    const char* name;
    kl::SelectionCriteria criteria;
    std::string awkFilter;  // sets w for the selected row's weight when it selects
};

// Criteria without an awk counterpart, for the mode that compares two builds of the program.
struct NamedCriteria {
    const char* name;
    kl::SelectionCriteria criteria;
};

// The order and length of this list are the format between parent and child: queryOnce prints one
// line per query in this order and queryPairs reads the lines back by position. Both builds must
// therefore hold the same list.
std::vector<NamedCriteria> processQueries() {
    std::vector<NamedCriteria> queries;
    kl::SelectionCriteria c;
    c.species = 12;
    queries.push_back({"species", c});
    // The species set above stays in force, so this query narrows the first one. Hours 22 to 6 run
    // across midnight.
    c.minWeight = "100", c.maxWeight = "5000", c.minTime = "22", c.maxTime = "6", c.minDepth = "100",
    c.maxDepth = "800";
    queries.push_back({"species weight hours depth", c});
    // Clears the species and the text bounds, which would otherwise narrow the next query too.
    c = {};
    c.base = 2, c.location = 20, c.bait = 0;
    queries.push_back({"base location bait", c});
    c = {};
    c.minWeight = "0", c.maxWeight = "9999999";
    queries.push_back({"every row (weight 0-9999999)", c});
    return queries;
}

// The child side of a pair. Loading stays outside the clock, and the count is printed beside the
// seconds so that the parent can check that both programs did the same work.
int queryOnce(const char* path) {
    kl::LoadedLog log;
    log.load(path);
    for (const NamedCriteria& query : processQueries()) {
        // Processor time rather than wall time, so waiting while other programs run is not charged
        // to the query.
        const std::clock_t start = std::clock();
        const kl::SelectionSummary summary = log.select(query.criteria);
        const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
        std::printf("%.6f %llu\n", seconds, static_cast<unsigned long long>(summary.count));
    }
    return 0;
}

// Runs both programs as child processes pair by pair, collects each query's seconds by position
// and summarises them at the end. Returns 1 as soon as the two sides disagree on a count.
int queryPairs(const std::string& self, const std::string& log, const std::string& reference, int pairs) {
    const std::vector<NamedCriteria> queries = processQueries();
    const auto runOnce = [&](const std::string& program) {
        bench::TempFile said("bench-select-out");
        const std::string command =
            bench::quoted(program) + " --once " + bench::quoted(log) + " >" + bench::quoted(said.str());
        // The child's error output is not redirected, so its own message still reaches the
        // terminal before this one.
        if (std::system(command.c_str()) != 0) {
            std::cerr << command << " failed\n";
            std::exit(1);
        }
        std::istringstream text(bench::readText(said.path()));
        std::vector<std::pair<double, unsigned long long>> figures(queries.size());
        for (auto& [seconds, count] : figures) text >> seconds >> count;
        return figures;
    };
    std::vector<std::vector<double>> mine(queries.size()), theirs(queries.size()), ratios(queries.size());
    for (int pair = 0; pair < pairs; ++pair) {
        // The reference goes first in pairs 0, 2, 4 and this program in pairs 1, 3, so neither
        // side always meets the warmer cache.
        const bool referenceFirst = pair % 2 == 0;
        const auto first = runOnce(referenceFirst ? reference : self);
        const auto second = runOnce(referenceFirst ? self : reference);
        // Puts the results back under their owners, so a ratio is ours over reference whichever
        // ran first.
        const auto& ref = referenceFirst ? first : second;
        const auto& ours = referenceFirst ? second : first;
        for (std::size_t q = 0; q < queries.size(); ++q) {
            if (ref[q].second != ours[q].second) {
                std::cerr << queries[q].name << ": the two programs selected different counts\n";
                return 1;
            }
            mine[q].push_back(ours[q].first);
            theirs[q].push_back(ref[q].first);
            // Taken within the pair, so a slow spell of the machine that hits both runs largely
            // cancels out. For example, 0.30 s against 0.40 s gives 0.75, and below 1 means this
            // program was faster.
            ratios[q].push_back(ours[q].first / ref[q].first);
        }
    }
    std::printf("log: %s; %d processes of each, in turn; processor seconds min / median / max\n", log.c_str(), pairs);
    for (std::size_t q = 0; q < queries.size(); ++q) {
        const bench::Spread m = bench::spreadOf(mine[q]), t = bench::spreadOf(theirs[q]), r = bench::spreadOf(ratios[q]);
        // The ratio is printed as median (min, max), unlike the min / median / max of the two
        // sides.
        std::printf("  %-30s this %.3f / %.3f / %.3f   reference %.3f / %.3f / %.3f   ratio %.3f (%.3f, %.3f)\n",
                    queries[q].name, m.min, m.median, m.max, t.min, t.median, t.max, r.median, r.min, r.max);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before the argc >= 3 test, which would otherwise take "--once" for the name of a
    // log.
    if (argc == 3 && std::string(argv[1]) == "--once") return queryOnce(argv[2]);
    if (argc >= 3) {
        // Absolute paths keep the shell from looking up a bare program name in PATH. At least one
        // pair is run, so the spreads have a value to work on.
        return queryPairs(std::filesystem::absolute(argv[0]).string(), std::filesystem::absolute(argv[1]).string(),
                          std::filesystem::absolute(argv[2]).string(), argc > 3 ? std::max(1, std::stoi(argv[3])) : 5);
    }
    const std::uint64_t lines = argc > 1 ? std::stoull(argv[1]) : 1000000;
    const std::string bytes = bench::makeSyntheticLog(lines, 11);
    bench::TempFile log("bench-select-log");
    // The temporary stream closes at the end of this statement, so the whole log is written out
    // before awk opens it.
    std::ofstream(log.path(), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

    kl::CatchStore store;
    kl::CatchTally tally;
    const auto loadStart = std::chrono::steady_clock::now();
    loadLogText(bytes, store, tally);
    const double loadSeconds = bench::secondsSince(loadStart);

    // A species the generator makes common, so the query has work to do.
    const int species = 12;
    // The core selects by list index, while awk has to compare the text in the log.
    const std::string speciesName(kl::speciesList()[species]);

    std::vector<Query> queries;
    {
        Query query{"species only", {}, ""};
        query.criteria.species = species;
        query.awkFilter = "$1==sp { w=$2+0; sel=1 }";
        queries.push_back(query);
    }
    {
        Query query{"species, weight, time across midnight, depth", {}, ""};
        query.criteria.species = species;
        query.criteria.minWeight = "100";
        query.criteria.maxWeight = "5000";
        query.criteria.minTime = "22";
        query.criteria.maxTime = "6";
        query.criteria.minDepth = "100";
        query.criteria.maxDepth = "800";
        // The hour is the part of field 7 before the dash: "05-10" gives 5 and is selected,
        // "06-10" gives 6 and is not, since the upper hour is exclusive while the weight and depth
        // bounds are inclusive. Adding 0 makes awk compare numbers and ignore anything after the
        // digits.
        query.awkFilter =
            "$1==sp { w=$2+0; split($7,t,\"-\"); h=t[1]+0; d=$8+0;"
            " if (w>=100 && w<=5000 && ((h>=22 && h<=24) || (h>=0 && h<6)) && d>=100 && d<=800) sel=1 }";
        queries.push_back(query);
    }
    {
        Query query{"base, location, bait", {}, ""};
        // These three indexes are repeated where the awk command is built below, so a change here
        // needs the same change there.
        query.criteria.base = 2;
        query.criteria.location = 20;
        query.criteria.bait = 0;
        query.awkFilter = "$4==bs && $5==lc && $3==bt { w=$2+0; sel=1 }";
        queries.push_back(query);
    }

    std::printf("log: %llu lines, %.1f MiB; core load %.3f s\n", static_cast<unsigned long long>(lines),
                static_cast<double>(bytes.size()) / (1024.0 * 1024.0), loadSeconds);
    std::printf("%-46s %9s %10s %14s %9s %8s\n", "query", "selected", "core, s", "load+core, s", "awk, s",
                "agree");
    // Shared by all queries: the shell empties it at the start of each awk run, so it holds the
    // last run's figures when read.
    bench::TempFile awkCount("bench-select-count");
    for (const auto& query : queries) {
        // Starts above any real time. The fastest of the five runs is kept as the one least
        // disturbed by other work.
        double best = 1e9;
        kl::SelectionResult result;
        for (int run = 0; run < 5; ++run) {
            const auto start = std::chrono::steady_clock::now();
            result = kl::runSelection(store, query.criteria);
            best = std::min(best, bench::secondsSince(start));
        }

        // awk variables outlive a line, so sel is cleared first; otherwise one match would select
        // every later line. Matching rows go to standard output and the totals to standard error,
        // which keeps them apart. The added 0 prints 0 instead of an empty text when nothing
        // matched.
        const std::string program = "{ sel=0 } " + query.awkFilter +
                                    " sel { n++; if (w>mx) mx=w; print } END { print n+0, mx+0 > \"/dev/stderr\" }";
        // Texts go in as variables: location names hold double quotes.
        const std::string command = "awk -F: -v sp=" + bench::quoted(speciesName) +
                                    " -v bs=" + bench::quoted(std::string(kl::baseList()[2])) +
                                    " -v lc=" + bench::quoted(std::string(kl::locationName(kl::locationList()[20]))) +
                                    " -v bt=" + bench::quoted(std::string(kl::baitList()[0])) + " " +
                                    bench::quoted(program) +
                                    " " + bench::quoted(log.str()) + " > /dev/null 2> " +
                                    bench::quoted(awkCount.str());
        double awkBest = 1e9;
        // Each run includes starting awk and reading and splitting the file, so its fair
        // counterpart is the load+core column.
        for (int run = 0; run < 3; ++run) awkBest = std::min(awkBest, bench::runMeasured(command).seconds);
        std::uint64_t awkSelected = 0;
        std::int64_t awkHeaviest = 0;
        std::istringstream(bench::readText(awkCount.path())) >> awkSelected >> awkHeaviest;
        // Comparing the heaviest catch as well catches two filters that happen to select equally
        // many different rows, provided their maxima differ.
        const bool agree = awkSelected == result.count && awkHeaviest == result.heaviest;

        std::printf("%-46s %9llu %10.4f %14.3f %9.3f %8s\n", query.name,
                    static_cast<unsigned long long>(result.count), best, loadSeconds + best, awkBest,
                    agree ? "yes" : "NO");
    }
    return 0;
}

// The selection query over a million-line catch log, against awk applying
// the same filter to the same file. The core's figure is the query alone
// (the log already loaded, as in the window) and load plus query (what awk
// does in one go); awk is timed as a whole process.
//
//   bench_select [LINES]

#include "catch_log.h"
#include "process_measure.h"
#include "reference_lists.h"
#include "selection.h"
#include "catch_tally.h"
#include "synthetic_log.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

struct Query {
    const char* name;
    kl::SelectionCriteria criteria;
    std::string awkFilter;  // sets w for the selected row's weight when it selects
};

}  // namespace

int main(int argc, char** argv) {
    const std::uint64_t lines = argc > 1 ? std::stoull(argv[1]) : 1000000;
    const std::string bytes = bench::makeSyntheticLog(lines, 11);
    bench::TempFile log("bench-select-log");
    std::ofstream(log.path(), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));

    kl::CatchStore store;
    kl::CatchTally tally;
    const auto loadStart = std::chrono::steady_clock::now();
    kl::parseCatchLog(bytes, store, tally);
    const double loadSeconds = bench::secondsSince(loadStart);

    // A species the generator makes common, so the query has work to do.
    const int species = 12;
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
        query.awkFilter =
            "$1==sp { w=$2+0; split($7,t,\"-\"); h=t[1]+0; d=$8+0;"
            " if (w>=100 && w<=5000 && ((h>=22 && h<=24) || (h>=0 && h<6)) && d>=100 && d<=800) sel=1 }";
        queries.push_back(query);
    }
    {
        Query query{"base, location, bait", {}, ""};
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
    bench::TempFile awkCount("bench-select-count");
    for (const auto& query : queries) {
        double best = 1e9;
        kl::SelectionResult result;
        for (int run = 0; run < 5; ++run) {
            const auto start = std::chrono::steady_clock::now();
            result = kl::runSelection(store, query.criteria);
            best = std::min(best, bench::secondsSince(start));
        }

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
        for (int run = 0; run < 3; ++run) awkBest = std::min(awkBest, bench::runMeasured(command).seconds);
        std::uint64_t awkSelected = 0;
        std::int64_t awkHeaviest = 0;
        std::istringstream(bench::readText(awkCount.path())) >> awkSelected >> awkHeaviest;
        const bool agree = awkSelected == result.count && awkHeaviest == result.heaviest;

        std::printf("%-46s %9llu %10.4f %14.3f %9.3f %8s\n", query.name,
                    static_cast<unsigned long long>(result.count), best, loadSeconds + best, awkBest,
                    agree ? "yes" : "NO");
    }
    return 0;
}

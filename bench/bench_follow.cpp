// Following a growing log: a log of LINES catches is loaded, then APPEND
// more lines are written to it and taken in by one append. The time and the
// memory of that append against those of loading the whole grown log again.
// Each append reads again what was taken before, to see a change anywhere
// in it. Its processor time is given too, for an append looked at as the
// window's follower looks, kStampSettleMs after the write, and that of the
// look after it, which finds nothing new and, the stamp settled, reads
// nothing; and, for comparison, a look at once after a write, whose stamp
// is too fresh to vouch for the file, and the look after that one, which
// has to read the log again. Each append feeds the play session as the
// window's session line does, within the time measured: following with the
// line costs what the sum costs. The session's own share is given apart.
//
//   bench_follow [LINES] [APPEND] [ROUNDS]

#include "catch_log.h"
#include "play_session.h"
#include "process_measure.h"
#include "synthetic_log.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <thread>
#include <vector>

namespace {

// Reads 0 when the figure can't be had; both readings of a round are then 0, so the growth prints
// as +0 and the benchmark still runs.
std::uint64_t residentKiB() { return bench::statusKiB("VmRSS:").value_or(0); }

// The process's processor time, user and system, in seconds.
double processorSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

void printSpread(const char* what, std::vector<double> seconds) {
    std::sort(seconds.begin(), seconds.end());
    std::printf("%s: min %.2f ms, median %.2f ms, max %.2f ms\n", what, seconds.front() * 1000,
                seconds[seconds.size() / 2] * 1000, seconds.back() * 1000);
}

}  // namespace

int main(int argc, char** argv) {
    const std::uint64_t lines = argc > 1 ? std::stoull(argv[1]) : 1000000;
    const std::uint64_t appended = argc > 2 ? std::stoull(argv[2]) : 1000;
    const int rounds = argc > 3 ? std::stoi(argv[3]) : 5;

    bench::TempFile log("bench-follow-log");
    {
        const std::string bytes = bench::makeSyntheticLog(lines, 7);
        std::ofstream(log.path(), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    kl::CatchStore store;
    kl::CatchTally tally;
    auto start = std::chrono::steady_clock::now();
    kl::FollowPoint point = kl::loadCatchLogToFollow(log.path(), store, tally);
    const double loadSeconds = bench::secondsSince(start);

    kl::PlaySession session;
    session.begin(store.rowCount(), tally.records(), kl::PlaySession::Clock::now());
    std::vector<double> appendSeconds, appendCpu, settledLookCpu, promptAppendCpu, afterPromptCpu, sessionSeconds;
    std::vector<std::uint64_t> appendBytes;
    std::vector<long long> rssGrowth;
    for (int round = 0; round < rounds; ++round) {
        const std::string more = bench::makeSyntheticLog(appended, 100 + static_cast<std::uint64_t>(round));
        std::ofstream(log.path(), std::ios::binary | std::ios::app).write(more.data(),
                                                                            static_cast<std::streamsize>(more.size()));
        const std::size_t rowsBefore = store.rowCount();
        const std::size_t heldBefore = store.textBytes() + store.indexBytes();
        const std::uint64_t rssBefore = residentKiB();
        std::this_thread::sleep_for(std::chrono::milliseconds(kl::kStampSettleMs));
        start = std::chrono::steady_clock::now();
        double cpu = processorSeconds();
        const auto result = kl::appendCatchLog(log.path(), store, tally, point);
        const auto sessionStart = std::chrono::steady_clock::now();
        session.take(store, rowsBefore);
        sessionSeconds.push_back(bench::secondsSince(sessionStart));
        appendCpu.push_back(processorSeconds() - cpu);
        appendSeconds.push_back(bench::secondsSince(start));
        rssGrowth.push_back(static_cast<long long>(residentKiB()) - static_cast<long long>(rssBefore));
        appendBytes.push_back(store.textBytes() + store.indexBytes() - heldBefore);
        if (result != kl::AppendResult::Appended || store.rowCount() != rowsBefore + appended) {
            std::cerr << "the append did not take the new lines\n";
            return 1;
        }
        cpu = processorSeconds();
        const auto settled = kl::appendCatchLog(log.path(), store, tally, point);
        settledLookCpu.push_back(processorSeconds() - cpu);

        // The same lines again, looked at the moment they are written.
        std::ofstream(log.path(), std::ios::binary | std::ios::app).write(more.data(),
                                                                            static_cast<std::streamsize>(more.size()));
        cpu = processorSeconds();
        const std::size_t promptRowsBefore = store.rowCount();
        const auto prompt = kl::appendCatchLog(log.path(), store, tally, point);
        session.take(store, promptRowsBefore);
        promptAppendCpu.push_back(processorSeconds() - cpu);
        cpu = processorSeconds();
        const auto afterPrompt = kl::appendCatchLog(log.path(), store, tally, point);
        afterPromptCpu.push_back(processorSeconds() - cpu);
        if (settled != kl::AppendResult::Unchanged || prompt != kl::AppendResult::Appended ||
            afterPrompt != kl::AppendResult::Unchanged) {
            std::cerr << "a look found what was not there\n";
            return 1;
        }
    }

    // The same grown log loaded whole, for comparison.
    kl::CatchStore again;
    kl::CatchTally againTally;
    start = std::chrono::steady_clock::now();
    kl::loadCatchLog(log.path(), again, againTally);
    const double reloadSeconds = bench::secondsSince(start);
    if (again.rowCount() != store.rowCount() || againTally.counts() != tally.counts() ||
        againTally.records() != tally.records()) {
        std::cerr << "the appends differ from a whole load\n";
        return 1;
    }

    if (session.catches() != 2 * appended * static_cast<std::uint64_t>(rounds)) {
        std::cerr << "the session did not count every appended catch\n";
        return 1;
    }

    std::sort(appendSeconds.begin(), appendSeconds.end());
    std::printf("log: %llu lines, then %d appends of %llu lines\n", static_cast<unsigned long long>(lines), rounds,
                static_cast<unsigned long long>(appended));
    std::printf("first load: %.3f s; whole load of the grown log: %.3f s\n", loadSeconds, reloadSeconds);
    std::printf("one append: min %.5f s, median %.5f s, max %.5f s\n", appendSeconds.front(),
                appendSeconds[appendSeconds.size() / 2], appendSeconds.back());
    printSpread("processor time of one append, looked at as the window does", appendCpu);
    printSpread("processor time of the look after it (nothing new)", settledLookCpu);
    printSpread("processor time of one append looked at the moment it is written", promptAppendCpu);
    printSpread("processor time of the look after that (nothing new)", afterPromptCpu);
    std::sort(sessionSeconds.begin(), sessionSeconds.end());
    std::printf("the play session's share of one append: min %.2f us, median %.2f us, max %.2f us\n",
                sessionSeconds.front() * 1e6, sessionSeconds[sessionSeconds.size() / 2] * 1e6,
                sessionSeconds.back() * 1e6);
    for (int round = 0; round < rounds; ++round) {
        std::printf("append %d: store grew by %llu bytes (resident memory %+lld KiB)\n", round + 1,
                    static_cast<unsigned long long>(appendBytes[static_cast<std::size_t>(round)]),
                    rssGrowth[static_cast<std::size_t>(round)]);
    }
    return 0;
}

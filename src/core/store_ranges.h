#pragma once

// The rows of a loaded store counted on several threads: cut into ranges of
// rows, each counted into a counter of its own on a thread that only reads
// the store, the counters then merged in row order by their own merge, so
// that the result is the one counting every row in order gives. The calling
// thread counts no range: it waits, and alone tells the progress, which
// runs the window's events and must not run anywhere else.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace kl {

// Told how many of the rows to count have been counted now and then; false
// stops the count.
using CountProgress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

// Fewer rows are counted in order on the caller's thread: a game's log of a
// few hundred thousand lines counts in a few milliseconds, less than
// starting the threads and merging their counts would cost.
inline constexpr std::size_t kLeastRangedRows = std::size_t{1} << 18;

// Progress is told as each further this many rows are counted, as a count
// in order tells it.
inline constexpr std::size_t kToldRows = std::size_t{1} << 16;

// A row found by its text, not by a number the store keeps (a date the
// store stopped numbering, a name in no list), is looked up again by its
// text when the ranges' counts are merged, on one thread: where such texts
// never repeat, the merge costs more than the ranges save (and ten million
// rows' own look-ups, on several threads at once, wait for memory and for
// the system to map it more than on one). So where the rows sampled are
// found by more than one distinct text in kMostByText of them, the rows
// are counted in order. A name the lists lack, on however many rows, is one
// text: it costs the merge nothing.
inline constexpr std::size_t kMostByText = 64;
inline constexpr std::size_t kByTextSamples = 4096;

// How a count cuts its rows; tests choose cuts of a few rows.
struct RangeOptions {
    unsigned threads = 0;      // 0: readingThreads(); 1: counted in order, as without threads
    std::size_t rangeRows = 0;  // 0: a range for each thread
    std::size_t leastRows = kLeastRangedRows;  // fewer rows are counted in order
    std::size_t toldRows = kToldRows;          // progress in ranges is told this often
    bool evenByText = false;  // in ranges however many rows are found by their texts
};

struct RangePlan {
    std::size_t count = 1;  // ranges; 1: the rows counted in order on the caller's thread
    std::size_t rows = 0;   // in each range, the last one's the rest
    unsigned threads = 1;
    std::size_t toldRows = kToldRows;
};

// How total rows are cut: one range where there is one thread or fewer
// rows than options.leastRows.
RangePlan planRanges(std::size_t total, const RangeOptions& options);

// The plan for a count of total rows, the i-th found by the texts
// textsOf(i, texts) adds to texts (see kMostByText).
template <class TextsOf>
RangePlan planRanges(std::size_t total, const RangeOptions& options, const TextsOf& textsOf) {
    RangePlan plan = planRanges(total, options);
    if (plan.count <= 1 || options.evenByText) return plan;
    const std::size_t samples = total < kByTextSamples ? total : kByTextSamples;
    std::vector<std::string_view> texts;
    for (std::size_t i = 0; i < samples; ++i) textsOf(i * total / samples, texts);
    std::sort(texts.begin(), texts.end());
    const auto distinct = static_cast<std::size_t>(std::unique(texts.begin(), texts.end()) - texts.begin());
    if (distinct * kMostByText > samples) return planRanges(total, RangeOptions{.threads = 1});
    return plan;
}

class RangeRun;

// How a range's count tells its thread's progress: told of the rows it has
// counted at least every few thousand rows, it answers whether to go on.
class RangeTicker {
public:
    explicit RangeTicker(RangeRun& run) : run_(run) {}
    // rows more counted (0 only asks); false once the count is to stop.
    bool counted(std::size_t rows);

private:
    RangeRun& run_;
};

// Runs count(range, from, to, ticker) for each range of rows [from, to) of
// the plan's total, on plan.threads threads of their own, each taking the
// next range not yet taken. Meanwhile the calling thread waits, and tells
// progress (when given) the rows counted of total whenever a further
// plan.toldRows have been, however many more came meanwhile: the last time
// perhaps once every range has ended. A false answer stops every range at
// its next tick and starts no other, and the count, even a complete one, is
// of no use: false is returned. Every thread has ended when it returns or
// throws. A range that throws stops the others, and the error of the first
// range in row order that threw is thrown; so is one progress throws. Where
// the system starts no thread, the ranges are counted in turn on the
// caller's thread.
bool countRanges(std::size_t total, const RangePlan& plan,
                 const std::function<void(std::size_t range, std::size_t from, std::size_t to, RangeTicker& ticker)>& count,
                 const CountProgress* progress);

}  // namespace kl

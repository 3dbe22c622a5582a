#include "store_ranges.h"

#include "log_pieces.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

namespace kl {

RangePlan planRanges(std::size_t total, const RangeOptions& options) {
    RangePlan plan;
    plan.rows = total;
    plan.toldRows = std::max<std::size_t>(1, options.toldRows);
    const unsigned threads = options.threads != 0 ? options.threads : readingThreads();
    if (threads <= 1 || total == 0 || total < options.leastRows) return plan;
    // A range for each thread: each further range would find most of a
    // game's days and species again, and its merge look them up again.
    const std::size_t rows = options.rangeRows != 0 ? options.rangeRows : (total + threads - 1) / threads;
    const std::size_t count = (total + rows - 1) / rows;
    if (count <= 1) return plan;
    plan.count = count;
    plan.rows = rows;
    plan.threads = static_cast<unsigned>(std::min<std::size_t>(threads, count));
    return plan;
}

// What the threads of one countRanges share.
class RangeRun {
public:
    RangeRun(std::size_t total, std::size_t toldRows, const CountProgress* progress)
        : total_(total), toldRows_(toldRows), progress_(progress) {}

    bool counted(std::size_t rows) {
        const std::uint64_t before = done_.fetch_add(rows, std::memory_order_relaxed);
        if (onCaller_) {
            // No thread of its own started: the caller counts, and tells as it goes.
            if (told(before, rows)) tell(before + rows);
        } else if (told(before, rows)) {
            // Taken and let go, so that the caller is either still to look
            // at the count or already waiting for this very notice.
            { const std::lock_guard<std::mutex> lock(mutex_); }
            changed_.notify_one();
        }
        return !stopped();
    }
    bool stopped() const { return stop_.load(std::memory_order_relaxed); }
    void stop() { stop_.store(true, std::memory_order_relaxed); }
    bool cancelled() const { return cancelled_; }

    void started() {
        const std::lock_guard<std::mutex> lock(mutex_);
        ++running_;
    }
    void ended() {
        {
            const std::lock_guard<std::mutex> lock(mutex_);
            --running_;
        }
        changed_.notify_one();
    }
    void countOnCaller() { onCaller_ = true; }

    // On the caller's thread: tells progress of the rows counted until
    // every thread has ended. What progress throws is kept for after.
    void waitTelling() {
        std::unique_lock<std::mutex> lock(mutex_);
        std::uint64_t shown = 0;
        const auto untold = [&] {
            return progress_ && !stopped() && done_.load(std::memory_order_relaxed) / toldRows_ > shown / toldRows_;
        };
        for (;;) {
            changed_.wait(lock, [&] { return running_ == 0 || untold(); });
            // The rows counted since the last report are told once more as
            // the last thread ends: no count is too quick to be stopped.
            const bool ended = running_ == 0;
            if (untold()) {
                shown = done_.load(std::memory_order_relaxed);
                lock.unlock();
                tell(shown);
                lock.lock();
            }
            if (ended) return;
        }
    }
    void rethrowTold() const {
        if (toldError_) std::rethrow_exception(toldError_);
    }

private:
    bool told(std::uint64_t before, std::size_t rows) const {
        return progress_ && (before + rows) / toldRows_ > before / toldRows_;
    }
    void tell(std::uint64_t done) {
        if (stopped()) return;
        try {
            if (!(*progress_)(done, total_)) {
                cancelled_ = true;
                stop();
            }
        } catch (...) {
            toldError_ = std::current_exception();
            stop();
        }
    }

    const std::uint64_t total_;
    const std::uint64_t toldRows_;
    const CountProgress* progress_;
    std::atomic<std::uint64_t> done_{0};
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::size_t running_ = 0;  // threads not yet ended, under mutex_
    bool onCaller_ = false;
    // The caller's own, read once every thread has ended.
    bool cancelled_ = false;
    std::exception_ptr toldError_;
};

bool RangeTicker::counted(std::size_t rows) { return run_.counted(rows); }

bool countRanges(std::size_t total, const RangePlan& plan,
                 const std::function<void(std::size_t, std::size_t, std::size_t, RangeTicker&)>& count,
                 const CountProgress* progress) {
    RangeRun run(total, plan.toldRows, progress && *progress ? progress : nullptr);
    std::vector<std::exception_ptr> errors(plan.count);
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        RangeTicker ticker(run);
        for (std::size_t i; !run.stopped() && (i = next.fetch_add(1)) < plan.count;) {
            const std::size_t from = i * plan.rows;
            try {
                count(i, from, std::min(total, from + plan.rows), ticker);
            } catch (...) {
                errors[i] = std::current_exception();
                run.stop();
            }
        }
    };
    {
        // Declared last, so that they are joined before anything they use goes.
        std::vector<std::jthread> threads;
        threads.reserve(plan.threads);
        for (unsigned t = 0; t < plan.threads; ++t) {
            run.started();
            try {
                threads.emplace_back([&] {
                    work();
                    run.ended();
                });
            } catch (const std::system_error&) {
                run.ended();
                break;
            }
        }
        if (threads.empty()) {
            run.countOnCaller();
            work();
        } else {
            run.waitTelling();
        }
    }
    for (const std::exception_ptr& error : errors) {
        if (error) std::rethrow_exception(error);
    }
    run.rethrowTold();
    return !run.cancelled();
}

}  // namespace kl

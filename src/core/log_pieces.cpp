#include "log_pieces.h"

#include "log_source_platform.h"

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>
#include <thread>

namespace kl {

unsigned readingThreads() {
    static const unsigned threads = [] {
        if (const char* text = std::getenv("KLEVORA_THREADS")) {
            const std::string_view digits(text);
            unsigned value = 0;
            bool whole = !digits.empty() && digits.size() <= 3;
            for (const char c : digits) {
                if (c < '0' || c > '9') whole = false;
                value = value * 10 + static_cast<unsigned>(c - '0');
            }
            if (whole && value >= 1 && value <= 256) return value;
        }
        return std::min(log_source::usableProcessors(), kMostReadingThreads);
    }();
    return threads;
}

namespace pieces_detail {

Plan plan(std::uint64_t size, const PieceOptions& options) {
    Plan plan;
    plan.threads = std::max(1u, options.threads != 0 ? options.threads : readingThreads());
    plan.pieceBytes = options.pieceBytes;
    if (plan.pieceBytes == 0) {
        if (plan.threads == 1) return plan;
        plan.pieceBytes = std::max(kLeastPiece, (size + plan.threads - 1) / plan.threads);
    }
    plan.count = size == 0 ? 1 : static_cast<std::size_t>((size + plan.pieceBytes - 1) / plan.pieceBytes);
    return plan;
}

void runPieces(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& piece,
               PieceWatch* watch) {
    std::atomic<std::size_t> next{0};
    const auto work = [&next, count, &piece] {
        for (std::size_t i; (i = next.fetch_add(1)) < count;) piece(i);
    };
    std::vector<std::jthread> helpers;
    // A watching caller reads nothing itself, so every thread is another.
    const std::size_t extra = std::min<std::size_t>(threads, count) - (watch ? 0 : 1);
    helpers.reserve(extra);
    if (watch) watch->begin(extra);
    // Where the system gives fewer threads, the ones there are take every piece.
    for (std::size_t t = 0; t < extra; ++t) {
        try {
            helpers.emplace_back([&work, watch] {
                work();
                if (watch) watch->finished();
            });
        } catch (const std::system_error&) {
            if (watch) {
                for (; t < extra; ++t) watch->finished();
            }
            break;
        }
    }
    if (watch && !helpers.empty()) {
        watch->reportUntilFinished();
    } else {
        work();
    }
}

std::optional<std::uint64_t> firstLineFrom(const LogSource& source, std::uint64_t from, std::uint64_t to,
                                           std::size_t longestLine, const std::function<bool()>& abandoned) {
    // A line starts after the line end before it, so the byte before from
    // tells whether one starts at from itself.
    constexpr std::size_t kLook = std::size_t{64} << 10;
    const auto bytes = std::make_unique_for_overwrite<char[]>(kLook);
    const std::uint64_t lookUpTo = std::min(to - 1, from + longestLine);
    for (std::uint64_t at = from - 1; at < lookUpTo;) {
        if (abandoned()) return std::nullopt;
        const std::size_t got = source.readAt(at, bytes.get(), kLook);
        if (got == 0) return std::nullopt;
        if (const void* end = std::memchr(bytes.get(), '\n', got)) {
            const std::uint64_t start = at + static_cast<std::uint64_t>(static_cast<const char*>(end) - bytes.get()) + 1;
            return start < to ? std::optional(start) : std::nullopt;
        }
        at += got;
    }
    return std::nullopt;
}

}  // namespace pieces_detail

void PieceWatch::begin(std::size_t running) {
    const std::lock_guard lock(mutex_);
    running_ = running;
}

void PieceWatch::finished() {
    {
        const std::lock_guard lock(mutex_);
        --running_;
    }
    changed_.notify_one();
}

void PieceWatch::reportUntilFinished() {
    std::unique_lock lock(mutex_);
    std::optional<std::uint64_t> told;  // none before the first report
    for (;;) {
        changed_.wait(lock, [&] { return running_ == 0 || taken_ != told; });
        // The last bytes are told too, as a read in order tells them.
        if (running_ == 0 && taken_ == told) return;
        told = taken_;
        // Reported without the lock: the report may take a while (it paints
        // a window), and the pieces go on meanwhile.
        lock.unlock();
        if (!stopped() && !report_(*told)) stopped_ = true;
        lock.lock();
    }
}
}  // namespace kl

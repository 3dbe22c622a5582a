#pragma once

// A regular file read on several threads at once: cut into pieces of about
// equal size, each piece parsed into a sink of its own, the sinks handed back
// in log order. A line belongs to the piece its first byte lies in, so each
// thread finds its first line by itself, looking back one byte, and reads on
// past its piece's end to finish its last one: no pass over the file comes
// first to cut it. The file is read, not mapped: a mapped file cut short by
// another program meanwhile ends the process with SIGBUS.

#include "catch_parse.h"
#include "errors.h"
#include "file_io.h"
#include "line_buffer.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>
#include <vector>

namespace kl {

// Where the first line starts: after a UTF-8 byte-order mark, when the log
// begins with one. Asked once three bytes are there, or at the end.
std::size_t byteOrderMarkLength(std::string_view start);

// The most threads a log is read on unless KLEVORA_THREADS says otherwise:
// a cached log of ten million lines takes about a tenth of a second on
// eight, and more threads win little more while each holds a buffer and
// tallies of its own.
inline constexpr unsigned kMostReadingThreads = 8;

// How many threads a log is read on: KLEVORA_THREADS when it holds a whole
// number from 1 to 256, otherwise the processors this process may run on, at
// most kMostReadingThreads. The environment is asked once, here only.
unsigned readingThreads();

// A smaller piece is read sooner than a thread is started for it.
inline constexpr std::uint64_t kLeastPiece = std::uint64_t{1} << 20;

// The longest line a thread reading a piece holds: eight threads each
// holding a line near the bound would take gigabytes where reading in order
// takes one line's room. A longer line, which no game writes, has the log
// read again in order.
inline constexpr std::size_t kLongestPieceLine = std::size_t{16} << 20;

// The piece number make() is given for a log read in order, whole.
inline constexpr std::size_t kWholeLog = std::numeric_limits<std::size_t>::max();

// How far a read in pieces has come, told on the thread that started it
// while the pieces are read on others: a window that reads a log on its own
// thread must be painted meanwhile, and may be told to stop.
class PieceWatch {
public:
    // report(taken) is told the bytes the pieces have taken so far, first
    // none; false stops every piece at its next read.
    explicit PieceWatch(std::function<bool(std::uint64_t)> report) : report_(std::move(report)) {}
    // From the thread reading a piece: it took bytes more.
    void took(std::uint64_t bytes) {
        {
            const std::lock_guard lock(mutex_);
            taken_ += bytes;
        }
        changed_.notify_one();
    }
    bool stopped() const { return stopped_.load(std::memory_order_relaxed); }

    // For runPieces: running threads are at work; the caller's thread
    // reports until every one of them has called finished().
    void begin(std::size_t running);
    void finished();
    void reportUntilFinished();

private:
    std::function<bool(std::uint64_t)> report_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t taken_ = 0;
    std::size_t running_ = 0;
    std::atomic<bool> stopped_{false};
};

struct PieceOptions {
    unsigned threads = 0;          // 0: readingThreads()
    std::uint64_t pieceBytes = 0;  // 0: the file shared among the threads, no piece under kLeastPiece
    std::size_t longestLine = kLongestLine;
    std::size_t longestPieceLine = kLongestPieceLine;
    // When given, the caller's thread reads no piece but reports through
    // it, and the pieces stop once it is stopped: what they read is then
    // not handed over.
    PieceWatch* watch = nullptr;
};

namespace pieces_detail {

// Each thread's reads: small enough that eight threads' buffers stay a few
// mebibytes, large enough that a read costs nothing next to the parsing.
inline constexpr std::size_t kPieceRead = std::size_t{256} << 10;
inline constexpr std::uint64_t kToTheEnd = std::numeric_limits<std::uint64_t>::max();

struct Plan {
    std::uint64_t pieceBytes = 0;
    std::size_t count = 1;
    unsigned threads = 1;
};
// The sink make gives piece: make(piece) where it takes the piece's number
// (kWholeLog for a read in order), make() otherwise.
template <class Make>
auto makeFor(Make& make, std::size_t piece) {
    if constexpr (std::is_invocable_v<Make&, std::size_t>) {
        return make(piece);
    } else {
        return make();
    }
}

// One piece when the source cannot be read in pieces (size 0 then).
Plan plan(std::uint64_t size, const PieceOptions& options);

// Runs piece(i) for every i below count on up to threads threads, the
// caller's among them, each taking the next piece not yet taken; with a
// watch, the caller's thread reports through it instead, unless no other
// thread could be started. piece must not throw. Every thread has ended
// when it returns.
void runPieces(std::size_t count, unsigned threads, const std::function<void(std::size_t)>& piece,
               PieceWatch* watch = nullptr);

// Where the first line starting at or after from begins (a line starts
// after a line end), or nullopt when none does before to or before the
// file's end. Also nullopt once longestLine + 1 bytes hold no line end: the
// line they lie in is too long, so an earlier piece, the one it starts in,
// fails, and nothing after it is wanted; or when abandoned() says so.
std::optional<std::uint64_t> firstLineFrom(const LogSource& source, std::uint64_t from, std::uint64_t to,
                                           std::size_t longestLine, const std::function<bool()>& abandoned);

enum class PieceEnd {
    Boundary,   // its last line ended: the next piece goes on from there
    FileEnd,    // the file ended inside it: no later piece holds anything
    Abandoned,  // an earlier piece failed, so this one is of no use
};

// What a sink may ask of a piece: sink.took(at, bytes) is told every byte
// taken, a byte-order mark too, with the file's offset of the first, after
// their lines are parsed; where sink.wholeLinesOnly() says so, a last line
// without its line end is left unread, as readCatchLines leaves it.
template <class Sink>
void tellTaken(Sink& sink, std::uint64_t at, std::string_view bytes) {
    if constexpr (requires { sink.took(at, bytes); }) sink.took(at, bytes);
}
template <class Sink>
bool leavesUnendedLine(const Sink& sink) {
    if constexpr (requires { sink.wholeLinesOnly(); }) {
        return sink.wholeLinesOnly();
    } else {
        return false;
    }
}

// Parses the lines that start from from on and before to, read by read(at,
// into, max) (at: the file's offset of the bytes asked for), with the
// line rules of readCatchLines: the byte-order mark only at the file's start,
// the line bound, an unended last line at the file's end. A line that starts
// in the piece is read to its end wherever that is.
template <class Sink, class Read, class Abandoned>
PieceEnd readPiece(Read&& read, std::uint64_t from, std::uint64_t to, Sink& sink, std::size_t longestLine,
                   Abandoned&& abandoned) {
    LineBuffer buffer(longestLine, kPieceRead);
    const bool atFileStart = from == 0;
    bool atStart = atFileStart;
    std::uint64_t at = from;      // where the next read begins
    std::uint64_t parsed = from;  // the file's offset of the first byte held
    for (;;) {
        if (abandoned()) return PieceEnd::Abandoned;
        const std::span<char> room = buffer.room();
        const std::size_t got = read(at, room.data(), room.size());
        buffer.filled(got);
        at += got;
        const bool end = got == 0;
        if (atStart) {
            const std::string_view start = buffer.held();
            if (start.size() < 3 && !end) continue;
            const std::size_t mark = byteOrderMarkLength(start);
            tellTaken(sink, parsed, start.substr(0, mark));
            buffer.take(mark);
            parsed += mark;
            atStart = false;
        }
        if (const std::string_view lines = buffer.lines(); !lines.empty()) {
            // The lines starting at or after to are the next piece's; the
            // file's first line is this one's, whatever mark it begins with.
            const std::uint64_t limit = std::max(to, parsed + 1);
            std::size_t use = lines.size();
            if (lines.size() > limit - parsed) {
                use = lines.find('\n', static_cast<std::size_t>(limit - 1 - parsed)) + 1;
            }
            parseCatchLines(lines.substr(0, use), false, sink);
            tellTaken(sink, parsed, lines.substr(0, use));
            buffer.take(use);
            parsed += use;
            if (parsed >= to) return PieceEnd::Boundary;
        }
        if (end) {
            if (const std::string_view rest = buffer.held(); !rest.empty() && !leavesUnendedLine(sink)) {
                if constexpr (requires { sink.unendedLine(); }) sink.unendedLine();
                parseCatchLines(rest, true, sink);
                tellTaken(sink, parsed, rest);
            }
            return PieceEnd::FileEnd;
        }
    }
}

}  // namespace pieces_detail

// Parses every line of source as readCatchLines(source, sink, true, false)
// does, a regular file opened by name on several threads (see PieceOptions):
// make() gives each piece its sink, called from any of the threads (make(i)
// for piece i, the first 0, where make takes the piece's number, and
// make(kWholeLog) for a log read in order in one piece); take(sink)
// is then given the pieces' sinks on the caller's thread, in log order. A
// line that throws (a bad weight, a line over the bound, a read refused)
// ends it as it ends one read in order: take() is given every piece before
// that line's and that piece's sink with the lines before it, and the error
// is thrown. A source read in one piece, a stream or a small file, is read
// in order on the caller's thread, as readCatchLines reads it.
template <class Make, class Take>
void scanCatchLogInPieces(LogSource& source, Make&& make, Take&& take, const PieceOptions& options = {}) {
    const auto makeFor = [&make](std::size_t piece) { return pieces_detail::makeFor(make, piece); };
    using Sink = decltype(makeFor(0));
    using pieces_detail::PieceEnd;
    // The whole log on the caller's thread, its sink taken however it ends.
    const auto readWhole = [&](auto&& read) {
        Sink sink = makeFor(kWholeLog);
        try {
            pieces_detail::readPiece(read, 0, pieces_detail::kToTheEnd, sink, options.longestLine,
                                     [] { return false; });
        } catch (...) {
            take(sink);
            throw;
        }
        take(sink);
    };
    const pieces_detail::Plan plan = pieces_detail::plan(source.readsInPieces() ? source.size() : 0, options);
    if (plan.count <= 1) {
        readWhole([&source](std::uint64_t, char* into, std::size_t max) { return source.read(into, max); });
        return;
    }
    struct Piece {
        std::optional<Sink> sink;
        std::exception_ptr error;
        PieceEnd end = PieceEnd::Abandoned;
    };
    std::vector<Piece> pieces(plan.count);
    // The first piece known to have failed: the later ones stop.
    std::atomic<std::size_t> firstFailed{plan.count};
    const auto atOffset = [&source](std::uint64_t offset, char* into, std::size_t max) {
        return source.readAt(offset, into, max);
    };
    const std::size_t pieceLine = std::min(options.longestLine, options.longestPieceLine);
    // A line over a piece's room but perhaps within the bound: every piece
    // stops, and the log is read again in order.
    std::atomic<bool> readInOrder{false};
    pieces_detail::runPieces(plan.count, plan.threads, [&](std::size_t i) {
        const auto abandoned = [&firstFailed, i, watch = options.watch] {
            return firstFailed.load(std::memory_order_relaxed) < i || (watch && watch->stopped());
        };
        Piece& piece = pieces[i];
        try {
            if (abandoned()) return;
            piece.sink.emplace(makeFor(i));
            const std::uint64_t from = i * plan.pieceBytes;
            const std::uint64_t to = i + 1 == plan.count ? pieces_detail::kToTheEnd : from + plan.pieceBytes;
            if (from == 0) {
                piece.end = pieces_detail::readPiece(atOffset, 0, to, *piece.sink, pieceLine, abandoned);
            } else if (const auto start = pieces_detail::firstLineFrom(source, from, to, options.longestLine, abandoned)) {
                piece.end =
                    pieces_detail::readPiece(atOffset, *start, to, *piece.sink, pieceLine, abandoned);
            } else {
                piece.end = PieceEnd::Boundary;
            }
        } catch (const LineTooLong&) {
            piece.error = std::current_exception();
            if (pieceLine < options.longestLine) readInOrder = true;
        } catch (...) {
            piece.error = std::current_exception();
        }
        if (!piece.error) return;
        // Every piece stops once the log is to be read again in order.
        const std::size_t failed = readInOrder ? 0 : i;
        std::size_t seen = firstFailed.load();
        while (failed < seen && !firstFailed.compare_exchange_weak(seen, failed)) {
        }
    }, options.watch);
    if (options.watch && options.watch->stopped()) return;
    if (readInOrder) {
        pieces.clear();
        readWhole(atOffset);
        return;
    }
    for (Piece& piece : pieces) {
        if (piece.sink) take(*piece.sink);
        if (piece.error) std::rethrow_exception(piece.error);
        if (piece.end != PieceEnd::Boundary) return;
    }
}

}  // namespace kl

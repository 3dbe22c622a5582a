#include "catch_log.h"

#include "errors.h"
#include "file_io.h"
#include "int_text.h"
#include "safe_save.h"
#include "text_codec.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace kl {
namespace {

void tallyLine(CatchTally& tally, const CatchLine& line, std::int32_t weight) {
    tally.add(line.field(0), weight, line.field(2), line.field(3), line.field(4), line.field(5), line.field(6),
              line.field(7));
}

}  // namespace

// Fills the store through its trusted door: the parser has checked every
// line's UTF-8 and cut it itself.
struct StoreFiller {
    static void appendParsed(CatchStore& store, const CatchLine& line, std::int32_t weight) {
        store.appendParsedLine(line, weight);
    }
    CatchStore& store;
    CatchTally& tally;
    FollowPoint* point = nullptr;  // told of a last line without its end
    void row(const CatchLine& line, std::int32_t weight) {
        store.appendParsedLine(line, weight);
        tallyLine(tally, line, weight);
    }
    void badWeight(std::string_view name) { store.setPendingName(name); }
    void unendedLine() {
        if (!point) return;
        point->tallyBeforeUnended = std::make_shared<const CatchTally>(tally);
    }
};

namespace {

// Nanoseconds since 1970, as file stamps count them.
std::int64_t nowForStamps() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Whether a stamp taken no earlier than now can vouch for the file at the
// next look: a write after it changes the stamp only if it falls in a later
// tick of the file system's clock than the times the stamp holds. Times in
// whole seconds come from a clock of a second or two (FAT counts two);
// finer ones from the system's clock, whose tick is at most a few
// hundredths of a second (Linux's coarse clock, Windows' 15.6 ms). See
// kStampSettleMs.
bool settledStamp(const std::optional<FileStamp>& stamp, std::int64_t now) {
    if (!stamp) return false;
    constexpr std::int64_t kSecond = 1'000'000'000;
    const bool wholeSeconds = stamp->modified % kSecond == 0 && stamp->changed % kSecond == 0;
    const std::int64_t tick = wholeSeconds ? 3 * kSecond : kStampSettleMs * 1'000'000 / 2;
    return std::max(stamp->modified, stamp->changed) < now - tick;
}

}  // namespace

std::size_t byteOrderMarkLength(std::string_view start) { return start.starts_with("\xEF\xBB\xBF") ? 3 : 0; }

namespace {

// A stretch of the log loaded on a thread of its own: its rows, their
// counts, and a check of its bytes, all joined to the stretches before it
// once every one is read.
struct StorePart {
    CatchStore store;
    CatchTally tally;
    PieceWatch* watch = nullptr;
    const LoadProgress* progress = nullptr;  // for the log read whole, on the caller's thread
    std::uint64_t size = 0;                  // the file's, for progress
    bool wholeLines = false;
    std::optional<std::uint64_t> start;  // where its first byte lies in the file
    // Its bytes up to the first block boundary of the file, and a check of
    // the rest, so that the checks of all the stretches join into the
    // file's as one check of every byte in order would be.
    std::string head;
    ByteCheck body;
    std::uint64_t taken = 0;
    std::optional<CatchTally> tallyBeforeUnended;
    std::uint64_t unendedBytes = 0;

    void row(const CatchLine& line, std::int32_t weight) {
        StoreFiller::appendParsed(store, line, weight);
        tallyLine(tally, line, weight);
    }
    void badWeight(std::string_view name) { store.setPendingName(name); }
    void unendedLine() { tallyBeforeUnended = tally; }
    bool wholeLinesOnly() const { return wholeLines; }
    void took(std::uint64_t at, std::string_view bytes) {
        if (bytes.empty()) return;
        if (!start) start = at;
        const std::size_t count = bytes.size();
        if (body.length() == 0) {
            const auto toBoundary = static_cast<std::size_t>((ByteCheck::kBlock - *start % ByteCheck::kBlock) %
                                                             ByteCheck::kBlock);
            const std::size_t n = std::min(toBoundary - std::min(toBoundary, head.size()), bytes.size());
            head.append(bytes.substr(0, n));
            bytes.remove_prefix(n);
        }
        body.add(bytes);
        taken += count;
        // An unended line comes last, in one piece.
        if (tallyBeforeUnended) unendedBytes = count;
        if (progress) {
            if (*progress && !(*progress)(taken, size)) throw LoadCancelled{};
        } else if (watch) {
            watch->took(count);
        }
    }
};

// Loads a regular file in pieces on several threads, as loadFrom loads it
// in order: the same rows, counts, error, follow point and progress.
std::uint64_t loadInPieces(LogSource& source, CatchStore& store, CatchTally& tally, FollowPoint* point,
                           UnendedLine lastLine, const LoadProgress& progress, PieceOptions options,
                           unsigned threads) {
    const std::uint64_t size = source.size();
    PieceWatch watch([&progress, size](std::uint64_t taken) { return !progress || progress(taken, size); });
    options.watch = &watch;
    std::vector<CatchStore> parts;
    std::uint64_t taken = 0;
    const auto make = [&](std::size_t piece) {
        StorePart part;
        part.wholeLines = lastLine == UnendedLine::Wait;
        part.size = size;
        // A log read again in order, whole, is read on this thread, which
        // can tell its progress itself.
        if (piece == kWholeLog) {
            part.progress = &progress;
        } else {
            part.watch = &watch;
        }
        return part;
    };
    const auto take = [&](StorePart& part) {
        if (part.tallyBeforeUnended && point) {
            CatchTally before = tally;
            before.merge(*part.tallyBeforeUnended);
            point->tallyBeforeUnended = std::make_shared<const CatchTally>(std::move(before));
            point->endsInsideLine = true;
            point->unendedBytes = part.unendedBytes;
        }
        tally.merge(part.tally);
        if (point) {
            // The stretches follow each other without a gap, unless the file
            // was rewritten while they were read: the check then matches no
            // file, and the next look at it loads the log again.
            point->taken.add(part.head);
            if (part.body.length() > 0) point->taken.append(part.body);
        }
        taken += part.taken;
        parts.push_back(std::move(part.store));
    };
    const auto join = [&] {
        store.adopt(parts, [threads](std::size_t count, const std::function<void(std::size_t)>& work) {
            pieces_detail::runPieces(count, threads, work);
        });
    };
    try {
        scanCatchLogInPieces(source, make, take, options);
    } catch (...) {
        // The rows before a bad line stay, as a load in order leaves them.
        join();
        throw;
    }
    if (watch.stopped()) throw LoadCancelled{};
    join();
    return taken;
}

// Loads the log in order, as it is read, on the caller's thread.
std::uint64_t loadInOrder(LogSource& source, CatchStore& store, CatchTally& tally, FollowPoint* point,
                          UnendedLine lastLine, const LoadProgress& progress, std::size_t longestLine) {
    StoreFiller sink{store, tally, point};
    std::uint64_t seen = 0;
    std::uint64_t lineStart = 0;  // where the last line taken starts
    bool mark = true;             // the first bytes handed over are the byte-order mark, if any
    const std::uint64_t taken = readCatchLines(
        source, sink, true, lastLine == UnendedLine::Wait, [&](std::string_view bytes) {
            if (point) {
                point->taken.add(bytes);
                // Whole lines end in a line end, so this looks at one byte of
                // them; only an unended last line is looked through.
                if (std::exchange(mark, false)) {
                    lineStart = bytes.size();
                } else if (const auto lineEnd = bytes.rfind('\n'); lineEnd != std::string_view::npos) {
                    lineStart = seen + lineEnd + 1;
                }
            }
            seen += bytes.size();
            if (progress && !progress(seen, source.size())) throw LoadCancelled{};
        },
        longestLine);
    if (point && point->tallyBeforeUnended) {
        point->endsInsideLine = true;
        point->unendedBytes = taken - lineStart;
    }
    return taken;
}

std::uint64_t loadFrom(LogSource& source, CatchStore& store, CatchTally& tally, FollowPoint* point,
                       UnendedLine lastLine, const LoadProgress& progress = {},
                       std::size_t longestLine = kLongestLine, const PieceOptions& pieces = {}) {
    store.clear();
    const CatchTally before = tally;
    // A file that cannot be read, a line too long or a stop leave nothing of the log.
    const auto forget = [&] {
        store.clear();
        tally = before;
    };
    try {
        PieceOptions options = pieces;
        options.longestLine = longestLine;
        const pieces_detail::Plan plan = pieces_detail::plan(source.readsInPieces() ? source.size() : 0, options);
        if (plan.count <= 1) return loadInOrder(source, store, tally, point, lastLine, progress, longestLine);
        return loadInPieces(source, store, tally, point, lastLine, progress, options, plan.threads);
    } catch (const CannotOpenFile&) {
        forget();
        throw;
    } catch (const LoadCancelled&) {
        forget();
        throw;
    } catch (const LineTooLong&) {
        forget();
        throw;
    }
}

}  // namespace

void loadCatchLog(LogSource& source, CatchStore& store, CatchTally& tally, std::size_t longestLine) {
    loadFrom(source, store, tally, nullptr, UnendedLine::Load, {}, longestLine);
}

void loadCatchLog(const std::filesystem::path& path, CatchStore& store, CatchTally& tally, LogSource::Accept accept) {
    LogSource source = LogSource::open(path, accept);
    loadCatchLog(source, store, tally);
}

namespace {

// Whether the file's first bytes are still those the check was kept of.
bool sameBytesTaken(LogSource& source, const ByteCheck& taken) {
    constexpr std::size_t kPiece = std::size_t{256} << 10;  // stays in the processor's cache
    const auto buffer = std::make_unique_for_overwrite<char[]>(kPiece);
    ByteCheck again;
    for (std::uint64_t left = taken.length(); left > 0;) {
        const std::size_t got =
            source.read(buffer.get(), static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, left)));
        if (got == 0) return false;
        again.add({buffer.get(), got});
        left -= got;
    }
    return again == taken;
}

}  // namespace

FollowPoint loadCatchLogToFollow(const std::filesystem::path& path, CatchStore& store, CatchTally& tally,
                                 UnendedLine lastLine, const LoadProgress& progress, const PieceOptions& pieces) {
    const std::int64_t now = nowForStamps();
    LogSource source = LogSource::open(path, LogSource::Accept::RegularFiles);
    FollowPoint point;
    point.size = loadFrom(source, store, tally, &point, lastLine, progress, kLongestLine, pieces);
    point.stamp = source.stamp();
    point.stampSettled = settledStamp(point.stamp, now);
    return point;
}

namespace {

// Adds appended lines; the first of them takes the place of the row a line
// loaded without its end gave, with the tally as it was before that row.
struct AppendFiller {
    StoreFiller filler;
    const FollowPoint& point;
    std::size_t rowsBefore;
    bool replaced = false;

    void replaceUnended() {
        if (replaced || !point.endsInsideLine) return;
        replaced = true;
        filler.store.dropRowsFrom(rowsBefore);
        filler.tally = *point.tallyBeforeUnended;
    }
    void row(const CatchLine& line, std::int32_t weight) {
        replaceUnended();
        filler.row(line, weight);
    }
    void badWeight(std::string_view name) {
        replaceUnended();
        filler.badWeight(name);
    }
};

}  // namespace

AppendResult appendCatchLog(const std::filesystem::path& path, CatchStore& store, CatchTally& tally,
                            FollowPoint& point) {
    const std::int64_t now = nowForStamps();
    LogSource source = LogSource::open(path, LogSource::Accept::RegularFiles);
    const std::uint64_t size = source.size();
    if (size < point.size) return AppendResult::Rewritten;
    if (point.stampSettled && source.stamp() && source.stamp() == point.stamp) return AppendResult::Unchanged;
    // The stamp cannot tell an append from a change in place, nor a change
    // made in the same tick as the last look: only the bytes can.
    if (!sameBytesTaken(source, point.taken)) return AppendResult::Rewritten;
    point.stamp = source.stamp();
    point.stampSettled = settledStamp(point.stamp, now);
    if (size == point.size) return AppendResult::Unchanged;

    // A line loaded without its end is read again, whole, once its end is there.
    const std::uint64_t from = point.size - point.unendedBytes;
    source.seek(from);
    AppendFiller sink{StoreFiller{store, tally}, point, store.rowCount() - (point.endsInsideLine ? 1 : 0)};
    // A bad weight throws from here and following ends, so the point need not move.
    FollowPoint next = point;
    std::uint64_t again = point.unendedBytes;  // bytes the check already holds
    const std::uint64_t taken =
        readCatchLines(source, sink, from == 0, true, [&next, &again](std::string_view bytes) {
            const auto known = static_cast<std::size_t>(std::min<std::uint64_t>(again, bytes.size()));
            again -= known;
            next.taken.add(bytes.substr(known));
        });
    if (taken == 0) return AppendResult::Unchanged;
    next.size = from + taken;
    next.endsInsideLine = false;
    next.unendedBytes = 0;
    next.tallyBeforeUnended.reset();
    point = std::move(next);
    return AppendResult::Appended;
}

std::uint64_t tallyCatchLog(LogSource& source, CatchTally& tally, const PieceOptions& options) {
    struct PieceTally {
        CatchTally tally;
        std::uint64_t rows = 0;
        void row(const CatchLine& line, std::int32_t weight) {
            tallyLine(tally, line, weight);
            ++rows;
        }
        void badWeight(std::string_view) {}
    };
    std::uint64_t rows = 0;
    scanCatchLogInPieces(
        source, [] { return PieceTally{}; },
        [&](const PieceTally& piece) {
            tally.merge(piece.tally);
            rows += piece.rows;
        },
        options);
    return rows;
}

CatchFields catchFields(const CatchStore& store, std::size_t row) {
    CatchFields fields;
    for (int f = 0; f < kFieldCount; ++f) fields[static_cast<std::size_t>(f)] = store.field(row, static_cast<Field>(f));
    return fields;
}

void appendCatchLine(std::string& out, const CatchFields& fields) {
    for (std::size_t f = 0; f < fields.size(); ++f) {
        if (f > 0) out += ':';
        out += fields[f];
    }
}

namespace {

// What appendCatchLine makes of the row's fields, mostly without looking
// each one up.
void appendStoredLine(std::string& out, const CatchStore& store, std::size_t row) {
    if (row < store.rowCount() && store.appendWrittenLine(out, row)) return;
    appendCatchLine(out, catchFields(store, row));
}

}  // namespace

std::string formatCatchLine(const CatchStore& store, std::size_t row) {
    std::string line;
    appendStoredLine(line, store, row);
    return line;
}

void SelectionFile::line(std::string_view text) { write(text, "\r\n"); }

void SelectionFile::endedLines(std::string_view text) { write(text, {}); }

void SelectionFile::write(std::string_view text, std::string_view end) {
    if (failed_) return;
    try {
        if (!writer_) writer_.emplace(path_);
        // The writer gathers small pieces into large writes.
        writer_->write(text);
        if (!end.empty()) writer_->write(end);
    } catch (const FileError&) {
        failed_ = std::current_exception();
        writer_.reset();
    }
}

void SelectionFile::finish() {
    if (failed_) std::rethrow_exception(failed_);
    if (writer_) writer_->commit();
}

namespace {

// A saved selection is made in pieces as large as the writer's own writes,
// which it passes on without gathering them again.
constexpr std::size_t kPiece = std::size_t{1} << 20;
constexpr std::size_t kPieceRoom = kPiece + CatchStore::kMostWrittenLine + 2;

struct Piece {
    std::unique_ptr<char[]> room = std::make_unique_for_overwrite<char[]>(kPieceRoom);
    std::size_t size = 0;
    // A line too long for the room, which follows the room's bytes.
    std::string longLine;
};

// Puts the lines of rows from the position from on into piece, about kPiece
// bytes of them, and gives the position of the first row left out.
std::size_t fillPiece(const CatchStore& store, std::span<const std::uint32_t> rows, std::size_t from,
                      Piece& piece) {
    char* const begin = piece.room.get();
    char* at = begin;
    piece.longLine.clear();
    while (from < rows.size() && static_cast<std::size_t>(at - begin) < kPiece) {
        const std::uint32_t row = rows[from++];
        if (char* end = row < store.rowCount() ? store.writeLine(at, row) : nullptr) {
            end[0] = '\r';
            end[1] = '\n';
            at = end + 2;
            continue;
        }
        // A line not held as written, of any length, is joined from its fields.
        std::string& line = piece.longLine;
        appendStoredLine(line, store, row);
        line += "\r\n";
        if (line.size() > kPieceRoom - static_cast<std::size_t>(at - begin)) break;
        std::memcpy(at, line.data(), line.size());
        at += line.size();
        line.clear();
    }
    piece.size = static_cast<std::size_t>(at - begin);
    return from;
}

// Makes the pieces on a thread of its own while the caller writes the ones
// made: a selection of ten million rows then takes about as long as the
// system takes its gigabyte, not that and the making of it too. The store
// does not change meanwhile: its caller waits for the save.
class PieceMaker {
public:
    PieceMaker(const CatchStore& store, std::span<const std::uint32_t> rows) : store_(store), rows_(rows) {
        for (Piece& piece : pieces_) free_.push_back(&piece);
        // A selection of a few thousand rows is made as fast as a thread is
        // started; it, and any save where no thread is to be had, is made
        // by the caller a piece at a time.
        if (rows.size() < kRowsForThread) return;
        try {
            thread_ = std::thread([this] { run(); });
        } catch (const std::system_error&) {
        }
    }
    ~PieceMaker() {
        if (!thread_.joinable()) return;
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }
    PieceMaker(const PieceMaker&) = delete;
    PieceMaker& operator=(const PieceMaker&) = delete;

    // The next piece, or nullptr after the last; the piece given before
    // goes back to be filled again. Throws what the making threw.
    Piece* next() {
        if (!thread_.joinable()) {
            if (madeAlone_ == rows_.size()) return nullptr;
            madeAlone_ = fillPiece(store_, rows_, madeAlone_, pieces_.front());
            return &pieces_.front();
        }
        std::unique_lock lock(mutex_);
        if (given_) {
            free_.push_back(given_);
            given_ = nullptr;
            changed_.notify_all();
        }
        changed_.wait(lock, [this] { return !made_.empty() || ended_; });
        if (!made_.empty()) {
            given_ = made_.front();
            made_.pop_front();
            return given_;
        }
        if (failed_) std::rethrow_exception(failed_);
        return nullptr;
    }

private:
    void run() {
        try {
            for (std::size_t from = 0; from < rows_.size();) {
                Piece* piece = nullptr;
                {
                    std::unique_lock lock(mutex_);
                    changed_.wait(lock, [this] { return !free_.empty() || stopping_; });
                    if (stopping_) break;
                    piece = free_.front();
                    free_.pop_front();
                }
                from = fillPiece(store_, rows_, from, *piece);
                const std::lock_guard lock(mutex_);
                made_.push_back(piece);
                changed_.notify_all();
            }
        } catch (...) {
            const std::lock_guard lock(mutex_);
            failed_ = std::current_exception();
        }
        const std::lock_guard lock(mutex_);
        ended_ = true;
        changed_.notify_all();
    }

    static constexpr std::size_t kRowsForThread = 4096;
    const CatchStore& store_;
    std::span<const std::uint32_t> rows_;
    std::array<Piece, 3> pieces_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Piece*> free_, made_;
    Piece* given_ = nullptr;
    bool stopping_ = false;
    bool ended_ = false;
    std::exception_ptr failed_;
    std::size_t madeAlone_ = 0;  // without a thread: the rows made so far
    std::thread thread_;
};

}  // namespace

void saveSelection(const std::filesystem::path& path, const CatchStore& store, std::span<const std::uint32_t> rows) {
    SelectionFile file(path);
    if (!rows.empty()) {
        PieceMaker maker(store, rows);
        // A failed write ends the making too; finish() then says why.
        while (const Piece* piece = maker.next()) {
            if (piece->size != 0) file.endedLines({piece->room.get(), piece->size});
            if (!piece->longLine.empty()) file.endedLines(piece->longLine);
            if (file.failed()) break;
        }
    }
    file.finish();
}

}  // namespace kl

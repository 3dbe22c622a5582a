#pragma once

#include "byte_check.h"
#include "catch_store.h"
#include "file_io.h"
#include "catch_tally.h"
#include "line_buffer.h"
#include "log_pieces.h"
#include "safe_save.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kl {

// Reads and parses the log as it is read, so the lines are cut while their
// bytes are still in the processor's cache. Every source is read to its end,
// a regular file too, whatever size it gave: a file under /proc says 0, and
// a growing one more than it had. By default only a regular file is
// accepted: the window must not wait on a FIFO nobody writes. Throws
// CannotOpenFile when the file cannot be opened or read, with store and
// tally left empty and as they were.
void loadCatchLog(const std::filesystem::path& path, CatchStore& store, CatchTally& tally,
                  LogSource::Accept accept = LogSource::Accept::RegularFiles);
// A line longer than longestLine throws LineTooLong, which leaves store and
// tally as CannotOpenFile does: such a file is no log at all.
void loadCatchLog(LogSource& source, CatchStore& store, CatchTally& tally, std::size_t longestLine = kLongestLine);

// Where a followed log stands: how many of its bytes the store has taken,
// and enough of them to tell lines appended since from a log changed since,
// anywhere in what was taken.
struct FollowPoint {
    std::uint64_t size = 0;       // bytes of the file taken into the store
    bool endsInsideLine = false;  // the last row came from a line without its line end
    ByteCheck taken;              // of those bytes, in order
    // The file as the last look found it, when the system tells, and
    // whether the same stamp at the next look proves the file unwritten
    // since: not while its times are so recent that a write in the same
    // tick of the file system's clock would leave them as they are.
    std::optional<FileStamp> stamp;
    bool stampSettled = false;
    // With endsInsideLine: that line's bytes, and the tally as it stood
    // before its row, so the row can give way to the whole line once the
    // line's end is written.
    std::uint64_t unendedBytes = 0;
    std::shared_ptr<const CatchTally> tallyBeforeUnended;
};

// What a load does with a last line that has no line end yet.
enum class UnendedLine {
    Load,  // as any other line: the log may well be complete
    Wait,  // leave it for a later append: the game is still writing it
};

// Told how far a load has come, between the pieces it reads: the bytes taken
// so far, and the size the file gave when it was opened (only a hint, see
// LogSource::size). Returning false stops the load with LoadCancelled.
using LoadProgress = std::function<bool(std::uint64_t taken, std::uint64_t size)>;

// A load stopped on request; store and tally are then left as a file that
// cannot be opened leaves them. No Error: nothing went wrong.
struct LoadCancelled {};

// Loads a regular file as loadCatchLog does and tells where it stands. A
// reload while following waits for the last line's end, so a line the game
// has only begun is never taken for a bad one.
//
// A regular file is read in pieces on several threads (see PieceOptions;
// its watch is the load's own), each piece into a store and a tally of its
// own, joined in log order: the same rows, counts, error, follow point and
// progress as a read in order, which a stream, a small file or one thread
// get. progress is told on the caller's thread only, which then reads no
// piece itself, and stops every piece at once.
FollowPoint loadCatchLogToFollow(const std::filesystem::path& path, CatchStore& store, CatchTally& tally,
                                 UnendedLine lastLine = UnendedLine::Load, const LoadProgress& progress = {},
                                 const PieceOptions& pieces = {});

enum class AppendResult {
    Unchanged,  // nothing new, or only part of a line still being written
    Appended,   // new complete lines are in the store and the tally
    Rewritten,  // the file is shorter, or the part already read changed: load it again
};

// How long after a write to a log on a file system with fine times a look
// finds the file's stamp able to vouch for it at the next look: a follower
// that waits this long after a change notice reads the log once per append.
inline constexpr int kStampSettleMs = 100;

// Adds the complete lines appended since point to the store and the tally,
// reading the new bytes, and moves point past them. The bytes taken before
// are read again and checked against point.taken, so that a change anywhere
// in them, a weight put right in the middle of the log, asks for a whole
// load; they are not read when the file's stamp shows it unwritten since a
// look that found it whole and settled (see kStampSettleMs). Reading them
// costs about 7 ms of processor time per look at a million lines
// (bench_follow). A row loaded from a last line without
// its end is replaced by the whole line once its end is there, so the rows
// before it, and what the window shows of them, stay. The load's rules hold:
// a line that is not UTF-8 reads as the empty text, so its empty weight
// stops there, and the first bad weight throws ConversionError, leaving the rows before it and its name, as a
// stopped load does. A file that cannot be opened throws CannotOpenFile.
AppendResult appendCatchLog(const std::filesystem::path& path, CatchStore& store, CatchTally& tally,
                            FollowPoint& point);

// Reads the log in pieces and hands every line to sink.row(line, weight)
// without keeping it (see parseCatchLines), for commands that only count:
// their memory does not grow with the log. Returns the number of rows.
template <class Sink>
std::uint64_t scanCatchLog(LogSource& source, Sink& sink);

// Counts and records every catch of the log without keeping its rows, a
// regular file on several threads (see scanCatchLogInPieces). Returns the
// number of rows.
std::uint64_t tallyCatchLog(LogSource& source, CatchTally& tally, const PieceOptions& options = {});

// Reads source a piece at a time into a LineBuffer and hands every line to
// sink as soon as its end is in (see parseCatchLines), so lines are cut
// while their bytes are in the processor's cache and the log is never held
// whole. Reads to the source's end. With wholeLinesOnly
// a last line without its line end is left unread; otherwise
// sink.unendedLine(), where the sink has one, is called just before that
// line is parsed. took(bytes) sees every byte taken in order, a byte-order
// mark too. Returns the bytes taken.
//
// A line of more than longestLine bytes before its line end throws
// LineTooLong before more of it is held (see kLongestLine).
template <class Sink, class Took>
std::uint64_t readCatchLines(LogSource& source, Sink& sink, bool atStart, bool wholeLinesOnly, Took&& took,
                             std::size_t longestLine = kLongestLine) {
    LineBuffer buffer(longestLine);
    std::uint64_t taken = 0;
    const auto parse = [&](std::string_view lines, bool last) {
        const std::size_t used = parseCatchLines(lines, last, sink);
        took(lines.substr(0, used));
        buffer.take(used);
        taken += used;
    };
    for (;;) {
        const std::span<char> room = buffer.room();
        const std::size_t got = source.read(room.data(), room.size());
        buffer.filled(got);
        const bool end = got == 0;
        if (atStart) {
            const std::string_view start = buffer.held();
            if (start.size() < 3 && !end) continue;
            const std::size_t mark = byteOrderMarkLength(start);
            took(start.substr(0, mark));
            buffer.take(mark);
            taken += mark;
            atStart = false;
        }
        if (const std::string_view lines = buffer.lines(); !lines.empty()) parse(lines, false);
        if (end) {
            if (const std::string_view rest = buffer.held(); !wholeLinesOnly && !rest.empty()) {
                if constexpr (requires { sink.unendedLine(); }) sink.unendedLine();
                parse(rest, true);
            }
            return taken;
        }
    }
}

template <class Sink>
std::uint64_t scanCatchLog(LogSource& source, Sink& sink) {
    struct Counting {
        Sink& sink;
        std::uint64_t rows = 0;
        void row(const CatchLine& line, std::int32_t weight) {
            sink.row(line, weight);
            ++rows;
        }
        void badWeight(std::string_view name) { sink.badWeight(name); }
    } counting{sink};
    readCatchLines(source, counting, true, false, [](std::string_view) {});
    return counting.rows;
}

// The eight fields of one catch as a saved line spells them: the weight as
// the number prints ("0042" shows 42), as the store shows it.
using CatchFields = std::array<std::string_view, kFieldCount>;
CatchFields catchFields(const CatchStore& store, std::size_t row);

// Appends one catch as a log line: the eight fields joined by ":", no line
// end. Every catch written back as a line, shown or saved, goes through here.
void appendCatchLine(std::string& out, const CatchFields& fields);

// One catch as a log line, no line end.
std::string formatCatchLine(const CatchStore& store, std::size_t row);

// Where the selected catches go, in log order, each as its log line without
// a line end (see appendCatchLine).
class SelectedLines {
public:
    virtual void line(std::string_view text) = 0;
    // Several lines at once, each with its line end: a taker that keeps
    // them as they are takes them whole.
    virtual void lines(std::string_view block) {
        while (!block.empty()) {
            const std::size_t end = block.find('\n');
            line(block.substr(0, end));
            block.remove_prefix(end + 1);
        }
    }

protected:
    ~SelectedLines() = default;
};

// Saves selected lines as a log as they come: CR LF after every line,
// through SaveWriter (whole or nothing, the target's rights, owner and links
// kept). The file is begun at the first line, so an empty selection writes
// no file at all and leaves an existing one as it is, and takes the
// target's place only at finish(); one never finished leaves the target as
// it was. A save that cannot begin or write is kept, not thrown, so that
// what the log and the query report comes first: finish() throws its
// FileError.
class SelectionFile final : public SelectedLines {
public:
    explicit SelectionFile(std::filesystem::path path) : path_(std::move(path)) {}
    void line(std::string_view text) override;
    // Whole lines, each already ended by CR LF (not lines(), whose lines
    // end in LF alone and get their CR LF here).
    void endedLines(std::string_view text);
    void finish();
    // A write failed: finish() will throw, and nothing more is written.
    bool failed() const { return static_cast<bool>(failed_); }

private:
    void write(std::string_view text, std::string_view end);

    std::filesystem::path path_;
    std::optional<SaveWriter> writer_;
    std::exception_ptr failed_;
};

// Saves the store's rows as a log through SelectionFile. Throws FileError.
void saveSelection(const std::filesystem::path& path, const CatchStore& store, std::span<const std::uint32_t> rows);

}  // namespace kl

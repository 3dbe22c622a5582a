#pragma once

#include "catch_store.h"
#include "file_io.h"
#include "catch_tally.h"

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>

namespace kl {

// Parses a whole catch log (UTF-8, LF or CR LF, last line end optional) into
// the store, replacing what it held, and feeds every catch to the tally. A
// weight that does not convert throws ConversionError; the store then keeps
// every earlier row and the failing line's name, and the tally what earlier
// lines gave it. A line that is not valid UTF-8 reads as the empty text. A
// UTF-8 byte-order mark at the very start is no part of the first line.
void parseCatchLog(std::string bytes, CatchStore& store, CatchTally& tally);

// Reads and parses the log as it is read, so the lines are cut while their
// bytes are still in the processor's cache. By default only a regular file
// is accepted: the window must not wait on a FIFO nobody writes. Throws
// CannotOpenFile when the file cannot be opened or read, with store and
// tally left empty and as they were.
void loadCatchLog(const std::filesystem::path& path, CatchStore& store, CatchTally& tally,
                  LogSource::Accept accept = LogSource::Accept::RegularFiles);
void loadCatchLog(LogSource& source, CatchStore& store, CatchTally& tally);

// Reads the log in pieces of a few megabytes and hands every line to
// sink.row(line, weight) without keeping it (see parseCatchLines), for
// commands that only count: their memory does not grow with the log.
// Returns the number of rows.
template <class Sink>
std::uint64_t scanCatchLog(LogSource& source, Sink& sink);

// Counts and records every catch of the log without keeping its rows.
// Returns the number of rows.
std::uint64_t tallyCatchLog(LogSource& source, CatchTally& tally);

// One catch as a log line: the eight fields joined by ":", no line end.
// The reading side's piece size: large enough that a read costs nothing
// next to the parsing, small enough to stay in the processor's cache.
inline constexpr std::size_t kReadPiece = std::size_t{1} << 20;

// Where the first line starts: after a UTF-8 byte-order mark, when the log
// begins with one. Asked once three bytes are there, or at the end.
std::size_t byteOrderMarkLength(std::string_view start);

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
    std::string buffer(4 * kReadPiece, '\0');
    std::size_t held = 0;   // bytes in buffer
    std::size_t start = 0;  // where the unparsed bytes begin
    bool first = true;
    for (;;) {
        if (buffer.size() - held < kReadPiece) {
            // Room for the next piece: the partial line moves to the front,
            // and a line longer than the buffer makes it grow.
            held -= start;
            std::memmove(buffer.data(), buffer.data() + start, held);
            start = 0;
            if (buffer.size() - held < kReadPiece) buffer.resize(buffer.size() * 2);
        }
        const std::size_t got = source.read(buffer.data() + held, buffer.size() - held);
        held += got;
        if (first && (held >= 3 || got == 0)) {
            start = byteOrderMarkLength(std::string_view(buffer.data(), held));
            first = false;
        }
        if (first) continue;
        start += parseCatchLines(std::string_view(buffer.data() + start, held - start), got == 0, counting);
        if (got == 0) return counting.rows;
    }
}

std::string formatCatchLine(const CatchStore& store, std::size_t row);

// The given rows as a log: UTF-8, CR LF after every line.
std::string formatCatchLog(const CatchStore& store, std::span<const std::uint32_t> rows);

// Saves a selection as a log, through a temporary file beside the target. An
// empty selection writes no file at all and leaves an existing one as it is.
// Throws FileError.
void saveSelection(const std::filesystem::path& path, const CatchStore& store, std::span<const std::uint32_t> rows);

}  // namespace kl

#include "catch_log.h"

#include "errors.h"
#include "file_io.h"
#include "int_text.h"
#include "safe_save.h"
#include "text_codec.h"

#include <algorithm>
#include <cstring>

namespace kl {
namespace {

struct StoreSink {
    CatchStore& store;
    CatchTally* tally;
    void row(const CatchLine& line, std::int32_t weight) {
        store.appendLine(line, weight);
        if (tally) tally->add(line.field(0), weight, line.field(2), line.field(3), line.field(4), line.field(5), line.field(6),
                  line.field(7));
    }
    void badWeight(std::string_view name) { store.setPendingName(name); }
};

struct TallySink {
    CatchTally& tally;
    void row(const CatchLine& line, std::int32_t weight) {
        tally.add(line.field(0), weight, line.field(2), line.field(3), line.field(4), line.field(5), line.field(6),
                  line.field(7));
    }
    void badWeight(std::string_view) {}
};

// Reads the rest of source into the store's segments, parsing the lines of
// each piece as soon as it is in. A regular file gets one segment of its
// size (so no byte is copied twice); a stream, and the lines appended to a
// followed log, segments that grow by doubling. An append takes whole lines
// only: a last line without its line end is left for the next one.
// Returns the bytes taken.
std::uint64_t readIntoStore(LogSource& source, std::uint64_t remaining, CatchStore& store, StoreSink& sink,
                            bool atStart, bool append) {
    constexpr std::size_t kSegmentLimit = 0xFFFFFFFFu;
    const bool regular = source.isRegularFile();
    std::uint64_t taken = 0;
    std::size_t pending = 0;  // bytes at the end of the last segment not yet parsed: a partial line
    for (;;) {
        std::size_t got = 0;
        bool end = regular && remaining == 0;
        if (!end) {
            if (regular && !append && store.roomBytes() == 0) {
                const std::uint64_t wanted = std::min<std::uint64_t>(remaining + pending, kSegmentLimit);
                store.beginSegment(static_cast<std::size_t>(wanted), pending);
            } else if ((!regular || append) && store.roomBytes() < kReadPiece / 4) {
                std::uint64_t wanted = kReadPiece;
                if (regular) wanted = std::max<std::uint64_t>(std::min<std::uint64_t>(remaining, wanted), 1);
                store.reserveBytes(static_cast<std::size_t>(wanted), pending);
            }
            std::size_t want = std::min(store.roomBytes(), kReadPiece);
            if (regular) want = static_cast<std::size_t>(std::min<std::uint64_t>(want, remaining));
            got = source.read(store.room(), want);
            store.commitBytes(got);
            if (regular) remaining -= got;
            end = got == 0 || (regular && remaining == 0);
        }
        pending += got;
        taken += got;
        std::string_view fresh = store.tailBytes(store.tailSize() - pending);
        if (atStart) {
            if (fresh.size() < 3 && !end) continue;
            const std::size_t mark = byteOrderMarkLength(fresh);
            fresh.remove_prefix(mark);
            pending -= mark;
            atStart = false;
        }
        pending -= parseCatchLines(fresh, end && !append, sink);
        if (end) {
            store.dropBytes(pending);
            return taken - pending;
        }
    }
}

}  // namespace

std::size_t byteOrderMarkLength(std::string_view start) { return start.starts_with("\xEF\xBB\xBF") ? 3 : 0; }

void parseCatchLog(std::string bytes, CatchStore& store, CatchTally& tally) {
    store.clear();
    if (bytes.empty()) return;
    std::memcpy(store.beginSegment(bytes.size()), bytes.data(), bytes.size());
    store.commitBytes(bytes.size());
    StoreSink sink{store, &tally};
    std::string_view all = store.tailBytes(0);
    all.remove_prefix(byteOrderMarkLength(all));
    parseCatchLines(all, true, sink);
}

namespace {

std::uint64_t loadFrom(LogSource& source, CatchStore& store, CatchTally& tally) {
    store.clear();
    const CatchTally before = tally;
    StoreSink sink{store, &tally};
    try {
        return readIntoStore(source, source.size(), store, sink, true, false);
    } catch (const CannotOpenFile&) {
        store.clear();
        tally = before;
        throw;
    }
}

}  // namespace

void loadCatchLog(LogSource& source, CatchStore& store, CatchTally& tally) { loadFrom(source, store, tally); }

void loadCatchLog(LogSource& source, CatchStore& store, CatchTally* tally, LogBytes bytes) {
    std::shared_ptr<const char> mapped;
    if (bytes == LogBytes::MappedWhenPossible) mapped = source.map();
    if (!mapped) {
        CatchTally unused;
        loadFrom(source, store, tally ? *tally : unused);
        return;
    }
    store.clear();
    const std::string_view all(mapped.get(), static_cast<std::size_t>(source.size()));
    store.adoptMapping(std::move(mapped), all.size());
    StoreSink sink{store, tally};
    parseCatchLogInPieces(all, sink);
}

void loadCatchLog(const std::filesystem::path& path, CatchStore& store, CatchTally& tally, LogSource::Accept accept) {
    LogSource source = LogSource::open(path, accept);
    loadCatchLog(source, store, tally);
}

namespace {

void markFollowPoint(const CatchStore& store, FollowPoint& point) {
    point.head.assign(store.headBytes(kFollowCheck));
    const std::string_view last = store.tailBytes(0);
    point.tail.assign(last.substr(last.size() - std::min(last.size(), kFollowCheck)));
}

bool sameBytesAt(LogSource& source, std::uint64_t offset, const std::string& expected) {
    if (expected.empty()) return true;
    std::string actual(expected.size(), '\0');
    source.seek(offset);
    std::size_t held = 0;
    while (held < actual.size()) {
        const std::size_t got = source.read(actual.data() + held, actual.size() - held);
        if (got == 0) return false;
        held += got;
    }
    return actual == expected;
}

}  // namespace

FollowPoint loadCatchLogToFollow(const std::filesystem::path& path, CatchStore& store, CatchTally& tally) {
    LogSource source = LogSource::open(path, LogSource::Accept::RegularFiles);
    FollowPoint point;
    point.size = loadFrom(source, store, tally);
    const std::string_view last = store.tailBytes(0);
    point.endsInsideLine = !last.empty() && last.back() != '\n';
    markFollowPoint(store, point);
    return point;
}

AppendResult appendCatchLog(const std::filesystem::path& path, CatchStore& store, CatchTally& tally,
                            FollowPoint& point) {
    LogSource source = LogSource::open(path, LogSource::Accept::RegularFiles);
    const std::uint64_t size = source.size();
    if (size < point.size) return AppendResult::Rewritten;
    if (!sameBytesAt(source, 0, point.head) || !sameBytesAt(source, point.size - point.tail.size(), point.tail)) {
        return AppendResult::Rewritten;
    }
    if (size == point.size) return AppendResult::Unchanged;
    // The row of a line loaded without its end would change now that the
    // line goes on; only a whole load gives the rows it should have been.
    if (point.endsInsideLine) return AppendResult::Rewritten;

    source.seek(point.size);
    StoreSink sink{store, &tally};
    // A bad weight throws from here and following ends, so the point need not move.
    const std::uint64_t taken = readIntoStore(source, size - point.size, store, sink, point.size == 0, true);
    if (taken == 0) return AppendResult::Unchanged;
    point.size += taken;
    markFollowPoint(store, point);
    return AppendResult::Appended;
}

std::uint64_t tallyCatchLog(LogSource& source, CatchTally& tally) {
    TallySink sink{tally};
    return scanCatchLog(source, sink);
}

std::string formatCatchLine(const CatchStore& store, std::size_t row) {
    std::string line;
    for (int f = 0; f < kFieldCount; ++f) {
        if (f > 0) line += ':';
        line += store.field(row, static_cast<Field>(f));
    }
    return line;
}

std::string formatCatchLog(const CatchStore& store, std::span<const std::uint32_t> rows) {
    std::string text;
    for (auto row : rows) {
        text += formatCatchLine(store, row);
        text += "\r\n";
    }
    return text;
}

void saveSelection(const std::filesystem::path& path, const CatchStore& store, std::span<const std::uint32_t> rows) {
    if (rows.empty()) return;
    saveFile(path, formatCatchLog(store, rows));
}

}  // namespace kl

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

void tallyLine(CatchTally& tally, const CatchLine& line, std::int32_t weight) {
    tally.add(line.field(0), weight, line.field(2), line.field(3), line.field(4), line.field(5), line.field(6),
              line.field(7));
}

struct StoreSink {
    CatchStore& store;
    CatchTally& tally;
    void row(const CatchLine& line, std::int32_t weight) {
        store.appendLine(line, weight);
        tallyLine(tally, line, weight);
    }
    void badWeight(std::string_view name) { store.setPendingName(name); }
};

struct TallySink {
    CatchTally& tally;
    void row(const CatchLine& line, std::int32_t weight) { tallyLine(tally, line, weight); }
    void badWeight(std::string_view) {}
};

// Keeps the first and the last bytes taken from a followed log as they go by.
void keepCheckBytes(FollowPoint& point, std::string_view bytes) {
    if (point.head.size() < kFollowCheck) point.head.append(bytes.substr(0, kFollowCheck - point.head.size()));
    if (bytes.size() >= kFollowCheck) {
        point.tail.assign(bytes.substr(bytes.size() - kFollowCheck));
    } else {
        point.tail.append(bytes);
        if (point.tail.size() > kFollowCheck) point.tail.erase(0, point.tail.size() - kFollowCheck);
    }
}

}  // namespace

std::size_t byteOrderMarkLength(std::string_view start) { return start.starts_with("\xEF\xBB\xBF") ? 3 : 0; }

void parseCatchLog(std::string bytes, CatchStore& store, CatchTally& tally) {
    store.clear();
    StoreSink sink{store, tally};
    parseCatchLogInPieces(bytes, sink);
}

namespace {

std::uint64_t loadFrom(LogSource& source, CatchStore& store, CatchTally& tally, FollowPoint* point) {
    store.clear();
    const CatchTally before = tally;
    StoreSink sink{store, tally};
    try {
        return readCatchLines(source, source.size(), sink, true, false, [point](std::string_view bytes) {
            if (point) keepCheckBytes(*point, bytes);
        });
    } catch (const CannotOpenFile&) {
        store.clear();
        tally = before;
        throw;
    }
}

}  // namespace

void loadCatchLog(LogSource& source, CatchStore& store, CatchTally& tally) { loadFrom(source, store, tally, nullptr); }

void loadCatchLog(const std::filesystem::path& path, CatchStore& store, CatchTally& tally, LogSource::Accept accept) {
    LogSource source = LogSource::open(path, accept);
    loadCatchLog(source, store, tally);
}

namespace {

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
    point.size = loadFrom(source, store, tally, &point);
    point.endsInsideLine = !point.tail.empty() && point.tail.back() != '\n';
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
    StoreSink sink{store, tally};
    // A bad weight throws from here and following ends, so the point need not move.
    FollowPoint next = point;
    const std::uint64_t taken = readCatchLines(source, size - point.size, sink, point.size == 0, true,
                                               [&next](std::string_view bytes) { keepCheckBytes(next, bytes); });
    if (taken == 0) return AppendResult::Unchanged;
    next.size += taken;
    point = std::move(next);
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

// Every way a log reaches the store must give the fields a plain reading of
// the format gives: the whole buffer at once, a stream handed over in pieces
// of any size, a file scanned by the counting commands, and a followed file
// that grows by an append.
// The reading below is the slow and obvious one: split at LF, drop one CR
// before it, cut at the first seven colons.
//
// The last bytes of an input choose the way in, the piece sizes, where the
// followed file is cut in two and, now and then, a run of one byte that makes
// a line longer than any piece the reader uses; the rest is the log.

#include "catch_log.h"
#include "../log_text.h"
#include "catch_store.h"
#include "catch_tally.h"
#include "errors.h"
#include "file_io.h"
#include "reference_lists.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using kl::Field;

void check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}

// ---- The plain reading ---------------------------------------------------------------

bool wellFormedUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length;
        std::uint32_t code;
        std::uint32_t least;
        if ((lead & 0xE0) == 0xC0) {
            length = 2, code = lead & 0x1Fu, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, code = lead & 0x0Fu, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, code = lead & 0x07u, least = 0x10000;
        } else {
            return false;
        }
        if (text.size() - i < length) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3Fu);
        }
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

// Blanks, a sign, at least one digit and nothing else, inside 32 bits.
std::optional<std::int32_t> wholeNumber(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty()) return std::nullopt;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    while (text.size() > 1 && text.front() == '0') text.remove_prefix(1);
    if (text.size() > 10) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) value = value * 10 + (c - '0');
    if (negative) value = -value;
    if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

struct Expected {
    std::vector<CatchRow> rows;  // the weight as its plain decimal text
    std::vector<std::int32_t> weights;
    std::optional<std::string> stoppedAt;  // the name of the line that stopped the load
};

// A log as the format reads it; with lastLineToo a last line without its LF
// counts (keeping a CR it ends in, which is no line end there).
Expected readPlainly(std::string_view log, bool lastLineToo) {
    Expected expected;
    if (log.substr(0, 3) == "\xEF\xBB\xBF") log.remove_prefix(3);
    std::size_t start = 0;
    while (start < log.size()) {
        const std::size_t lf = log.find('\n', start);
        std::string_view line;
        if (lf == std::string_view::npos) {
            if (!lastLineToo) break;
            line = log.substr(start);
            start = log.size();
        } else {
            line = log.substr(start, lf - start);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            start = lf + 1;
        }
        if (!wellFormedUtf8(line)) {
            expected.stoppedAt = "";
            break;
        }
        CatchRow row;
        for (int f = 0; f < 7; ++f) {
            const std::size_t colon = line.find(':');
            if (colon == std::string_view::npos) continue;  // empty, and nothing is cut
            row[static_cast<std::size_t>(f)] = std::string(line.substr(0, colon));
            line.remove_prefix(colon + 1);
        }
        row[7] = std::string(line);
        const auto weight = wholeNumber(row[1]);
        if (!weight) {
            expected.stoppedAt = row[0];
            break;
        }
        row[1] = std::to_string(*weight);
        expected.rows.push_back(std::move(row));
        expected.weights.push_back(*weight);
    }
    return expected;
}

// ---- Comparing -----------------------------------------------------------------------

void checkStore(const kl::CatchStore& store, const kl::CatchTally& tally, const Expected& expected, bool stopped,
                const char* path) {
    if (store.rowCount() != expected.rows.size() || stopped != expected.stoppedAt.has_value()) {
        std::fprintf(stderr, "%s: %zu rows%s, the plain reading %zu%s\n", path, store.rowCount(),
                     stopped ? " (stopped)" : "", expected.rows.size(), expected.stoppedAt ? " (stopped)" : "");
        check(false, "the same rows, stopped alike");
    }
    std::vector<std::int64_t> counts(kl::kSpeciesCount, 0);
    for (std::size_t row = 0; row < store.rowCount(); ++row) {
        for (int f = 0; f < kl::kFieldCount; ++f) {
            if (store.field(row, static_cast<Field>(f)) != expected.rows[row][static_cast<std::size_t>(f)]) {
                std::fprintf(stderr, "%s: row %zu, field %d differs\n", path, row, f);
                check(false, "the same fields");
            }
        }
        check(store.weight(row) == expected.weights[row], "the same weight");
        check(storedRow(store, row) == expected.rows[row], "the same row read whole");
        const int species = kl::speciesIndex(expected.rows[row][0]);
        if (species >= 0) ++counts[static_cast<std::size_t>(species)];
    }
    check(std::equal(counts.begin(), counts.end(), tally.counts().begin()), "the tally counts every row");
    if (expected.stoppedAt) {
        check(store.columnSize(Field::FishName) == store.rowCount() + 1, "a stopped load keeps the failing name");
        check(store.field(store.rowCount(), Field::FishName) == *expected.stoppedAt, "the failing line's name");
    } else {
        check(store.columnSize(Field::FishName) == store.rowCount(), "no name beyond the rows");
    }
}

// Keeps what a scan hands over, as the commands that keep no rows see it.
struct RowsSink {
    Expected seen;
    void row(const kl::CatchLine& line, std::int32_t weight) {
        CatchRow row;
        for (int f = 0; f < kl::kFieldCount; ++f) row[static_cast<std::size_t>(f)] = std::string(line.field(f));
        row[1] = std::to_string(weight);
        seen.rows.push_back(std::move(row));
        seen.weights.push_back(weight);
    }
    void badWeight(std::string_view name) { seen.stoppedAt = std::string(name); }
};

// ---- The ways in ---------------------------------------------------------------------

// A folder of this run's own for the files the reader opens, gone at exit.
struct ScratchFolder {
    std::filesystem::path folder;
    std::filesystem::path file;
    ScratchFolder() {
        std::random_device random;
        folder = std::filesystem::temp_directory_path() / ("fuzz-log-fields-" + std::to_string(random()));
        std::filesystem::create_directories(folder);
        file = folder / "Fishlog.txt";
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

const std::filesystem::path& scratchFile() {
    static const ScratchFolder scratch;
    return scratch.file;
}

void writeFile(std::string_view bytes, bool append) {
    std::ofstream out(scratchFile(), std::ios::binary | (append ? std::ios::app : std::ios::trunc));
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    check(static_cast<bool>(out.flush()), "the scratch file is written");
}

void wholeBuffer(const std::string& log) {
    kl::CatchStore store;
    kl::CatchTally tally;
    bool stopped = false;
    try {
        loadLogText(log, store, tally);
    } catch (const kl::ConversionError&) {
        stopped = true;
    }
    checkStore(store, tally, readPlainly(log, true), stopped, "whole buffer");
}

void inPieces(const std::string& log, const std::vector<std::size_t>& pieces) {
    std::size_t at = 0;
    std::size_t next = 0;
    kl::LogSource source = kl::LogSource::fromReader([&](char* into, std::size_t max) {
        const std::size_t n = std::min({pieces[next++ % pieces.size()], max, log.size() - at});
        std::copy_n(log.data() + at, n, into);
        at += n;
        return n;
    });
    kl::CatchStore store;
    kl::CatchTally tally;
    bool stopped = false;
    try {
        kl::loadCatchLog(source, store, tally);
    } catch (const kl::ConversionError&) {
        stopped = true;
    }
    checkStore(store, tally, readPlainly(log, true), stopped, "in pieces");
}

void scanned(const std::string& log) {
    writeFile(log, false);
    kl::LogSource source = kl::LogSource::open(scratchFile(), kl::LogSource::Accept::RegularFiles);
    RowsSink sink;
    std::uint64_t rows = 0;
    bool stopped = false;
    try {
        rows = kl::scanCatchLog(source, sink);
    } catch (const kl::ConversionError&) {
        stopped = true;
    }
    const Expected expected = readPlainly(log, true);
    check(stopped == expected.stoppedAt.has_value() && sink.seen.stoppedAt == expected.stoppedAt,
          "a scan stops where the plain reading does");
    check(sink.seen.rows == expected.rows && sink.seen.weights == expected.weights, "a scan sees the same rows");
    if (!stopped) check(rows == expected.rows.size(), "a scan counts its rows");
}

// A first load of part of the file, as the window follows it. Whether a last
// line without its end is loaded or waited for is the follower's choice; the
// rows must be those of the bytes it says it took. False when it stopped.
bool checkFollowLoad(std::string_view file, const kl::CatchStore& store, const kl::CatchTally& tally,
                     const kl::FollowPoint* point) {
    if (!point) {
        // Stopped: at a whole line, or at the last one if it reads that too.
        const Expected wholeLines = readPlainly(file, false);
        const Expected all = readPlainly(file, true);
        checkStore(store, tally, wholeLines.stoppedAt ? wholeLines : all, true, "follow, first load");
        return false;
    }
    check(point->size <= file.size(), "a follow point inside the file");
    const bool everything = point->size == file.size();
    checkStore(store, tally, readPlainly(file.substr(0, point->size), everything), false, "follow, first load");
    return true;
}

void followed(const std::string& log, std::size_t split) {
    const std::string_view all = log;
    writeFile(all.substr(0, split), false);
    kl::CatchStore store;
    kl::CatchTally tally;
    kl::FollowPoint point;
    try {
        point = kl::loadCatchLogToFollow(scratchFile(), store, tally);
    } catch (const kl::ConversionError&) {
        checkFollowLoad(all.substr(0, split), store, tally, nullptr);
        return;  // the window stops following
    }
    if (!checkFollowLoad(all.substr(0, split), store, tally, &point)) return;

    writeFile(all.substr(split), true);
    kl::AppendResult result;
    try {
        result = kl::appendCatchLog(scratchFile(), store, tally, point);
    } catch (const kl::ConversionError&) {
        checkStore(store, tally, readPlainly(all, false), true, "follow, append");
        return;
    }
    if (result == kl::AppendResult::Rewritten) {
        // Loaded again as a whole, as the window does.
        kl::CatchStore again;
        kl::CatchTally againTally;
        try {
            point = kl::loadCatchLogToFollow(scratchFile(), again, againTally);
        } catch (const kl::ConversionError&) {
            checkFollowLoad(all, again, againTally, nullptr);
            return;
        }
        checkFollowLoad(all, again, againTally, &point);
        return;
    }
    // Whole lines only: a last line without its end waits for it, unless the
    // first load took it as it stood and nothing has ended it since.
    const Expected expected =
        readPlainly(all.substr(0, point.size), point.size == all.size() || point.endsInsideLine);
    checkStore(store, tally, expected, false, "follow, append");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size > (std::size_t{1} << 16)) return 0;
    FuzzedDataProvider data(bytes, size);
    const int way = data.ConsumeIntegralInRange<int>(0, 2);
    const bool longRun = data.ConsumeIntegralInRange<int>(0, 31) == 0;
    std::size_t runLength = 0, runAt = 0;
    char runByte = 'x';
    if (longRun) {
        // Past the reader's piece of a megabyte, and past its first buffer.
        runLength = data.ConsumeIntegralInRange<std::size_t>(1, std::size_t{4} << 20);
        runAt = data.ConsumeIntegral<std::uint16_t>();
        runByte = data.ConsumeIntegral<char>();
    }
    std::vector<std::size_t> pieces(data.ConsumeIntegralInRange<std::size_t>(1, 8));
    // A long line read in small pieces would only measure the reader's speed.
    const std::size_t smallest = longRun ? std::size_t{1} << 18 : 1;
    for (std::size_t& piece : pieces) piece = data.ConsumeIntegralInRange<std::size_t>(smallest, smallest + 700);
    const auto splitAt = data.ConsumeIntegral<std::uint32_t>();
    std::string log = data.ConsumeRemainingBytesAsString();
    if (longRun) log.insert(runAt % (log.size() + 1), runLength, runByte);

    // The whole buffer is cheap; each other way sets up megabytes of buffers
    // (dear under the sanitizer), so an input takes one of them.
    wholeBuffer(log);
    switch (way) {
        case 0:
            inPieces(log, pieces);
            break;
        case 1:
            scanned(log);
            break;
        default:
            followed(log, splitAt % (log.size() + 1));
            break;
    }
    return 0;
}

// The window's load of a log read in pieces on several threads, each piece
// into a store of its own joined in log order, must leave what a load in
// order leaves: every row as it reads back, is written and compares, the
// counts and records, the first error with the rows before it, the point
// following goes on from, and what following then adds.

#include "catch_log.h"
#include "errors.h"
#include "piece_logs.h"
#include "reference_lists.h"
#include "../temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

using namespace kl;
using namespace kl::test;

namespace {

struct Loaded {
    // Each row: its fields, its weight, its keys (the day by the text it
    // stands for) and its written line.
    std::vector<std::string> rows;
    std::vector<std::string> names;  // the name column, one longer after a bad weight
    std::array<std::int64_t, kSpeciesCount> counts{};
    SpeciesRecordTable records{};
    std::string error;
    // The follow point.
    std::uint64_t size = 0;
    bool endsInsideLine = false;
    std::uint64_t unendedBytes = 0;
    ByteCheck taken;
    std::optional<std::array<std::int64_t, kSpeciesCount>> countsBeforeUnended;
    std::optional<SpeciesRecordTable> recordsBeforeUnended;
    std::uint64_t lastReport = 0;

    bool operator==(const Loaded&) const = default;
};

[[maybe_unused]] void PrintTo(const Loaded& loaded, std::ostream* out) {
    *out << loaded.rows.size() << " rows, error '" << loaded.error << "', size " << loaded.size << ", inside line "
         << loaded.endsInsideLine << ", unended " << loaded.unendedBytes << ", last report " << loaded.lastReport;
    for (std::size_t r = 0; r < std::min<std::size_t>(loaded.rows.size(), 40); ++r) *out << "\n  " << loaded.rows[r];
}

std::string rowText(const CatchStore& store, std::size_t row) {
    std::string text;
    for (int f = 0; f < kFieldCount; ++f) text += std::string(store.field(row, static_cast<Field>(f))) + "|";
    const CatchStore::RowKeys& keys = store.keys(row);
    text += std::to_string(store.weight(row)) + "|" + std::to_string(keys.species) + "," + std::to_string(keys.bait) +
            "," + std::to_string(keys.base) + "," + std::to_string(keys.location) + "," + std::to_string(keys.hour) +
            "," + std::to_string(keys.heldWeight()) + "," + std::to_string(keys.depth) + "|";
    // How a row's date is numbered is the store's own affair; what the
    // number stands for is not.
    const std::string_view date = store.field(row, Field::Date);
    if (keys.day != CatchStore::kNoDay) {
        EXPECT_EQ(store.dayText(keys.day), date) << "row " << row;
    }
    std::string written;
    text += store.appendWrittenLine(written, row) ? written : "(not written)";
    return text;
}

Loaded outcome(const CatchStore& store, const CatchTally& tally, const FollowPoint& point, std::string error) {
    Loaded out;
    for (std::size_t r = 0; r < store.rowCount(); ++r) out.rows.push_back(rowText(store, r));
    for (std::size_t r = 0; r < store.columnSize(Field::FishName); ++r) {
        out.names.emplace_back(store.field(r, Field::FishName));
    }
    out.counts = tally.counts();
    out.records = tally.records();
    out.error = std::move(error);
    out.size = point.size;
    out.endsInsideLine = point.endsInsideLine;
    out.unendedBytes = point.unendedBytes;
    out.taken = point.taken;
    if (point.tallyBeforeUnended) {
        out.countsBeforeUnended = point.tallyBeforeUnended->counts();
        out.recordsBeforeUnended = point.tallyBeforeUnended->records();
    }
    return out;
}

// Loads file, then, when more is given and the load reached its end,
// appends it and follows: what the store holds after each.
struct LoadThenFollow {
    Loaded loaded;
    std::optional<Loaded> followed;
    bool operator==(const LoadThenFollow&) const = default;
};

[[maybe_unused]] void PrintTo(const LoadThenFollow& run, std::ostream* out) {
    PrintTo(run.loaded, out);
    if (run.followed) {
        *out << "\nthen followed: ";
        PrintTo(*run.followed, out);
    }
}

LoadThenFollow loadAndFollow(const std::filesystem::path& file, const std::string& bytes, const std::string& more,
                             UnendedLine lastLine, const PieceOptions& options) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    CatchStore store;
    CatchTally tally;
    FollowPoint point;
    std::uint64_t lastReport = 0;
    const std::string error = errorOf([&] {
        point = loadCatchLogToFollow(
            file, store, tally, lastLine,
            [&](std::uint64_t taken, std::uint64_t) {
                EXPECT_GE(taken, lastReport);
                lastReport = taken;
                return true;
            },
            options);
    });
    LoadThenFollow run;
    run.loaded = outcome(store, tally, point, error);
    // Pieces after a bad line may have been read, and told, before it was
    // met; a load that reaches its end tells every byte it took.
    EXPECT_LE(lastReport, bytes.size());
    if (error.empty()) run.loaded.lastReport = lastReport;
    if (!error.empty() || more.empty()) return run;
    std::ofstream(file, std::ios::binary | std::ios::app) << more;
    std::string followError;
    try {
        appendCatchLog(file, store, tally, point);
    } catch (const Error& e) {
        followError = e.message();
    }
    run.followed = outcome(store, tally, point, followError);
    return run;
}

// Lines a game would write: the names of the lists, repeating, over days
// that repeat, so that pieces share names and days and each part of the
// store numbers them its own way.
std::string gameLines(std::mt19937& random, std::size_t lines, std::size_t days) {
    const auto& species = speciesList();
    const auto& baits = baitList();
    std::string log;
    for (std::size_t i = 0; i < lines; ++i) {
        const std::size_t day = random() % days;
        log += std::string(species[random() % species.size()]) + ":" + std::to_string(random() % 5000) + ":" +
               std::string(baits[random() % baits.size()]) + ":Озеро Лесное:Турбаза «Заря»:" +
               std::to_string(10 + day % 18) + "." + std::to_string(10 + day / 18 % 2) + "." +
               std::to_string(2000 + day / 36) + ":" + std::to_string(random() % 24) + "-" +
               std::to_string(random() % 60) + ":" + std::to_string(random() % 900) + "\r\n";
    }
    return log;
}

// Under the sanitizers, whose every load of a log in pieces costs
// milliseconds, each size is cut for one of the thread counts in turn;
// otherwise for each of them. Under Wine a thread and a read at an offset
// cost a great deal more still: the cuts are the same rules everywhere, so
// a sample of them shows that Windows' reads and threads keep them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kEverySizeOnEveryCount = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kEverySizeOnEveryCount = false;
#else
constexpr bool kEverySizeOnEveryCount = true;
#endif
#elif defined(_WIN32)
constexpr bool kEverySizeOnEveryCount = false;
#else
constexpr bool kEverySizeOnEveryCount = true;
#endif
#ifdef _WIN32
constexpr std::uint64_t kEverySmallPiece = 8, kCutsOfALongLog = 12;
#else
constexpr std::uint64_t kEverySmallPiece = 32, kCutsOfALongLog = 50;
#endif

const std::string kMore = "Щука:1200:Живец:Волга:Турбаза:01.02.2020:05-30:120\r\nОкунь:3:b\r\n";

}  // namespace

TEST(LoadInPieces, EveryCutLoadsWhatALoadInOrderLoads) {
    TempFolder folder;
    const auto file = folder / "Fishlog.txt";
    std::mt19937 random(11);
    std::vector<Log> logs(std::begin(kLogs), std::end(kLogs));
    logs.push_back({"game-like lines, names and days shared by the pieces", gameLines(random, 60, 7)});
    logs.push_back({"the same, its last line unended", gameLines(random, 40, 5) + "Щука:77:Живец:Волга"});
    for (const Log& log : logs) {
        SCOPED_TRACE(log.what);
        for (const UnendedLine lastLine : {UnendedLine::Load, UnendedLine::Wait}) {
            SCOPED_TRACE(lastLine == UnendedLine::Load ? "unended line loaded" : "unended line left");
            const LoadThenFollow expected = loadAndFollow(file, log.bytes, kMore, lastLine, {1, 0});
            constexpr unsigned kThreads[] = {2, 3, 8};
            for (std::size_t t = 0; t < std::size(kThreads); ++t) {
                const unsigned threads = kThreads[t];
                // Every small piece, then sizes a step apart that cut a
                // long log at many places too.
                const std::uint64_t step = std::max<std::uint64_t>(7, log.bytes.size() / kCutsOfALongLog);
                for (std::uint64_t piece = 1; piece <= log.bytes.size() + 1; ++piece) {
                    if (piece >= kEverySmallPiece && piece % step != 0 && piece != log.bytes.size()) continue;
                    if (!kEverySizeOnEveryCount && piece % std::size(kThreads) != t) continue;
                    SCOPED_TRACE("threads " + std::to_string(threads) + ", pieces of " + std::to_string(piece));
                    EXPECT_EQ(loadAndFollow(file, log.bytes, kMore, lastLine, {threads, piece}), expected);
                    // A line longer than a piece may hold: read again in order.
                    if (piece < 8) {
                        EXPECT_EQ(loadAndFollow(file, log.bytes, kMore, lastLine, {threads, piece, kLongestLine, 12}),
                                  expected);
                    }
                }
            }
        }
    }
}

TEST(LoadInPieces, GivenUpDictionariesJoinAsTheyRead) {
    // Names that repeat, then names that never do: each part gives up its
    // own dictionaries, at rows of its own, and a load in order at others.
    TempFolder folder;
    const auto file = folder / "Fishlog.txt";
    std::mt19937 random(5);
    std::string log = gameLines(random, 12000, 30);
    for (int i = 0; i < 12000; ++i) {
        log += "Вид " + std::to_string(i) + ":" + std::to_string(i % 77) + ":наживка " + std::to_string(i) +
               ":база " + std::to_string(i) + ":место " + std::to_string(i) + ":" + std::to_string(i) +
               ".07.2021:10-" + std::to_string(i % 60) + ":" + std::to_string(i % 300) + "\n";
    }
    const LoadThenFollow expected = loadAndFollow(file, log, kMore, UnendedLine::Load, {1, 0});
    ASSERT_EQ(expected.loaded.rows.size(), 24000u);
    for (const unsigned threads : {2u, 3u, 8u}) {
        for (const std::uint64_t piece : {std::uint64_t{100003}, log.size() / threads + 1}) {
            SCOPED_TRACE("threads " + std::to_string(threads) + ", pieces of " + std::to_string(piece));
            EXPECT_EQ(loadAndFollow(file, log, kMore, UnendedLine::Load, {threads, piece}), expected);
        }
    }
}

TEST(LoadInPieces, CancelStopsEveryPieceAndLeavesNothing) {
    TempFolder folder;
    const auto file = folder / "Fishlog.txt";
    std::mt19937 random(3);
    const std::string log = gameLines(random, 60000, 40);
    std::ofstream(file, std::ios::binary) << log;
    CatchStore store;
    CatchTally tally;
    tally.add("Щука", 5, "", "", "", "", "", "");
    const CatchTally before = tally;
    // Stopped at the first report, the second, and the last, which tells
    // the whole file: nothing of the log stays, nothing is told after.
    const auto stopAtFirst = [](std::size_t told, std::uint64_t) { return told == 0; };
    const auto stopAtSecond = [](std::size_t told, std::uint64_t) { return told == 1; };
    const auto stopAtEnd = [&log](std::size_t, std::uint64_t taken) { return taken == log.size(); };
    for (const std::function<bool(std::size_t, std::uint64_t)>& stopHere :
         std::vector<std::function<bool(std::size_t, std::uint64_t)>>{stopAtFirst, stopAtSecond, stopAtEnd}) {
        tally = before;
        std::size_t told = 0;
        bool stopped = false;
        EXPECT_THROW(loadCatchLogToFollow(
                         file, store, tally, UnendedLine::Load,
                         [&](std::uint64_t taken, std::uint64_t size) {
                             EXPECT_EQ(size, log.size());
                             EXPECT_FALSE(stopped) << "told after it was stopped";
                             stopped = stopHere(told++, taken);
                             return !stopped;
                         },
                         {4, 64 << 10}),
                     LoadCancelled);
        EXPECT_TRUE(stopped);
        EXPECT_TRUE(store.empty());
        EXPECT_EQ(tally.counts(), before.counts());
    }
}

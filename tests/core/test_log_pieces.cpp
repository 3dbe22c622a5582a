// A log read in pieces on several threads must give what one read in order
// gives: the same rows in the same order, the same first error with the same
// rows before it, the same records where weights tie. Small pieces make a
// small log cut at every byte, so every line, line end and error falls on a
// piece's edge somewhere.

#include "catch_log.h"
#include "errors.h"
#include "file_io.h"
#include "log_pieces.h"
#include "piece_logs.h"
#include "reference_lists.h"
#include "../temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

using namespace kl;
using namespace kl::test;

namespace {

// Every row as its fields joined, and the name a bad weight left.
struct Rows {
    std::vector<std::string> lines;
    std::string pendingName;
    void row(const CatchLine& line, std::int32_t weight) {
        std::string text = std::to_string(weight);
        for (int f = 0; f <= kCutCount; ++f) text += "|" + std::string(line.field(f));
        lines.push_back(std::move(text));
    }
    void badWeight(std::string_view name) { pendingName = "bad weight after " + std::string(name); }
};

struct Read {
    std::vector<std::string> lines;
    std::string pendingName;
    std::string error;  // the error's kind and message, empty when the whole log was read
    bool operator==(const Read&) const = default;
};

[[maybe_unused]] void PrintTo(const Read& read, std::ostream* out) {
    *out << read.lines.size() << " rows";
    for (const std::string& line : read.lines) *out << "\n  " << line;
    *out << "\n  pending: " << read.pendingName << "\n  error: " << read.error;
}

// The reference: the reader in order, from a stream in pieces of 7 bytes.
Read readInOrder(const std::string& log, std::size_t longestLine) {
    std::size_t at = 0;
    LogSource source = LogSource::fromReader([&](char* into, std::size_t max) {
        const std::size_t n = std::min({max, std::size_t{7}, log.size() - at});
        std::copy_n(log.data() + at, n, into);
        at += n;
        return n;
    });
    Rows rows;
    Read read;
    read.error = errorOf([&] { readCatchLines(source, rows, true, false, [](std::string_view) {}, longestLine); });
    read.lines = rows.lines;
    read.pendingName = rows.pendingName;
    return read;
}

Read readInPieces(const std::filesystem::path& file, const PieceOptions& options) {
    LogSource source = LogSource::open(file, LogSource::Accept::RegularFiles);
    Read read;
    read.error = errorOf([&] {
        scanCatchLogInPieces(
            source, [] { return Rows{}; },
            [&](const Rows& piece) {
                read.lines.insert(read.lines.end(), piece.lines.begin(), piece.lines.end());
                if (!piece.pendingName.empty()) read.pendingName = piece.pendingName;
            },
            options);
    });
    return read;
}

}  // namespace

TEST(LogPieces, EveryCutGivesWhatTheReadInOrderGives) {
    TempFolder folder;
    for (const Log& log : kLogs) {
        SCOPED_TRACE(log.what);
        const auto file = folder / "Fishlog.txt";
        std::ofstream(file, std::ios::binary) << log.bytes;
        const Read expected = readInOrder(log.bytes, log.longestLine);
        for (const unsigned threads : {1u, 2u, 3u, 8u}) {
            for (std::uint64_t piece = 1; piece <= log.bytes.size() + 1; ++piece) {
                SCOPED_TRACE("threads " + std::to_string(threads) + ", pieces of " + std::to_string(piece));
                EXPECT_EQ(readInPieces(file, {threads, piece, log.longestLine}), expected);
                // A line longer than a piece may hold, bound or no bound,
                // has the log read again in order, with the same result;
                // every small piece and then every seventh size show it.
                if (piece < 64 || piece % 7 == 0) {
                    EXPECT_EQ(readInPieces(file, {threads, piece, log.longestLine, 12}), expected);
                }
            }
        }
    }
}

TEST(LogPieces, CasesHoldWhatTheyAreNamedFor) {
    // The table's errors are the ones it means: a fault in the reference
    // would otherwise hide behind both reads agreeing.
    EXPECT_EQ(readInOrder("Щука:700:a\nЁрш:12 :c\nОкунь:x:e\n", kLongestLine).error,
              "conversion: '12 ' is not a valid integer value");
    const Read tooLong = readInOrder("Щука:700:a\n" + kTooLong + "\nЁрш:x:c\n", 40);
    EXPECT_TRUE(tooLong.error.starts_with("too long: ")) << tooLong.error;
    EXPECT_EQ(tooLong.lines.size(), 1u);
    EXPECT_EQ(readInOrder(kBom + "Щука:700:a\n", kLongestLine).lines, std::vector<std::string>{"700|Щука|700||||||a"});
}

TEST(LogPieces, TallyMergesPiecesInLogOrder) {
    TempFolder folder;
    const auto file = folder / "Fishlog.txt";
    std::string log;
    for (int i = 0; i < 300; ++i) {
        log += "Щука:" + std::to_string(i % 7 == 3 ? 900 : i % 50) + ":наживка " + std::to_string(i) + ":b:c:d:e:f\r\n";
        log += "Окунь:" + std::to_string(i % 13) + ":x\n";
    }
    std::ofstream(file, std::ios::binary) << log;
    const auto tallyOf = [&](const PieceOptions& options) {
        LogSource source = LogSource::open(file, LogSource::Accept::RegularFiles);
        CatchTally tally;
        const std::uint64_t rows = tallyCatchLog(source, tally, options);
        return std::pair(rows, tally);
    };
    const auto [rows, inOrder] = tallyOf({1, 0, kLongestLine});
    ASSERT_EQ(rows, 600u);
    const int pike = speciesIndex("Щука");
    ASSERT_GE(pike, 0);
    EXPECT_EQ(inOrder.records()[static_cast<std::size_t>(pike)].bait, "наживка 3");
    for (const unsigned threads : {2u, 3u, 8u}) {
        for (const std::uint64_t piece : {17u, 100u, 4096u}) {
            SCOPED_TRACE("threads " + std::to_string(threads) + ", pieces of " + std::to_string(piece));
            const auto [piecesRows, inPieces] = tallyOf({threads, piece, kLongestLine});
            EXPECT_EQ(piecesRows, rows);
            EXPECT_EQ(inPieces.counts(), inOrder.counts());
            EXPECT_EQ(inPieces.records(), inOrder.records());
        }
    }
}

TEST(LogPieces, AFileThatChangedSinceItWasOpenedIsReadAsItNowIs) {
    // A growing log is read to its end, past the size it gave at opening;
    // one cut short, to where it now ends.
    TempFolder folder;
    const auto file = folder / "Fishlog.txt";
    const std::string start = "Щука:700:a\nОкунь:3:b\nЁрш:9:c\nЩука:8:d\n";
    const std::string more = "Окунь:4:e\nЩука:9:конец";
    for (const bool grows : {true, false}) {
        SCOPED_TRACE(grows ? "grown" : "cut short");
        std::ofstream(file, std::ios::binary) << (grows ? start : start + more);
        LogSource source = LogSource::open(file, LogSource::Accept::RegularFiles);
        if (grows) {
            std::ofstream(file, std::ios::binary | std::ios::app) << more;
        } else {
            std::filesystem::resize_file(file, start.size() - 2);
        }
        const std::string now = grows ? start + more : start.substr(0, start.size() - 2);
        std::vector<std::string> lines;
        scanCatchLogInPieces(
            source, [] { return Rows{}; },
            [&](const Rows& piece) { lines.insert(lines.end(), piece.lines.begin(), piece.lines.end()); },
            {3, 5, kLongestLine});
        EXPECT_EQ(lines, readInOrder(now, kLongestLine).lines);
    }
}

TEST(LogPieces, ThreadsComeFromTheProcessorsOrTheEnvironment) {
    const unsigned threads = readingThreads();
    EXPECT_GE(threads, 1u);
    EXPECT_LE(threads, 256u);
    // A file too small to share is read in one piece, on the caller's thread.
    EXPECT_EQ(pieces_detail::plan(kLeastPiece, {8, 0, kLongestLine}).count, 1u);
    EXPECT_EQ(pieces_detail::plan(8 * kLeastPiece, {8, 0, kLongestLine}).count, 8u);
    EXPECT_EQ(pieces_detail::plan(8 * kLeastPiece, {1, 0, kLongestLine}).count, 1u);
    EXPECT_EQ(pieces_detail::plan(0, {8, 0, kLongestLine}).count, 1u);
}

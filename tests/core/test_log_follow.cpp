/*
 * Checks that a catch log followed while it grows ends in the same state as one loaded whole. The
 * first tests drive appendCatchLog directly: bytes arrive in pieces, what it does not take is
 * carried over to the next call, and the result is held against a fresh parse. The next ones put a
 * real file behind LogFollow and look at the change it reports and the lines it hands out. The
 * last test joins both: grown lines are appended, and any other change to the file brings a full
 * load and a new follower.
 */
#include "../temp_folder.h"

#include "catch_append.h"
#include "catch_log.h"
#include "errors.h"
#include "file_io.h"
#include "log_follow.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <vector>

using namespace kl;

namespace {

// The state that a load or a series of appends leaves. After an error the store and the tally
// still hold what was taken before the bad line, so they are compared as well.
struct Loaded {
    CatchStore store;
    CatchTally tally;
    std::string error;  // empty when the whole log loaded
};

// Everything is emptied first because one Loaded may be filled several times. A ConversionError is
// kept as its message, so that a load that stopped can be compared like one that went through.
void load(const std::string& bytes, Loaded& into) {
    into.store.clear();
    into.tally.reset();
    into.error.clear();
    try {
        parseCatchLog(bytes, into.store, into.tally);
    } catch (const ConversionError& e) {
        into.error = e.what();
    }
}

// What a fresh load of bytes and the state built by appending agree on:
// every column entry (the name column one longer after a stop), every
// weight, every count and every record.
void expectSameAsLoad(const Loaded& built, const std::string& bytes) {
    Loaded fresh;
    load(bytes, fresh);
    ASSERT_EQ(built.error, fresh.error);
    // The sizes must agree before the loops below use the fresh store's indexes to read the built
    // one. A failed assertion leaves only this helper, not the test that called it.
    ASSERT_EQ(built.store.rowCount(), fresh.store.rowCount());
    for (int f = 0; f < kFieldCount; ++f) {
        const auto field = static_cast<Field>(f);
        ASSERT_EQ(built.store.columnSize(field), fresh.store.columnSize(field)) << f;
        // Runs to the size of the column and not to the row count, so the extra name left by a
        // stopped load is compared too.
        for (std::size_t row = 0; row < fresh.store.columnSize(field); ++row) {
            ASSERT_EQ(built.store.field(row, field), fresh.store.field(row, field)) << "row " << row << " field " << f;
        }
    }
    for (std::size_t row = 0; row < fresh.store.rowCount(); ++row) {
        ASSERT_EQ(built.store.weight(row), fresh.store.weight(row)) << row;
    }
    EXPECT_EQ(built.tally.counts(), fresh.tally.counts());
    EXPECT_EQ(built.tally.records(), fresh.tally.records());
}

// Loads the first loadedLines lines, then hands the rest to appendCatchLog
// in pieces cut at the given offsets, carrying what a piece left over to the
// next one as the follower does.
Loaded loadThenAppend(const std::string& log, std::size_t loadedBytes, const std::vector<std::size_t>& cuts) {
    Loaded built;
    load(log.substr(0, loadedBytes), built);
    std::string pending;
    std::size_t from = loadedBytes;
    // Hands over the log up to the given offset. With 40 bytes loaded of 100 and cuts at 30 and
    // 70, the cut at 30 is passed over, the first call adds bytes 40 to 69 and the last one adds
    // 70 to 99.
    auto feed = [&](std::size_t to) {
        pending += log.substr(from, to - from);
        from = to;
        try {
            // appendCatchLog returns how many bytes it took. Only those leave the front of
            // pending, so an unfinished line is there again, with more bytes behind it, at the
            // next call.
            pending.erase(0, appendCatchLog(pending, built.store, built.tally));
        } catch (const ConversionError& e) {
            built.error = e.what();
            pending.clear();
            // A load ends at its first bad line, so nothing after it may be fed. With from at the
            // end of the log, no later cut is greater and the last feed is skipped.
            from = log.size();
        }
    };
    for (std::size_t cut : cuts) {
        if (cut > from) feed(cut);
    }
    if (from < log.size()) feed(log.size());
    // The logs used here end with a line end, so bytes may remain only after an error.
    EXPECT_TRUE(pending.empty() || !built.error.empty()) << "left over: " << pending;
    return built;
}

// Lines of every shape the loader knows, with Russian names of two bytes a
// letter, CR LF and LF endings, a name that is no species, a heavier catch
// that replaces a record and an equal one that does not.
const std::string kLog =
    "Щука:1200:Живец:Волга:Турбаза:01.02.2020:05-30:120\r\n"
    "Окунь:0042:Червь:Озеро:Мост:02.02.2020:06-15:3\n"
    "Щука:1500:Блесна:Волга:Остров:03.02.2020:07-00:4:5\r\n"
    "Рыба-кит:9000:Хлеб:Море:Берег:04.02.2020:08-45:9\n"
    "Окунь:  42:Мотыль:Река:Плёс:05.02.2020:09-10\n"
    "Атлантический Осетр :77000:Живец:Волга:Яма:06.02.2020:10-00:12\r\n"
    "Щука:1500:Воблер:Волга:Коряги:07.02.2020:11-20:6\n";

// Gives the offsets at which a loaded prefix may end: 0 for the empty one, then the place after
// each LF. For "a\nbc\n" these are 0, 2 and 5.
std::vector<std::size_t> lineEnds(const std::string& log) {
    std::vector<std::size_t> ends{0};
    for (std::size_t i = 0; i < log.size(); ++i) {
        if (log[i] == '\n') ends.push_back(i + 1);
    }
    return ends;
}

}  // namespace

TEST(CatchAppend, EveryCutOfTheAppendedPartGivesWhatALoadGives) {
    // Every cut point, so a cut falls inside a line, between CR and LF and
    // between the two bytes of every Russian letter; after every possible
    // loaded prefix, the empty one included.
    for (std::size_t loaded : lineEnds(kLog)) {
        // Both ends of the range are included. A cut at the loaded offset or at the end of the log
        // hands over the rest in one piece.
        for (std::size_t cut = loaded; cut <= kLog.size(); ++cut) {
            SCOPED_TRACE("loaded " + std::to_string(loaded) + ", cut at " + std::to_string(cut));
            const Loaded built = loadThenAppend(kLog, loaded, {cut});
            expectSameAsLoad(built, kLog);
        }
    }
}

// Starts from an empty store and adds a single byte per call, so pending has to carry half letters
// and a lone CR many times over.
TEST(CatchAppend, OneByteAtATime) {
    std::vector<std::size_t> cuts;
    for (std::size_t i = 0; i <= kLog.size(); ++i) cuts.push_back(i);
    expectSameAsLoad(loadThenAppend(kLog, 0, cuts), kLog);
}

TEST(CatchAppend, TakesOnlyWholeLines) {
    Loaded built;
    load("Щука:1:a:b:c:d:e:f\n", built);
    // The second line has its CR but no LF yet, so it does not count as whole.
    const std::string added = "Окунь:2:a:b:c:d:e:f\r\nЩука:3:a:b:c:d:e:f\r";
    // The first CR stands at offset 24, and the two bytes of CR LF make 26 taken, which is the
    // length of the first line.
    EXPECT_EQ(appendCatchLog(added, built.store, built.tally), added.find('\r') + 2);
    EXPECT_EQ(built.store.rowCount(), 2u);
    EXPECT_EQ(built.store.field(1, Field::Depth), "f");
    // Text without any line end is left entirely to the caller: nothing is taken and no row is
    // added.
    EXPECT_EQ(appendCatchLog("Щука:4", built.store, built.tally), 0u);
    EXPECT_EQ(built.store.rowCount(), 2u);
}

TEST(CatchAppend, StopsAtTheFirstBadLineAsALoadDoes) {
    struct Case {
        const char* name;
        std::string appended;
    };
    // Some of the bad lines follow a good one, which must be kept, and some have another good line
    // after them, which must not be reached.
    const Case cases[] = {
        {"decimal comma", "Окунь:300:a:b:c:d:e:f\nЩука:12,5:a:b:c:d:e:f\nОкунь:400:a:b:c:d:e:f\n"},
        {"empty line", "Окунь:300:a:b:c:d:e:f\r\n\r\nОкунь:400:a:b:c:d:e:f\n"},
        {"no colon after the weight", "Щука:300\n"},
        {"not UTF-8", "Окунь:300:a:b:c:d:e:f\n\xD0\xD0:5:a:b:c:d:e:f\nОкунь:400:a:b:c:d:e:f\n"},
        {"cut-off letter", "Окунь:300:a:b:c:d:e:f\nЩук\xD0:5:a:b:c:d:e:f\n"},
        {"out of range", "Сом:2147483648:a:b:c:d:e:f\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The lines of kLog all load, so the error can come only from the appended part, and the
        // cuts below move through that part alone.
        const std::string log = kLog + c.appended;
        for (std::size_t cut = kLog.size(); cut <= log.size(); ++cut) {
            const Loaded built = loadThenAppend(log, kLog.size(), {cut});
            ASSERT_FALSE(built.error.empty());
            expectSameAsLoad(built, log);
        }
    }
}

TEST(CatchAppend, AddsToAStoreThatKeepsTheLoadedBuffer) {
    Loaded built;
    load(kLog, built);
    // Kept as a string of its own, so the check below would notice if appending had disturbed the
    // loaded text.
    const std::string loadedFirst(built.store.field(0, Field::Location));
    std::string more;
    for (int i = 0; i < 2000; ++i) more += "Окунь:" + std::to_string(i + 1) + ":Червь:Озеро:Мост:1:2:3\n";
    appendCatchLog(more, built.store, built.tally);
    EXPECT_EQ(built.store.field(0, Field::Location), loadedFirst);
    EXPECT_EQ(built.store.field(built.store.rowCount() - 1, Field::Weight), "2000");
    expectSameAsLoad(built, kLog + more);
}

// ---- Following the file ----------------------------------------------------------

namespace {

// A real log file in a temporary folder of its own. Each write opens and closes the file within
// one statement, so the bytes have been handed over before a follower looks at it.
class LogFile {
public:
    explicit LogFile(const std::string& bytes) { write(bytes); }
    // Binary mode keeps CR LF and LF exactly as given; a translated line end would shift the
    // offsets the follower compares.
    void write(const std::string& bytes) const { std::ofstream(path_, std::ios::binary) << bytes; }
    void append(const std::string& bytes) const { std::ofstream(path_, std::ios::binary | std::ios::app) << bytes; }
    const std::filesystem::path& path() const { return path_; }

private:
    // Must stay declared before path_, which is built from it; members are initialised in the
    // order of their declaration.
    TempFolder folder_{"klevora-follow"};
    std::filesystem::path path_ = folder_.root() / "Fishlog.txt";
};

// Lines whose weights have equally many digits are equally long, so line(8) can replace line(9)
// without changing the size of the file.
std::string line(int weight) { return "Щука:" + std::to_string(weight) + ":Живец:Волга:Яма:01.01.2021:10-00:3\r\n"; }

}  // namespace

TEST(LogFollow, HandsOutOnlyWholeAppendedLines) {
    const std::string first = line(1) + line(2);
    LogFile file(first);
    // The follower is given the bytes already loaded, so it reports only what comes after them.
    LogFollow follow(file.path(), first);
    EXPECT_EQ(follow.check().change, LogChange::Unchanged);

    // Adds one whole line and the beginning of another; only the whole one may be handed out.
    file.append(line(3) + "Щука:4:Живец");
    LogCheck check = follow.check();
    EXPECT_EQ(check.change, LogChange::Grown);
    EXPECT_EQ(check.newLines, line(3));

    // The line being written waits for its end, however often one looks.
    EXPECT_EQ(follow.check().change, LogChange::Unchanged);
    // The CR alone does not end the line.
    file.append(":Волга:Яма:01.01.2021:10-00:3\r");
    EXPECT_EQ(follow.check().change, LogChange::Unchanged);
    file.append("\n");
    check = follow.check();
    EXPECT_EQ(check.change, LogChange::Grown);
    // The line comes out complete, including the part that was already in the file at the earlier
    // checks.
    EXPECT_EQ(check.newLines, line(4));
    // Counts from the start of the file, so the loaded bytes are included.
    EXPECT_EQ(follow.consumed(), (first + line(3) + line(4)).size());
    EXPECT_EQ(follow.check().change, LogChange::Unchanged);
}

TEST(LogFollow, TellsAShorterChangedOrMissingFile) {
    std::string big;
    for (int i = 0; i < 300; ++i) big += line(i + 1);  // longer than both windows together
    // Keeps the changes at the two ends of the file far apart; a larger window would fail here
    // first.
    ASSERT_GT(big.size(), 3 * LogFollow::kWindow);
    struct Case {
        const char* name;
        std::function<void(const LogFile&)> change;
        LogChange expected;
    };
    const Case cases[] = {
        {"truncated", [&](const LogFile& f) { f.write(big.substr(0, big.size() - 1)); }, LogChange::Shrunk},
        {"emptied", [&](const LogFile& f) { f.write(""); }, LogChange::Shrunk},
        {"first line changed, same length",
         [&](const LogFile& f) {
             std::string other = big;
             // Replaces the second byte of the letter к, so the size stays the same and only the
             // content shows the change.
             other[5] = '9';
             f.write(other);
         },
         LogChange::Rewritten},
        {"last line changed and grown",
         [&](const LogFile& f) {
             std::string other = big;
             // The file ends in "3\r\n", so this turns the last depth from 3 into 7. The added
             // line makes the file longer, and by its size alone it would look merely grown.
             other[other.size() - 3] = '7';
             f.write(other + line(1000));
         },
         LogChange::Rewritten},
        {"written anew, longer", [&](const LogFile& f) { f.write(line(5) + big); }, LogChange::Rewritten},
        {"removed", [&](const LogFile& f) { std::filesystem::remove(f.path()); }, LogChange::Vanished},
        {"a folder in its place",
         [&](const LogFile& f) {
             // A path that exists but is a folder counts as a missing log.
             std::filesystem::remove(f.path());
             std::filesystem::create_directory(f.path());
         },
         LogChange::Vanished},
        {"appended to", [&](const LogFile& f) { f.append(line(7)); }, LogChange::Grown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogFile file(big);
        LogFollow follow(file.path(), big);
        c.change(file);
        EXPECT_EQ(follow.check().change, c.expected);
    }
}

// The loaded text ended in "Щука:2", and the line now reads "Щука:200:Живец". What was taken from
// it no longer holds, so lines cannot simply be appended: the follower must ask for a new load.
TEST(LogFollow, ALoadedLineWithoutItsEndIsReadAgainWhenItGrows) {
    const std::string loaded = line(1) + "Щука:2";
    LogFile file(loaded);
    LogFollow follow(file.path(), loaded);
    EXPECT_EQ(follow.check().change, LogChange::Unchanged);
    file.append("00:Живец\n");
    EXPECT_EQ(follow.check().change, LogChange::Rewritten);
}

// The window's round: follow, append what grew, load again on any other
// change; after every step the state is what a fresh load of the file gives.
TEST(LogFollow, FollowingAFileKeepsWhatAFreshLoadGives) {
    LogFile file(line(1));
    Loaded shown;
    // Empty until the first reload, and replaced at each later one, since a follower belongs to
    // the bytes it was given.
    std::optional<LogFollow> follow;
    // The file is read once and the same bytes go to the parser and to the follower, so both start
    // from the same place.
    auto reload = [&] {
        const std::string bytes = readWholeFile(file.path());
        load(bytes, shown);
        follow.emplace(file.path(), bytes);
    };
    reload();
    // The steps share one file and build on each other, so their order matters. fileAfter holds
    // whole lines only: half a line leaves it as it was.
    struct Step {
        const char* name;
        std::function<void()> act;
        LogChange expected;
        std::string fileAfter;
    };
    const Step steps[] = {
        {"two lines", [&] { file.append(line(2) + line(3)); }, LogChange::Grown, line(1) + line(2) + line(3)},
        {"half a line", [&] { file.append("Окунь:5"); }, LogChange::Unchanged, line(1) + line(2) + line(3)},
        {"its end", [&] { file.append("0:Червь\n"); }, LogChange::Grown,
         line(1) + line(2) + line(3) + "Окунь:50:Червь\n"},
        {"shrunk", [&] { file.write(line(9)); }, LogChange::Shrunk, line(9)},
        {"rewritten", [&] { file.write(line(8)); }, LogChange::Rewritten, line(8)},
        {"grown again", [&] { file.append(line(10)); }, LogChange::Grown, line(8) + line(10)},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        LogCheck check = follow->check();
        ASSERT_EQ(check.change, step.expected);
        if (check.change == LogChange::Grown) {
            // The follower hands out only whole lines, so the append must take every byte and
            // nothing has to be carried over here.
            EXPECT_EQ(appendCatchLog(check.newLines, shown.store, shown.tally), check.newLines.size());
        } else if (check.change != LogChange::Unchanged) {
            reload();
        }
        expectSameAsLoad(shown, step.fileAfter);
    }
}

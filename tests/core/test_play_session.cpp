#include "../log_text.h"
#include "errors.h"
#include "play_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

using namespace kl;
using namespace std::chrono_literals;

namespace {

std::string line(const char* species, int weight) {
    return std::string(species) + ":" + std::to_string(weight) + ":Живец:Озеро:Берег:01.05.2024:07-15:3\r\n";
}

// A log as the game wrote it until following began, and what it wrote
// after: the session is fed the whole log's store from the first row after.
struct Followed {
    CatchStore store;
    CatchTally before;
    std::size_t firstRow = 0;
    Followed(const std::string& untilFollowed, const std::string& since) {
        CatchStore untilStore;
        loadLogText(untilFollowed, untilStore, before);
        firstRow = untilStore.rowCount();
        CatchTally whole;
        loadLogText(untilFollowed + since, store, whole);
    }
};

const PlaySession::Clock::time_point kStart{10h};

}  // namespace

TEST(PlaySession, CountsTheRowsAppendedSinceItBeganAtTheirRatePerHour) {
    struct Case {
        int catches;
        std::chrono::milliseconds played;
        const char* rate;  // nullptr: not shown yet
    };
    const Case cases[] = {
        {3, 30s, nullptr},       // too soon to say
        {3, 59999ms, nullptr},   // still
        {3, 1min, "180"},        // from the first minute on
        {5, 24min, "12,5"},      // tenths, with a decimal comma
        {1, 2h, "0,5"},
        {1, 7h, "0,1"},          // 0.142 rounded
        {2, 3h, "0,7"},          // 0.667 rounded up
        {0, 2h, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.played.count());
        std::string since;
        for (int i = 0; i < c.catches; ++i) since += line("Окунь", 10 + i);
        const Followed log(line("Щука", 500) + line("Окунь", 900), since);
        PlaySession session;
        session.begin(log.firstRow, log.before.records(), kStart);
        session.take(log.store, log.firstRow);
        EXPECT_EQ(session.catches(), static_cast<std::uint64_t>(c.catches));
        const auto rate = session.tenthsPerHour(kStart + c.played);
        ASSERT_EQ(rate.has_value(), c.rate != nullptr);
        if (rate) {
            EXPECT_EQ(tenthsText(*rate), c.rate);
        }
    }
}

TEST(PlaySession, RowsAreTakenOnceAndOnlyThoseAfterItBegan) {
    const Followed log(line("Щука", 500), line("Окунь", 1) + line("Окунь", 2));
    PlaySession session;
    // Not begun: nothing counts.
    session.take(log.store, 0);
    EXPECT_EQ(session.catches(), 0u);
    session.begin(log.firstRow, log.before.records(), kStart);
    // A first row before the session's: those rows changed in place, they
    // are no catches of it.
    session.take(log.store, 0);
    EXPECT_EQ(session.catches(), 2u);
    session.take(log.store, log.firstRow);
    EXPECT_EQ(session.catches(), 2u);
    session.end();
    EXPECT_FALSE(session.active());
    EXPECT_EQ(session.catches(), 2u);
}

TEST(PlaySession, TheHeaviestIsTheFirstOfTheGreatestWeightAboveNothing) {
    const Followed log(line("Сом", 90000),
                       line("Окунь", 0) + line("Рыба-кит", 700) + line("Лещ", 700) + line("Окунь", -5));
    PlaySession session;
    session.begin(log.firstRow, log.before.records(), kStart);
    EXPECT_EQ(session.heaviest(), std::nullopt);
    session.take(log.store, log.firstRow);
    // A name that is no species is a catch all the same; the catch before
    // following began is none of the session's.
    EXPECT_EQ(session.heaviest(), (PlaySession::Catch{"Рыба-кит", 700}));

    const Followed none("", line("Окунь", 0) + line("Окунь", -1));
    session.begin(none.firstRow, none.before.records(), kStart);
    session.take(none.store, 0);
    EXPECT_EQ(session.catches(), 2u);
    EXPECT_EQ(session.heaviest(), std::nullopt);
    EXPECT_EQ(sessionLine(session, kStart), "С начала слежения поймано: 2");
}

TEST(PlaySession, ARecordFallsToAHeavierCatchButNotToAnEqualOne) {
    const std::string before = line("Щука", 500) + line("Сом", 3000);
    PlaySession session;
    {
        // Equal to the record: the record keeps its first catch.
        const Followed log(before, line("Щука", 500) + line("Сом", 2999) + line("Рыба-кит", 99999));
        session.begin(log.firstRow, log.before.records(), kStart);
        EXPECT_TRUE(session.take(log.store, log.firstRow).empty());
        EXPECT_EQ(sessionLine(session, kStart + 30s),
                  "С начала слежения поймано: 3, самая тяжёлая: Рыба-кит — 99999 гр");
    }
    const std::string first = line("Щука", 500) + line("Сом", 2999) + line("Рыба-кит", 99999);
    {
        // One gram more breaks it; a species never caught falls to its
        // first catch above nothing; a record broken twice in one look is
        // told once, at the weight it came to.
        const Followed log(before + first, line("Щука", 501) + line("Окунь", 12) + line("Щука", 800));
        session.take(log.store, log.firstRow);
        EXPECT_EQ(session.newRecords(),
                  (std::vector<PlaySession::Catch>{{"Щука", 800}, {"Окунь", 12}}));
        EXPECT_EQ(sessionLine(session, kStart + 1h),
                  "Новые рекорды: Щука — 800 гр, Окунь — 12 гр. "
                  "С начала слежения поймано: 6, в час: 6, самая тяжёлая: Рыба-кит — 99999 гр");
    }
    const std::string second = line("Щука", 501) + line("Окунь", 12) + line("Щука", 800);
    {
        // The records broken in the session are the ones to beat next.
        const Followed log(before + first + second, line("Щука", 800) + line("Окунь", 13));
        EXPECT_EQ(session.take(log.store, log.firstRow), (std::vector<PlaySession::Catch>{{"Окунь", 13}}));
        EXPECT_EQ(sessionLine(session, kStart + 30s),
                  "Новый рекорд: Окунь — 13 гр. С начала слежения поймано: 8, самая тяжёлая: Рыба-кит — 99999 гр");
    }
    {
        // A look without a record takes the last one's word away.
        const Followed log(before + first + second + line("Щука", 800) + line("Окунь", 13), line("Окунь", 1));
        EXPECT_TRUE(session.take(log.store, log.firstRow).empty());
        EXPECT_EQ(stoppedSessionLine(session),
                  "Слежение остановлено. За время слежения поймано: 9, самая тяжёлая: Рыба-кит — 99999 гр");
    }
}

TEST(PlaySession, ARewrittenLogStartsAfreshAndOneCutShortUnderItCountsNothingTwice) {
    const Followed log(line("Щука", 500), line("Щука", 600) + line("Окунь", 30));
    PlaySession session;
    session.begin(log.firstRow, log.before.records(), kStart);
    session.take(log.store, log.firstRow);
    ASSERT_EQ(session.catches(), 2u);

    // Rewritten shorter and taken before the session learned of it: no row
    // of the new log is taken for a new catch, and the rows it gains later
    // are, once each.
    const Followed shorter("", line("Лещ", 40));
    session.take(shorter.store, 0);
    EXPECT_EQ(session.catches(), 2u);
    const Followed grown(line("Лещ", 40), line("Лещ", 41));
    session.take(grown.store, grown.firstRow);
    EXPECT_EQ(session.catches(), 3u);

    // Read again, the log starts a new session against its own records: the
    // pike of 600 is gone with the old log, so 550 is a record now.
    const Followed reread(line("Щука", 500), line("Щука", 550));
    session.begin(reread.firstRow, reread.before.records(), kStart + 2h);
    EXPECT_EQ(session.catches(), 0u);
    EXPECT_EQ(session.heaviest(), std::nullopt);
    EXPECT_EQ(session.tenthsPerHour(kStart + 2h + 30s), std::nullopt);
    EXPECT_EQ(session.take(reread.store, reread.firstRow), (std::vector<PlaySession::Catch>{{"Щука", 550}}));
    EXPECT_EQ(session.catches(), 1u);
}

TEST(PlaySession, ABadLineCountsTheRowsBeforeItAndNoMore) {
    const std::string before = line("Щука", 500);
    CatchStore store;
    CatchTally tally;
    EXPECT_THROW(loadLogText(before + line("Щука", 900) + "Щука:12,5:Живец:Озеро:Берег:1:2:3\r\n" + line("Щука", 990),
                             store, tally),
                 Error);
    // The failing line's name is held, its row is not.
    ASSERT_EQ(store.rowCount(), 2u);
    ASSERT_EQ(store.columnSize(Field::FishName), 3u);
    CatchStore untilStore;
    CatchTally untilTally;
    loadLogText(before, untilStore, untilTally);
    PlaySession session;
    session.begin(1, untilTally.records(), kStart);
    EXPECT_EQ(session.take(store, 1), (std::vector<PlaySession::Catch>{{"Щука", 900}}));
    EXPECT_EQ(session.catches(), 1u);
    EXPECT_EQ(session.heaviest(), (PlaySession::Catch{"Щука", 900}));
}

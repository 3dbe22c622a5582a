/*
 * Works out each species' heaviest catch in two ways, from a loaded CatchStore and straight from a
 * LogSource as it is read, and expects the same table from both. Logs are built as text, row by
 * row, and results become tab-separated lines, so whole tables compare as lists of strings. The
 * store's answers are first checked against tables written by hand, then serve as the reference
 * for the reading path on random and large logs. One test goes a level lower, to the slots
 * BestsTally gives to names in no species list.
 */
#include "../log_text.h"
#include "../temp_folder.h"

#include "bests_reader.h"
#include "catch_tally.h"
#include "personal_bests.h"
#include "reference_lists.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

using namespace std::chrono;

namespace {

using Lines = std::vector<std::string>;

// Weight, date and depth are taken as text so that a test can write what a number or a date type
// could not hold: "0700", "вчера" or a depth of "abc". Place and time are the same in every row,
// so they show up unchanged in the expected tables.
std::string line(const std::string& species, const std::string& weight, const std::string& bait,
                 const std::string& date, const std::string& depth = "100") {
    return species + ":" + weight + ":" + bait + ":Волга:Островки:" + date + ":12-00:" + depth + "\n";
}

// Ties of weight, names in no list (one before any listed species), dates
// across a year's end, a leap day and dates that do not read.
const std::string kLog = line("Сом", "700", "первый", "31.12.2023") + line("Щука", "500", "Мотыль", "01.01.2024") +
                         line("Ерш обыкновенный", "40", "x", "вчера") + line("Щука", "900", "первая", "29.02.2024") +
                         line("Щука", "900", "вторая", "01.03.2024") + line("Сом", "0700", "второй", "02.01.2024") +
                         line("Окунь", "-5", "a", "30.02.2024") + line("Ерш обыкновенный", "41", "y", "01.01.2024") +
                         line("щука", "1", "z", "01.01.2024");

// Serves the log from memory through a reader callback, which returns 0 once the text is used up.
// The position only moves forward, so a source that has been read is spent and each reading below
// makes a new one.
kl::LogSource sourceOf(const std::string& bytes) {
    // The position lives behind a shared pointer because the lambda is not mutable and could not
    // advance a counter held by value. Copies of the lambda also go on from the same place instead
    // of starting the text again.
    auto at = std::make_shared<std::size_t>(0);
    return kl::LogSource::fromReader([bytes, at](char* into, std::size_t max) {
        const std::size_t n = std::min(max, bytes.size() - *at);
        if (n > 0) std::memcpy(into, bytes.data() + *at, n);
        *at += n;
        return n;
    });
}

std::string joined(const std::vector<std::string>& fields) {
    std::string text;
    for (std::size_t i = 0; i < fields.size(); ++i) text += (i ? "\t" : "") + fields[i];
    return text;
}

// The two overloads must give the same form, one line per name with the number of its catches as
// the last field, or the store's table could not be compared with the one made while reading.
Lines tableOf(const kl::CatchStore& store, const kl::PersonalBests& bests) {
    Lines lines;
    for (const kl::StoredBest& best : bests.species) lines.push_back(joined(kl::bestFields(kl::bestLine(store, best))));
    return lines;
}

Lines tableOf(const kl::ReadBestsTable& bests) {
    Lines lines;
    bests.eachRow([&](const kl::BestLine& best) { lines.push_back(joined(kl::bestFields(best))); });
    return lines;
}

// These lines describe single catches, not a species' best, so they end with the depth and have no
// count after it. The default scope sets neither a selection nor a period.
Lines heaviestOf(const kl::CatchStore& store, const std::string& species, const kl::BestsScope& scope = {}) {
    Lines lines;
    for (const std::size_t row : kl::heaviestCatches(store, species, scope)) {
        lines.push_back(joined(kl::bestFields(kl::bestLineOfRow(store, row))));
    }
    return lines;
}

Lines names(const std::vector<int>& positions) {
    Lines lines;
    for (const int at : positions) lines.emplace_back(kl::speciesList()[static_cast<std::size_t>(at)]);
    return lines;
}

// The loader fills a store and a tally together, so both are kept here, though the tests below
// look at the store alone.
struct Loaded {
    kl::CatchStore store;
    kl::CatchTally tally;
    explicit Loaded(const std::string& log) { loadLogText(log, store, tally); }
};

year_month_day ymd(int y, unsigned m, unsigned d) { return year{y} / month{m} / day{d}; }

}  // namespace

// Щука is caught at 500, 900 and 900: the first 900 wins and the count is 3. Сом at "700" and
// "0700" is a tie too, as weights compare as numbers, and the earlier row stays. Окунь shows that
// a negative weight can still be a best. After the listed species come the others by first
// appearance, so "Ерш обыкновенный" stands before "щука", which differs from the listed name by
// its case.
TEST(PersonalBests, ListOrderThenNamesInNoListTiesToTheFirst) {
    const Loaded log(kLog);
    const kl::PersonalBests bests = kl::personalBests(log.store);
    EXPECT_EQ(tableOf(log.store, bests), (Lines{"Окунь\t-5\ta\tВолга\tОстровки\t30.02.2024\t12-00\t100\t1",
                                     "Сом\t700\tпервый\tВолга\tОстровки\t31.12.2023\t12-00\t100\t2",
                                     "Щука\t900\tпервая\tВолга\tОстровки\t29.02.2024\t12-00\t100\t3",
                                     "Ерш обыкновенный\t41\ty\tВолга\tОстровки\t01.01.2024\t12-00\t100\t2",
                                     "щука\t1\tz\tВолга\tОстровки\t01.01.2024\t12-00\t100\t1"}));
    // Three listed species were caught. The two names in no list take nothing off the missing
    // ones.
    ASSERT_EQ(bests.missing.size(), kl::kSpeciesCount - 3);
    // In list order, the species caught left out.
    for (std::size_t i = 1; i < bests.missing.size(); ++i) EXPECT_LT(bests.missing[i - 1], bests.missing[i]);
    for (const char* caught : {"Окунь", "Сом", "Щука"}) {
        EXPECT_EQ(std::count(bests.missing.begin(), bests.missing.end(), kl::speciesIndex(caught)), 0) << caught;
    }
    // An empty store: nothing caught, the whole list still to catch.
    const kl::PersonalBests none = kl::personalBests(kl::CatchStore{});
    EXPECT_TRUE(none.species.empty());
    EXPECT_EQ(names(none.missing), Lines(kl::speciesList().begin(), kl::speciesList().end()));
}

TEST(PersonalBests, PeriodsAndTheSelectionLeaveTheirRowsOnly) {
    const Loaded log(kLog);
    // Across the year's end: the leap day and the unreadable dates lie outside.
    const kl::CatchPeriod newYear = kl::CatchPeriod::between(ymd(2023, 12, 31), ymd(2024, 1, 2));
    // Both ends of the period belong to it: Сом counts 2 with catches on 31.12.2023 and
    // 02.01.2024. Bests are chosen among the period's rows alone, so Щука falls back from 900 to
    // 500, and "Ерш обыкновенный" counts 1 because its other row is dated "вчера".
    EXPECT_EQ(tableOf(log.store, kl::personalBests(log.store, {nullptr, newYear})),
              (Lines{"Сом\t700\tпервый\tВолга\tОстровки\t31.12.2023\t12-00\t100\t2",
                     "Щука\t500\tМотыль\tВолга\tОстровки\t01.01.2024\t12-00\t100\t1",
                     "Ерш обыкновенный\t41\ty\tВолга\tОстровки\t01.01.2024\t12-00\t100\t1",
                     "щука\t1\tz\tВолга\tОстровки\t01.01.2024\t12-00\t100\t1"}));
    const kl::CatchPeriod leapDay = kl::CatchPeriod::between(ymd(2024, 2, 29), ymd(2024, 2, 29));
    EXPECT_EQ(tableOf(log.store, kl::personalBests(log.store, {nullptr, leapDay})),
              Lines{"Щука\t900\tпервая\tВолга\tОстровки\t29.02.2024\t12-00\t100\t1"});
    // Щука alone was caught on that day; species caught on other days count as missing within the
    // period.
    EXPECT_EQ(kl::personalBests(log.store, {nullptr, leapDay}).missing.size(), kl::kSpeciesCount - 1);

    // The selection's rows, and within them the period's.
    const std::vector<std::uint32_t> selection = {2, 4, 5};
    // Rows are numbered from 0, so the selection holds the 40 of "Ерш обыкновенный", the second
    // 900 of Щука and the "0700" of Сом. With no period set, the row dated "вчера" is kept.
    EXPECT_EQ(tableOf(log.store, kl::personalBests(log.store, {&selection, {}})),
              (Lines{"Сом\t700\tвторой\tВолга\tОстровки\t02.01.2024\t12-00\t100\t1",
                     "Щука\t900\tвторая\tВолга\tОстровки\t01.03.2024\t12-00\t100\t1",
                     "Ерш обыкновенный\t40\tx\tВолга\tОстровки\tвчера\t12-00\t100\t1"}));
    // Of the three selected rows only row 5, dated 02.01.2024, lies in the period: row 2 has no
    // readable date and row 4 is from March.
    EXPECT_EQ(tableOf(log.store, kl::personalBests(log.store, {&selection, newYear})),
              Lines{"Сом\t700\tвторой\tВолга\tОстровки\t02.01.2024\t12-00\t100\t1"});
}

TEST(PersonalBests, TenHeaviestOfASpeciesTiesInLogOrder) {
    std::string text;
    // Twelve catches of one weight and two heavier, among other species.
    for (int i = 0; i < 12; ++i) text += line("Щука", "300", "b" + std::to_string(i), "01.01.2024");
    text += line("Сом", "9000", "x", "01.01.2024") + line("Щука", "301", "top", "02.01.2024") +
            line("Щука", "299", "light", "01.01.2024") + line("Щука", "5000", "heavy", "вчера");
    const Loaded log(text);
    Lines expected = {"Щука\t5000\theavy\tВолга\tОстровки\tвчера\t12-00\t100",
                      "Щука\t301\ttop\tВолга\tОстровки\t02.01.2024\t12-00\t100"};
    // Two heavier catches leave eight of the ten places for the twelve catches of 300. The
    // earliest, b0 to b7, take them; b8 to b11 and the 299 drop out.
    for (int i = 0; i < 8; ++i) expected.push_back("Щука\t300\tb" + std::to_string(i) + "\tВолга\tОстровки\t01.01.2024\t12-00\t100");
    EXPECT_EQ(heaviestOf(log.store, "Щука"), expected);
    // Within a period; a name in no list by its text; a species not caught.
    const kl::CatchPeriod secondDay = kl::CatchPeriod::between(ymd(2024, 1, 2), std::nullopt);
    // The period has no end, yet the catch of 5000 is left out, since "вчера" cannot be placed in
    // any period.
    EXPECT_EQ(heaviestOf(log.store, "Щука", {nullptr, secondDay}),
              Lines{"Щука\t301\ttop\tВолга\tОстровки\t02.01.2024\t12-00\t100"});
    const Loaded other(kLog);
    EXPECT_EQ(heaviestOf(other.store, "Ерш обыкновенный"),
              (Lines{"Ерш обыкновенный\t41\ty\tВолга\tОстровки\t01.01.2024\t12-00\t100",
                     "Ерш обыкновенный\t40\tx\tВолга\tОстровки\tвчера\t12-00\t100"}));
    EXPECT_TRUE(heaviestOf(other.store, "Сазан").empty());
}

// Weights run from -3 to 56 over at most 519 rows, so ties are common, and each row has its own
// bait, which shows which of the tied catches was taken. The dates include ones that do not exist
// or are empty, and the names an empty one.
TEST(PersonalBests, ReadingTheLogGivesWhatTheStoreGivesOnRandomLogs) {
    std::mt19937 random(20240229);
    const std::vector<std::string> dates = {"28.02.2024", "29.02.2024", "01.03.2024", "31.12.2023",
                                            "01.01.2024", "вчера",      "29.02.2023", ""};
    const std::vector<std::string> unlisted = {"щука", "Ерш обыкновенный", ""};
    const auto species = kl::speciesList();
    const kl::CatchPeriod periods[] = {
        {},
        kl::CatchPeriod::between(ymd(2024, 2, 29), ymd(2024, 3, 1)),
        kl::CatchPeriod::between(std::nullopt, ymd(2023, 12, 31)),
        kl::CatchPeriod::of(kl::PeriodKind::Between, ymd(2024, 1, 1)),
    };
    for (int round = 0; round < 6; ++round) {
        std::string text;
        const int lines = 20 + static_cast<int>(random() % 500);
        for (int i = 0; i < lines; ++i) {
            const std::string name = random() % 10 == 0 ? unlisted[random() % unlisted.size()]
                                                        : std::string(species[random() % 12]);
            text += line(name, std::to_string(static_cast<int>(random() % 60) - 3), "b" + std::to_string(i),
                         dates[random() % dates.size()]);
        }
        const Loaded log(text);
        for (const kl::CatchPeriod& period : periods) {
            kl::LogSource source = sourceOf(text);
            const kl::ReadBests read = kl::bestsWhileReading(source, nullptr, period);
            const kl::PersonalBests stored = kl::personalBests(log.store, {nullptr, period});
            EXPECT_EQ(tableOf(read.bests), tableOf(log.store, stored)) << round;
            EXPECT_EQ(read.bests.missing(), stored.missing) << round;
            // The reading path takes a position in the species list, the store a name, so the
            // heaviest catches are compared for the twelve listed species the logs draw from and
            // not for the unlisted names.
            for (int at = 0; at < 12; ++at) {
                kl::LogSource again = sourceOf(text);
                Lines heaviest;
                for (const kl::BestCatch& best : kl::heaviestWhileReading(again, at, nullptr, period).catches) {
                    heaviest.push_back(joined(kl::bestFields(best)));
                }
                EXPECT_EQ(heaviest, heaviestOf(log.store, std::string(species[static_cast<std::size_t>(at)]), {nullptr, period}))
                    << round << " " << species[static_cast<std::size_t>(at)];
            }
        }
    }
}

TEST(PersonalBests, ReadingWithCriteriaCountsWhatTheQuerySelects) {
    const std::string text = line("Щука", "500", "Мотыль", "01.01.2024") + line("Щука", "900", "Опарыш", "01.01.2024") +
                             line("Сом", "700", "Мотыль", "02.01.2024", "abc");
    kl::SelectionCriteria bait;
    bait.bait = kl::baitIndex("Мотыль");
    // Without a valid bait index the checks below would say nothing about selecting by bait.
    ASSERT_TRUE(bait.bait >= 0);
    {
        // The last row's depth does not convert: the query stops on it, as select does.
        kl::LogSource source = sourceOf(text);
        EXPECT_THROW(kl::bestsWhileReading(source, &bait, {}), kl::Error);
    }
    // Cutting the text at "Сом" leaves the two rows of Щука. The 900 was caught on another bait,
    // so the lighter 500 must be the best: criteria apply before weights are compared.
    const std::string good = text.substr(0, text.rfind("Сом"));
    kl::LogSource source = sourceOf(good);
    EXPECT_EQ(tableOf(kl::bestsWhileReading(source, &bait, {}).bests),
              Lines{"Щука\t500\tМотыль\tВолга\tОстровки\t01.01.2024\t12-00\t100\t1"});
    kl::SelectionCriteria reversed;
    reversed.minWeight = "10";
    reversed.maxWeight = "5";
    kl::LogSource again = sourceOf(good);
    // A minimum of 10 above a maximum of 5 is reported through the status with an empty table, not
    // thrown as the unreadable depth is.
    const kl::ReadBests refused = kl::bestsWhileReading(again, &reversed, {});
    EXPECT_EQ(refused.status, kl::SelectionStatus::ReversedBounds);
    EXPECT_TRUE(tableOf(refused.bests).empty());
}

TEST(BestsTally, NamesInNoListKeepTheirSlotsInEveryOrderAsTheTableGrows) {
    // Enough names for the table to grow many times; some differ only in
    // their last byte, one is empty.
    std::vector<std::string> names = {"", "щука"};
    for (int i = 0; i < 5000; ++i) names.push_back("Налим " + std::to_string(i % 100) + "/" + std::to_string(i));
    std::mt19937 random(7);
    for (int round = 0; round < 3; ++round) {
        // Shuffling moves the strings, so it has to come before byNumber takes views of them; the
        // tally and the views are made afresh in each round.
        std::shuffle(names.begin(), names.end(), random);
        kl::BestsTally tally;
        std::vector<std::string_view> byNumber;
        // The tally is handed only a hash when a name is added and asks for the text through this
        // function. Slots below kSpeciesCount belong to the listed species, so the first unlisted
        // name has slot kSpeciesCount and number 0.
        const auto nameOf = [&byNumber](std::size_t slot) { return byNumber[slot - kl::kSpeciesCount]; };
        for (const std::string& name : names) {
            const std::uint32_t hash = kl::keyedTextHash(name);
            ASSERT_EQ(tally.findUnlisted(name, hash, nameOf), kl::BestsTally::kNotFound) << name;
            EXPECT_EQ(tally.addUnlisted(hash), kl::kSpeciesCount + byNumber.size());
            // The text must be in place before the next look-up, which may ask for the name of the
            // slot just given.
            byNumber.push_back(name);
        }
        // Each is found at the slot it got, in the order the names came.
        for (std::size_t i = 0; i < names.size(); ++i) {
            EXPECT_EQ(tally.findUnlisted(names[i], kl::keyedTextHash(names[i]), nameOf), kl::kSpeciesCount + i)
                << round << " " << names[i];
        }
        // This name was not added: the number before the slash is the remainder by 100 of the one
        // after it, so 2 gives "Налим 2/2".
        EXPECT_EQ(tally.findUnlisted("Налим 1/2", kl::keyedTextHash("Налим 1/2"), nameOf),
                  kl::BestsTally::kNotFound);
        // Made again for room for more, the slots stay.
        tally.makeLookUps(2 * names.size(), nameOf);
        for (std::size_t i = 0; i < names.size(); i += 97) {
            EXPECT_EQ(tally.findUnlisted(names[i], kl::keyedTextHash(names[i]), nameOf), kl::kSpeciesCount + i);
        }
    }
}

TEST(PersonalBests, NamesInNoListKeepTheirHeaviestReadInPiecesOrInOrder) {
    // A name in no list caught again heavier with longer texts, then shorter,
    // then longer again, and a lighter catch after; around it thousands of
    // names met once, and listed species whose heaviest changes likewise.
    std::string text;
    const char* baits[] = {"b", "долгая долгая наживка", "c", "ещё длиннее, чем долгая долгая наживка", "d"};
    for (int i = 0; i < 3000; ++i) {
        text += line("Налим " + std::to_string(i), std::to_string(i % 50), "x", "01.01.2024");
        if (i % 600 == 0) {
            const int step = i / 600;
            // Over the five steps "Сом морской" weighs 10, 11, 12, 13 and 1, so its best is step 3
            // with the longest bait. Сом weighs 10 to 14 with the baits in reverse order and ends
            // on the shortest, "b".
            text += line("Сом морской", std::to_string(step == 4 ? 1 : 10 + step), baits[step], "02.01.2024");
            text += line("Сом", std::to_string(10 + step), baits[4 - step], "03.01.2024");
        }
    }
    const Loaded log(text);
    const Lines stored = tableOf(log.store, kl::personalBests(log.store));
    // 3000 numbered names, "Сом морской" and Сом. Сом is listed and comes first, then "Налим 0",
    // then "Сом морской", whose first catch directly follows that row.
    ASSERT_EQ(stored.size(), 3002u);
    EXPECT_EQ(stored[0], "Сом\t14\tb\tВолга\tОстровки\t03.01.2024\t12-00\t100\t5");
    EXPECT_EQ(stored[2], "Сом морской\t13\tещё длиннее, чем долгая долгая наживка\tВолга\tОстровки\t02.01.2024\t12-00\t100\t5");

    TempFolder folder;
    const auto file = folder / "Fishlog.txt";
    // The stream is a temporary, closed at the end of this statement, so the whole text is in the
    // file before it is opened for reading.
    std::ofstream(file, std::ios::binary) << text;
    // However the work is divided, counts, ties and the order of first appearance must come out as
    // for the whole log. In the last case five pieces of the given size are enough to cover the
    // text, fewer than the 8 threads.
    for (const kl::PieceOptions options :
         {kl::PieceOptions{1, 0}, kl::PieceOptions{2, 0}, kl::PieceOptions{3, text.size() / 7},
          kl::PieceOptions{8, text.size() / 5 + 1}}) {
        kl::LogSource source = kl::LogSource::open(file, kl::LogSource::Accept::RegularFiles);
        const kl::ReadBests read = kl::bestsWhileReading(source, nullptr, {}, options);
        EXPECT_EQ(tableOf(read.bests), stored) << options.threads << " " << options.pieceBytes;
    }
}

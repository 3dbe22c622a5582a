// Reading a log in pieces, checking UTF-8 with vector units, telling files
// from streams and devices, and following a log that grows: every path must
// give exactly what a whole, simple, line-by-line load gives.

#include "catch_log.h"
#include "../log_text.h"
#include "errors.h"
#include "file_io.h"
#include "int_text.h"
#include "reference_lists.h"
#include "../temp_folder.h"
#include "text_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

using namespace kl;

namespace {

// ---- A plain reference: the load's rules written out line by line ----------

struct Outcome {
    std::vector<CatchRow> rows;
    std::vector<std::string> names;  // the name column, one longer after a stopped load
    std::string error;
    std::array<std::int64_t, kSpeciesCount> counts{};
    SpeciesRecordTable records{};

    bool operator==(const Outcome&) const = default;
};

std::string_view cutField(std::string_view& text) {
    const auto colon = text.find(':');
    if (colon == std::string_view::npos) return {};
    const auto field = text.substr(0, colon);
    text.remove_prefix(colon + 1);
    return field;
}

Outcome referenceLoad(std::string_view log) {
    Outcome out;
    if (log.starts_with("\xEF\xBB\xBF")) log.remove_prefix(3);
    std::size_t start = 0;
    while (start < log.size()) {
        auto end = log.find('\n', start);
        const bool lf = end != std::string_view::npos;
        if (!lf) end = log.size();
        std::string_view line = log.substr(start, end - start);
        if (lf && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        start = end + 1;
        if (!isValidUtf8Scalar(line)) line = {};
        CatchRow row;
        row[0] = cutField(line);
        out.names.push_back(row[0]);
        const auto weightText = cutField(line);
        const auto weight = parseInt32(weightText);
        if (!weight) {
            out.error = ConversionError(weightText).what();
            break;
        }
        row[1] = intToText(*weight);
        for (int f = 2; f < 7; ++f) row[static_cast<std::size_t>(f)] = cutField(line);
        row[7] = line;
        const int species = speciesIndex(row[0]);
        if (species >= 0) {
            ++out.counts[static_cast<std::size_t>(species)];
            auto& record = out.records[static_cast<std::size_t>(species)];
            if (*weight > record.weight) record = {*weight, row[2], row[3], row[4], row[5], row[6], row[7]};
        }
        out.rows.push_back(row);
    }
    return out;
}

Outcome outcomeOf(const CatchStore& store, const CatchTally& tally, const std::string& error) {
    Outcome out;
    for (std::size_t r = 0; r < store.rowCount(); ++r) {
        out.rows.push_back(storedRow(store, r));
        EXPECT_EQ(store.weight(r), parseInt32(storedRow(store, r)[1]).value_or(-1));
    }
    for (std::size_t r = 0; r < store.columnSize(Field::FishName); ++r) {
        out.names.emplace_back(store.field(r, Field::FishName));
    }
    out.error = error;
    out.counts = tally.counts();
    out.records = tally.records();
    return out;
}

// A source that hands the log over in pieces of the given sizes, in turn.
LogSource piecewise(const std::string& log, std::vector<std::size_t> pieces) {
    auto at = std::make_shared<std::size_t>(0);
    auto turn = std::make_shared<std::size_t>(0);
    return LogSource::fromReader([log, pieces, at, turn](char* into, std::size_t max) {
        const std::size_t want = pieces[(*turn)++ % pieces.size()];
        const std::size_t n = std::min({want, max, log.size() - *at});
        std::memcpy(into, log.data() + *at, n);
        *at += n;
        return n;
    });
}

// What load(store, tally) leaves, a stopped load's message included.
template <class Load>
Outcome outcomeOfLoad(Load load) {
    CatchStore store;
    CatchTally tally;
    std::string error;
    try {
        load(store, tally);
    } catch (const ConversionError& e) {
        error = e.what();
    }
    return outcomeOf(store, tally, error);
}

Outcome loadFrom(LogSource source) {
    return outcomeOfLoad([&](CatchStore& store, CatchTally& tally) { loadCatchLog(source, store, tally); });
}

Outcome parsed(const std::string& log) {
    return outcomeOfLoad([&](CatchStore& store, CatchTally& tally) { loadLogText(log, store, tally); });
}

// What the tally-only reader gives, in the reference's terms.
struct Tallied {
    std::uint64_t rows = 0;
    std::string error;
    std::array<std::int64_t, kSpeciesCount> counts{};
    SpeciesRecordTable records{};
};

Tallied tallied(LogSource source) {
    Tallied out;
    CatchTally tally;
    try {
        out.rows = tallyCatchLog(source, tally);
    } catch (const ConversionError& e) {
        out.error = e.what();
    }
    out.counts = tally.counts();
    out.records = tally.records();
    return out;
}

// Random logs made of the pieces that matter: Cyrillic and ASCII text,
// CR LF and LF, odd weights, colons past the eighth field, long lines, now
// and then an invalid byte or a cut-off character.
std::string randomLog(std::mt19937& random, int lines, bool allowBad) {
    static const std::vector<std::string> names = {"Щука", "Ёрш", "Атлантический Осетр ", "Нет такой", "Окунь", ""};
    static const std::vector<std::string> texts = {"Живец", "a", "", "Волга:x", "😀", "é", "05-10", "\xC3\xA9\xE2\x82\xAC"};
    static const std::vector<std::string> weights = {"5", "700", "0042", " 12", "-3", "+8", "2147483647", "0"};
    static const std::vector<std::string> badWeights = {"", "12 ", "x", "2147483648"};
    std::string log;
    for (int i = 0; i < lines; ++i) {
        std::string line = names[random() % names.size()] + ":";
        const bool badWeight = allowBad && random() % 200 == 0;
        line += badWeight ? badWeights[random() % badWeights.size()] : weights[random() % weights.size()];
        // Without a colon after the weight a line stops the load, so that
        // comes only with the bad ones.
        const int fields = allowBad && random() % 50 == 0 ? 0 : 1 + static_cast<int>(random() % 8);
        for (int f = 0; f < fields; ++f) line += ":" + texts[random() % texts.size()];
        if (random() % 40 == 0) line += ":" + std::string(200 + random() % 400, 'z');
        if (allowBad && random() % 150 == 0) {
            const std::string wrong[] = {"\xFF", "\xC3", "\xE2\x82", "\xED\xA0\x80", "\xC0\xAF", "\xF4\x90\x80\x80"};
            line.insert(random() % (line.size() + 1), wrong[random() % 6]);
        }
        log += line + (random() % 3 == 0 ? "\n" : "\r\n");
    }
    if (random() % 2 == 0 && !log.empty()) log.pop_back();  // a last line without its LF, or with a lone CR
    return log;
}

}  // namespace

// ---- UTF-8 ------------------------------------------------------------------

TEST(Utf8Check, EveryUnitAgreesWithTheScalarCheckOnRandomBytes) {
    std::mt19937 random(12345);
    const std::vector<std::string> atoms = {"a",        ":",        "\n",       "Щ",           "€",
                                            "😀",       "\xC3",     "\x80",     "\xE0\xA0\x80", "\xE0\x9F\xBF",
                                            "\xED\x9F\xBF", "\xED\xA0\x80", "\xF0\x90\x80\x80", "\xF0\x8F\xBF\xBF",
                                            "\xF4\x8F\xBF\xBF", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80", "\xC1\xBF",
                                            "\xC2\x80", "\xFF", "\xEF\xBB\xBF"};
    int invalid = 0;
    for (int round = 0; round < 20000; ++round) {
        std::string bytes;
        const int count = static_cast<int>(random() % 80);
        for (int i = 0; i < count; ++i) {
            // Mostly valid text, so that a single bad atom lands at every offset.
            const auto& atom = atoms[random() % 5 == 0 ? random() % atoms.size() : random() % 6];
            bytes += atom;
        }
        const bool expected = isValidUtf8Scalar(bytes);
        invalid += expected ? 0 : 1;
        for (const Utf8Unit unit : {Utf8Unit::Scalar, Utf8Unit::Ssse3, Utf8Unit::Avx2}) {
            ASSERT_EQ(isValidUtf8With(unit, bytes), expected)
                << "unit " << static_cast<int>(unit) << " on " << ::testing::PrintToString(bytes);
        }
        ASSERT_EQ(isValidUtf8(bytes), expected);
    }
    EXPECT_GT(invalid, 1000);
    EXPECT_LT(invalid, 19000);
}

TEST(Utf8Check, OneBadByteAtEveryOffsetOfLongValidText) {
    // Valid Cyrillic and ASCII around one wrong byte, one cut-off character,
    // or a character split across the edge of a 16- or 32-byte block.
    std::string text;
    while (text.size() < 200) text += "Щука:1234:Живец:a€😀";
    ASSERT_TRUE(isValidUtf8(text));
    for (std::size_t at = 0; at <= text.size(); ++at) {
        for (const std::string bad : {"\xFF", "\x80", "\xC3", "\xF0\x9F\x98"}) {
            std::string broken = text;
            broken.insert(at, bad);
            const bool expected = isValidUtf8Scalar(broken);
            for (const Utf8Unit unit : {Utf8Unit::Ssse3, Utf8Unit::Avx2}) {
                ASSERT_EQ(isValidUtf8With(unit, broken), expected) << at << " " << static_cast<int>(unit);
            }
        }
        // The text cut after any byte: cut inside a character it is invalid.
        const std::string cut = text.substr(0, at);
        for (const Utf8Unit unit : {Utf8Unit::Ssse3, Utf8Unit::Avx2}) {
            ASSERT_EQ(isValidUtf8With(unit, cut), isValidUtf8Scalar(cut)) << at;
        }
    }
}

TEST(Utf8Check, LeadBytesInTheLastBytesOfTheInput) {
    for (std::size_t length = 1; length < 70; ++length) {
        for (const std::string tail : {"\xC3", "\xE2\x82", "\xF0\x9F\x98", "\xE2", "\xF0", "\xF0\x9F"}) {
            const std::string bytes = std::string(length, 'a') + tail;
            for (const Utf8Unit unit : {Utf8Unit::Scalar, Utf8Unit::Ssse3, Utf8Unit::Avx2}) {
                EXPECT_FALSE(isValidUtf8With(unit, bytes)) << length << " " << static_cast<int>(unit);
            }
        }
        const std::string whole = std::string(length, 'a') + "😀";
        EXPECT_TRUE(isValidUtf8(whole));
    }
}

// ---- Loading in pieces --------------------------------------------------------

TEST(LogReading, RandomLogsInRandomPiecesLoadAsAWholeSimpleLoadDoes) {
    std::mt19937 random(777);
    for (int round = 0; round < 300; ++round) {
        const std::string log = randomLog(random, 1 + static_cast<int>(random() % 60), round % 3 != 0);
        const Outcome expected = referenceLoad(log);
        ASSERT_EQ(parsed(log), expected) << ::testing::PrintToString(log);
        std::vector<std::size_t> pieces;
        for (int i = 0; i < 5; ++i) pieces.push_back(1 + random() % (random() % 2 ? 7 : 300));
        ASSERT_EQ(loadFrom(piecewise(log, pieces)), expected) << ::testing::PrintToString(log);
        const Tallied counted = tallied(piecewise(log, pieces));
        EXPECT_EQ(counted.error, expected.error);
        EXPECT_EQ(counted.counts, expected.counts);
        EXPECT_EQ(counted.records, expected.records);
        if (expected.error.empty()) {
            EXPECT_EQ(counted.rows, expected.rows.size());
        }
    }
}

TEST(LogReading, EveryPieceSizeAroundACharacterAndALineEnd) {
    // A character split between two reads, a CR LF split between them, and a
    // bad line after a good one: one byte at a time and every size to 40.
    const std::string log = "Щука:5:Живец:a:b:c:05-10:😀\r\nЁрш:7:x:y\r\nОкунь:9\xC3:a\r\nЩука:1:a\r\n";
    const Outcome expected = referenceLoad(log);
    ASSERT_EQ(expected.rows.size(), 2u);
    ASSERT_EQ(expected.error, "'' is not a valid integer value");
    ASSERT_EQ(expected.names.size(), 3u);
    EXPECT_EQ(expected.names[2], "");
    for (std::size_t piece = 1; piece <= 40; ++piece) {
        EXPECT_EQ(loadFrom(piecewise(log, {piece})), expected) << piece;
        EXPECT_EQ(tallied(piecewise(log, {piece})).error, expected.error) << piece;
    }
}

TEST(LogReading, InvalidUtf8InExactlyOneLineStopsThereWhateverItsPlace) {
    std::string good;
    for (int i = 0; i < 3000; ++i) good += "Щука:" + std::to_string(i) + ":Живец:Волга:Островки:01.05.2024:05-10:30\r\n";
    std::mt19937 random(99);
    for (int round = 0; round < 40; ++round) {
        std::string log = good;
        // A bad byte somewhere in a line, the last line included.
        std::size_t at = random() % log.size();
        if (round == 0) at = log.size() - 3;
        log.insert(at, "\xFE");
        const Outcome expected = referenceLoad(log);
        ASSERT_FALSE(expected.error.empty());
        ASSERT_EQ(parsed(log), expected) << at;
        ASSERT_EQ(loadFrom(piecewise(log, {4093, 1, 65536})), expected) << at;
    }
}

TEST(LogReading, AByteOrderMarkAtTheStartIsSkipped) {
    const std::string body = "Щука:700:a:b:c:d:e:f\r\nЩука:800:a:b:c:d:e:f\r\n";
    const Outcome plain = referenceLoad(body);
    ASSERT_EQ(plain.counts[static_cast<std::size_t>(speciesIndex("Щука"))], 2);
    // Before: the mark hid the first catch's species.
    EXPECT_EQ(parsed("\xEF\xBB\xBF" + body), plain);
    for (std::size_t piece : {1, 2, 3, 4, 100}) EXPECT_EQ(loadFrom(piecewise("\xEF\xBB\xBF" + body, {piece})), plain);
    // A mark anywhere else is text like any other.
    const Outcome later = parsed(body + "\xEF\xBB\xBFЩука:5:a\r\n");
    EXPECT_EQ(later.rows.back()[0], "\xEF\xBB\xBFЩука");
    // A log that is nothing but the mark, or a part of it.
    EXPECT_EQ(parsed("\xEF\xBB\xBF").rows.size(), 0u);
    EXPECT_EQ(parsed("\xEF\xBB\xBF").error, "");
    EXPECT_EQ(loadFrom(piecewise("\xEF\xBB", {1})).error, "'' is not a valid integer value");
}

TEST(LogReading, ShortAndLongLinesKeepTheirFields) {
    // Line lengths around the one-byte cut limit, weights spelled otherwise
    // than they show, and a log of nothing but short lines.
    std::string log;
    for (std::size_t length : {250, 253, 254, 255, 256, 300, 70000}) {
        log += "Щука:0042:" + std::string(length, 'x') + ":b:c:d:e:f:g:h\r\n";
        log += "Щука:7:" + std::string(length, 'y') + "\n";
    }
    for (int i = 0; i < 1000; ++i) log += ":0:\n";
    const Outcome expected = referenceLoad(log);
    ASSERT_EQ(expected.error, "");
    EXPECT_EQ(parsed(log), expected);
    EXPECT_EQ(loadFrom(piecewise(log, {777})), expected);

    CatchStore store;
    CatchTally tally;
    std::string shortLines;
    for (int i = 0; i < 100000; ++i) shortLines += ":0:\n";
    loadLogText(shortLines, store, tally);
    ASSERT_EQ(store.rowCount(), 100000u);
    // Four bytes of log cost twelve of index (and a block's worth of slack).
    EXPECT_LE(store.indexBytes(), 100000u * 12 + (std::size_t{1} << 16) * 12);
}

TEST(LogReading, WeightsOfEveryLengthConvertAsTheStrictRuleSays) {
    // Weights of one to ten characters, with bytes just outside the digits
    // ('/' and ';' sit either side of them, 0xFA and up carry when added to)
    // in every place, each read with more of its line after it, as a line's
    // last field, and as the last bytes of the log.
    std::vector<std::string> weights = {"0", "7", "42", "0042", "99999999", "100000000", "999999999",
                                        "2147483647", "2147483648", "12345678", "00000000", "1 ", " 1",
                                        "-5", "+5", ""};
    for (const char odd : {'/', ';', '?', '\xFA', '\xFF', ' ', 'a'}) {
        for (std::size_t length = 1; length <= 9; ++length) {
            for (std::size_t at = 0; at < length; ++at) {
                std::string w = std::string("123456789").substr(0, length);
                w[at] = odd;
                weights.push_back(w);
            }
        }
    }
    for (const std::string& w : weights) {
        for (const char* after : {":Живец:База:Место:01.02.2025:10:30", ":", ""}) {
            const std::string log = "Щука:" + w + after;
            for (const char* end : {"\r\n", ""}) {
                const std::string text = log + end;
                const Outcome expected = referenceLoad(text);
                EXPECT_EQ(parsed(text), expected) << "'" << text << "'";
            }
        }
    }
}

TEST(LogReading, RepeatedNamesReadBackExactly) {
    // A name the log repeats is held once per column: names around the
    // shortest and the longest so held, a line that is long only until its
    // names are held once, and a column with more distinct names than a
    // column can number, whose later names stay in their rows.
    const std::string sixty(30, 'n');
    std::string log;
    for (int i = 0; i < 3; ++i) {
        for (std::size_t length : {5, 6, 7, 127, 128, 129}) {
            const std::string name(length, 'a' + static_cast<char>(length % 26));
            log += name + ":5:" + name + ":" + name + ":" + name + ":" + name + ":" + name + ":" + name + "\n";
        }
        log += "Щука:9:" + sixty + "Живец:" + sixty + "Волга:" + sixty + "Остров:" + sixty + "Мыс:01.05.2024:05-10:" +
               sixty + "\r\n";
    }
    for (int i = 0; i < 70000; ++i) log += "Щука:1:Живец:Волга:Место " + std::to_string(i) + ":01.05.2024:05-10:30\n";
    log += "Щука:1:Живец:Волга:Место 17:01.05.2024:05-10:30\nЩука:1:Живец:Волга:Место 69999:01.05.2024:05-10:30\n";
    const Outcome expected = referenceLoad(log);
    ASSERT_EQ(expected.error, "");
    EXPECT_EQ(parsed(log), expected);
    EXPECT_EQ(loadFrom(piecewise(log, {65536, 3})), expected);
}

// A row written back, shown or saved, is its fields joined by colons, the
// weight as it prints; most rows are put together from what the store holds
// without looking each field up, which must come to the same bytes.
TEST(LogReading, EveryRowIsWrittenBackAsItsFieldsJoined) {
    const std::string sixty(60, 'n');
    std::string log;
    for (int i = 0; i < 3; ++i) {
        for (std::size_t length : {3, 5, 6, 7, 128, 129, 254, 300}) {
            const std::string name(length, static_cast<char>('a' + length % 26));
            log += name + ":5:" + name + ":" + name + ":" + name + ":" + name + ":" + name + ":" + name + "\r\n";
        }
        log += "Щука:0042:Живец:Волга:Остров:01.05.2024:05-10:30\n";  // shows 42
        log += "Щука:-7:Живец:Волга:Остров:01.05.2024:05-10:30:и ещё:\n";
        log += "Щука:7:Живец\n";  // fields missing: the last one takes the rest
        log += "Щука:7::::::\n";                                        // empty fields
        log += "Щука:9:" + sixty + ":Волга:" + sixty + ":01.05.2024:05-10:" + sixty + "\r\n";
    }
    CatchStore store;
    CatchTally tally;
    loadLogText(log, store, tally);
    ASSERT_EQ(store.rowCount(), 39u);
    std::vector<std::uint32_t> rows;
    std::string joined;
    for (std::uint32_t row = 0; row < store.rowCount(); ++row) {
        SCOPED_TRACE(row);
        std::string expected;
        appendCatchLine(expected, catchFields(store, row));
        EXPECT_EQ(formatCatchLine(store, row), expected);
        rows.push_back(row);
        joined += expected + "\r\n";
    }
    const TempFolder folder;
    saveSelection(folder / "saved.txt", store, rows);
    EXPECT_EQ(readBytes(folder / "saved.txt"), joined);
    EXPECT_EQ(formatCatchLine(store, 10), "Щука:7::::::Живец");
    EXPECT_EQ(formatCatchLine(store, 8), "Щука:42:Живец:Волга:Остров:01.05.2024:05-10:30");
}

TEST(LogReading, ARealisticLogIsHeldInAFractionOfItsSize) {
    // The same few names on every line, as the game writes them: the rows
    // keep numbers for them, so the text held is far below the log's.
    const char* species[] = {"Щука", "Окунь", "Атлантический Осетр", "Радужная форель"};
    const char* places[] = {"Вязовский перекат", "Залив \"Глубокий\"", "Тунгусское раздолье"};
    std::string log;
    for (int i = 0; i < 50000; ++i) {
        log += std::string(species[i % 4]) + ":" + std::to_string(100 + i % 5000) + ":Кусочки топи:Красивая меча:" +
               places[i % 3] + ":" + std::to_string(10 + i % 18) + ".10.2025:18-03:" + std::to_string(i % 900) + "\n";
    }
    CatchStore store;
    CatchTally tally;
    loadLogText(log, store, tally);
    ASSERT_EQ(store.rowCount(), 50000u);
    EXPECT_EQ(store.field(49999, Field::Location), places[49999 % 3]);
    EXPECT_LT(store.textBytes(), log.size() / 2);
}

TEST(LogReading, NamesThatNeverRepeatCostLittleMoreThanTheirText) {
    // Every line names its own species, bait, base, place and date: a
    // dictionary could only add its tables to texts no other row shares.
    std::string log;
    for (int i = 0; i < 200000; ++i) {
        const std::string n = std::to_string(i);
        log += "Рыба " + n + ":" + std::to_string(i % 5000) + ":Наживка " + n + ":База " + n + ":Место " + n + ":" + n +
               ".05.2024:05-10:30\n";
    }
    CatchStore store;
    CatchTally tally;
    loadLogText(log, store, tally);
    ASSERT_EQ(store.rowCount(), 200000u);
    EXPECT_EQ(store.field(199999, Field::Location), "Место 199999");
    EXPECT_LT(store.textBytes(), log.size() + log.size() / 4);
}

TEST(LogReading, NamesThatStopOrStartRepeatingReadBackExactly) {
    // Columns whose names repeat only in one part of the log, so that some
    // of their rows hold numbers and others their texts; a name that the
    // early rows hold by number comes back among the later ones.
    struct Case {
        const char* what;
        int uniqueFrom, uniqueTo;  // lines whose bait and place are their own
    };
    const Case cases[] = {
        {"unique at first, repeated after", 0, 20000},
        {"repeated at first, unique after", 20000, 40000},
        {"unique in the middle", 10000, 30000},
    };
    for (const Case& c : cases) {
        std::string log;
        for (int i = 0; i < 40000; ++i) {
            const bool own = i >= c.uniqueFrom && i < c.uniqueTo;
            const std::string n = std::to_string(own ? i : i % 7);
            log += "Щука:" + std::to_string(1 + i % 900) + ":Наживка " + n + ":Волга:Место " + n + ":0" +
                   std::to_string(1 + i % 9) + ".05.2024:05-10:" + std::to_string(i % 300) + "\n";
        }
        const Outcome expected = referenceLoad(log);
        ASSERT_EQ(expected.error, "") << c.what;
        EXPECT_EQ(loadFrom(piecewise(log, {65536, 3})), expected) << c.what;
    }
}

TEST(LogReading, ReadErrorsLeaveNothingLoaded) {
    CatchStore store;
    CatchTally tally;
    tally.add("Щука", 5, "", "", "", "", "", "");
    const CatchTally before = tally;
    std::size_t calls = 0;
    LogSource failing = LogSource::fromReader([&](char* into, std::size_t max) -> std::size_t {
        if (calls++ == 0) {
            const std::string first = "Щука:900:a\n";
            const std::size_t n = std::min(max, first.size());
            std::memcpy(into, first.data(), n);
            return n;
        }
        throw CannotOpenFile();
    });
    EXPECT_THROW(loadCatchLog(failing, store, tally), CannotOpenFile);
    EXPECT_TRUE(store.empty());
    EXPECT_EQ(tally.records(), before.records());
}

// ---- Files, streams and devices -------------------------------------------------

namespace {

// Lines of exactly 64 bytes, so that a read piece holds whole lines only.
std::string lines64(std::size_t count) {
    std::string log;
    for (std::size_t i = 0; i < count; ++i) {
        std::string line = "Щука:" + std::to_string(100 + i % 900) + ":Живец:Волга:a:01.05.2024:05-10:";
        line += std::string(62 - line.size(), '7') + "\r\n";
        log += line;
    }
    return log;
}

}  // namespace

TEST(LogSources, AFileCutShortWhileReadEndsWhereItWasCut) {
    // Cut to a few lines once the first piece is in: what was read counts,
    // the rest is gone, and nothing ends the process.
    TempFolder folder;
    const std::size_t perPiece = kReadPiece / 64;
    const std::string path = folder.write("Fishlog.txt", lines64(4 * perPiece));
    struct CuttingSink {
        std::filesystem::path file;
        std::uint64_t rows = 0;
        void row(const CatchLine&, std::int32_t) {
            if (rows++ == 0) std::filesystem::resize_file(file, 1000);
        }
        void badWeight(std::string_view) {}
    } sink{path};
    LogSource source = LogSource::open(path, LogSource::Accept::FilesAndStreams);
    EXPECT_EQ(scanCatchLog(source, sink), perPiece);
}

TEST(LogSources, AFileIsReadToItsEndWhateverSizeItGave) {
    TempFolder folder;
    // Lines written after the file was opened, as the game may while a log loads.
    const std::string first = "Щука:700:a:b:c:d:e:f\r\n";
    const std::string later = "Ёрш:5:a\r\nЩука:900:a\r\n";
    const std::string path = folder.write("Fishlog.txt", first);
    LogSource growing = LogSource::open(path, LogSource::Accept::RegularFiles);
    std::ofstream(path, std::ios::binary | std::ios::app) << later;
    EXPECT_EQ(loadFrom(std::move(growing)), referenceLoad(first + later));

#ifdef __linux__
    // A file under /proc says it holds nothing: its content decides, here
    // its first line's weight.
    std::ifstream status("/proc/self/status");
    std::string firstLine;
    ASSERT_TRUE(std::getline(status, firstLine));
    const std::string expected = referenceLoad(firstLine + "\n").error;
    ASSERT_NE(expected, "");
    for (const auto accept : {LogSource::Accept::RegularFiles, LogSource::Accept::FilesAndStreams}) {
        CatchStore store;
        CatchTally tally;
        EXPECT_THROW(
            {
                try {
                    loadCatchLog("/proc/self/status", store, tally, accept);
                } catch (const ConversionError& e) {
                    EXPECT_EQ(e.what(), expected);
                    throw;
                }
            },
            ConversionError);
    }
#endif
}


#ifndef _WIN32

namespace {

// Opens fifo for writing once a reader has it open, which a reader waiting
// in open counts as; -1 when the reader finished first, never having waited.
int openOnceReaderWaits(const std::filesystem::path& fifo, const std::atomic<bool>& readerDone) {
    for (;;) {
        const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            const int flags = ::fcntl(fd, F_GETFL);
            ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
            return fd;
        }
        if (errno != ENXIO || readerDone) return -1;
        std::this_thread::yield();
    }
}

}  // namespace

TEST(LogSources, StreamsAreReadToTheirEndAndDevicesRefused) {
    TempFolder folder;
    const std::string log = "Щука:700:a:b:c:d:e:f\r\nЁрш:5:a\r\n";
    const Outcome expected = referenceLoad(log);

    const auto fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);

    // The writer comes after the reader has opened the FIFO, and sends in
    // two parts: the reader waits for it, then reads to its end.
    {
        CatchStore store;
        CatchTally tally;
        std::atomic<bool> readerDone = false;
        std::thread reader([&] {
            loadCatchLog(fifo, store, tally, LogSource::Accept::FilesAndStreams);
            readerDone = true;
        });
        const int fd = openOnceReaderWaits(fifo, readerDone);
        if (fd >= 0) {
            EXPECT_EQ(::write(fd, log.data(), 10), 10);
            EXPECT_EQ(::write(fd, log.data() + 10, log.size() - 10), static_cast<ssize_t>(log.size() - 10));
            ::close(fd);
        }
        reader.join();
        ASSERT_GE(fd, 0) << "the reader gave up before any writer came";
        EXPECT_EQ(outcomeOf(store, tally, ""), expected);
    }

    // The window takes regular files only; devices, folders and sockets nobody takes.
    CatchStore untouched;
    CatchTally tally;
    loadLogText("Щука:1:a\n", untouched, tally);
    for (const auto& accept : {LogSource::Accept::RegularFiles, LogSource::Accept::FilesAndStreams}) {
        if (accept == LogSource::Accept::RegularFiles) {
            EXPECT_THROW(loadCatchLog(fifo, untouched, tally, accept), CannotOpenFile);
        }
        for (const char* device : {"/dev/null", "/dev/zero", "/dev/urandom"}) {
            EXPECT_THROW(loadCatchLog(device, untouched, tally, accept), CannotOpenFile) << device;
        }
        EXPECT_THROW(loadCatchLog(folder.root(), untouched, tally, accept), CannotOpenFile);
        EXPECT_THROW(loadCatchLog(folder / "missing.txt", untouched, tally, accept), CannotOpenFile);
    }
    // A refused file leaves the store as it was.
    EXPECT_EQ(untouched.rowCount(), 1u);

    // A pipe, as a process substitution gives it.
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    std::thread pipeWriter([&] {
        for (char c : log) ASSERT_EQ(::write(ends[1], &c, 1), 1);
        ::close(ends[1]);
    });
    CatchStore piped;
    CatchTally pipedTally;
    loadCatchLog("/dev/fd/" + std::to_string(ends[0]), piped, pipedTally, LogSource::Accept::FilesAndStreams);
    pipeWriter.join();
    ::close(ends[0]);
    EXPECT_EQ(outcomeOf(piped, pipedTally, ""), expected);
}

#ifdef __linux__

namespace {

std::atomic<int> signalsCaught = 0;
void countSignal(int) { ++signalsCaught; }

// Whether the thread waits in a read call now, as the system tells.
bool waitsInRead(long thread) {
    std::ifstream call("/proc/self/task/" + std::to_string(thread) + "/syscall");
    long number = -1;
    call >> number;
    return number == SYS_read;
}

}  // namespace

// A signal whose handler does not ask for calls to be restarted stops a
// read that waits on a FIFO; the read is asked again and the log comes whole.
TEST(LogSources, AReadStoppedByASignalIsAskedAgain) {
    TempFolder folder;
    const auto fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opened for writing too, so that opening the reader waits for nothing.
    const int writer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    LogSource source = LogSource::open(fifo, LogSource::Accept::FilesAndStreams);

    struct sigaction action {};
    action.sa_handler = countSignal;
    sigemptyset(&action.sa_mask);
    struct sigaction previous {};
    ASSERT_EQ(::sigaction(SIGUSR1, &action, &previous), 0);

    std::atomic<long> readerId = 0;
    std::atomic<bool> readerDone = false;
    std::string got;
    bool failed = false;
    std::thread reader([&] {
        readerId = ::syscall(SYS_gettid);
        try {
            char piece[64];
            while (const std::size_t n = source.read(piece, sizeof piece)) got.append(piece, n);
        } catch (const CannotOpenFile&) {
            failed = true;
        }
        readerDone = true;
    });
    while (readerId == 0 || !waitsInRead(readerId)) std::this_thread::yield();
    const int before = signalsCaught;
    ASSERT_EQ(::pthread_kill(reader.native_handle(), SIGUSR1), 0);
    while (signalsCaught == before) std::this_thread::yield();
    // Back in a read, or given up on the log.
    while (!readerDone && !waitsInRead(readerId)) std::this_thread::yield();
    const std::string log = "Щука:700:a:b:c:d:e:f\r\n";
    EXPECT_EQ(::write(writer, log.data(), log.size()), static_cast<ssize_t>(log.size()));
    ::close(writer);
    reader.join();
    ::sigaction(SIGUSR1, &previous, nullptr);
    EXPECT_FALSE(failed);
    EXPECT_EQ(got, log);
}

#endif  // __linux__

#endif

// ---- Following a growing log ------------------------------------------------------

namespace {

struct Followed {
    TempFolder folder;
    std::filesystem::path path = folder / "Fishlog.txt";
    std::string written;
    CatchStore store;
    CatchTally tally;
    FollowPoint point;
    std::string error;

    void append(const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::app) << bytes;
        written += bytes;
    }
    AppendResult follow() {
        try {
            return appendCatchLog(path, store, tally, point);
        } catch (const ConversionError& e) {
            error = e.what();
            return AppendResult::Appended;
        }
    }
    // The store after the appends against a fresh load of the complete lines written.
    void expectSameAsFreshLoad() {
        std::string complete = written;
        if (error.empty()) complete.erase(complete.find_last_of('\n') + 1);
        EXPECT_EQ(outcomeOf(store, tally, error), referenceLoad(complete));
    }
};

}  // namespace

TEST(LogFollowing, AppendsInPiecesMatchAFreshLoad) {
    Followed log;
    log.append("Щука:700:a:b:c:d:e:f\r\n");
    log.point = loadCatchLogToFollow(log.path, log.store, log.tally);
    ASSERT_EQ(log.store.rowCount(), 1u);
    EXPECT_EQ(log.follow(), AppendResult::Unchanged);

    // A line split across two appends, the split falling inside a character
    // and then between CR and LF.
    log.append("Ёрш:5:Жи");
    EXPECT_EQ(log.follow(), AppendResult::Unchanged);
    log.append("\xD0");
    EXPECT_EQ(log.follow(), AppendResult::Unchanged);
    log.append("\xB2ец:x:y:z:05-10:3\r");
    EXPECT_EQ(log.follow(), AppendResult::Unchanged);
    log.append("\nЩука:900:a:b:c:d:e:f\r\nОку");
    EXPECT_EQ(log.follow(), AppendResult::Appended);
    EXPECT_EQ(log.store.rowCount(), 3u);
    EXPECT_EQ(log.store.field(1, Field::Bait), "Живец");
    EXPECT_EQ(log.store.field(1, Field::Depth), "3");
    log.expectSameAsFreshLoad();

    // Many small appends, each read alone.
    std::mt19937 random(5);
    for (int i = 0; i < 300; ++i) {
        std::string more = i == 0 ? "нь:12:a\r\n" : "";
        more += randomLog(random, 1 + static_cast<int>(random() % 4), false);
        if (more.back() != '\n') more += '\n';
        // Half the time the next line is already begun.
        log.append(more + (i % 2 ? "Щу" : ""));
        log.follow();
        if (i % 2) log.append("ка:1:a\r\n");
        ASSERT_EQ(log.error, "") << i;
    }
    EXPECT_EQ(log.follow(), AppendResult::Appended);  // the line completed after the last one
    EXPECT_GT(log.store.rowCount(), 300u);
    log.expectSameAsFreshLoad();
}

TEST(LogFollowing, ABadWeightInAppendedLinesStopsLikeALoad) {
    Followed log;
    log.append("Щука:700:a:b:c:d:e:f\r\n");
    log.point = loadCatchLogToFollow(log.path, log.store, log.tally);
    log.append("Щука:900:a:b:c:d:e:f\r\nЁрш:12 :a\r\nЩука:1000:a\r\n");
    log.follow();
    EXPECT_EQ(log.error, "'12 ' is not a valid integer value");
    EXPECT_EQ(log.store.rowCount(), 2u);
    EXPECT_EQ(log.store.columnSize(Field::FishName), 3u);
    EXPECT_EQ(log.store.field(2, Field::FishName), "Ёрш");
    log.expectSameAsFreshLoad();
}

TEST(LogFollowing, AShorterOrRewrittenLogAsksForAWholeLoad) {
    struct Case {
        const char* name;
        std::string first;
        std::string then;  // the whole file afterwards
    };
    const std::string start = "Щука:700:a:b:c:d:e:f\r\nЁрш:5:a\r\n";
    const std::vector<Case> cases = {
        {"shorter", start, "Щука:700:a:b:c:d:e:f\r\n"},
        {"emptied", start, ""},
        {"changed at the start", start, "Щука:701:a:b:c:d:e:f\r\nЁрш:5:a\r\nЁрш:6:a\r\n"},
        {"changed at the end", start, "Щука:700:a:b:c:d:e:f\r\nЁрш:6:a\r\nЁрш:6:a\r\n"},
    };
    for (const Case& test : cases) {
        Followed log;
        log.append(test.first);
        log.point = loadCatchLogToFollow(log.path, log.store, log.tally);
        std::ofstream(log.path, std::ios::binary | std::ios::trunc) << test.then;
        EXPECT_EQ(log.follow(), AppendResult::Rewritten) << test.name;
    }
    Followed gone;
    gone.append(start);
    gone.point = loadCatchLogToFollow(gone.path, gone.store, gone.tally);
    std::filesystem::remove(gone.path);
    EXPECT_THROW(appendCatchLog(gone.path, gone.store, gone.tally, gone.point), CannotOpenFile);
    EXPECT_EQ(gone.store.rowCount(), 2u);
}

TEST(LogFollowing, ALastLineWithoutItsEndGivesWayToTheWholeLine) {
    // The log opened while the game was writing its last line: that line's
    // row shows, and once the line is whole its row is the whole line's,
    // the rows before it untouched and no reload asked for.
    const std::string before = "Щука:700:a:b:c:d:e:f\r\nЁрш:5:a\r\n";
    const std::string longBait(kReadPiece + 300, 'q');
    struct Case {
        const char* name;
        std::string opened;                // the file when it was loaded
        std::vector<std::string> appends;  // each followed by a look; the last one ends the line
    };
    const std::vector<Case> cases = {
        {"a bait going on", before + "Щука:9000:Жи", {"вец:Волга:x:1:2:3\r\n"}},
        {"a depth going on", before + "Щука:9:Живец:Волга:x:1:2:3", {"00", "0\r\n", "Ёрш:1:a\r\n"}},
        {"the line and the next", before + "Щука:77:a", {"b\r\nЩука:80:c\r\nОку"}},
        {"a line made one that is not UTF-8", before + "Щука:7:a", {"\xFF\r\n"}},
        {"a line longer than a read piece", before + "Щука:7:" + longBait, {"w", "\r\n"}},
        {"a line longer than a row's short form", "Щука:7:" + std::string(300, 'y'), {":z\n"}},
        {"the only line, after a mark", "\xEF\xBB\xBFЩука:5:a", {"b\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Followed log;
        log.append(c.opened);
        ASSERT_NO_THROW(log.point = loadCatchLogToFollow(log.path, log.store, log.tally));
        ASSERT_EQ(outcomeOf(log.store, log.tally, ""), referenceLoad(c.opened));
        for (std::size_t i = 0; i < c.appends.size(); ++i) {
            log.append(c.appends[i]);
            const bool ends = c.appends[i].find('\n') != std::string::npos;
            EXPECT_EQ(log.follow(), ends ? AppendResult::Appended : AppendResult::Unchanged) << i;
            if (!ends) {
                EXPECT_EQ(outcomeOf(log.store, log.tally, ""), referenceLoad(c.opened)) << i;
            }
        }
        log.expectSameAsFreshLoad();
        if (!log.error.empty()) continue;
        // ...and following goes on from the whole line.
        log.append("Окунь:12:a\r\n");
        EXPECT_EQ(log.follow(), AppendResult::Appended);
        log.expectSameAsFreshLoad();
    }
}

TEST(LogFollowing, AReloadWaitsForTheEndOfTheLastLine) {
    // A reload lands while the game is writing its last line: no name yet
    // with its weight, a weight not yet whole, a letter cut in two. Never
    // an error: the line is read once it is whole.
    const std::string whole = "Щука:700:a:b:c:d:e:f\r\nЁрш:5:a\r\n";
    struct Case {
        const char* name;
        std::string unended;
        std::string rest;
    };
    const std::vector<Case> cases = {
        {"a name alone", "Язь", ":300:Живец\r\n"},
        {"a weight not yet whole", "Язь:3", "00:Живец\r\n"},
        {"a letter cut in two", "Щ\xD1", "\x83ка:300:a\r\n"},
        {"a line end cut in two", "Язь:300:a\r", "\n"},
        {"nothing but the start of a mark", "\xEF\xBB", "\xBFЯзь:3:a\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool wholeBefore : {true, false}) {
            const std::string start = wholeBefore && !std::string_view(c.unended).starts_with("\xEF") ? whole : "";
            Followed log;
            log.append(start + c.unended);
            log.point = loadCatchLogToFollow(log.path, log.store, log.tally, UnendedLine::Wait);
            EXPECT_EQ(outcomeOf(log.store, log.tally, ""), referenceLoad(start));
            EXPECT_FALSE(log.point.endsInsideLine);
            log.append(c.rest);
            EXPECT_EQ(log.follow(), AppendResult::Appended);
            log.expectSameAsFreshLoad();
        }
    }
}

TEST(LogFollowing, AnEmptyLogThatGrowsSkipsItsByteOrderMark) {
    Followed log;
    log.append("");
    log.point = loadCatchLogToFollow(log.path, log.store, log.tally);
    log.append("\xEF\xBB\xBFЩука:700:a\r\n");
    EXPECT_EQ(log.follow(), AppendResult::Appended);
    EXPECT_EQ(log.store.field(0, Field::FishName), "Щука");
    log.expectSameAsFreshLoad();
}

TEST(LogFollowing, ALoadTellsHowFarItIsAndStopsWhenAskedTo) {
    // Several read pieces, so the load is told of its progress more than once.
    std::mt19937 random(47);
    std::string big;
    while (big.size() < 3 * kReadPiece) {
        big += randomLog(random, 2000, false);
        if (big.back() != '\n') big += "\r\n";
    }
    const std::string small = "Щука:700:a:b:c:d:e:f\r\nЁрш:5:a\r\n";

    Followed log;
    log.append(big);
    const Outcome whole = referenceLoad(big);

    // Told to the end: growing counts up to the file's size, and the same
    // log. Read in order, so that the reports come in a known number (a
    // load in pieces on several threads tells as often as it is asked).
    const PieceOptions inOrder{1};
    std::vector<std::uint64_t> told;
    log.point = loadCatchLogToFollow(
        log.path, log.store, log.tally, UnendedLine::Load,
        [&](std::uint64_t taken, std::uint64_t size) {
            EXPECT_EQ(size, big.size());
            told.push_back(taken);
            return true;
        },
        inOrder);
    ASSERT_GT(told.size(), 2u);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_EQ(told.back(), big.size());
    EXPECT_EQ(log.point.size, big.size());
    EXPECT_EQ(outcomeOf(log.store, log.tally, ""), whole);

    // Stopped at the first, a middle or the last report: nothing of the log
    // stays, and the tally is as it was before the load.
    for (const std::size_t stopAt : {std::size_t{0}, told.size() / 2, told.size() - 1}) {
        SCOPED_TRACE(stopAt);
        Followed before;
        before.append(small);
        loadCatchLogToFollow(before.path, log.store, log.tally);
        const CatchTally tallyBefore = log.tally;
        std::size_t reports = 0;
        EXPECT_THROW(loadCatchLogToFollow(
                         log.path, log.store, log.tally, UnendedLine::Load,
                         [&](std::uint64_t, std::uint64_t) { return reports++ < stopAt; }, inOrder),
                     LoadCancelled);
        EXPECT_EQ(reports, stopAt + 1);
        EXPECT_EQ(log.store.rowCount(), 0u);
        EXPECT_EQ(log.store.columnSize(Field::FishName), 0u);
        EXPECT_EQ(log.tally.counts(), tallyBefore.counts());
        EXPECT_EQ(log.tally.records(), tallyBefore.records());
    }
}

// ---- Files read in pieces -------------------------------------------------------

TEST(LogReading, FilesReadInPiecesGiveWhatAWholeLoadGives) {
    // Lines longer than a read piece, a mark at the start, a last line
    // without its end, and a bad line at the very end of the file.
    TempFolder folder;
    std::mt19937 random(31);
    std::string body = randomLog(random, 2000, false);
    if (body.back() != '\n') body += "\r\n";
    const std::string huge = "Щука:5:" + std::string(kReadPiece + 12345, 'q') + ":a\r\n";
    const std::vector<std::string> logs = {
        body,
        "\xEF\xBB\xBF" + body + huge + body,
        huge + huge + "Щука:7:a",
        body + "Щука:7:a\xC3",
        huge,
    };
    for (std::size_t i = 0; i < logs.size(); ++i) {
        const std::string path = folder.write("log" + std::to_string(i) + ".txt", logs[i]);
        const Outcome expected = referenceLoad(logs[i]);
        {
            LogSource source = LogSource::open(path, LogSource::Accept::RegularFiles);
            const Tallied counted = tallied(std::move(source));
            EXPECT_EQ(counted.error, expected.error) << i;
            EXPECT_EQ(counted.counts, expected.counts) << i;
            EXPECT_EQ(counted.records, expected.records) << i;
            if (expected.error.empty()) {
                EXPECT_EQ(counted.rows, expected.rows.size()) << i;
            }
        }
        {
            LogSource source = LogSource::open(path, LogSource::Accept::RegularFiles);
            EXPECT_EQ(loadFrom(std::move(source)), expected) << i;
        }
    }
}

// ---- The longest line ---------------------------------------------------------

TEST(LogReading, ALineLongerThanTheBoundStopsTheLoadAndLeavesNothing) {
    // A lowered bound, so that lines on both sides of it are small; every
    // way of handing the bytes over must find the same line too long.
    constexpr std::size_t kBound = 100;
    const std::string good = "Щука:700:a:b:c:d:e:f\r\n";
    const auto lineOf = [](std::size_t bytes) {
        const std::string start = "Щука:5:a:b:c:d:e:";
        return start + std::string(bytes - start.size(), '7');
    };
    struct Case {
        const char* name;
        std::string log;
        bool tooLong;
    };
    const std::vector<Case> cases = {
        {"a line of the bound, then its end", good + lineOf(kBound) + "\n" + good, false},
        {"a line of the bound and its CR", good + lineOf(kBound - 1) + "\r\n" + good, false},
        {"a line one byte longer", good + lineOf(kBound + 1) + "\n" + good, true},
        {"the first line too long", lineOf(kBound + 1) + "\n" + good, true},
        {"a last line too long, never ended", good + lineOf(kBound + 1), true},
        {"a last line of the bound, never ended", good + lineOf(kBound), false},
        {"a line many pieces long", good + lineOf(10 * kBound) + "\n", true},
        {"no line end at all", std::string(5000, '\0'), true},
    };
    for (const Case& test : cases) {
        for (const std::vector<std::size_t>& pieces :
             std::vector<std::vector<std::size_t>>{{1}, {7, 3}, {kBound}, {kBound + 1}, {4096}}) {
            CatchStore store;
            CatchTally tally;
            tally.add("Щука", 5, "", "", "", "", "", "");
            const CatchTally before = tally;
            LogSource source = piecewise(test.log, pieces);
            if (!test.tooLong) {
                loadCatchLog(source, store, tally, kBound);
                EXPECT_EQ(store.rowCount(), 3u - (test.log.ends_with('\n') ? 0 : 1)) << test.name;
                continue;
            }
            try {
                loadCatchLog(source, store, tally, kBound);
                ADD_FAILURE() << test.name << " loaded, piece " << pieces.front();
            } catch (const LineTooLong& e) {
                EXPECT_EQ(e.message(), "Строка журнала длиннее 100 байт: такой файл не читается как журнал.");
            }
            EXPECT_TRUE(store.empty()) << test.name;
            EXPECT_EQ(tally.counts(), before.counts()) << test.name;
            EXPECT_EQ(tally.records(), before.records()) << test.name;
        }
    }
}

TEST(LogReading, AStreamThatNeverEndsALineIsReadOnlyAsFarAsTheBound) {
    // The real bound, on a source like /dev/zero: the reader stops within a
    // piece of the bound, instead of holding what it reads until memory
    // runs out.
    std::uint64_t given = 0;
    LogSource zeros = LogSource::fromReader([&](char* into, std::size_t max) {
        std::memset(into, 0, max);
        given += max;
        return max;
    });
    CatchStore store;
    CatchTally tally;
    try {
        loadCatchLog(zeros, store, tally);
        ADD_FAILURE() << "an endless line loaded";
    } catch (const LineTooLong& e) {
        EXPECT_EQ(e.longestLine(), kLongestLine);
        EXPECT_EQ(e.message(), "Строка журнала длиннее 256 МиБ: такой файл не читается как журнал.");
    }
    EXPECT_GT(given, kLongestLine);
    EXPECT_LE(given, kLongestLine + kReadPiece);
    EXPECT_TRUE(store.empty());
}

TEST(LogFollowing, AChangeInPlaceFarFromBothEndsAsksForAWholeLoad) {
    // One weight put right in the middle of a log of some size, its length
    // kept: with a line appended after it, and alone with the file's
    // modification time put back as it was.
    std::string log;
    for (int i = 0; i < 2000; ++i) log += "Щука:" + std::to_string(100 + i % 800) + ":Живец:Волга:x:1:2:3\r\n";
    const std::size_t middle = log.find(":", log.size() / 2) + 1;  // the first digit of a weight
    for (const bool append : {true, false}) {
        SCOPED_TRACE(append ? "then appended" : "its time put back");
        Followed followed;
        followed.append(log);
        followed.point = loadCatchLogToFollow(followed.path, followed.store, followed.tally);
        ASSERT_EQ(followed.follow(), AppendResult::Unchanged);
        const auto time = std::filesystem::last_write_time(followed.path);
        {
            std::fstream file(followed.path, std::ios::binary | std::ios::in | std::ios::out);
            file.seekp(static_cast<std::streamoff>(middle));
            file.put(log[middle] == '9' ? '8' : '9');
        }
        if (append) {
            followed.append("Ёрш:5:a\r\n");
        } else {
            std::filesystem::last_write_time(followed.path, time);
        }
        EXPECT_EQ(followed.follow(), AppendResult::Rewritten);
    }
}

TEST(ByteCheck, TheSameBytesInAnyPiecesGiveTheSameCheck) {
    std::mt19937 random(3);
    std::string bytes(1000, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    ByteCheck whole;
    whole.add(bytes);
    for (int round = 0; round < 50; ++round) {
        ByteCheck pieces;
        for (std::size_t at = 0; at < bytes.size();) {
            // Empty pieces too, between and after pieces that leave part of a block.
            const std::size_t n = std::min<std::size_t>(random() % 70, bytes.size() - at);
            pieces.add(std::string_view(bytes).substr(at, n));
            at += n;
        }
        pieces.add({});
        EXPECT_EQ(pieces, whole) << round;
    }
    // Any one byte changed, anywhere, changes the check; so does the same
    // length of other bytes.
    for (std::size_t at = 0; at < bytes.size(); at += 37) {
        std::string changed = bytes;
        changed[at] = static_cast<char>(changed[at] ^ (1 << (at % 8)));
        ByteCheck other;
        other.add(changed);
        EXPECT_FALSE(other == whole) << at;
    }
    std::string swapped = bytes;
    std::swap(swapped[100], swapped[900]);
    ByteCheck other;
    other.add(swapped);
    EXPECT_EQ(other == whole, swapped == bytes);
}

// fishlog's readers run their query over a log read in pieces on several
// threads, each piece counting apart, the parts merged in log order: every
// command must give what the log read in order gives, to the byte, and end
// the same way. Small pieces cut a small log at every byte, so every row
// the query cannot convert and every bad weight falls on a piece's edge.

#include "bests_reader.h"
#include "catch_log.h"
#include "catch_totals.h"
#include "chart_series.h"
#include "errors.h"
#include "file_io.h"
#include "log_pieces.h"
#include "personal_bests.h"
#include "reference_lists.h"
#include "selection.h"
#include "selection_reader.h"
#include "../temp_folder.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace kl;

namespace {

int speciesAt(std::string_view name) { return speciesIndex(name); }

std::string outcome(const std::function<std::string()>& run) {
    try {
        return run();
    } catch (const Error& e) {
        return std::string("error: ") + e.what();
    }
}

using Reader = std::function<std::string(LogSource&, const SelectionCriteria*, const PieceOptions&)>;

std::string selected(LogSource& source, const SelectionCriteria* criteria, const PieceOptions& options) {
    struct Lines final : SelectedLines {
        std::string text;
        void line(std::string_view line) override { text.append(line).append("\n"); }
    } lines;
    const ReadSelection result = selectWhileReading(source, criteria ? *criteria : SelectionCriteria{}, lines, options);
    if (result.status == SelectionStatus::ReversedBounds) return "reversed";
    return lines.text + std::to_string(result.count) + " " + std::to_string(result.heaviest);
}

Reader charted(ChartKind kind) {
    return [kind](LogSource& source, const SelectionCriteria* criteria, const PieceOptions& options) {
        const ReadChart result = chartWhileReading(source, kind, criteria, {}, options);
        if (result.status == SelectionStatus::ReversedBounds) return std::string("reversed");
        std::string text;
        for (const std::string& line : chartSeriesLines(result.series)) text += line + "\n";
        return text + std::to_string(result.series.counted);
    };
}

std::string baits(LogSource& source, const SelectionCriteria*, const PieceOptions& options) {
    BaitQuestion question = BaitQuestion::baitsForSpecies("Щука");
    std::string text = std::to_string(askWhileReading(source, question, options));
    for (const std::string& line : question.lines()) text += "\n" + line;
    return text;
}

std::string joined(const std::vector<std::string>& fields) {
    std::string text;
    for (const std::string& field : fields) text += field + "|";
    return text + "\n";
}

std::string bests(LogSource& source, const SelectionCriteria* criteria, const PieceOptions& options) {
    const ReadBests result = bestsWhileReading(source, criteria, CatchPeriod{}, options);
    if (result.status == SelectionStatus::ReversedBounds) return "reversed";
    std::string text;
    result.bests.eachRow([&](const BestLine& best) { text += joined(bestFields(best)); });
    for (const int missing : result.bests.missing()) text += std::to_string(missing) + " ";
    return text;
}

std::string heaviest(LogSource& source, const SelectionCriteria* criteria, const PieceOptions& options) {
    // Room for fewer than the log's pike: ties at the last place kept must stay out.
    const ReadHeaviest result = heaviestWhileReading(source, speciesAt("Щука"), criteria, CatchPeriod{}, 3, options);
    if (result.status == SelectionStatus::ReversedBounds) return "reversed";
    std::string text;
    for (const BestCatch& best : result.catches) text += joined(bestFields(best));
    return text;
}

// Both tables kept, or one handed a row at a time (the days' alone name
// each heaviest catch's species without counting species).
Reader totals(TotalsTables tables, std::optional<std::string> day = std::nullopt) {
    return [tables, day](LogSource& source, const SelectionCriteria* criteria, const PieceOptions& options) {
        TotalsOptions totalsOptions;
        totalsOptions.tables = tables;
        totalsOptions.day = day;
        std::string text;
        if (tables == TotalsTables::Both) {
            const ReadTotals result = totalsWhileReading(source, totalsOptions, criteria, options);
            if (result.status == SelectionStatus::ReversedBounds) return std::string("reversed");
            for (const std::string& line : dayTotalsLines(result.totals.days)) text += line + "\n";
            for (const std::string& line : speciesTotalsLines(result.totals.species)) text += line + "\n";
            return text;
        }
        const SelectionStatus status = totalsWhileReading(
            source, totalsOptions, criteria,
            [&](const TotalsRow& row) {
                text += joined(tables == TotalsTables::Days ? dayTotalsFields(row) : speciesTotalsFields(row));
            },
            options);
        return status == SelectionStatus::ReversedBounds ? std::string("reversed") : text;
    };
}

std::string readWith(const std::filesystem::path& file, const Reader& reader, const SelectionCriteria* criteria,
                     const PieceOptions& options) {
    return outcome([&] {
        LogSource source = LogSource::open(file, LogSource::Accept::RegularFiles);
        return reader(source, criteria, options);
    });
}

const std::string kRows =
    "Щука:500:Мотыль:Волга:Островки:01.02.2020:05-10:100\r\n"
    "Окунь:0042:Опарыш:Вуокса:Затон:02.02.2020:22-30:40\n"
    "Рыба-кит:7:Мотыль:b:c:01.02.2020:23-59:250\n"
    "Щука:500:Опарыш:Сара:Затон:d:23-59:250\n"
    "Щука:900:Мотыль:Сара:Затон:02.02.2020:06-00:30\n"
    "Щука:500:Живец:Сара:Затон:d:01-00:30\n"
    "Окунь:900:Мотыль:b:c:02.02.2020:07-00:30\n";
const std::string kBadDepth = "Щука:100:a:b:c:d:05-00:1,5\n";
const std::string kBadHour = "Окунь:100:a:b:c:d:0500:10\n";
const std::string kBadWeight = "Щука:12 :a\n";

}  // namespace

TEST(QueryInPieces, EveryCutGivesWhatTheReadInOrderGives) {
    const std::vector<std::pair<const char*, std::string>> logs = {
        {"rows", kRows},
        {"a row the query cannot convert between rows", kRows + kBadDepth + "Рыба-кит:3:x\n" + kRows},
        {"a row the query cannot convert first, a later bad weight", kBadHour + kRows + kBadWeight + kRows},
        {"a bad weight, later a row the query cannot convert", kRows + kBadWeight + kBadDepth + kRows},
        {"an unended last line the query cannot convert", kRows + "Щука:100:a:b:c:d:05-00:x"},
    };
    std::vector<std::pair<const char*, std::optional<SelectionCriteria>>> queries = {{"no criteria", std::nullopt}};
    const auto add = [&](const char* name, const std::function<void(SelectionCriteria&)>& set) {
        SelectionCriteria criteria;
        set(criteria);
        queries.emplace_back(name, criteria);
    };
    add("species", [](SelectionCriteria& c) { c.species = speciesAt("Щука"); });
    add("nothing in force", [](SelectionCriteria&) {});
    add("reversed weights", [](SelectionCriteria& c) { c.minWeight = "9"; c.maxWeight = "1"; });
    // Converted only at the first row scanned: the first row of every piece.
    add("upper hour no number", [](SelectionCriteria& c) { c.minTime = "5"; c.maxTime = "x"; });
    add("weight edit no number", [](SelectionCriteria& c) { c.maxWeight = "x"; });
    add("weights", [](SelectionCriteria& c) { c.minWeight = "10"; c.maxWeight = "600"; });

    const std::vector<std::pair<const char*, Reader>> readers = {
        {"select", selected},
        {"chart of hours", charted(ChartKind::Hour)},
        {"chart of days", charted(ChartKind::Day)},
        {"chart of species", charted(ChartKind::Species)},
        {"bests", bests},
        {"heaviest", heaviest},
        {"totals", totals(TotalsTables::Both)},
        {"totals of days alone", totals(TotalsTables::Days)},
        {"totals of one day's species", totals(TotalsTables::Species, "02.02.2020")},
    };

#ifdef _WIN32
    // Under Wine a thread and a read at an offset cost a great deal more; the
    // cuts are the same rules everywhere, so a sample of them shows that
    // Windows' reads and threads keep them.
    constexpr std::uint64_t kEverySmallPiece = 8, kStride = 29;
#else
    constexpr std::uint64_t kEverySmallPiece = 64, kStride = 7;
#endif
    TempFolder folder;
    const auto file = folder / "Fishlog.txt";
    for (const auto& [logName, log] : logs) {
        std::ofstream(file, std::ios::binary) << log;
        const std::size_t size = log.size();
        for (const auto& [readerName, reader] : readers) {
            for (const auto& [queryName, query] : queries) {
                if (!query && reader.target<decltype(&selected)>()) continue;  // select always has criteria
                SCOPED_TRACE(std::string(logName) + " / " + readerName + " / " + queryName);
                const SelectionCriteria* criteria = query ? &*query : nullptr;
                const std::string expected = readWith(file, reader, criteria, {1, 0});
                // Every small piece, so that a piece starts at every line and
                // every line end; then larger ones, on 2, 3 and 8 threads in turn.
                for (std::uint64_t piece = 1; piece <= size + 1; piece += piece < kEverySmallPiece ? 1 : kStride) {
                    const unsigned threads = std::array{2u, 3u, 8u}[piece % 3];
                    ASSERT_EQ(readWith(file, reader, criteria, {threads, piece}), expected)
                        << "threads " << threads << ", pieces of " << piece;
                }
            }
        }
        SCOPED_TRACE(logName);
        const std::string expected = readWith(file, baits, nullptr, {1, 0});
        for (std::uint64_t piece = 1; piece <= size + 1; piece += piece < kEverySmallPiece ? 1 : kStride / 7) {
            ASSERT_EQ(readWith(file, baits, nullptr, {3, piece}), expected) << "pieces of " << piece;
        }
    }
}

TEST(QueryInPieces, CasesHoldWhatTheyAreNamedFor) {
    // The cases mean what they say: a fault that both reads share would
    // otherwise hide behind their agreeing.
    TempFolder folder;
    const auto file = folder / "Fishlog.txt";
    std::ofstream(file, std::ios::binary) << kRows + kBadDepth + "Рыба-кит:3:x\n" + kRows;
    SelectionCriteria pike;
    pike.species = speciesAt("Щука");
    EXPECT_EQ(readWith(file, selected, &pike, {1, 0}), "error: '1,5' is not a valid integer value");
    EXPECT_EQ(readWith(file, heaviest, nullptr, {1, 0}),
              "Щука|900|Мотыль|Сара|Затон|02.02.2020|06-00|30|\n"
              "Щука|900|Мотыль|Сара|Затон|02.02.2020|06-00|30|\n"
              "Щука|500|Мотыль|Волга|Островки|01.02.2020|05-10|100|\n");
    const std::string all = readWith(file, bests, nullptr, {1, 0});
    EXPECT_NE(all.find("Рыба-кит|7|"), std::string::npos) << all;
    std::ofstream(file, std::ios::binary) << kBadHour + kRows + kBadWeight + kRows;
    EXPECT_EQ(readWith(file, selected, &pike, {1, 0}), "error: '12 ' is not a valid integer value");
}

TEST(QueryInPieces, SelectionLargerThanMemoryHoldsComesBackInOrder) {
    // Each piece's selected lines wait in a temporary file once they pass a
    // mebibyte: lines cut across its reads come back whole, in log order,
    // a line longer than a read among them.
    TempFolder folder;
    const auto file = folder / "Fishlog.txt";
    std::string log;
    for (int i = 0; i < 60000; ++i) {
        log += "Щука:" + std::to_string(i % 977) + ":наживка " + std::to_string(i) + ":Волга:" +
               std::string(i % 20011 == 7 ? (std::size_t{3} << 19) : static_cast<std::size_t>(i % 37), 'x') +
               ":d:05-00:" + std::to_string(i % 300) + "\n";
    }
    std::ofstream(file, std::ios::binary) << log;
    SelectionCriteria pike;
    pike.species = speciesAt("Щука");
    const std::string inOrder = readWith(file, selected, &pike, {1, 0});
    ASSERT_GT(inOrder.size(), std::size_t{6} << 20);
    ASSERT_TRUE(inOrder.ends_with("\n60000 976")) << inOrder.substr(inOrder.size() - 40);
    for (const unsigned threads : {2u, 3u, 8u}) {
        EXPECT_EQ(readWith(file, selected, &pike, {threads, log.size() / threads + 1}), inOrder) << threads;
    }
}

TEST(QueryInPieces, BaitQuestionAskedAgainAddsToWhatItCounted) {
    // A question asked of two logs counts both, however each is cut.
    TempFolder folder;
    const auto file = folder / "Fishlog.txt";
    std::ofstream(file, std::ios::binary) << kRows + kRows;
    const auto askedTwice = [&](const PieceOptions& options) {
        BaitQuestion question = BaitQuestion::baitsForSpecies("Щука");
        for (int time = 0; time < 2; ++time) {
            LogSource source = LogSource::open(file, LogSource::Accept::RegularFiles);
            askWhileReading(source, question, options);
        }
        return question.lines();
    };
    const std::vector<std::string> inOrder = askedTwice({1, 0});
    ASSERT_FALSE(inOrder.empty());
    for (const std::uint64_t piece : {5u, 60u, 200u}) EXPECT_EQ(askedTwice({3, piece}), inOrder) << piece;
}

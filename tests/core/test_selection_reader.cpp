// The query and the chart run while the log is read must end exactly as
// loading the log and then querying the store does, errors included.

#include "catch_log.h"
#include "../log_text.h"
#include "chart_series.h"
#include "errors.h"
#include "reference_lists.h"
#include "selection.h"
#include "selection_reader.h"
#include "../temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace kl;

namespace {

// A name missing from the list gives the list's size, which is no species' position, because
// std::find then returns the end.
int speciesAt(std::string_view name) {
    const auto list = speciesList();
    return static_cast<int>(std::find(list.begin(), list.end(), name) - list.begin());
}

// The first line ends in \r\n and the others in \n, and two weights have leading zeros, so both
// routes must treat these alike. The hours are 5, 22 and 23, the depths 100, 40 and 250.
const std::string kRows =
    "Щука:500:Мотыль:Волга:Островки:d0:05-10:100\r\n"
    "Окунь:0042:Опарыш:Вуокса:Затон:d1:22-30:40\n"
    "Щука:0700:Мотыль:Сара:Затон:d2:23-59:250\n";
// Only the last field is malformed, a depth written with a comma; the hour 05-00 has the same form
// as those in kRows.
const std::string kBadDepth = "Щука:100:a:b:c:d:05-00:1,5\n";
// The hour lacks the hyphen that kRows has between hours and minutes.
const std::string kBadHour = "Окунь:100:a:b:c:d:0500:10\n";
// A blank follows the digits of the weight, and the line ends after its third field.
const std::string kBadWeight = "Щука:12 :a\n";

// A stream that gives a few bytes a read, so lines end up cut across reads.
LogSource smallPieces(const std::string& log) {
    // The lambda holds its own copy of the log and keeps its position in at between calls, so the
    // source does not depend on the caller's string. Once at reaches the end, each further read
    // gives 0 bytes.
    return LogSource::fromReader([log, at = std::size_t{0}](char* into, std::size_t max) mutable {
        // Seven is odd while a Cyrillic letter takes two bytes in UTF-8, so letters are cut as
        // well as lines: the first read of kRows ends inside the last letter of Щука.
        const std::size_t n = std::min({max, log.size() - at, std::size_t{7}});
        std::copy_n(log.data() + at, n, into);
        at += n;
        return n;
    });
}

// What a run ended with: its error's text, or its printed result.
std::string outcome(const std::function<std::string()>& run) {
    // Only kl::Error becomes text; another exception passes through and fails the test. The text a
    // run has gathered is local to it, so after an error just the message is compared, not the
    // rows found before it.
    try {
        return run();
    } catch (const Error& e) {
        return std::string("error: ") + e.what();
    }
}

// This gives the expected side. The whole log is loaded before the criteria are looked at, so an
// error in any line comes ahead of reversed bounds or an edit that is no number, and the reader
// has to keep that precedence.
std::string viaStore(const std::string& log, const SelectionCriteria& criteria) {
    return outcome([&] {
        CatchStore store;
        CatchTally tally;
        loadLogText(log, store, tally);
        const SelectionResult result = runSelection(store, criteria);
        if (result.status == SelectionStatus::ReversedBounds) return std::string("reversed");
        std::string text;
        // Rows are joined in the order of the result, so the comparison covers their order as well
        // as their text.
        for (const std::uint32_t row : result.rows) text += formatCatchLine(store, row) + "\n";
        return text + std::to_string(result.count) + " " + std::to_string(result.heaviest);
    });
}

std::string whileReading(const std::string& log, const SelectionCriteria& criteria) {
    return outcome([&] {
        LogSource source = smallPieces(log);
        struct Lines final : kl::SelectedLines {
            std::string text;
            // The bytes are appended during the call, so nothing here rests on how long the view
            // stays valid.
            void line(std::string_view line) override { text.append(line).append("\n"); }
        } lines;
        const ReadSelection result = selectWhileReading(source, criteria, lines);
        if (result.status == SelectionStatus::ReversedBounds) return std::string("reversed");
        return lines.text + std::to_string(result.count) + " " + std::to_string(result.heaviest);
    });
}

// The number counted goes last, so two charts with equal lines still differ when they counted
// different numbers of catches.
std::string chartText(const ChartSeries& series) {
    std::string text;
    for (const std::string& line : chartSeriesLines(series)) text += line + "\n";
    return text + std::to_string(series.counted);
}

std::string chartViaStore(const std::string& log, ChartKind kind, const SelectionCriteria* criteria) {
    return outcome([&] {
        CatchStore store;
        CatchTally tally;
        loadLogText(log, store, tally);
        // Null criteria chart the whole store without running a selection, which is a different
        // path from criteria with nothing set.
        if (!criteria) return chartText(chartSeries(store, kind));
        const SelectionResult result = runSelection(store, *criteria);
        if (result.status == SelectionStatus::ReversedBounds) return std::string("reversed");
        return chartText(chartSeries(store, kind, result.rows));
    });
}

std::string chartWhileReadingText(const std::string& log, ChartKind kind, const SelectionCriteria* criteria) {
    return outcome([&] {
        LogSource source = smallPieces(log);
        // The pointer is handed on as it came, so null takes the reader's own path for a chart
        // without a selection.
        const ReadChart result = chartWhileReading(source, kind, criteria);
        if (result.status == SelectionStatus::ReversedBounds) return std::string("reversed");
        return chartText(result.series);
    });
}

}  // namespace

TEST(SelectionWhileReading, EndsAsTheLoadThenTheQuery) {
    // Logs with two faults show which of them is reported, since the messages are compared. The
    // rows after a fault show that reading past it changes nothing in the outcome.
    const std::vector<std::pair<const char*, std::string>> logs = {
        {"rows", kRows},
        {"empty", ""},
        {"bad depth after rows", kRows + kBadDepth + kRows},
        {"bad hour first", kBadHour + kRows},
        {"bad depth, later a bad weight", kRows + kBadDepth + kRows + kBadWeight + kRows},
        {"bad weight, later a bad depth", kRows + kBadWeight + kBadDepth},
        {"a line that is no UTF-8 after a bad depth", kRows + kBadDepth + "Щ\xFFка:1:a\n"},
    };
    std::vector<std::pair<const char*, SelectionCriteria>> queries;
    // Each query starts from a fresh SelectionCriteria, so it differs from the defaults only in
    // what its function sets.
    auto add = [&](const char* name, std::function<void(SelectionCriteria&)> set) {
        SelectionCriteria criteria;
        set(criteria);
        queries.emplace_back(name, criteria);
    };
    add("species", [](SelectionCriteria& c) { c.species = speciesAt("Щука"); });
    add("nothing in force", [](SelectionCriteria&) {});
    add("reversed weights", [](SelectionCriteria& c) { c.minWeight = "9"; c.maxWeight = "1"; });
    // The upper hour is converted only once a row is scanned.
    add("lower hour, upper hour no number", [](SelectionCriteria& c) { c.minTime = "5"; c.maxTime = "x"; });
    add("weight edit no number", [](SelectionCriteria& c) { c.maxWeight = "x"; });
    // The hours run from 22 to 6, the lower above the upper as in the reversed weights; whatever
    // the store's query makes of that, the reader must give the same.
    add("depth and hours", [](SelectionCriteria& c) {
        c.minDepth = "30";
        c.maxDepth = "300";
        c.minTime = "22";
        c.maxTime = "6";
    });

    // Seven logs by six queries make 42 pairs, each compared once as a query and twice as a chart.
    for (const auto& [logName, log] : logs) {
        for (const auto& [queryName, criteria] : queries) {
            const std::string expected = viaStore(log, criteria);
            EXPECT_EQ(whileReading(log, criteria), expected) << logName << " / " << queryName;
            for (const ChartKind kind : {ChartKind::Hour, ChartKind::Bait}) {
                const std::string chart = chartViaStore(log, kind, &criteria);
                EXPECT_EQ(chartWhileReadingText(log, kind, &criteria), chart) << logName << " / " << queryName;
            }
        }
        for (const ChartKind kind : {ChartKind::Hour, ChartKind::Bait, ChartKind::Base, ChartKind::Species,
                                     ChartKind::Location, ChartKind::Depth, ChartKind::Weight, ChartKind::Month,
                                     ChartKind::Weekday}) {
            EXPECT_EQ(chartWhileReadingText(log, kind, nullptr), chartViaStore(log, kind, nullptr)) << logName;
        }
    }
}

TEST(SelectionWhileReading, TextsRepeatInLogsThatRepeatThem) {
    // Whether a count by dates or by names in no list reads a log in pieces:
    // logs of about a mebibyte, so that each stretch looked at holds lines.
    struct Case {
        const char* what;
        std::function<std::string(int)> line;  // the line of catch i
        bool dates;
        bool unlisted;
        bool repeat;
    };
    const auto line = [](const std::string& species, const std::string& date) {
        return species + ":500:Живец:Волга:Турбаза:" + date + ":05-30:120\n";
    };
    // Each number up to 36 a year gets its own date, with days 10 to 27 in months 10 and 11, so
    // that all have two digits. Day 100 gives 20.11.2002: 100 % 18 is 10, 100 / 18 % 2 is 1 and
    // 100 / 36 is 2.
    const auto dateOf = [](int day) {
        return std::to_string(10 + day % 18) + "." + std::to_string(10 + day / 18 % 2) + "." +
               std::to_string(2000 + day / 36);
    };
    // 7919 shares no factor with 4000, so the second case meets all 4000 days (0, 3919, 3838 and
    // so on) before one comes again. A line there takes 71 bytes, which makes 14769 lines, so each
    // day still comes at least three times. The two cases with numbered names build the same log
    // and differ only in which texts are asked about.
    const std::vector<Case> cases = {
        {"a game's days in order, fifty catches a day", [&](int i) { return line("Щука", dateOf(i / 50)); }, true,
         false, true},
        {"four thousand days in no order", [&](int i) { return line("Щука", dateOf(i * 7919 % 4000)); }, true, false,
         true},
        {"dates that never repeat", [&](int i) { return line("Щука", std::to_string(i) + ".01.2020"); }, true, false,
         false},
        {"names in no list that never repeat, by their dates",
         [&](int i) { return line("Вид " + std::to_string(i), dateOf(i / 50)); }, true, false, true},
        {"names in no list that never repeat", [&](int i) { return line("Вид " + std::to_string(i), dateOf(i / 50)); },
         false, true, false},
        {"a few names in no list", [&](int i) { return line("Вид " + std::to_string(i % 30), dateOf(i / 50)); }, false,
         true, true},
        {"listed names", [&](int i) { return line(i % 2 ? "Щука" : "Окунь", dateOf(i / 50)); }, false, true, true},
    };
    TempFolder folder;
    const auto file = folder / "Fishlog.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string log;
        // The size is checked before a line is added, so the log ends with a whole line at or just
        // past a mebibyte.
        for (int i = 0; log.size() < (std::size_t{1} << 20); ++i) log += c.line(i);
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before it is opened below. Binary mode keeps the line endings as written on Windows too.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << log;
        const LogSource source = LogSource::open(file, LogSource::Accept::RegularFiles);
        EXPECT_EQ(textsRepeat(source, c.dates, c.unlisted), c.repeat);
    }
}

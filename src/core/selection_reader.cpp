#include "selection_reader.h"

#include "catch_log.h"
#include "errors.h"
#include "int_text.h"

#include <exception>
#include <optional>

namespace kl {
namespace {

// Runs the query on every row read and hands each selected one to take.
template <class Take>
struct SelectingSink {
    SelectionQuery* query;  // null: nothing to select, the log is only read through
    Take take;
    std::exception_ptr stopped = nullptr;  // the query's error; the rest is read for a bad weight
    PositionMemo memo;

    void row(const CatchLine& line, std::int32_t weight) {
        if (!query) return;
        // The line by the keys the store would keep of it, so that the query is the window's own.
        const ReadRow read(line, weight, &memo);
        try {
            std::int32_t matched = 0;
            if (!query->matches(read, matched)) return;
        } catch (const Error&) {
            stopped = std::current_exception();
            query = nullptr;
            return;
        }
        take(read);
    }
    void badWeight(std::string_view) {}
};

// Reads the whole log with the query, then ends as loading it and running
// runSelection would: the load's error first, then the query's own.
// Returns false for reversed bounds.
template <class Take>
bool readSelecting(LogSource& source, const SelectionCriteria& criteria, Take take) {
    std::optional<SelectionQuery> query;
    std::exception_ptr refused;  // a criteria edit that does not convert
    try {
        query.emplace(criteria);
    } catch (const Error&) {
        refused = std::current_exception();
    }
    const bool scans = query && !query->reversedBounds() && !query->selectsNothing();
    SelectingSink<Take> sink{scans ? &*query : nullptr, std::move(take), nullptr, {}};
    scanCatchLog(source, sink);

    if (refused) std::rethrow_exception(refused);
    if (query->reversedBounds()) return false;
    if (sink.stopped) std::rethrow_exception(sink.stopped);
    return true;
}

}  // namespace

ReadSelection selectWhileReading(LogSource& source, const SelectionCriteria& criteria, SelectedLines& selected) {
    ReadSelection result;
    std::string text;  // one line at a time, its room reused
    const bool done = readSelecting(source, criteria, [&](const ReadRow& read) {
        const CatchLine& line = read.line();
        const std::int32_t weight = read.weight();
        if (weight > result.heaviest) result.heaviest = weight;
        ++result.count;
        // Nearly every line is written as the store would show it: its own
        // bytes then are the text, with no need to put it together again.
        if (everyFieldEnded(line.cut.data()) && isPlainNumber(line.field(static_cast<int>(Field::Weight)))) {
            selected.line({line.text, line.length});
            return;
        }
        // The weight as the store would show it, not as the log spells it.
        const std::string weightText = intToText(weight);
        CatchFields fields;
        for (int f = 0; f < kFieldCount; ++f) fields[static_cast<std::size_t>(f)] = line.field(f);
        fields[static_cast<std::size_t>(Field::Weight)] = weightText;
        text.clear();
        appendCatchLine(text, fields);
        selected.line(text);
    });
    if (!done) {
        result = {};
        result.status = SelectionStatus::ReversedBounds;
    }
    return result;
}

std::uint64_t askWhileReading(LogSource& source, BaitQuestion& question) {
    struct Asking {
        BaitQuestion& question;
        PositionMemo memo;
        void row(const CatchLine& line, std::int32_t weight) { question.add(ReadRow(line, weight, &memo)); }
        void badWeight(std::string_view) {}
    } sink{question, {}};
    return scanCatchLog(source, sink);
}

ReadChart chartWhileReading(LogSource& source, ChartKind kind, const SelectionCriteria* criteria,
                            const CatchPeriod& period) {
    ChartCounter counter(kind);
    ReadChart result;
    const bool whole = period.wholeLog();
    // The period is applied after the criteria, to the rows they leave.
    const auto take = [&](const ReadRow& read) {
        if (whole || period.contains(read.field(Field::Date))) counter.add(read);
    };
    if (!criteria) {
        struct Counting {
            decltype(take)& count;
            PositionMemo memo;
            void row(const CatchLine& line, std::int32_t weight) { count(ReadRow(line, weight, &memo)); }
            void badWeight(std::string_view) {}
        } sink{take, {}};
        scanCatchLog(source, sink);
    } else if (!readSelecting(source, *criteria, take)) {
        result.status = SelectionStatus::ReversedBounds;
        return result;
    }
    result.series = counter.series();
    return result;
}

namespace {

// Counts the log, or with criteria the rows select would give; false when
// the query was refused.
bool countTotals(LogSource& source, TotalsCounter& counter, const TotalsOptions& options,
                 const SelectionCriteria* criteria) {
    const CatchPeriod& period = options.period;
    // The period after the criteria, to the rows they select.
    const auto count = [&counter, &period](const CatchLine& line, std::int32_t weight) {
        const std::string_view date = line.field(static_cast<int>(Field::Date));
        if (period.contains(date)) counter.add(line.field(static_cast<int>(Field::FishName)), weight, date);
    };
    if (!criteria) {
        struct Counting {
            decltype(count)& take;
            void row(const CatchLine& line, std::int32_t weight) { take(line, weight); }
            void badWeight(std::string_view) {}
        } sink{count};
        scanCatchLog(source, sink);
        return true;
    }
    return readSelecting(source, *criteria, [&count](const ReadRow& read) { count(read.line(), read.weight()); });
}

}  // namespace

ReadTotals totalsWhileReading(LogSource& source, const TotalsOptions& options, const SelectionCriteria* criteria) {
    TotalsCounter counter(options);
    ReadTotals result;
    if (!countTotals(source, counter, options, criteria)) {
        result.status = SelectionStatus::ReversedBounds;
        return result;
    }
    result.totals = counter.takeTotals();
    return result;
}

SelectionStatus totalsWhileReading(LogSource& source, const TotalsOptions& options, const SelectionCriteria* criteria,
                                   const std::function<void(const TotalsRow&)>& take) {
    TotalsCounter counter(options);
    if (!countTotals(source, counter, options, criteria)) return SelectionStatus::ReversedBounds;
    counter.eachRow(options.tables, take);
    return SelectionStatus::Done;
}

}  // namespace kl

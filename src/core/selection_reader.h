#pragma once

#include "catch_totals.h"
#include "chart_series.h"
#include "file_io.h"
#include "safe_save.h"
#include "selection.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kl {

// A query run while the log is read: no selected catch is kept, each is
// handed on as it is found, so neither a long log nor a large selection
// costs memory.
struct ReadSelection {
    SelectionStatus status = SelectionStatus::Done;
    std::uint64_t count = 0;
    std::int32_t heaviest = 0;
};

// Where the selected catches go, in log order, each as its log line without
// a line end, the weight as the number prints ("0042" shows 42), as the store
// shows the row.
class SelectedLines {
public:
    virtual void line(std::string_view text) = 0;

protected:
    ~SelectedLines() = default;
};

// Reads the whole log and gives what loading it and then running
// runSelection over the store gives: a bad weight anywhere in the log throws
// its ConversionError, whatever the query would have met before it; only
// then does a criteria edit, the reversed bounds or a row the query cannot
// convert end it, as runSelection would (throwing the same error). Lines
// selected before such an end have been handed to selected already: what
// is shown of them must wait for the end.
ReadSelection selectWhileReading(LogSource& source, const SelectionCriteria& criteria, SelectedLines& selected);

struct ReadChart {
    SelectionStatus status = SelectionStatus::Done;
    ChartSeries series;
};

// The chart of the whole log, or with criteria of the rows select would
// give, counted while the log is read; it ends as selectWhileReading does.
ReadChart chartWhileReading(LogSource& source, ChartKind kind, const SelectionCriteria* criteria);

struct ReadTotals {
    SelectionStatus status = SelectionStatus::Done;
    CatchTotals totals;
};

// The totals of the whole log, or with criteria of the rows select would
// give, counted while the log is read; it ends as selectWhileReading does.
ReadTotals totalsWhileReading(LogSource& source, const TotalsOptions& options, const SelectionCriteria* criteria);

// Saves selected lines as they are found, as saveSelection saves a loaded
// log's rows: CR LF after every line, through SaveWriter. The file is begun
// at the first line, so an empty selection writes nothing, and takes the
// target's place only at finish(); one never finished leaves the target as
// it was. A save that cannot begin or write is kept, not thrown, so that
// what the log and the query report comes first: finish() throws its
// FileError.
class SelectionFile final : public SelectedLines {
public:
    explicit SelectionFile(std::filesystem::path path) : path_(std::move(path)) {}
    void line(std::string_view text) override;
    void finish();

private:
    std::filesystem::path path_;
    std::optional<SaveWriter> writer_;
    std::exception_ptr failed_;
};

}  // namespace kl

#pragma once

#include "catch_totals.h"
#include "chart_series.h"
#include "file_io.h"
#include "selection.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace kl {

// A query run while the log is read: only the selected catches are kept,
// as their log lines, so a long log costs no row index.
struct ReadSelection {
    SelectionStatus status = SelectionStatus::Done;
    std::string lines;  // the selected catches in log order, each ended by "\n"
    std::uint64_t count = 0;
    std::int32_t heaviest = 0;
};

// Reads the whole log and gives what loading it and then running
// runSelection over the store gives: a bad weight anywhere in the log throws
// its ConversionError, whatever the query would have met before it; only
// then does a criteria edit, the reversed bounds or a row the query cannot
// convert end it, as runSelection would (throwing the same error).
ReadSelection selectWhileReading(LogSource& source, const SelectionCriteria& criteria);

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

// Saves the selected lines as saveSelection saves a loaded log's rows: CR LF
// after every line, through saveFile, and an empty selection writes nothing.
// Throws FileError.
void saveSelection(const std::filesystem::path& path, const ReadSelection& selection);

}  // namespace kl

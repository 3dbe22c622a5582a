#pragma once

#include "catch_log.h"
#include "bait_tally.h"
#include "catch_totals.h"
#include "chart_series.h"
#include "file_io.h"
#include "log_pieces.h"
#include "selection.h"

#include <cstdint>
#include <functional>
#include <filesystem>
#include <string_view>

namespace kl {

// A query run while the log is read, a regular file in pieces on several
// threads (see scanCatchLogInPieces and readQuerying): no selected catch is
// kept but what waits for the pieces before it, so neither a long log nor a
// large selection costs much memory.
struct ReadSelection {
    SelectionStatus status = SelectionStatus::Done;
    std::uint64_t count = 0;
    std::int32_t heaviest = 0;
};

// Reads the whole log and gives what loading it and then running
// runSelection over the store gives: a bad weight anywhere in the log throws
// its ConversionError, whatever the query would have met before it; only
// then does a criteria edit, the reversed bounds or a row the query cannot
// convert end it, as runSelection would (throwing the same error). Lines
// selected before such an end have been handed to selected already, in log
// order: what is shown of them must wait for the end.
ReadSelection selectWhileReading(LogSource& source, const SelectionCriteria& criteria, SelectedLines& selected,
                                 const PieceOptions& options = {});

// Whether the texts a count finds its rows by repeat enough that counting
// the log in pieces pays: each piece's counter is merged text by text on
// one thread, which on a log whose dates or names never repeat costs more
// than the threads save (ten million such dates: 4.1 s on eight threads
// against 3.0 s on one). Looked at in a few stretches of a regular file,
// read apart from the count. A game's log writes its days in order, so a
// stretch holds few of them; a log of dates in no order repeats them across
// stretches instead. The pieces pay while a stretch's texts are at most a
// quarter of its rows (a merge of a text costs about what counting three
// rows does), or while an eighth of them are met in the stretches before.
// dates: the dates are texts a row is found by; unlisted: so are names in
// no list. The chart of days and the totals read a log in one piece where
// they do not.
bool textsRepeat(const LogSource& source, bool dates, bool unlisted);

// Asks question of every line of the log as it is read, by the keys the
// store would keep of it, as the window asks its rows. Returns the number of
// rows; a bad weight throws its ConversionError.
std::uint64_t askWhileReading(LogSource& source, BaitQuestion& question, const PieceOptions& options = {});

struct ReadChart {
    SelectionStatus status = SelectionStatus::Done;
    ChartSeries series;
};

// The chart of the whole log, or with criteria of the rows select would
// give, of the rows whose date lies in the period, counted while the log is
// read; it ends as selectWhileReading does.
ReadChart chartWhileReading(LogSource& source, ChartKind kind, const SelectionCriteria* criteria,
                            const CatchPeriod& period = {}, const PieceOptions& options = {});

struct ReadTotals {
    SelectionStatus status = SelectionStatus::Done;
    CatchTotals totals;
};

// The totals of the whole log, or with criteria of the rows select would
// give, counted while the log is read; it ends as selectWhileReading does.
// Of those rows, options.period takes the ones whose date lies in it.
ReadTotals totalsWhileReading(LogSource& source, const TotalsOptions& options, const SelectionCriteria* criteria,
                              const PieceOptions& pieces = {});
// The same, handing the rows of the one table options.tables names (Days
// or Species) to take in their order instead of keeping them; nothing is
// handed when the query was refused.
SelectionStatus totalsWhileReading(LogSource& source, const TotalsOptions& options, const SelectionCriteria* criteria,
                                   const std::function<void(const TotalsRow&)>& take, const PieceOptions& pieces = {});

}  // namespace kl

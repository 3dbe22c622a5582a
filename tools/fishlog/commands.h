#pragma once

#include "bests_reader.h"
#include "catch_store.h"
#include "catch_tally.h"
#include "selection_reader.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace fishlog {

using Args = std::vector<std::string>;

// Exit codes: 0 done, 1 the data stopped it, 2 the command line is wrong.
inline constexpr int kDone = 0;
inline constexpr int kDataError = 1;
inline constexpr int kUsageError = 2;

// A wrong command line; main prints the message on one line and exits 2.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The tool itself, with its arguments as UTF-8. The platform's main
// (console_posix.cpp, console_windows.cpp) prepares the console and the
// arguments and calls it.
int fishlogMain(int argc, char** argv);

// Each command takes the arguments after its own name.
int runSummary(const Args& args);
int runSelect(const Args& args);
int runBait(const Args& args);
int runRecords(const Args& args);
int runFind(const Args& args);
int runChart(const Args& args);
int runTotals(const Args& args);
int runBests(const Args& args);

// Prints a message of the window program on one line to standard error.
void printError(const std::string& message);

// Every command that reads a log keeps none of its rows, so its memory stays
// the same whatever the log's length. LOG "-" is standard input; a pipe or a
// FIFO is read to its end. A file that cannot be opened prints the window's
// notice and gives nothing; a bad weight throws, as it ends in the window's
// error report. tallyLog gives the number of rows.
std::optional<std::uint64_t> tallyLog(const std::string& path, kl::CatchTally& tally);
// For bait: asks question of every line while the log is read (see
// kl::askWhileReading); nothing when the log cannot be opened.
std::optional<std::uint64_t> baitLog(const std::string& path, kl::BaitQuestion& question);

// For select: runs the query while the log is read, handing each selected
// line to selected as it is found. The same notice as tallyLog; a bad weight
// anywhere in the log throws before the query's own refusals and errors
// (see kl::selectWhileReading).
std::optional<kl::ReadSelection> selectFromLog(const std::string& path, const kl::SelectionCriteria& criteria,
                                               kl::SelectedLines& selected);

// For chart: counts while the log is read, with criteria only the rows
// select would give, of them only the period's (see kl::chartWhileReading).
std::optional<kl::ReadChart> chartLog(const std::string& path, kl::ChartKind kind,
                                      const kl::SelectionCriteria* criteria, const kl::CatchPeriod& period);

// For totals: counts while the log is read, with criteria only the rows
// select would give (see kl::totalsWhileReading).
// Each row of the table options.tables names is handed to take.
std::optional<kl::SelectionStatus> totalsLog(const std::string& path, const kl::TotalsOptions& options,
                                             const kl::SelectionCriteria* criteria,
                                             const std::function<void(const kl::TotalsRow&)>& take);

// For bests: the personal bests, or one species' heaviest catches, counted
// while the log is read (see kl::bestsWhileReading).
std::optional<kl::ReadBests> bestsLog(const std::string& path, const kl::SelectionCriteria* criteria,
                                      const kl::CatchPeriod& period);
std::optional<kl::ReadHeaviest> heaviestLog(const std::string& path, int species, const kl::SelectionCriteria* criteria,
                                            const kl::CatchPeriod& period);

}  // namespace fishlog

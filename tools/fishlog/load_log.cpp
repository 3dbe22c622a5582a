/*
 * Opens the log named on the command line, runs one kl reader over it and gives back the reader's
 * result in an optional. Each public function wraps its reader in a lambda and hands it to
 * withLog, which keeps the source for the length of that call. A CannotOpenFile ends here as a
 * printed message and an empty optional; other exceptions pass through to the caller.
 */
#include "commands.h"

#include "catch_log.h"
#include "file_io.h"
#include "selection_reader.h"

namespace fishlog {
namespace {

// Runs read on the log named on the command line. A log that cannot be
// opened or read prints the window's notice, as it stands, and gives nothing.
template <class Read>
auto withLog(const std::string& path, Read read) -> std::optional<decltype(read(std::declval<kl::LogSource&>()))> {
    try {
        // The user named the log himself, so a stream is read to its end.
        kl::LogSource source = path == "-" ? kl::LogSource::standardInput()
                                           : kl::LogSource::open(kl::utf8ToPath(path),
                                                                 kl::LogSource::Accept::FilesAndStreams);
        // Called inside the try, so a CannotOpenFile thrown while reading is reported like one
        // thrown on opening.
        return read(source);
    } catch (const kl::CannotOpenFile& e) {
        printError(e.what());
        return std::nullopt;
    }
}

}  // namespace

// A count of 0 is still a present value: test the optional itself, not the number in it, to
// recognise a log that failed.
std::optional<std::uint64_t> tallyLog(const std::string& path, kl::CatchTally& tally) {
    // The captured references stay valid because withLog runs the lambda before it returns.
    return withLog(path, [&](kl::LogSource& source) { return kl::tallyCatchLog(source, tally); });
}

std::optional<std::uint64_t> baitLog(const std::string& path, kl::BaitQuestion& question) {
    return withLog(path, [&](kl::LogSource& source) { return kl::askWhileReading(source, question); });
}

std::optional<kl::ReadSelection> selectFromLog(const std::string& path, const kl::SelectionCriteria& criteria,
                                               kl::SelectedLines& selected) {
    return withLog(path, [&](kl::LogSource& source) { return kl::selectWhileReading(source, criteria, selected); });
}

std::optional<kl::ReadChart> chartLog(const std::string& path, kl::ChartKind kind,
                                      const kl::SelectionCriteria* criteria, const kl::CatchPeriod& period) {
    return withLog(path, [&](kl::LogSource& source) { return kl::chartWhileReading(source, kind, criteria, period); });
}

// Rows leave through take as the reader calls it; withLog recalls none of them if an exception
// follows.
std::optional<kl::SelectionStatus> totalsLog(const std::string& path, const kl::TotalsOptions& options,
                                             const kl::SelectionCriteria* criteria,
                                             const std::function<void(const kl::TotalsRow&)>& take) {
    return withLog(path,
                   [&](kl::LogSource& source) { return kl::totalsWhileReading(source, options, criteria, take); });
}

std::optional<kl::ReadBests> bestsLog(const std::string& path, const kl::SelectionCriteria* criteria,
                                      const kl::CatchPeriod& period) {
    return withLog(path, [&](kl::LogSource& source) { return kl::bestsWhileReading(source, criteria, period); });
}

std::optional<kl::ReadHeaviest> heaviestLog(const std::string& path, int species, const kl::SelectionCriteria* criteria,
                                            const kl::CatchPeriod& period) {
    return withLog(path,
                   [&](kl::LogSource& source) { return kl::heaviestWhileReading(source, species, criteria, period); });
}

}  // namespace fishlog

#include "args.h"
#include "commands.h"

#include "catch_csv.h"
#include "criteria_options.h"
#include "file_io.h"
#include "held_output.h"
#include "selection.h"
#include "selection_reader.h"
#include "standard_output.h"

#include <iostream>
#include <optional>

namespace fishlog {
namespace {

// Every selected line goes to standard output, held until the query is
// known to end well (as a row of the table of --csv, if asked), and to the
// file of --output, if any, as it comes.
class SelectedOutput final : public kl::SelectedLines {
public:
    SelectedOutput(HeldOutput& out, kl::SelectionFile* file, kl::CatchCsvLines* csv)
        : out_(out), file_(file), csv_(csv) {}
    void line(std::string_view text) override {
        if (csv_) {
            csv_->line(text);
        } else {
            out_.appendLine(text);
        }
        if (file_) file_->line(text);
    }
    void lines(std::string_view block) override {
        if (csv_ || file_) {
            SelectedLines::lines(block);
        } else {
            out_.append(block);
        }
    }

private:
    HeldOutput& out_;
    kl::SelectionFile* file_;
    kl::CatchCsvLines* csv_;
};

}  // namespace

int runSelect(const Args& args) {
    std::optional<std::string> logPath, outputPath;
    kl::SelectionCriteria criteria;
    OptionValues values(args);
    bool csv = false;

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (takeCriterion(args, i, values, criteria)) continue;
        if (arg == "--output") {
            outputPath = values.take(i, 1)[0];
        } else if (arg == "--csv") {
            values.take(i, 0);  // told twice is a slip, as any option is
            csv = true;
        } else {
            takeLogArgument(arg, logPath);
        }
    }
    if (!logPath) throw UsageError("не указан журнал улова");

    // A bad row throws from here, before anything is printed; the file of
    // --output, begun while the log was read, is then dropped unfinished.
    HeldOutput out(standardOutputFile(*logPath));
    std::optional<kl::SelectionFile> file;
    if (outputPath) file.emplace(kl::utf8ToPath(*outputPath));
    std::optional<kl::CatchCsvLines> table;
    if (csv) table.emplace([&out](std::string_view bytes) { out.append(bytes); });
    SelectedOutput selected(out, file ? &*file : nullptr, table ? &*table : nullptr);
    const auto result = selectFromLog(*logPath, criteria, selected);
    if (!result) return kDataError;
    if (refusedAsReversed(result->status)) return kDataError;
    // Finished before anything is printed, so a failed save leaves standard output empty.
    if (file) file->finish();
    // A table keeps its header when no row is selected.
    if (table) table->finish();
    if (result->count == 0 && !table) return kDone;
    out.send();
    if (result->count == 0) return kDone;
    printError(kl::selectionCountLine(result->count));
    printError(kl::selectionWeightLine(result->heaviest));
    return kDone;
}

}  // namespace fishlog

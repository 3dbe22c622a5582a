#include "loaded_log.h"

#include "errors.h"

#include <utility>

namespace kl {

void LoadedLog::clear() {
    store_.clear();
    tally_.reset();
    followPoint_.reset();
    selection_.clear();
}

void LoadedLog::load(const std::filesystem::path& path, UnendedLine lastLine, const LoadProgress& progress) {
    // A load that fails part way restores the tally it began with, and
    // that must be the one of no rows.
    clear();
    followPoint_ = loadCatchLogToFollow(path, store_, tally_, lastLine, progress);
}

AppendResult LoadedLog::append(const std::filesystem::path& path) {
    if (!followPoint_) return AppendResult::Rewritten;
    const std::size_t rowsBefore = store_.rowCount();
    try {
        return appendCatchLog(path, store_, tally_, *followPoint_);
    } catch (const CannotOpenFile&) {
        // A read that failed after some lines were added leaves the point
        // behind the rows; from there those lines would come twice.
        if (store_.rowCount() != rowsBefore) followPoint_.reset();
        dropSelectedRowsPastEnd();
        throw;
    } catch (...) {
        // appendCatchLog moves the point only when it reaches the end.
        followPoint_.reset();
        dropSelectedRowsPastEnd();
        throw;
    }
}

SelectionSummary LoadedLog::select(const SelectionCriteria& criteria) {
    SelectionResult result = runSelection(store_, criteria, &selection_, std::move(selection_));
    selection_ = std::move(result.rows);
    return {result.status, result.count, result.heaviest};
}

void LoadedLog::saveSelection(const std::filesystem::path& path) const { kl::saveSelection(path, store_, selection_); }

void LoadedLog::dropSelectedRowsPastEnd() {
    std::erase_if(selection_, [rows = store_.rowCount()](std::uint32_t row) { return row >= rows; });
}

}  // namespace kl

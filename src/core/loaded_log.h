#pragma once

#include "catch_log.h"
#include "catch_store.h"
#include "catch_tally.h"
#include "selection.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace kl {

// What a query over the loaded log gave, its rows aside: those become the
// log's selection.
struct SelectionSummary {
    SelectionStatus status = SelectionStatus::Done;
    std::uint64_t count = 0;
    std::int32_t heaviest = 0;
};

// The catch log the window has loaded: its rows, their counts and records,
// how much of the file they stand for, and the rows the last query chose.
// Kept as one object because each of these is only right with the others:
// the tally counts exactly the rows held, the selection names rows that
// exist, and following the file goes on from the bytes the rows came from.
//
// The references it hands out live as long as it does; views may keep them
// (and a pointer to the selection) and read them again after any change.
class LoadedLog {
public:
    const CatchStore& catches() const { return store_; }
    const CatchTally& tally() const { return tally_; }
    const SpeciesRecordTable& records() const { return tally_.records(); }
    // Store rows, in store order; every one below catches().rowCount().
    const std::vector<std::uint32_t>& selection() const { return selection_; }

    // Forgets the log: no rows, no counts, no selection, nothing to follow.
    void clear();

    // Forgets what was loaded, then reads the file as loadCatchLogToFollow
    // does and throws its errors: after a file that cannot be opened or
    // read, or a cancelled load, nothing is loaded; after a bad weight the
    // rows before it are, with their counts. Only a load that reached its
    // end can be followed.
    void load(const std::filesystem::path& path, UnendedLine lastLine = UnendedLine::Load,
              const LoadProgress& progress = {});

    // What following finds: the lines written to the file since it was
    // loaded or last appended to, added as appendCatchLog adds them.
    // Rewritten when the file is no longer the one loaded, and also when
    // the rows stand at no known place in it (a load or an append that did
    // not reach its end): only loading it again can tell what they are. A
    // file that cannot be opened throws CannotOpenFile; when nothing had
    // changed yet, following can go on from here once it is back. Rows that
    // go (a line loaded without its end whose end made it a bad one) leave
    // the selection too.
    AppendResult append(const std::filesystem::path& path);

    // Runs the query over the loaded rows and makes its rows the selection.
    // The selection is emptied first; reversed bounds leave it empty, and a
    // row the query cannot convert throws with the rows chosen before it
    // kept (see runSelection).
    SelectionSummary select(const SelectionCriteria& criteria);
    void clearSelection() { selection_.clear(); }

    // Saves the selected catches as a log (see saveSelection in catch_log.h).
    void saveSelection(const std::filesystem::path& path) const;

private:
    void dropSelectedRowsPastEnd();

    CatchStore store_;
    CatchTally tally_;
    // Where the rows stand in the file; none when they stand nowhere known.
    std::optional<FollowPoint> followPoint_;
    std::vector<std::uint32_t> selection_;
};

}  // namespace kl

#pragma once

#include "catch_log.h"
#include "catch_period.h"
#include "log_pieces.h"
#include "personal_bests.h"
#include "selection.h"

#include <vector>

namespace kl {

// Personal bests counted while the log is read, a regular file in pieces on
// several threads, for fishlog: only the
// heaviest catch of each species is kept, as texts, never the rows.
struct ReadBests {
    SelectionStatus status = SelectionStatus::Done;
    PersonalBests bests;
};

// The bests of the whole log, or with criteria of the rows select would
// give, and of those the rows that lie in the period. It ends as
// selectWhileReading does: a bad weight anywhere in the log throws first,
// then the criteria's refusal or a row the query cannot convert.
ReadBests bestsWhileReading(LogSource& source, const SelectionCriteria* criteria, const CatchPeriod& period,
                            const PieceOptions& options = {});

struct ReadHeaviest {
    SelectionStatus status = SelectionStatus::Done;
    std::vector<BestCatch> catches;  // heaviest first, equal weights in log order
};

// The heaviest catches of one listed species (its position in speciesList())
// among the same rows.
ReadHeaviest heaviestWhileReading(LogSource& source, int species, const SelectionCriteria* criteria,
                                  const CatchPeriod& period, std::size_t limit = kHeaviestShown,
                                  const PieceOptions& options = {});

}  // namespace kl

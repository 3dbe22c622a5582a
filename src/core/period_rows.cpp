/*
 * Sizes the per-day answer cache, left empty when the period takes every row.
 */
#include "period_rows.h"

namespace kl {

PeriodOfRows::PeriodOfRows(const CatchStore& store, const CatchPeriod& period)
    : store_(store), period_(period), whole_(period.wholeLog()) {
    if (!whole_) days_.assign(std::size_t{CatchStore::kNoDay} + 1, -1);
}

}  // namespace kl

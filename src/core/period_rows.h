#pragma once

#include "catch_period.h"
#include "catch_store.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kl {

// Whether the store's rows lie in a period, each date text read once for
// its day number: a million rows of a few thousand dates read a few
// thousand texts.
class PeriodOfRows {
public:
    PeriodOfRows(const CatchStore& store, const CatchPeriod& period);
    bool contains(std::size_t row, const CatchStore::RowKeys& keys) {
        if (whole_) return true;
        if (keys.day == CatchStore::kNoDay) return period_.contains(store_.field(row, Field::Date));
        std::int8_t& known = days_[keys.day];
        if (known < 0) known = period_.contains(store_.dayText(keys.day)) ? 1 : 0;
        return known != 0;
    }

private:
    const CatchStore& store_;
    CatchPeriod period_;
    bool whole_;
    std::vector<std::int8_t> days_;  // by day number: -1 not yet read, else whether it lies in the period
};

}  // namespace kl

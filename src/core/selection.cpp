#include "selection.h"

#include "large_buffer.h"

#include "errors.h"
#include "int_text.h"
#include "reference_lists.h"

#include <algorithm>
#include <span>

namespace kl {
namespace {

// Selected row numbers whose memory is made ready at once: a megabyte.
constexpr std::size_t kPreparedRows = std::size_t{1} << 18;

std::string_view entryAt(std::span<const std::string_view> list, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) {
        throw Error("List index out of bounds (" + intToText(index) + ")");
    }
    return list[static_cast<std::size_t>(index)];
}

}  // namespace

SelectionQuery::SelectionQuery(const SelectionCriteria& criteria) : maxTimeText_(criteria.maxTime) {
    // The criteria are read in the window's order, so that of two bad edits
    // the same one is reported as in the window.
    // A list's entries may repeat: a text stands at its first position.
    if (criteria.species) species_ = {true, listEntry(Field::FishName, entryAt(speciesList(), *criteria.species))};

    weight_.upper = toInt32(criteria.maxWeight);
    weight_.lower = toInt32(criteria.minWeight);
    weight_.inForce = !(weight_.lower == 0 && weight_.upper == 0);

    if (criteria.bait) bait_ = {true, listEntry(Field::Bait, entryAt(baitList(), *criteria.bait))};
    if (criteria.base) base_ = {true, listEntry(Field::Base, entryAt(baseList(), *criteria.base))};
    if (criteria.location) {
        location_ = {true, listEntry(Field::Location, locationName(entryAt(locationList(), *criteria.location)))};
    }

    // A non-zero lower hour puts the time criterion in force whatever the
    // upper one says, so the upper edit is read only once a row needs it.
    lowerHour_ = toInt32(criteria.minTime);
    if (lowerHour_ == 0) upperHour_ = toInt32(criteria.maxTime);
    timeInForce_ = !(lowerHour_ == 0 && upperHour_ == 0);

    depth_.upper = toInt32(criteria.maxDepth);
    depth_.lower = toInt32(criteria.minDepth);
    depth_.inForce = !(depth_.lower == 0 && depth_.upper == 0);

    reversed_ = depth_.upper < depth_.lower || weight_.upper < weight_.lower;
    nothingInForce_ = !species_.inForce && !weight_.inForce && !bait_.inForce && !base_.inForce &&
                      !location_.inForce && !timeInForce_ && !depth_.inForce;
}

SelectionResult runSelection(const CatchStore& store, const SelectionCriteria& criteria,
                             std::vector<std::uint32_t>* partialRows, std::vector<std::uint32_t> room) {
    SelectionResult result;
    SelectionQuery query(criteria);
    if (query.reversedBounds()) {
        result.status = SelectionStatus::ReversedBounds;
        return result;
    }
    if (query.selectsNothing()) return result;

    // Only complete rows: after a load stopped by a bad weight the name
    // column holds one more entry, which has no other fields to test.
    const std::size_t rows = store.rowCount();
    // Room for every row at once: pages never written cost no memory, and a
    // query that selects most rows copies none of them while it grows.
    // A small result gives the rest back below.
    result.rows = std::move(room);
    result.rows.clear();
    result.rows.reserve(rows);
    const auto fit = [](std::vector<std::uint32_t>& chosen) {
        if (chosen.size() * 2 < chosen.capacity()) chosen.shrink_to_fit();
    };
    try {
        // Tens of megabytes for a query of every row of ten million, first
        // written here: made ready a piece at a time as the rows come.
        std::size_t prepared = 0;
        for (std::size_t row = 0; row < rows;) {
            for (const CatchStore::RowKeys& keys : store.keysFrom(row)) {
                std::int32_t rowWeight = 0;
                if (query.matches(StoreRow{store, row, keys}, rowWeight)) {
                    if (rowWeight > result.heaviest) result.heaviest = rowWeight;
                    ++result.count;
                    if (result.rows.size() == prepared) {
                        const std::size_t piece = std::min(kPreparedRows, rows - prepared);
                        prepareForWriting(result.rows.data() + prepared, piece * sizeof(std::uint32_t));
                        prepared += piece;
                    }
                    result.rows.push_back(static_cast<std::uint32_t>(row));
                }
                ++row;
            }
        }
    } catch (const Error&) {
        fit(result.rows);
        if (partialRows) *partialRows = std::move(result.rows);
        throw;
    }
    fit(result.rows);
    return result;
}

bool onlyDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string hourEditText(std::string_view text) {
    if (text.empty()) return "0";
    const std::int32_t hour = toInt32(text);
    if (hour > 24) return "24";
    if (hour < 0) return "0";
    return std::string(text);
}

std::string selectionCountLine(std::uint64_t count) {
    return "Кол-во выловленной рыбы с заданными параметрами:  " + intToText(static_cast<std::int64_t>(count)) +
           " штук";
}

std::string selectionWeightLine(std::int32_t heaviest) {
    return "Макс. вес рыбы по заданным параметрам:  " + intToText(heaviest) + " гр";
}

}  // namespace kl

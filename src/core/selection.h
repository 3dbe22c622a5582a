#pragma once

#include "catch_store.h"
#include "int_text.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kl {

// What the user set in the criteria controls. An empty optional is a
// drop-down with no chosen entry; the six texts are the edits as they read,
// converted only when the query runs (pasted text can make them anything).
struct SelectionCriteria {
    std::optional<int> species;   // index into speciesList()
    std::optional<int> bait;      // index into baitList()
    std::optional<int> base;      // index into baseList()
    std::optional<int> location;  // index into locationList(), the full entry such as "6.Островки"
    std::string minWeight = "0";
    std::string maxWeight = "0";
    std::string minTime = "0";
    std::string maxTime = "0";
    std::string minDepth = "0";
    std::string maxDepth = "0";
};

// How many digits each pair of criteria edits takes, in the window and on
// the command line alike.
inline constexpr int kWeightEditDigits = 7;
inline constexpr int kHourEditDigits = 2;
inline constexpr int kDepthEditDigits = 4;

// Whether text is what a criteria edit lets in: one or more of the digits 0
// to 9 and nothing else (typed, dropped or given on the command line).
bool onlyDigits(std::string_view text);

inline constexpr std::string_view kReversedBoundsMessage = "Введите правильные параметры!!!";

enum class SelectionStatus {
    Done,            // rows, count and heaviest are the result
    ReversedBounds,  // an upper weight or depth bound below its lower one: nothing scanned
};

struct SelectionResult {
    SelectionStatus status = SelectionStatus::Done;
    std::vector<std::uint32_t> rows;  // store rows, in store order
    std::uint64_t count = 0;
    std::int32_t heaviest = 0;
};

// Whether hour h lies in the catch-time range from lower to upper, which
// crosses midnight when lower is above upper; equal bounds take every hour.
inline bool catchHourMatches(std::int32_t hour, std::int32_t lower, std::int32_t upper) {
    if (lower < upper) return lower <= hour && hour < upper;
    if (lower > upper) return (lower <= hour && hour <= 24) || (0 <= hour && hour < upper);
    return true;
}

// The query of a criteria set, tested one row at a time, so that a reader
// can select while the log is read and keep only the rows it selects.
//
// Building it converts the criteria edits in the window's order: one that
// does not convert throws ConversionError, a location entry outside its list
// kl::Error. Testing a row converts its hour and depth, whichever criteria
// are in force, and throws ConversionError when one does not convert.
class SelectionQuery {
public:
    explicit SelectionQuery(const SelectionCriteria& criteria);

    // An upper weight or depth bound below its lower one: no row is scanned.
    bool reversedBounds() const { return reversed_; }
    // No criterion in force: the query selects nothing and scans no row.
    bool selectsNothing() const { return nothingInForce_; }

    // A row by its keys, and by its texts where the keys cannot tell: a row
    // of the store (StoreRow) or a line as it is read (ReadRow), given in
    // log order. A row that matches gives its weight. Inline: it runs for
    // every row.
    template <class Row>
    KL_ALWAYS_INLINE bool matches(const Row& row, std::int32_t& weight) {
        const std::int8_t hour = row.hourKey();
        const std::int16_t depth = row.depthKey();
        // A row whose hour or depth its keys do not hold, and the first row,
        // go the longer way.
        if (!upperHour_ || !RowKeys::holds(hour) || !RowKeys::holds(depth)) {
            return matchesByText(row, hour, depth, weight);
        }
        return metBy(row, hour, depth) && weight_.met(weight = row.weight());
    }

private:
    // Every scanned row must give its hour and depth, in force or not: the
    // hour, then the depth, then (at the first row) the upper hour edit, each
    // failing with the text that did not convert. Out of the loop's way.
    template <class Row>
    KL_NEVER_INLINE bool matchesByText(const Row& row, std::int8_t hourKey, std::int16_t depthKey, std::int32_t& weight) {
        const std::int32_t hour =
            RowKeys::holds(hourKey) ? hourKey : toInt32(catchHourText(row.field(Field::Time)));
        const std::int32_t depth = RowKeys::holds(depthKey) ? depthKey : toInt32(row.field(Field::Depth));
        if (!upperHour_) upperHour_ = toInt32(maxTimeText_);
        return metBy(row, hour, depth) && weight_.met(weight = row.weight());
    }
    // Every criterion but the weight, given the row's hour and depth.
    template <class Row>
    KL_ALWAYS_INLINE bool metBy(const Row& row, std::int32_t hour, std::int32_t depth) const {
        return species_.met(row, Field::FishName) && bait_.met(row, Field::Bait) && base_.met(row, Field::Base) &&
               location_.met(row, Field::Location) &&
               (!timeInForce_ || catchHourMatches(hour, lowerHour_, *upperHour_)) && depth_.met(depth);
    }

    struct Text {
        bool inForce = false;
        ListEntry entry;
        template <class Row>
        bool met(const Row& row, Field field) const {
            return !inForce || row.is(field, entry);
        }
    };
    struct Range {
        bool inForce = false;
        std::int32_t lower = 0;
        std::int32_t upper = 0;
        bool met(std::int32_t value) const { return !inForce || (lower <= value && value <= upper); }
    };

    std::string maxTimeText_;
    Text species_, bait_, base_, location_;
    Range weight_, depth_;
    std::int32_t lowerHour_ = 0;
    std::optional<std::int32_t> upperHour_;
    bool timeInForce_ = false;
    bool reversed_ = false;
    bool nothingInForce_ = false;
};

// Runs the query over the complete rows of the store.
//
// A criteria edit that does not convert throws ConversionError before any
// row is looked at. Every scanned row has its hour and depth converted,
// whichever criteria are in force, so a bad row ends the query with
// ConversionError; the rows selected before it are then left in
// *partialRows (when given), because the window keeps showing them.
// A location entry that names an index outside its list throws kl::Error.
//
// room is memory the result may take over, such as the last selection's,
// whose rows are dropped: a query repeated over ten million rows then finds
// its room already made.
SelectionResult runSelection(const CatchStore& store, const SelectionCriteria& criteria,
                             std::vector<std::uint32_t>* partialRows = nullptr, std::vector<std::uint32_t> room = {});

// "Кол-во выловленной рыбы с заданными параметрами:  N штук"
// The hour edits keep an hour from 0 to 24: an empty text reads "0", a larger
// hour "24", a negative one "0"; any other hour keeps its spelling ("05").
// A text that is no whole number throws ConversionError.
std::string hourEditText(std::string_view text);

std::string selectionCountLine(std::uint64_t count);

// "Макс. вес рыбы по заданным параметрам:  W гр"
std::string selectionWeightLine(std::int32_t heaviest);

}  // namespace kl

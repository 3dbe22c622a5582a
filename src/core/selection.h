#pragma once

#include "catch_store.h"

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

// Runs the query over the complete rows of the store.
//
// A criteria edit that does not convert throws ConversionError before any
// row is looked at. Every scanned row has its hour and depth converted,
// whichever criteria are in force, so a bad row ends the query with
// ConversionError; the rows selected before it are then left in
// *partialRows (when given), because the window keeps showing them.
// A location entry that names an index outside its list throws kl::Error.
SelectionResult runSelection(const CatchStore& store, const SelectionCriteria& criteria,
                             std::vector<std::uint32_t>* partialRows = nullptr);

// The whole hour of a catch time: the number before its first "-". A time
// without "-" gives the empty text, which converts to nothing.
std::string_view catchHourText(std::string_view time);

// Whether hour h lies in the catch-time range from lower to upper, which
// crosses midnight when lower is above upper; equal bounds take every hour.
bool catchHourMatches(std::int32_t hour, std::int32_t lower, std::int32_t upper);

// "Кол-во выловленной рыбы с заданными параметрами:  N штук"
// The hour edits keep an hour from 0 to 24: an empty text reads "0", a larger
// hour "24", a negative one "0"; any other hour keeps its spelling ("05").
// A text that is no whole number throws ConversionError.
std::string hourEditText(std::string_view text);

std::string selectionCountLine(std::uint64_t count);

// "Макс. вес рыбы по заданным параметрам:  W гр"
std::string selectionWeightLine(std::int32_t heaviest);

}  // namespace kl

// Loading, tallying, the selection query and the save-and-reload round trip
// over any bytes: a log is whatever file the user opens.

#include "catch_log.h"
#include "../log_text.h"
#include "catch_store.h"
#include "catch_tally.h"
#include "errors.h"
#include "reference_lists.h"
#include "selection.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

namespace {

// Aborting makes the fuzzer keep the input as a crash, and unlike assert this still works when
// NDEBUG is defined.
void check(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "broken: %s\n", what);
    std::abort();
}

// The first draw decides whether there is a criterion at all, the second gives an index from 0 to
// listSize - 1. listSize must be at least 1, because an empty list would ask for the range 0 to
// -1. Once the input runs out ConsumeBool gives false, so short inputs leave criteria unset.
std::optional<int> pick(FuzzedDataProvider& data, std::size_t listSize) {
    if (!data.ConsumeBool()) return std::nullopt;
    return data.ConsumeIntegralInRange<int>(0, static_cast<int>(listSize) - 1);
}

kl::SelectionCriteria criteriaFrom(FuzzedDataProvider& data) {
    kl::SelectionCriteria criteria;
    criteria.species = pick(data, kl::kSpeciesCount);
    criteria.bait = pick(data, kl::baitList().size());
    criteria.base = pick(data, kl::baseList().size());
    criteria.location = pick(data, kl::locationList().size());
    // The bounds are arbitrary text of at most 12 bytes, often no number at all, so the query must
    // also cope with bounds it cannot convert. The list holds pointers so that the loop writes
    // into the criteria themselves.
    for (std::string* edit : {&criteria.minWeight, &criteria.maxWeight, &criteria.minTime, &criteria.maxTime,
                              &criteria.minDepth, &criteria.maxDepth}) {
        *edit = data.ConsumeRandomLengthString(12);
    }
    return criteria;
}

std::vector<std::uint32_t> allRows(const kl::CatchStore& store) {
    std::vector<std::uint32_t> rows(store.rowCount());
    std::iota(rows.begin(), rows.end(), 0u);
    return rows;
}

// Every row counts for its species, if its name is one, and for no other.
void checkTally(const kl::CatchStore& store, const kl::CatchTally& tally) {
    std::vector<std::int64_t> expected(kl::kSpeciesCount, 0);
    for (std::size_t row = 0; row < store.rowCount(); ++row) {
        // A name outside the species list gives a negative index and must add to no count.
        const int species = kl::speciesIndex(store.field(row, kl::Field::FishName));
        if (species >= 0) ++expected[static_cast<std::size_t>(species)];
    }
    // Compares the first kSpeciesCount entries, so counts() must hold at least that many.
    check(std::equal(expected.begin(), expected.end(), tally.counts().begin()), "tally counts");
}

void checkSelection(const kl::CatchStore& store, const kl::SelectionCriteria& criteria) {
    kl::SelectionResult result;
    try {
        result = kl::runSelection(store, criteria);
    } catch (const kl::Error&) {
        return;  // a criterion or a row that does not convert ends the query
    }
    if (result.status != kl::SelectionStatus::Done) {
        check(result.rows.empty(), "reversed bounds select nothing");
        return;
    }
    check(result.count == result.rows.size(), "count is the number of rows");
    // is_sorted alone lets equal neighbours through: 2, 2, 5 passes it, and adjacent_find then
    // finds the repeated 2.
    check(std::is_sorted(result.rows.begin(), result.rows.end()) &&
              std::adjacent_find(result.rows.begin(), result.rows.end()) == result.rows.end(),
          "rows in store order, each once");
    // Starting at zero fixes the expected result for an empty selection, and also for negative
    // weights: rows of -5 and -2 still expect 0.
    std::int32_t heaviest = 0;
    for (const auto row : result.rows) {
        // Must come before the row is used to index the store below.
        check(row < store.rowCount(), "row inside the store");
        heaviest = std::max(heaviest, store.weight(row));
        if (criteria.species) {
            check(store.field(row, kl::Field::FishName) ==
                      kl::speciesList()[static_cast<std::size_t>(*criteria.species)],
                  "species criterion");
        }
        if (criteria.bait) {
            check(store.field(row, kl::Field::Bait) == kl::baitList()[static_cast<std::size_t>(*criteria.bait)],
                  "bait criterion");
        }
        if (criteria.base) {
            check(store.field(row, kl::Field::Base) == kl::baseList()[static_cast<std::size_t>(*criteria.base)],
                  "base criterion");
        }
    }
    check(result.heaviest == heaviest, "heaviest of the selected rows");
}

// The rows as a saved selection holds them: each row's line, CR LF after it.
std::string logOf(const kl::CatchStore& store, const std::vector<std::uint32_t>& rows) {
    std::string text;
    for (const std::uint32_t row : rows) text += kl::formatCatchLine(store, row) + "\r\n";
    return text;
}

// A saved selection loads back as the same catches, as long as each written
// line fits the loader's line buffer and the text does not begin with a
// byte-order mark (which a reader skips).
void checkRoundTrip(const kl::CatchStore& store, const kl::CatchTally& tally) {
    const auto rows = allRows(store);
    const std::string saved = logOf(store, rows);
    // Runs ahead of the early returns below, so the two ways of writing a line are compared even
    // for logs that skip the reload.
    for (std::size_t row = 0; row < store.rowCount(); ++row) {
        std::string joined;
        kl::appendCatchLine(joined, kl::catchFields(store, row));
        check(kl::formatCatchLine(store, row) == joined, "a written line is its fields joined");
    }
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // prefix test.
    if (saved.rfind("\xEF\xBB\xBF", 0) == 0) return;
    for (std::size_t row = 0; row < store.rowCount(); ++row) {
        // One line over 180 bytes skips the reload for the whole log, not just for that row.
        if (kl::formatCatchLine(store, row).size() > 180) return;
    }
    kl::CatchStore again;
    kl::CatchTally againTally;
    try {
        loadLogText(saved, again, againTally);
    } catch (const kl::Error&) {
        check(false, "a saved selection loads without error");
    }
    // Has to hold before the loop below, which indexes both stores with the same row numbers.
    check(again.rowCount() == store.rowCount(), "same number of catches");
    for (std::size_t row = 0; row < store.rowCount(); ++row) {
        check(storedRow(again, row) == storedRow(store, row), "same catch");
        check(again.weight(row) == store.weight(row), "same weight");
    }
    // The row numbers come from the first store and fit the second because the counts were found
    // equal.
    check(logOf(again, rows) == saved, "saving again gives the same bytes");
    check(againTally.counts() == tally.counts(), "same tally");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    FuzzedDataProvider data(bytes, size);
    const kl::SelectionCriteria criteria = criteriaFrom(data);
    // Taken last, since it uses up whatever the criteria left. The provider draws numbers from the
    // end of the input and strings from the front, so the log is the stretch between them.
    std::string log = data.ConsumeRemainingBytesAsString();

    kl::CatchStore store;
    kl::CatchTally tally;
    bool complete = true;
    try {
        loadLogText(std::move(log), store, tally);
    } catch (const kl::Error&) {
        complete = false;  // a weight that does not convert stops the load
    }
    // Not an equality: a load stopped by a bad weight has already stored that line's name, leaving
    // one name more than there are rows.
    check(store.columnSize(kl::Field::FishName) >= store.rowCount(), "name column holds every row");
    for (std::size_t row = 0; row < store.rowCount(); ++row) {
        // The column holds the converted number rather than the text read, so a weight written as
        // +007 must come back as 7.
        check(store.field(row, kl::Field::Weight) == std::to_string(store.weight(row)), "weight as plain text");
    }
    // This and the selection check also run after a stopped load, as the rows stored up to then
    // must still agree with their tally.
    checkTally(store, tally);
    checkSelection(store, criteria);
    if (complete) checkRoundTrip(store, tally);
    return 0;
}

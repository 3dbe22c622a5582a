/*
 * Counts a store's rows by species to find each one's heaviest catch and the listed species with
 * none, and turns the results into text. personalBests and heaviestCatches both walk the rows
 * through eachRowInScope, which applies the selection and the period. The tally keeps counts and
 * weights by slot while personalBests keeps the matching rows in bestRow, so the two must grow
 * together. Results carry row numbers, which bestLine turns into views of texts for bestFields or
 * appendBestLine to write out.
 */
#include "personal_bests.h"

#include "int_text.h"
#include "reference_lists.h"

#include <array>

namespace kl {

// The line borrows best's strings, so best must outlive it. Its count stays unset, which leaves
// the last field out.
BestLine bestLine(const BestCatch& best) {
    BestLine line;
    line.species = best.species;
    line.weight = best.weight;
    for (std::size_t i = 0; i < best.place.size(); ++i) line.place[i] = best.place[i];
    return line;
}

std::vector<std::string> bestFields(const BestLine& best) {
    std::vector<std::string> fields;
    fields.reserve(9);
    fields.emplace_back(best.species);
    fields.push_back(intToText(best.weight));
    for (const std::string_view text : best.place) fields.emplace_back(text);
    if (best.count) fields.push_back(intToText(static_cast<std::int64_t>(*best.count)));
    return fields;
}

std::vector<std::string> bestFields(const BestCatch& best) { return bestFields(bestLine(best)); }

// The order of fields must match bestFields, since both write the same table row.
void appendBestLine(std::string& out, const BestLine& best) {
    out += best.species;
    out += '\t';
    out += intToText(best.weight);
    for (const std::string_view text : best.place) {
        out += '\t';
        out += text;
    }
    if (best.count) {
        out += '\t';
        out += intToText(static_cast<std::int64_t>(*best.count));
    }
    out += '\n';
}

// The zero weights are never compared: add takes a slot's first catch on its zero count alone, so
// even a weight of 0 becomes the heaviest.
BestsTally::BestsTally() : counts_(kSpeciesCount, 0), heaviest_(kSpeciesCount, 0) {}

void BestsTally::makeRoom() {
    // From nothing, a size of 64 gives room for 63 * 2 / 3 - 1 = 41 names; the next call gives 128
    // and 83. addUnlisted calls this when the room is used up, makeLookUps and merge ahead of
    // need.
    tableSize_ = tableSize_ == 0 ? 64 : 2 * tableSize_;
    // The most names a table of that size holds when asked for room for them.
    room_ = (tableSize_ - 1) * 2 / 3 - 1;
    unlisted_.reserve(room_);
}

std::vector<std::size_t> BestsTally::caught() const {
    std::vector<std::size_t> slots;
    for (std::size_t slot = 0; slot < counts_.size(); ++slot) {
        if (counts_[slot] > 0) slots.push_back(slot);
    }
    return slots;
}

std::vector<int> BestsTally::missing() const {
    std::vector<int> positions;
    // Stops at the end of the list: slots after it belong to names met in the log, which have no
    // list position to report.
    for (std::size_t slot = 0; slot < kSpeciesCount; ++slot) {
        if (counts_[slot] == 0) positions.push_back(static_cast<int>(slot));
    }
    return positions;
}

namespace {

// Calls take(row, keys) for every row of the scope that lies in its period.
template <class Take>
void eachRowInScope(const CatchStore& store, const BestsScope& scope, Take take) {
    PeriodOfRows period(store, scope.period);
    // Null rows mean the whole store, while an empty selection visits nothing.
    if (scope.rows) {
        for (const std::uint32_t row : *scope.rows) {
            const CatchStore::RowKeys& keys = store.keys(row);
            if (period.contains(row, keys)) take(row, keys);
        }
        return;
    }
    for (std::size_t row = 0; row < store.rowCount();) {
        // The keys come in runs; row advances with each key, taken or not, so the next run starts
        // where this one ended.
        const std::span<const CatchStore::RowKeys> block = store.keysFrom(row);
        for (const CatchStore::RowKeys& keys : block) {
            if (period.contains(row, keys)) take(row, keys);
            ++row;
        }
    }
}

}  // namespace

std::string_view speciesOfRow(const CatchStore& store, std::size_t row) {
    const std::uint8_t position = store.keys(row).species;
    return position != CatchStore::kNoEntry ? speciesList()[position] : store.field(row, Field::FishName);
}

BestLine bestLineOfRow(const CatchStore& store, std::size_t row) {
    BestLine line;
    line.species = speciesOfRow(store, row);
    line.weight = store.weight(row);
    for (std::size_t i = 0; i < line.place.size(); ++i) {
        // Relies on six Field values following one another from Bait in the order of place: i = 3
        // reads Bait + 3, the date.
        line.place[i] = store.field(row, static_cast<Field>(static_cast<int>(Field::Bait) + static_cast<int>(i)));
    }
    return line;
}

BestLine bestLine(const CatchStore& store, const StoredBest& best) {
    BestLine line = bestLineOfRow(store, best.row);
    line.count = best.count;
    return line;
}

PersonalBests personalBests(const CatchStore& store, const BestsScope& scope) {
    BestsTally tally;
    std::vector<std::uint32_t> bestRow(kSpeciesCount, 0);
    // Every row of a slot names its species alike: the heaviest's is read.
    const auto nameOf = [&](std::size_t slot) { return store.field(bestRow[slot], Field::FishName); };
    // A row counted some rows after it came, a name in no list hashed at
    // once, so that the slot its look-up starts at comes from memory
    // meanwhile: where names never repeat, the table is too large for the cache.
    struct Waiting {
        std::uint32_t row;
        std::int32_t weight;
        std::string_view name;
        std::uint32_t hash;
    };
    constexpr std::size_t kWaiting = 16;
    std::array<Waiting, kWaiting> waiting{};
    std::size_t queued = 0, served = 0;
    const auto count = [&](const Waiting& at) {
        std::size_t slot = tally.findUnlisted(at.name, at.hash, nameOf);
        if (slot == BestsTally::kNotFound) {
            slot = tally.addUnlisted(at.hash);
            // The new slot is the tally's last, so one push keeps bestRow indexed by slot and lets
            // nameOf read this name at the next look-up.
            bestRow.push_back(at.row);
        }
        if (tally.add(slot, at.weight)) bestRow[slot] = at.row;
    };
    eachRowInScope(store, scope, [&](std::size_t row, const CatchStore::RowKeys& keys) {
        // A listed species' slot is its own: its rows need not wait for
        // the names in no list before them.
        if (keys.species != CatchStore::kNoEntry) {
            if (tally.add(keys.species, store.weight(row, keys))) bestRow[keys.species] = static_cast<std::uint32_t>(row);
            return;
        }
        Waiting next{static_cast<std::uint32_t>(row), store.weight(row, keys), {}, 0};
        next.name = store.field(row, Field::FishName);
        next.hash = keyedTextHash(next.name);
        if (const void* at = tally.lookUpAt(next.hash)) __builtin_prefetch(at);
        // With 16 rows waiting, the oldest is counted before its place is reused: the 17th row
        // goes into place 0 again. Serving in arrival order keeps the first of equal weights and
        // gives new names their slots in the order met.
        if (queued - served == kWaiting) count(waiting[served++ % kWaiting]);
        waiting[queued++ % kWaiting] = next;
    });
    while (served < queued) count(waiting[served++ % kWaiting]);
    PersonalBests bests;
    const std::vector<std::size_t> caught = tally.caught();
    bests.species.reserve(caught.size());
    for (const std::size_t slot : caught) bests.species.push_back({bestRow[slot], tally.count(slot)});
    bests.missing = tally.missing();
    return bests;
}

std::vector<std::size_t> heaviestCatches(const CatchStore& store, std::string_view species, const BestsScope& scope,
                                         std::size_t limit) {
    const int listed = speciesIndex(species);
    HeaviestCatches<std::size_t> heaviest(limit);
    eachRowInScope(store, scope, [&](std::size_t row, const CatchStore::RowKeys& keys) {
        // A listed name is its first entry's position; any other is compared as text.
        if (listed >= 0 ? keys.species != listed
                        : keys.species != CatchStore::kNoEntry || store.field(row, Field::FishName) != species) {
            return;
        }
        // Only the row number is held, and equal weights stay in the order the scope gives their
        // rows.
        heaviest.add(store.weight(row, keys), [row] { return row; });
    });
    std::vector<std::size_t> rows;
    for (const auto& entry : heaviest.kept()) rows.push_back(entry.held);
    return rows;
}

}  // namespace kl

#pragma once

#include "catch_period.h"
#include "catch_store.h"
#include "period_rows.h"
#include "text_dictionary.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kl {

// The heaviest catch of one species, as the personal-bests table shows it.
struct BestCatch {
    std::string species;  // as listed, or as the log writes a name in no list
    std::int32_t weight = 0;
    // Bait, base, location, date, time and depth, as the log writes them.
    std::array<std::string, 6> place;
};

// One row of the bests table, or of one species' heaviest catches, its texts
// another's (a store's, or a reader's records) for as long as they last: a
// log whose names never repeat has a row for every catch, and strings of
// their own for each would cost many times the log.
struct BestLine {
    std::string_view species;
    std::int32_t weight = 0;
    std::array<std::string_view, 6> place;  // as in BestCatch
    std::optional<std::uint64_t> count;     // the bests table's catches of the species
};

// The same catch as a line.
BestLine bestLine(const BestCatch& best);

// One species' heaviest catch in the store: its row and the catches counted.
struct StoredBest {
    std::uint32_t row = 0;
    std::uint64_t count = 0;
};

// What the personal-bests table and the list of species still to catch show.
struct PersonalBests {
    // Every species caught: listed ones in list order, then names in no list
    // in the order the log first writes them.
    std::vector<StoredBest> species;
    // Positions in speciesList() of the entries with no catch, in list order.
    std::vector<int> missing;
};

// The table's fields, as fishlog bests prints them: species, weight, bait,
// base, location, date, time, depth, then the count when given.
std::vector<std::string> bestFields(const BestLine& best);
std::vector<std::string> bestFields(const BestCatch& best);
// The same fields joined by tabs and a line end, added to out: for a
// command printing millions of them, without a string for every field.
void appendBestLine(std::string& out, const BestLine& best);

// How many of a species' heaviest catches are shown.
inline constexpr std::size_t kHeaviestShown = 10;

// The counts and heaviest catches of the species met, by slot: a listed
// species' slot is its list position, a name in no list gets the next slot
// after the list when it is first met. The names in no list are found by
// the process's keyed hash, so that no log can name species that all share
// one value of it; their texts, and what the heaviest catch is made of (a
// row, or its copied texts), are the owner's, which hands a way to read a
// slot's name (nameOf(slot)) wherever one is looked for: a log whose names
// never repeat has a slot for every catch, and a name held here as well
// would cost as much again. add tells when a catch becomes its species'
// heaviest, ties keeping the first.
class BestsTally {
public:
    static constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);

    BestsTally();
    // The slot of a name in no list, found by its keyedTextHash, or kNotFound.
    template <class NameOf>
    std::size_t findUnlisted(std::string_view name, std::uint32_t hash, const NameOf& nameOf) const {
        const std::uint32_t number =
            unlisted_.find(name, hash, [&nameOf](std::uint32_t at) { return nameOf(kSpeciesCount + at); });
        return number == TextNumbers::kNone ? kNotFound : kSpeciesCount + number;
    }
    // A slot for a name in no list that findUnlisted did not find; its
    // owner is to name it before the next look-up.
    std::size_t addUnlisted(std::uint32_t hash) {
        const std::size_t number = counts_.size() - kSpeciesCount;
        if (number == room_) makeRoom();
        unlisted_.add(hash, static_cast<std::uint32_t>(number));
        counts_.push_back(0);
        heaviest_.push_back(0);
        return counts_.size() - 1;
    }
    // Lets the table that finds the names go, for a part of the log counted
    // to its end that is only to be merged into another: find nothing
    // until the table is made again.
    void dropLookUps() {
        unlisted_.clear();
        room_ = tableSize_ = 0;
    }
    // The table made again, with room for names in all (an upper bound
    // will do) and the counts likewise, so that neither grows meanwhile.
    template <class NameOf>
    void makeLookUps(std::size_t names, const NameOf& nameOf) {
        dropLookUps();
        const std::size_t held = counts_.size() - kSpeciesCount;
        names = std::max(names, held);
        while (room_ < names) makeRoom();
        counts_.reserve(kSpeciesCount + names);
        heaviest_.reserve(kSpeciesCount + names);
        for (std::size_t number = 0; number < held; ++number) {
            unlisted_.add(keyedTextHash(nameOf(kSpeciesCount + number)), static_cast<std::uint32_t>(number));
        }
    }
    std::size_t unlistedCount() const { return counts_.size() - kSpeciesCount; }
    // Where a look-up of hash starts, for the caller to prefetch ahead.
    const void* lookUpAt(std::uint32_t hash) const { return unlisted_.slotOf(hash); }
    bool add(std::size_t slot, std::int32_t weight) {
        const bool heaviest = counts_[slot] == 0 || weight > heaviest_[slot];
        ++counts_[slot];
        if (heaviest) heaviest_[slot] = weight;
        return heaviest;
    }
    std::size_t slotCount() const { return counts_.size(); }
    std::uint64_t count(std::size_t slot) const { return counts_[slot]; }
    std::int32_t heaviest(std::size_t slot) const { return heaviest_[slot]; }
    // Slots with a catch, in the table's order.
    std::vector<std::size_t> caught() const;
    std::vector<int> missing() const;
    // The counts of a later part of the log, its names read by laterName;
    // names new here get their slots in the order the later part met them.
    // taken(laterSlot, slot) is told of each species whose heaviest catch
    // is now the later part's, a new name's at once.
    template <class LaterName, class NameOf, class Taken>
    void merge(const BestsTally& later, const LaterName& laterName, const NameOf& nameOf, Taken taken) {
        const std::size_t unlisted = later.counts_.size() - kSpeciesCount;
        while (room_ < counts_.size() - kSpeciesCount + unlisted) makeRoom();
        counts_.reserve(counts_.size() + unlisted);
        heaviest_.reserve(heaviest_.size() + unlisted);
        // Hashed some names ahead, so that their slots come from memory meanwhile.
        constexpr std::size_t kAhead = 8;
        std::array<std::uint32_t, kAhead> hashes{};
        const auto hashAhead = [&](std::size_t from) {
            if (from >= later.counts_.size()) return;
            const std::uint32_t hash = keyedTextHash(laterName(from));
            hashes[from % kAhead] = hash;
            if (const void* at = lookUpAt(hash)) __builtin_prefetch(at);
        };
        for (std::size_t from = kSpeciesCount; from < kSpeciesCount + kAhead; ++from) hashAhead(from);
        for (std::size_t from = 0; from < later.counts_.size(); ++from) {
            std::uint32_t hash = 0;
            if (from >= kSpeciesCount) {
                hash = hashes[from % kAhead];
                hashAhead(from + kAhead);
            }
            if (later.counts_[from] == 0) continue;
            std::size_t slot = from;
            if (from >= kSpeciesCount) {
                slot = findUnlisted(laterName(from), hash, nameOf);
                if (slot == kNotFound) slot = addUnlisted(hash);
            }
            const bool heaviest = counts_[slot] == 0 || later.heaviest_[from] > heaviest_[slot];
            counts_[slot] += later.counts_[from];
            if (heaviest) {
                heaviest_[slot] = later.heaviest_[from];
                taken(from, slot);
            }
        }
    }

private:
    std::vector<std::uint64_t> counts_;
    std::vector<std::int32_t> heaviest_;
    // Room for more names, each table filled to two thirds before the next
    // of twice its size: a log whose names never repeat has as many as lines,
    // and a table let grow at half full would cost a fifth of the log again.
    void makeRoom();
    TextNumbers unlisted_;  // the names of the slots after the list
    std::size_t room_ = 0;  // the names unlisted_ has room for
    std::size_t tableSize_ = 0;
};

// The heaviest few catches of one species, heaviest first, equal weights in
// the order they came: a catch as heavy as the last one kept, when no room
// is left, stays out.
template <class Catch>
class HeaviestCatches {
public:
    explicit HeaviestCatches(std::size_t limit = kHeaviestShown) : limit_(limit) {}
    // Whether a catch of this weight would be kept.
    bool takes(std::int32_t weight) const {
        return limit_ > 0 && (kept_.size() < limit_ || weight > kept_.back().weight);
    }
    // Keeps the catch when it takes it.
    template <class Make>
    void add(std::int32_t weight, Make make) {
        if (!takes(weight)) return;
        auto at = kept_.begin();
        while (at != kept_.end() && at->weight >= weight) ++at;
        if (kept_.size() == limit_) kept_.pop_back();
        kept_.insert(at, Entry{weight, make()});
    }
    struct Entry {
        std::int32_t weight;
        Catch held;
    };
    const std::vector<Entry>& kept() const { return kept_; }
    // The catches a later part of the log kept: after the ones as heavy here.
    void merge(HeaviestCatches&& later) {
        for (Entry& entry : later.kept_) add(entry.weight, [&entry] { return std::move(entry.held); });
    }

private:
    std::size_t limit_;
    std::vector<Entry> kept_;
};

// The store rows a count goes over: every complete row, or the given ones
// (a selection, in store order); either within a period.
struct BestsScope {
    const std::vector<std::uint32_t>* rows = nullptr;
    CatchPeriod period;
};

// The personal bests of the store's rows in scope, counted from the keys
// each row keeps, its texts read only for names in no list.
PersonalBests personalBests(const CatchStore& store, const BestsScope& scope = {});

// The rows of one species' heaviest catches (the species as the table
// writes it: a list entry, or a name in no list), heaviest first.
std::vector<std::size_t> heaviestCatches(const CatchStore& store, std::string_view species,
                                         const BestsScope& scope = {}, std::size_t limit = kHeaviestShown);

// A store row's species as the table writes it: its list entry, or the
// name the log writes when no list has it.
std::string_view speciesOfRow(const CatchStore& store, std::size_t row);
// The line of a store row, its species as the table writes it and no count;
// its texts are the store's.
BestLine bestLineOfRow(const CatchStore& store, std::size_t row);
// The bests table's line of a species, with its count.
BestLine bestLine(const CatchStore& store, const StoredBest& best);

}  // namespace kl

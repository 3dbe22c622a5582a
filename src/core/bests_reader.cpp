/*
 * Gathers the heaviest catches from a log while it is read in pieces, without keeping all its
 * rows. For the bests, each piece fills a ReadBestsTable: a listed species is counted at once, a
 * name in no list waits in a small ring first, and the tally decides when a line's texts replace
 * the kept record. The pieces are finished, then joined in log order. For the heaviest catches of
 * one species, each piece keeps its own short list, merged as it is handed over.
 */
#include "bests_reader.h"

#include "errors.h"
#include "query_reading.h"
#include "reference_lists.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

namespace kl {
namespace {

// Relies on the place fields following Bait in Field in the same order as best.place.
void copyPlace(BestCatch& best, const CatchLine& line, std::int32_t weight) {
    best.weight = weight;
    for (std::size_t i = 0; i < best.place.size(); ++i) {
        best.place[i].assign(line.field(static_cast<int>(Field::Bait) + static_cast<int>(i)));
    }
}

// Records are written with this many place texts, while line reads one for each element of
// BestLine::place, so the two numbers have to agree.
constexpr int kPlaceFields = 6;

std::string_view placeField(const CatchLine& line, int i) {
    return line.field(static_cast<int>(Field::Bait) + i);
}

// Seven bits of the value go into each byte, so 127 takes one byte, 128 takes two, and 0 still
// takes one.
std::size_t varintSize(std::size_t value) {
    std::size_t bytes = 1;
    for (; value >= 0x80; value >>= 7) ++bytes;
    return bytes;
}

char* putText(char* at, std::string_view text) {
    std::size_t value = text.size();
    // The low seven bits go first, and the high bit says that another byte follows: a length of
    // 300 is written as 0xAC, 0x02.
    for (; value >= 0x80; value >>= 7) *at++ = static_cast<char>((value & 0x7F) | 0x80);
    *at++ = static_cast<char>(value);
    // An empty view may hold a null pointer, which memcpy must not be given even for zero bytes.
    if (!text.empty()) std::memcpy(at, text.data(), text.size());
    return at + text.size();
}

// The text at a record's place, and the place after it.
std::string_view takeText(const char*& at) {
    // Undoes putText: 0xAC, 0x02 gives 44 + (2 << 7) = 300. The text returned is a view into the
    // record, good only while those bytes stay as they are.
    std::size_t value = 0;
    for (int shift = 0;; shift += 7) {
        const auto byte = static_cast<unsigned char>(*at++);
        value |= std::size_t{byte & 0x7Fu} << shift;
        if (byte < 0x80) break;
    }
    const std::string_view text(at, value);
    at += value;
    return text;
}

// Has to come to exactly the bytes putRecord writes, since callers make the room from this number.
std::size_t recordSize(const CatchLine& line, bool withName) {
    std::size_t bytes = 0;
    const auto count = [&bytes](std::string_view text) { bytes += varintSize(text.size()) + text.size(); };
    if (withName) count(line.field(static_cast<int>(Field::FishName)));
    for (int i = 0; i < kPlaceFields; ++i) count(placeField(line, i));
    return bytes;
}

std::size_t recordSize(const char* record, bool withName) {
    const char* at = record;
    // Starting at -1 steps over one text more, the name.
    for (int i = withName ? -1 : 0; i < kPlaceFields; ++i) takeText(at);
    return static_cast<std::size_t>(at - record);
}

void putRecord(char* at, const CatchLine& line, bool withName) {
    if (withName) at = putText(at, line.field(static_cast<int>(Field::FishName)));
    for (int i = 0; i < kPlaceFields; ++i) at = putText(at, placeField(line, i));
}

// The heaviest catches of one species in one piece.
struct HeaviestPiece {
    std::string_view name;
    const CatchPeriod* period;
    HeaviestCatches<BestCatch> heaviest;

    void add(const ReadRow& read) {
        const CatchLine& line = read.line();
        const std::int32_t weight = read.weight();
        // The name and weight are tested before the period and before a text is copied, so a catch
        // too light for the list costs little.
        if (line.field(static_cast<int>(Field::FishName)) != name || !heaviest.takes(weight)) return;
        if (!period->contains(line.field(static_cast<int>(Field::Date)))) return;
        heaviest.add(weight, [&] {
            BestCatch best;
            best.species = name;
            copyPlace(best, line, weight);
            return best;
        });
    }
};

}  // namespace

// A record larger than kPiece gets a piece of its own size. What is left of the piece before goes
// unused. Records never move once laid down, so pointers to them outlast later calls and a move of
// the table.
char* ReadBestsTable::Records::room(std::size_t bytes) {
    if (size_ - used_ < bytes) {
        size_ = std::max(kPiece, bytes);
        pieces_.push_back(std::make_unique_for_overwrite<char[]>(size_));
        used_ = 0;
    }
    char* at = pieces_.back().get() + used_;
    used_ += bytes;
    return at;
}

// The last piece has to stay last, because used_ and size_ describe it and room writes there. A
// part with no piece of its own has both at 0, so its next record starts a new piece instead of
// landing in an adopted one.
void ReadBestsTable::Records::adopt(Records& other) {
    // Ahead of this part's last piece, which keeps its room.
    pieces_.insert(pieces_.end() - (pieces_.empty() ? 0 : 1), std::make_move_iterator(other.pieces_.begin()),
                   std::make_move_iterator(other.pieces_.end()));
    other.pieces_.clear();
    other.used_ = other.size_ = 0;
}

// The room is measured from the record lying there now: once 40 bytes have replaced 60, a record
// of 50 gets new room. The bytes given up stay in their piece until the table goes.
const char* ReadBestsTable::keep(std::string_view record, const char* over) {
    // A heavier catch of the same name is laid over the record it replaces
    // when it fits: the name, the record's first text, stays where it was.
    char* at = over && recordSize(over, true) >= record.size() ? const_cast<char*>(over) : records_.room(record.size());
    std::memcpy(at, record.data(), record.size());
    return at;
}

void ReadBestsTable::keepListed(std::size_t slot, const CatchLine& line) {
    std::string& record = listed_[slot];
    record.resize(recordSize(line, false));
    putRecord(record.data(), line, false);
}

void ReadBestsTable::add(const ReadRow& read) {
    const CatchLine& line = read.line();
    // Without a period every row counts.
    if (period_ && !period_->contains(line.field(static_cast<int>(Field::Date)))) return;
    const std::string_view name = line.field(static_cast<int>(Field::FishName));
    const int listed = speciesIndex(name);
    if (listed >= 0) {
        const auto slot = static_cast<std::size_t>(listed);
        if (tally_.add(slot, read.weight())) keepListed(slot, line);
        return;
    }
    // The ring holds 16 rows, so the 17th first has the oldest counted and then takes its place.
    // Rows leave in the order they came, which keeps new names in log order.
    if (queued_ - served_ == kWaiting) countWaiting();
    Waiting& next = waiting_[queued_++ % kWaiting];
    next.record.resize(recordSize(line, true));
    putRecord(next.record.data(), line, true);
    next.weight = read.weight();
    next.hash = keyedTextHash(name);
    if (const void* at = tally_.lookUpAt(next.hash)) __builtin_prefetch(at);
}

// Needs a waiting row, served_ below queued_, as both callers ensure.
void ReadBestsTable::countWaiting() {
    const Waiting& next = waiting_[served_++ % kWaiting];
    const char* at = next.record.data();
    const std::string_view name = takeText(at);
    std::size_t slot = tally_.findUnlisted(name, next.hash, [this](std::size_t from) { return unlistedName(from); });
    if (slot == BestsTally::kNotFound) {
        // The new slot and the record pushed next have to stay in step: a name's record lies at
        // its slot less kSpeciesCount. The first record is kept whatever tally_.add returns.
        slot = tally_.addUnlisted(next.hash);
        unlisted_.push_back(keep(next.record, nullptr));
        tally_.add(slot, next.weight);
        return;
    }
    if (tally_.add(slot, next.weight)) {
        const char*& record = unlisted_[slot - kSpeciesCount];
        record = keep(next.record, record);
    }
}

ReadBestsTable ReadBestsTable::joined(std::vector<ReadBestsTable>& parts) {
    if (parts.empty()) return ReadBestsTable();
    std::size_t names = 0;
    // A name found in several parts is counted in each, so this is an upper bound.
    for (const ReadBestsTable& part : parts) names += part.tally_.unlistedCount();
    ReadBestsTable all = std::move(parts.front());
    // The move leaves plain numbers such as queued_ and used_ behind in the part, so a fresh table
    // is put in its place.
    parts.front() = ReadBestsTable(all.period_);
    // Room for every part's names at once: a log whose names never repeat
    // would otherwise move its slots on to a larger table at every part.
    all.tally_.makeLookUps(names, [&all](std::size_t slot) { return all.unlistedName(slot); });
    all.unlisted_.reserve(names);
    for (std::size_t i = 1; i < parts.size(); ++i) all.merge(parts[i]);
    return all;
}

// Rows still waiting in the later part are not carried over, so finish has to have run on it.
void ReadBestsTable::merge(ReadBestsTable& later) {
    // The later part's names and records stay in its pieces, now this one's.
    records_.adopt(later.records_);
    tally_.merge(
        later.tally_, [&later](std::size_t from) { return later.unlistedName(from); },
        [this](std::size_t slot) { return unlistedName(slot); },
        [&](std::size_t from, std::size_t slot) {
            if (from < kSpeciesCount) {
                listed_[slot] = std::move(later.listed_[from]);
                return;
            }
            const char* record = later.unlisted_[from - kSpeciesCount];
            // A slot just past the end is a new name: with three records kept, slot kSpeciesCount
            // + 3 is appended, and a lower one has its record replaced.
            if (slot - kSpeciesCount == unlisted_.size()) {
                unlisted_.push_back(record);
            } else {
                unlisted_[slot - kSpeciesCount] = record;
            }
        });
    later = ReadBestsTable(period_);
}

std::string_view ReadBestsTable::unlistedName(std::size_t slot) const {
    const char* at = unlisted_[slot - kSpeciesCount];
    return takeText(at);
}

// Asks for a slot with a catch, as only those have a record. The texts are views into the record,
// so they hold only until the table changes.
BestLine ReadBestsTable::line(std::size_t slot) const {
    BestLine best;
    best.species = slot < kSpeciesCount ? speciesList()[slot] : std::string_view();
    best.weight = tally_.heaviest(slot);
    best.count = tally_.count(slot);
    const char* at = slot < kSpeciesCount ? listed_[slot].data() : unlisted_[slot - kSpeciesCount];
    // Reading the name also moves at on to the first place text; a listed record starts there
    // already.
    if (slot >= kSpeciesCount) best.species = takeText(at);
    for (std::string_view& text : best.place) text = takeText(at);
    return best;
}

ReadBests bestsWhileReading(LogSource& source, const SelectionCriteria* criteria, const CatchPeriod& period,
                            const PieceOptions& options) {
    // Every piece is read before the first is handed over, so they are
    // joined at the end, each piece's look-ups let go as it comes: on a log
    // whose names never repeat they would cost a tenth of it again.
    std::vector<ReadBestsTable> pieces;
    const bool done = readQuerying(
                          source, criteria, [&period] { return ReadBestsTable(&period); },
                          [&pieces](ReadBestsTable& piece) {
                              // Has to come before the look-ups are dropped, since counting the
                              // waiting rows finds names through them.
                              piece.finish();
                              pieces.push_back(std::move(piece));
                              if (pieces.size() > 1) pieces.back().dropLookUps();
                          },
                          options)
                          .has_value();
    ReadBests result{SelectionStatus::Done, ReadBestsTable(&period)};
    if (!done) {
        result.status = SelectionStatus::ReversedBounds;
        return result;
    }
    // One piece keeps its look-ups: it is the table.
    if (pieces.size() == 1) {
        result.bests = std::move(pieces.front());
    } else if (pieces.size() > 1) {
        result.bests = ReadBestsTable::joined(pieces);
    }
    return result;
}

ReadHeaviest heaviestWhileReading(LogSource& source, int species, const SelectionCriteria* criteria,
                                  const CatchPeriod& period, std::size_t limit,
                                  const PieceOptions& options) {
    const std::string_view name = speciesList()[static_cast<std::size_t>(species)];
    HeaviestCatches<BestCatch> heaviest(limit);
    const bool done = readQuerying(
                          source, criteria,
                          [&] { return HeaviestPiece{name, &period, HeaviestCatches<BestCatch>(limit)}; },
                          [&heaviest](HeaviestPiece& piece) { heaviest.merge(std::move(piece.heaviest)); }, options)
                          .has_value();
    ReadHeaviest result;
    if (!done) {
        result.status = SelectionStatus::ReversedBounds;
        return result;
    }
    for (auto& entry : heaviest.kept()) result.catches.push_back(entry.held);
    return result;
}

}  // namespace kl

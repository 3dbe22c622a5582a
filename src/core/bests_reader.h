#pragma once

#include "catch_log.h"
#include "catch_period.h"
#include "log_pieces.h"
#include "personal_bests.h"
#include "row_keys.h"
#include "selection.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace kl {

// The personal bests of a log being read, for fishlog: the counts and
// heaviest weights, and of each species the heaviest line's texts in one
// record, the table's rows made only as they are given out. A log whose
// names never repeat keeps a record for every line, so a record is its
// texts alone, laid down in large pieces, and a later part of the log
// merged in hands its pieces over rather than copying them.
class ReadBestsTable {
public:
    explicit ReadBestsTable(const CatchPeriod* period = nullptr) : period_(period) {}
    ReadBestsTable(ReadBestsTable&&) noexcept = default;
    ReadBestsTable& operator=(ReadBestsTable&&) noexcept = default;

    // A row the criteria selected; counted when it lies in the period. A
    // name in no list is counted some rows later: finish counts the rest.
    void add(const ReadRow& read);
    void finish() {
        while (served_ < queued_) countWaiting();
    }
    // The parts of a log, in log order, made one: the first taken whole,
    // the names of the others found in it. Each part may have let its
    // look-ups go; each is left empty once merged.
    static ReadBestsTable joined(std::vector<ReadBestsTable>& parts);
    // For a part counted to its end that is only to be joined: the table
    // that finds its names goes (see BestsTally::dropLookUps).
    void dropLookUps() { tally_.dropLookUps(); }

    // Every species caught, in the table's order (listed ones in list
    // order, then names in no list as the log first writes them), each row
    // given for the call only.
    template <class Take>
    void eachRow(Take take) const {
        for (std::size_t slot = 0; slot < tally_.slotCount(); ++slot) {
            if (tally_.count(slot) > 0) take(line(slot));
        }
    }
    // Positions in speciesList() of the entries with no catch, in list order.
    std::vector<int> missing() const { return tally_.missing(); }

private:
    // A record: the fields as varint lengths each before its bytes, a name
    // in no list first, then bait, base, location, date, time and depth.
    class Records {
    public:
        // Room for bytes, for the owner to fill.
        char* room(std::size_t bytes);
        // The pieces of another part, which stay where they are.
        void adopt(Records& other);

    private:
        static constexpr std::size_t kPiece = std::size_t{1} << 20;
        std::vector<std::unique_ptr<char[]>> pieces_;
        std::size_t used_ = 0;
        std::size_t size_ = 0;
    };
    // The counts of a later part, which is left empty.
    void merge(ReadBestsTable& later);
    BestLine line(std::size_t slot) const;
    // The first text of a name in no list's record.
    std::string_view unlistedName(std::size_t slot) const;
    // Lays a record down over the one given when it fits there, else anew.
    const char* keep(std::string_view record, const char* over);
    void keepListed(std::size_t slot, const CatchLine& line);
    // A row of a name in no list, its record made and its name hashed as it
    // came, so that the slot its look-up starts at is read from memory
    // before it is counted: where names never repeat, the table is far
    // larger than the cache.
    struct Waiting {
        std::string record;
        std::int32_t weight = 0;
        std::uint32_t hash = 0;
    };
    static constexpr std::size_t kWaiting = 16;
    void countWaiting();
    std::array<Waiting, kWaiting> waiting_{};
    std::size_t queued_ = 0;
    std::size_t served_ = 0;

    const CatchPeriod* period_;
    BestsTally tally_{};
    std::array<std::string, kSpeciesCount> listed_{};  // the listed species' records, their names aside
    std::vector<const char*> unlisted_;                // by slot after the list; the names' texts too
    Records records_;
};

struct ReadBests {
    SelectionStatus status = SelectionStatus::Done;
    ReadBestsTable bests;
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

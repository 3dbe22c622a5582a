#include "bests_reader.h"

#include "errors.h"
#include "query_reading.h"
#include "reference_lists.h"

#include <string_view>
#include <utility>
#include <vector>

namespace kl {
namespace {

void copyPlace(BestCatch& best, const CatchLine& line, std::int32_t weight) {
    best.weight = weight;
    for (std::size_t i = 0; i < best.place.size(); ++i) {
        best.place[i].assign(line.field(static_cast<int>(Field::Bait) + static_cast<int>(i)));
    }
}

// The heaviest catch of each species in one piece, as texts.
struct BestsPiece {
    const CatchPeriod* period;
    BestsTally tally{};
    std::vector<BestCatch> best = std::vector<BestCatch>(kSpeciesCount);

    void add(const ReadRow& read) {
        const CatchLine& line = read.line();
        if (!period->contains(line.field(static_cast<int>(Field::Date)))) return;
        const std::string_view name = line.field(static_cast<int>(Field::FishName));
        const int listed = speciesIndex(name);
        const std::size_t slot =
            tally.slotOf(listed >= 0 ? static_cast<std::uint8_t>(listed) : CatchStore::kNoEntry, name);
        if (slot >= best.size()) best.resize(slot + 1);
        if (tally.add(slot, read.weight())) copyPlace(best[slot], line, read.weight());
    }
    void merge(BestsPiece& later) {
        tally.merge(later.tally, [&](std::size_t from, std::size_t slot) {
            if (slot >= best.size()) best.resize(slot + 1);
            best[slot] = std::move(later.best[from]);
        });
    }
};

// The heaviest catches of one species in one piece.
struct HeaviestPiece {
    std::string_view name;
    const CatchPeriod* period;
    HeaviestCatches<BestCatch> heaviest;

    void add(const ReadRow& read) {
        const CatchLine& line = read.line();
        const std::int32_t weight = read.weight();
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

ReadBests bestsWhileReading(LogSource& source, const SelectionCriteria* criteria, const CatchPeriod& period,
                            const PieceOptions& options) {
    BestsPiece all{&period};
    const bool done = readQuerying(
                          source, criteria, [&period] { return BestsPiece{&period}; },
                          [&all](BestsPiece& piece) { all.merge(piece); }, options)
                          .has_value();
    ReadBests result;
    if (!done) {
        result.status = SelectionStatus::ReversedBounds;
        return result;
    }
    for (const std::size_t slot : all.tally.caught()) {
        all.best[slot].species = all.tally.name(slot);
        result.bests.species.push_back({std::move(all.best[slot]), all.tally.count(slot)});
    }
    result.bests.missing = all.tally.missing();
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

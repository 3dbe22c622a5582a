#include "bests_reader.h"

#include "errors.h"
#include "reference_lists.h"

#include <exception>
#include <optional>

namespace kl {
namespace {

// Hands take every row read that the criteria (when given) select and the
// period holds, then ends as loading the log and running the query over it
// would: the load's error first, then the query's own. False for reversed
// bounds, when nothing was handed.
template <class Take>
bool readCounted(LogSource& source, const SelectionCriteria* criteria, const CatchPeriod& period, Take take) {
    std::optional<SelectionQuery> query;
    std::exception_ptr refused;  // a criteria edit that does not convert
    if (criteria) {
        try {
            query.emplace(*criteria);
        } catch (const Error&) {
            refused = std::current_exception();
        }
    }
    struct Sink {
        SelectionQuery* query;
        bool scans;  // false: the query takes no row, the log is only read through
        const CatchPeriod& period;
        Take& take;
        std::exception_ptr stopped = nullptr;
        PositionMemo memo{};

        void row(const CatchLine& line, std::int32_t weight) {
            if (!scans) return;
            if (query) {
                try {
                    std::int32_t matched = 0;
                    if (!query->matches(ReadRow(line, weight, &memo), matched)) return;
                } catch (const Error&) {
                    stopped = std::current_exception();
                    scans = false;
                    return;
                }
            }
            if (period.contains(line.field(static_cast<int>(Field::Date)))) take(line, weight);
        }
        void badWeight(std::string_view) {}
    };
    const bool scans = !criteria || (query && !query->reversedBounds() && !query->selectsNothing());
    Sink sink{query ? &*query : nullptr, scans, period, take};
    scanCatchLog(source, sink);

    if (refused) std::rethrow_exception(refused);
    if (query && query->reversedBounds()) return false;
    if (sink.stopped) std::rethrow_exception(sink.stopped);
    return true;
}

void copyPlace(BestCatch& best, const CatchLine& line, std::int32_t weight) {
    best.weight = weight;
    for (std::size_t i = 0; i < best.place.size(); ++i) {
        best.place[i].assign(line.field(static_cast<int>(Field::Bait) + static_cast<int>(i)));
    }
}

}  // namespace

ReadBests bestsWhileReading(LogSource& source, const SelectionCriteria* criteria, const CatchPeriod& period) {
    BestsTally tally;
    std::vector<BestCatch> best(kSpeciesCount);
    const bool done = readCounted(source, criteria, period, [&](const CatchLine& line, std::int32_t weight) {
        const std::string_view name = line.field(static_cast<int>(Field::FishName));
        const int listed = speciesIndex(name);
        const std::size_t slot =
            tally.slotOf(listed >= 0 ? static_cast<std::uint8_t>(listed) : CatchStore::kNoEntry, name);
        if (slot >= best.size()) best.resize(slot + 1);
        if (tally.add(slot, weight)) copyPlace(best[slot], line, weight);
    });
    ReadBests result;
    if (!done) {
        result.status = SelectionStatus::ReversedBounds;
        return result;
    }
    for (const std::size_t slot : tally.caught()) {
        best[slot].species = tally.name(slot);
        result.bests.species.push_back({std::move(best[slot]), tally.count(slot)});
    }
    result.bests.missing = tally.missing();
    return result;
}

ReadHeaviest heaviestWhileReading(LogSource& source, int species, const SelectionCriteria* criteria,
                                  const CatchPeriod& period, std::size_t limit) {
    const std::string_view name = speciesList()[static_cast<std::size_t>(species)];
    HeaviestCatches<BestCatch> heaviest(limit);
    const bool done = readCounted(source, criteria, period, [&](const CatchLine& line, std::int32_t weight) {
        if (line.field(static_cast<int>(Field::FishName)) != name || !heaviest.takes(weight)) return;
        heaviest.add(weight, [&] {
            BestCatch best;
            best.species = name;
            copyPlace(best, line, weight);
            return best;
        });
    });
    ReadHeaviest result;
    if (!done) {
        result.status = SelectionStatus::ReversedBounds;
        return result;
    }
    for (auto& entry : heaviest.kept()) result.catches.push_back(entry.held);
    return result;
}

}  // namespace kl

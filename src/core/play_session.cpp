/*
 * Counts the catches appended to a followed log and turns the counts into the lines the user
 * reads. A session starts with begin, which copies the record weights to beat; take then walks the
 * new rows, raising the count, the heaviest catch and those copied weights. The text functions at
 * the end read this state without changing it, so they belong after the take whose result they
 * show.
 */
#include "play_session.h"

#include "int_text.h"
#include "reference_lists.h"

#include <algorithm>

namespace kl {

void PlaySession::begin(std::size_t firstRow, const SpeciesRecordTable& records, Clock::time_point now) {
    active_ = true;
    began_ = now;
    nextRow_ = firstRow;
    catches_ = 0;
    heaviest_.reset();
    newRecords_.clear();
    for (std::size_t i = 0; i < kSpeciesCount; ++i) recordWeights_[i] = records[i].weight;
}

// The result refers to a member that the next take or begin empties, so a caller that needs it
// longer must copy it. An inactive session gives an empty list.
const std::vector<PlaySession::Catch>& PlaySession::take(const CatchStore& store, std::size_t firstRow) {
    newRecords_.clear();
    if (!active_) return newRecords_;
    const std::size_t end = store.rowCount();
    // If the store shrank from 10 rows to 6, the position falls back to 6, so rows later appended
    // at 6 to 9 count as new.
    nextRow_ = std::min(nextRow_, end);
    const auto species = speciesList();
    for (std::size_t row = std::max(firstRow, nextRow_); row < end; ++row) {
        ++catches_;
        const std::int32_t weight = store.weight(row);
        // As the records start at nothing, a catch of no weight is no heaviest.
        if (weight > 0 && (!heaviest_ || weight > heaviest_->weight)) {
            // The name comes from the row itself, so a fish missing from the species list can
            // still be the heaviest.
            heaviest_ = Catch{std::string(store.field(row, Field::FishName)), weight};
        }
        // The tally's rule: strictly heavier, so an equal weight leaves the
        // record with the catch that made it first.
        const std::uint8_t index = store.keys(row).species;
        // The kNoEntry test must come first, as that value is no index into recordWeights_.
        if (index == CatchStore::kNoEntry || weight <= recordWeights_[index]) continue;
        recordWeights_[index] = weight;
        const std::string name(species[index]);
        // A species can beat its record twice in one call: 6000 and then 7000 leave one entry, in
        // its first place, at 7000.
        auto fallen = std::find_if(newRecords_.begin(), newRecords_.end(),
                                   [&](const Catch& record) { return record.species == name; });
        if (fallen != newRecords_.end()) {
            fallen->weight = weight;
        } else {
            newRecords_.push_back({name, weight});
        }
    }
    nextRow_ = std::max(nextRow_, end);
    return newRecords_;
}

std::optional<std::uint64_t> PlaySession::tenthsPerHour(Clock::time_point now) const {
    const auto played = std::chrono::duration_cast<std::chrono::milliseconds>(now - began_);
    if (played < kRateAfter) return std::nullopt;
    const auto ms = static_cast<std::uint64_t>(played.count());
    constexpr std::uint64_t kTenthHourMs = 360'000;
    // Adding half the divisor rounds to the nearest tenth: 3 catches in 864000 ms give 108000000 /
    // 864000 = 125, that is 12.5 an hour. The early return above also keeps the divisor from being
    // zero.
    return (catches_ * kTenthHourMs * 100 + ms / 2) / ms;
}

std::string tenthsText(std::uint64_t tenths) {
    std::string text = intToText(static_cast<std::int64_t>(tenths / 10));
    if (tenths % 10 != 0) text += "," + intToText(static_cast<std::int64_t>(tenths % 10));
    return text;
}

namespace {

std::string catchText(const PlaySession::Catch& fish) { return fish.species + " — " + intToText(fish.weight) + " гр"; }

std::string heaviestText(const PlaySession& session) {
    return session.heaviest() ? ", самая тяжёлая: " + catchText(*session.heaviest()) : std::string();
}

}  // namespace

std::string sessionLine(const PlaySession& session, PlaySession::Clock::time_point now) {
    std::string line;
    const auto& records = session.newRecords();
    if (!records.empty()) {
        line = records.size() == 1 ? "Новый рекорд: " : "Новые рекорды: ";
        for (std::size_t i = 0; i < records.size(); ++i) {
            if (i > 0) line += ", ";
            line += catchText(records[i]);
        }
        line += ". ";
    }
    line += "С начала слежения поймано: " + intToText(static_cast<std::int64_t>(session.catches()));
    if (const auto rate = session.tenthsPerHour(now)) line += ", в час: " + tenthsText(*rate);
    return line + heaviestText(session);
}

// Works after end(), which clears just the active flag and leaves the count and the heaviest catch
// in place.
std::string stoppedSessionLine(const PlaySession& session) {
    return "Слежение остановлено. За время слежения поймано: " +
           intToText(static_cast<std::int64_t>(session.catches())) + heaviestText(session);
}

}  // namespace kl

#pragma once

#include "catch_store.h"
#include "catch_tally.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kl {

// One sitting at the game as following its log sees it: the catches the
// game appended since following began, how fast they came, the heaviest of
// them, and the species records they broke. It copies what it keeps, so the
// store it is fed from may be read again, grown or replaced in between.
class PlaySession {
public:
    using Clock = std::chrono::steady_clock;

    struct Catch {
        std::string species;
        std::int32_t weight = 0;
        bool operator==(const Catch&) const = default;
    };

    // Below this much play a rate says more about chance than about the
    // fishing: one catch in the first ten seconds is no 360 an hour.
    static constexpr std::chrono::minutes kRateAfter{1};

    // Following began with firstRow the first row still to come; records
    // are the species records as the list shows them then, which a catch
    // has to beat. Forgets any session before.
    void begin(std::size_t firstRow, const SpeciesRecordTable& records, Clock::time_point now);
    void end() { active_ = false; }
    bool active() const { return active_; }

    // Rows from firstRow to the store's end were appended. Rows before
    // firstRow may have changed in place (a line that got its end): they
    // are no new catches. Rows the session took already are not taken
    // again; rows that went (the store shorter than it was) are forgotten
    // from the count of rows taken, never from the catches counted.
    // Returns the records the new rows broke, one per species in the order
    // they first fell, each with the weight it now stands at.
    const std::vector<Catch>& take(const CatchStore& store, std::size_t firstRow);

    std::uint64_t catches() const { return catches_; }
    const std::optional<Catch>& heaviest() const { return heaviest_; }
    const std::vector<Catch>& newRecords() const { return newRecords_; }
    // Catches per hour since following began, in tenths, rounded; nothing
    // before kRateAfter of play.
    std::optional<std::uint64_t> tenthsPerHour(Clock::time_point now) const;

private:
    bool active_ = false;
    Clock::time_point began_{};
    std::size_t nextRow_ = 0;
    std::uint64_t catches_ = 0;
    std::optional<Catch> heaviest_;
    std::array<std::int32_t, kSpeciesCount> recordWeights_{};
    std::vector<Catch> newRecords_;
};

// The session's line while the log is followed, its new records first:
// "Новый рекорд: Щука — 9000 гр. С начала слежения поймано: 3, в час: 12,5,
// самая тяжёлая: Щука — 9000 гр".
std::string sessionLine(const PlaySession& session, PlaySession::Clock::time_point now);
// Once following stopped: what the session came to.
std::string stoppedSessionLine(const PlaySession& session);
// A rate in tenths as the line shows it: "12,5", "12".
std::string tenthsText(std::uint64_t tenths);

}  // namespace kl

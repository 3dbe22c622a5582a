#include "synthetic_log.h"

#include "reference_lists.h"

#include <array>
#include <cstdio>

namespace bench {
namespace {

// splitmix64: small, fast and the same on every platform, unlike the
// standard library's distributions.
class Random {
public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    std::uint64_t below(std::uint64_t n) { return next() % n; }

private:
    std::uint64_t state_;
};

// First entry of each base's run in the location list.
constexpr std::array<int, 22> kRunStart = {0,   11,  20,  33,  40,  47,  56,  58,  66,  73,  87,
                                           96,  103, 106, 115, 121, 131, 136, 145, 150, 158, 166};

struct TypicalSize {
    std::size_t species;
    std::uint32_t grams;
};

// By species index: the giants, then the small fry and the odd non-fish.
constexpr TypicalSize kTypicalGrams[] = {
    {0, 60000}, {1, 15000}, {3, 70000}, {6, 9000},  {10, 20000}, {15, 25000}, {44, 12000}, {65, 14000},
    {70, 16000}, {88, 8000}, {95, 30000}, {96, 18000}, {101, 12000}, {120, 10000},
    {8, 40},    {14, 50},   {25, 40},   {29, 40},   {30, 35},    {39, 5},     {40, 5},     {41, 40},
    {54, 60},   {55, 30},   {60, 15},   {71, 30},   {73, 25},    {76, 90},    {79, 70},    {81, 30},
    {82, 120},  {85, 60},   {91, 70},   {94, 30},   {106, 40},   {108, 20},   {80, 600},   {97, 4000},
    {114, 2500},
};

}  // namespace

std::string makeSyntheticLog(std::uint64_t lines, std::uint64_t seed) {
    Random random(seed);
    const auto species = kl::speciesList();
    const auto baits = kl::baitList();
    const auto bases = kl::baseList();
    const auto locations = kl::locationList();

    // Each species has a typical size; most catches are near it, a few are
    // trophies. Sizes of the species that stand out are set by hand.
    std::array<std::uint32_t, kl::kSpeciesCount> typical{};
    for (auto& grams : typical) grams = 250 + static_cast<std::uint32_t>(random.below(2500));
    for (const auto& [index, grams] : kTypicalGrams) typical[index] = grams;

    std::string log;
    log.reserve(lines * 96);
    char number[64];
    for (std::uint64_t i = 0; i < lines; ++i) {
        // A few common species make up most of a real log.
        const std::size_t fish = random.below(4) == 0 ? random.below(kl::kSpeciesCount) : random.below(20) * 6;
        const std::uint64_t size = typical[fish];
        const std::uint64_t grams =
            size / 4 + random.below(size + 1) + (random.below(50) == 0 ? random.below(size * 2 + 1) : 0);
        const std::size_t base = random.below(kl::kBaseCount);
        const int runLength = kRunStart[base + 1] - kRunStart[base];
        const std::size_t location = static_cast<std::size_t>(kRunStart[base]) + random.below(static_cast<std::uint64_t>(runLength));
        const std::size_t bait = random.below(3) == 0 ? random.below(kl::kBaitCount) : random.below(34);

        log.append(species[fish]);
        std::snprintf(number, sizeof number, ":%llu:", static_cast<unsigned long long>(grams));
        log.append(number);
        log.append(baits[bait]);
        log += ':';
        log.append(bases[base]);
        log += ':';
        log.append(kl::locationName(locations[location]));
        const unsigned day = 1 + static_cast<unsigned>(random.below(28));
        const unsigned month = 1 + static_cast<unsigned>(random.below(12));
        const unsigned year = 2015 + static_cast<unsigned>(random.below(12));
        const unsigned hour = static_cast<unsigned>(random.below(24));
        const unsigned minute = static_cast<unsigned>(random.below(60));
        const unsigned depth = 30 + static_cast<unsigned>(random.below(900));
        std::snprintf(number, sizeof number, ":%02u.%02u.%04u:%02u-%02u:%u\r\n", day, month, year, hour, minute, depth);
        log.append(number);
    }
    return log;
}

std::string withRecordFirstLine(std::string log, std::size_t longBytes) {
    const std::size_t nameEnd = log.find(':');
    const std::size_t weightEnd = log.find(':', nameEnd + 1);
    const std::size_t baitEnd = log.find(':', weightEnd + 1);
    std::string bait = log.substr(weightEnd + 1, baitEnd - weightEnd - 1);
    if (longBytes > 0) {
        // Letters of two bytes, as Russian text is, and nothing a reader could cut at.
        std::string text;
        text.reserve(longBytes + bait.size());
        while (text.size() < longBytes) text += bait.empty() ? "Ж" : bait;
        bait = std::move(text);
    }
    return log.substr(0, nameEnd) + ":2147483647:" + bait + log.substr(baitEnd);
}

}  // namespace bench

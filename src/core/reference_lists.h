#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kl {

inline constexpr std::size_t kSpeciesCount = 125;
inline constexpr std::size_t kBaitCount = 208;
inline constexpr std::size_t kBaseCount = 21;
inline constexpr std::size_t kLocationCount = 166;

// The game's fixed vocabularies, in the order they are shown and indexed.
// Every control, tally and export reads its entries from here.
std::span<const std::string_view> speciesList();
std::span<const std::string_view> baitList();
std::span<const std::string_view> baseList();
std::span<const std::string_view> locationList();

// Position of the first SpeciesList entry equal to name (exact comparison,
// trailing blanks included), or -1 when the name is no species.
int speciesIndex(std::string_view name);

// Position of the first BaitList entry equal to bait, or -1.
int baitIndex(std::string_view bait);

// Position of the first BaseList entry equal to base, or -1.
int baseIndex(std::string_view base);

// A LocationList entry without its leading number and first point
// ("12.с.Переволоки" gives "с.Переволоки"); text without a point is kept whole.
std::string_view locationName(std::string_view entry);

// Position of the first LocationList entry whose locationName is name, or -1.
int locationNameIndex(std::string_view name);

}  // namespace kl

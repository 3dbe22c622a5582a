#pragma once

#include <cstdint>
#include <string>

namespace bench {

// A realistic catch log of the given number of lines (UTF-8, CR LF), made
// from the game's own vocabularies: the same seed always gives the same log.
std::string makeSyntheticLog(std::uint64_t lines, std::uint64_t seed = 1);

}  // namespace bench

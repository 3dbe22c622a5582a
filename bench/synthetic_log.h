#pragma once

#include <cstdint>
#include <string>

namespace bench {

// A realistic catch log of the given number of lines (UTF-8, CR LF), made
// from the game's own vocabularies: the same seed always gives the same log.
std::string makeSyntheticLog(std::uint64_t lines, std::uint64_t seed = 1);

// The log's first line made the record of its species (the largest weight a
// log can hold) and, unless longBytes is 0, its bait a text of longBytes
// bytes: the same log but for one huge field that the first screen shows.
std::string withRecordFirstLine(std::string log, std::size_t longBytes);

}  // namespace bench

#pragma once

#include "catch_store.h"
#include "catch_tally.h"

#include <cstddef>
#include <string_view>

namespace kl {

// Adds the lines the game appended to a log that is already in store and
// tally, by the same rules as a load: the store and the tally then hold what
// a fresh load of the grown log would give them.
//
// Only whole lines are taken, each ended by LF (a CR before the LF is
// dropped); the bytes after the last LF are left, since the game may still be
// writing that line. Returns how many bytes of newBytes were taken.
//
// A weight that does not convert throws ConversionError and leaves store and
// tally as a load stopped on that line would: every earlier row, the failing
// line's name in the name column, and what earlier lines gave the tally.
std::size_t appendCatchLog(std::string_view newBytes, CatchStore& store, CatchTally& tally);

// The length of the part of bytes made of whole lines: up to and including
// its last LF, 0 when it has none.
std::size_t wholeLinesLength(std::string_view bytes);

}  // namespace kl

#pragma once

#include "catch_store.h"
#include "file_io.h"
#include "catch_tally.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace kl {

// Parses a whole catch log (UTF-8, LF or CR LF, last line end optional) into
// the store and feeds every catch to the tally. A weight that does not
// convert throws ConversionError; the store then keeps every earlier row and
// the failing line's name, and the tally what earlier lines gave it.
// A line that is not valid UTF-8 reads as the empty text.
void parseCatchLog(std::string bytes, CatchStore& store, CatchTally& tally);
void parseCatchLog(FileBytes bytes, CatchStore& store, CatchTally& tally);

// Reads the file, then parses it. Throws CannotOpenFile when the file cannot
// be read, with store and tally left as they were.
void loadCatchLog(const std::filesystem::path& path, CatchStore& store, CatchTally& tally);

// One catch as a log line: the eight fields joined by ":", no line end.
std::string formatCatchLine(const CatchStore& store, std::size_t row);

// The given rows as a log: UTF-8, CR LF after every line.
std::string formatCatchLog(const CatchStore& store, std::span<const std::uint32_t> rows);

// Saves a selection as a log through saveFile (whole or nothing, the
// target's rights, owner and links kept). An empty selection writes no file at all and leaves an existing one as it is.
// Throws FileError.
void saveSelection(const std::filesystem::path& path, const CatchStore& store, std::span<const std::uint32_t> rows);

}  // namespace kl

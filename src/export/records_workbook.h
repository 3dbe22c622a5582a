#pragma once

#include "catch_tally.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace kl {

// The records sheet (see records_sheet.h) as the bytes of an Excel 97-2003
// workbook whose one sheet is "Лист1"; weights are stored as numbers.
std::string recordsWorkbookBytes(std::string_view playerName, const SpeciesRecordTable& records);

// Writes that workbook to path through saveFile, so a failed save
// leaves an earlier file whole. Throws FileError with the user's message.
void saveRecordsWorkbook(const std::filesystem::path& path, std::string_view playerName,
                         const SpeciesRecordTable& records);

}  // namespace kl

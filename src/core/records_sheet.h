#pragma once

#include "catch_tally.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kl {

// The player's profile folder is named after the player, so the name is the
// folder text after its last separator: empty when the text has no separator
// or ends in one (a drive or file-system root). On Windows both "\" and "/"
// count as separators, elsewhere "/". The name is the folder's own, as the
// file system keeps it: on Windows "c:\games\petya" names "Petya" if that is
// the folder's name on disk.
std::string playerNameFromFolder(const std::filesystem::path& loadFolder);

// startFolder, one separator, playerName and ".xls". A folder that already
// ends in a separator (a root) gets no second one: "/" and "" give "/.xls".
// An empty startFolder stands for the current folder: just "<name>.xls".
std::filesystem::path recordsWorkbookPath(const std::filesystem::path& startFolder, std::string_view playerName);

// One cell of the records sheet; rows and columns count from 1.
struct SheetCell {
    int row = 0;
    int column = 0;
    std::variant<std::string, std::int32_t> value;  // UTF-8 text or a whole number

    bool operator==(const SheetCell&) const = default;
};

struct RecordsSheet {
    std::vector<double> columnWidths;  // column 1 first, in characters
    std::vector<SheetCell> cells;      // row by row, left to right
};

// What the user reads when the workbook cannot be saved.
inline constexpr std::string_view kRecordsNotSavedMessage = "Не забудьте сохранить сделанные изменения !";

inline constexpr double kNameColumnWidth = 25;
inline constexpr double kWeightColumnWidth = 15;

// The header row ("Название рыбы", playerName), then one row per species in
// index order: its name exactly as listed and its record weight (0 for none).
RecordsSheet recordsSheet(std::string_view playerName, const SpeciesRecordTable& records);

}  // namespace kl

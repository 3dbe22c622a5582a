/*
 * Works out what a workbook of a player's records needs: the player's name, the file's path and
 * the cells of the sheet. The functions share no state; the name is a plain parameter to the other
 * two. Nothing is saved here.
 */
#include "records_sheet.h"

#include "file_io.h"
#include "platform_folders.h"

namespace kl {

std::string playerNameFromFolder(const std::filesystem::path& loadFolder) {
    const std::string text = pathToUtf8(loadFolder);
    // Separators are ASCII, so a byte scan cannot land inside a UTF-8 sequence.
    for (std::size_t i = text.size(); i > 0; --i) {
        // i is one past the byte tested, so it is also where the name starts: in "/home/petya" the
        // match comes at i = 6, and substr(6) gives "petya".
        if (isFolderSeparator(text[i - 1])) {
            const std::string typed = text.substr(i);
            return typed.empty() ? typed : nameOnDisk(loadFolder, typed);
        }
    }
    return {};
}

std::filesystem::path recordsWorkbookPath(const std::filesystem::path& startFolder, std::string_view playerName) {
    std::string text = pathToUtf8(startFolder);
    // "//name" would be a network name on some systems, hence no doubled separator.
    if (!text.empty() && !isFolderSeparator(text.back())) text += folderSeparator();
    text += playerName;
    text += ".xls";
    return utf8ToPath(text);
}

RecordsSheet recordsSheet(std::string_view playerName, const SpeciesRecordTable& records) {
    RecordsSheet sheet;
    sheet.columnWidths = {kNameColumnWidth, kWeightColumnWidth};
    sheet.cells.reserve(2 + 2 * kSpeciesCount);
    const auto add = [&sheet](int row, int column, std::variant<std::string, std::int32_t> value) {
        SheetCell& cell = sheet.cells.emplace_back();
        cell.row = row;
        cell.column = column;
        cell.value = std::move(value);
    };
    add(1, 1, std::string("Название рыбы"));
    add(1, 2, std::string(playerName));
    const auto species = speciesList();
    for (std::size_t i = 0; i < kSpeciesCount; ++i) {
        // Row 1 is the header and i counts from 0, so species 0 lands in row 2 and species 124 in
        // row 126. The same i picks name and weight, so both must keep one order.
        const int row = static_cast<int>(i) + 2;
        add(row, 1, std::string(species[i]));
        add(row, 2, records[i].weight);
    }
    return sheet;
}

}  // namespace kl

/*
 * Turns the records sheet layout into a one-sheet .xls workbook in memory and, when asked, saves
 * it to disk.
 */
#include "records_workbook.h"

#include "biff_workbook.h"
#include "safe_save.h"
#include "records_sheet.h"
#include "utf16_text.h"

namespace kl {

std::string recordsWorkbookBytes(std::string_view playerName, const SpeciesRecordTable& records) {
    const RecordsSheet layout = recordsSheet(playerName, records);
    xls::Worksheet sheet;
    sheet.name = u"Лист1";
    sheet.columnWidths = layout.columnWidths;
    sheet.cells.reserve(layout.cells.size());
    for (const SheetCell& cell : layout.cells) {
        xls::Cell out;
        // The layout counts rows and columns from 1, the workbook from 0: row 1, column 3 becomes
        // 0, 2.
        out.row = static_cast<std::uint32_t>(cell.row - 1);
        out.column = static_cast<std::uint32_t>(cell.column - 1);
        if (const auto* text = std::get_if<std::string>(&cell.value)) {
            out.value = xls::utf8ToUtf16(*text);
        } else {
            // A double holds any 32-bit integer exactly.
            out.value = static_cast<double>(std::get<std::int32_t>(cell.value));
        }
        sheet.cells.push_back(std::move(out));
    }
    return xls::buildXlsFile({sheet});
}

void saveRecordsWorkbook(const std::filesystem::path& path, std::string_view playerName,
                         const SpeciesRecordTable& records) {
    // The bytes are complete before saveFile starts, so an error while building them leaves the
    // path untouched.
    saveFile(path, recordsWorkbookBytes(playerName, records));
}

}  // namespace kl

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace kl::xls {

// One cell; rows and columns count from 0 as the file stores them.
struct Cell {
    std::uint32_t row = 0;     // below kMaxRows
    std::uint32_t column = 0;  // below kMaxColumns
    std::variant<std::u16string, double> value;
};

struct Worksheet {
    std::u16string name;               // 1 to 31 units, none of : \ / ? * [ ]
    // As a spreadsheet reports them, in digits of the default font (padding
    // added when stored), column 0 first; 0 keeps the default width.
    std::vector<double> columnWidths;
    std::vector<Cell> cells;           // any order; a cell given twice keeps its last value
};

inline constexpr std::uint32_t kMaxRows = 65536;
inline constexpr std::uint32_t kMaxColumns = 256;
// The longest text a spreadsheet cell holds; longer texts are cut.
inline constexpr std::size_t kMaxCellText = 32767;

// The "Workbook" stream of an Excel 97-2003 (BIFF8) workbook with the sheets
// in order. An empty text leaves its cell empty. Throws std::invalid_argument
// for no sheets, a bad sheet name or a cell outside the sheet.
std::string buildWorkbookStream(const std::vector<Worksheet>& sheets);

// A whole .xls file: that stream inside a compound file.
std::string buildXlsFile(const std::vector<Worksheet>& sheets);

}  // namespace kl::xls

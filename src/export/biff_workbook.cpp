#include "biff_workbook.h"

#include "compound_file.h"
#include "little_endian.h"
#include "utf16_text.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <stdexcept>

namespace kl::xls {

namespace {

// Record types.
constexpr std::uint16_t kBof = 0x0809;
constexpr std::uint16_t kEof = 0x000A;
constexpr std::uint16_t kInterfaceHdr = 0x00E1;
constexpr std::uint16_t kMms = 0x00C1;
constexpr std::uint16_t kInterfaceEnd = 0x00E2;
constexpr std::uint16_t kCodepage = 0x0042;
constexpr std::uint16_t kWindowProtect = 0x0019;
constexpr std::uint16_t kProtect = 0x0012;
constexpr std::uint16_t kPassword = 0x0013;
constexpr std::uint16_t kWindow1 = 0x003D;
constexpr std::uint16_t kBackup = 0x0040;
constexpr std::uint16_t kHideObj = 0x008D;
constexpr std::uint16_t kDateMode = 0x0022;
constexpr std::uint16_t kPrecision = 0x000E;
constexpr std::uint16_t kRefreshAll = 0x01B7;
constexpr std::uint16_t kBookBool = 0x00DA;
constexpr std::uint16_t kFont = 0x0031;
constexpr std::uint16_t kXf = 0x00E0;
constexpr std::uint16_t kStyle = 0x0293;
constexpr std::uint16_t kBoundSheet = 0x0085;
constexpr std::uint16_t kSst = 0x00FC;
constexpr std::uint16_t kContinue = 0x003C;
constexpr std::uint16_t kExtSst = 0x00FF;
constexpr std::uint16_t kCalcMode = 0x000D;
constexpr std::uint16_t kCalcCount = 0x000C;
constexpr std::uint16_t kRefMode = 0x000F;
constexpr std::uint16_t kIteration = 0x0011;
constexpr std::uint16_t kDelta = 0x0010;
constexpr std::uint16_t kSaveRecalc = 0x005F;
constexpr std::uint16_t kPrintHeaders = 0x002A;
constexpr std::uint16_t kPrintGridlines = 0x002B;
constexpr std::uint16_t kGridSet = 0x0082;
constexpr std::uint16_t kGuts = 0x0080;
constexpr std::uint16_t kDefaultRowHeight = 0x0225;
constexpr std::uint16_t kWsBool = 0x0081;
constexpr std::uint16_t kDefColWidth = 0x0055;
constexpr std::uint16_t kColInfo = 0x007D;
constexpr std::uint16_t kDimensions = 0x0200;
constexpr std::uint16_t kRow = 0x0208;
constexpr std::uint16_t kLabelSst = 0x00FD;
constexpr std::uint16_t kNumber = 0x0203;
constexpr std::uint16_t kRk = 0x027E;
constexpr std::uint16_t kWindow2 = 0x023E;

constexpr std::size_t kMaxRecordData = 8224;
constexpr std::uint16_t kBiff8 = 0x0600;
constexpr std::uint16_t kGlobalsKind = 0x0005;
constexpr std::uint16_t kWorksheetKind = 0x0010;
constexpr std::uint16_t kUtf16Codepage = 1200;
constexpr std::uint16_t kCellXf = 15;  // the first XF after the 15 style XFs
constexpr std::size_t kRowsPerBlock = 32;
constexpr std::int32_t kRkMin = -(1 << 29);
constexpr std::int32_t kRkMax = (1 << 29) - 1;

void putRecord(std::string& out, std::uint16_t type, const std::string& data) {
    if (data.size() > kMaxRecordData) throw std::length_error("BIFF record too long");
    putU16(out, type);
    putU16(out, static_cast<std::uint16_t>(data.size()));
    out += data;
}

std::string u16Data(std::uint16_t value) {
    std::string data;
    putU16(data, value);
    return data;
}

bool fitsOneByte(const std::u16string& text) {
    return std::all_of(text.begin(), text.end(), [](char16_t unit) { return unit < 0x100; });
}

void putUnits(std::string& out, const std::u16string& text, std::size_t from, std::size_t count, bool compressed) {
    for (std::size_t i = from; i < from + count; ++i) {
        if (compressed) putU8(out, static_cast<std::uint8_t>(text[i]));
        else putU16(out, text[i]);
    }
}

// A string with a one-byte length, as fonts and sheet names store it.
void putShortString(std::string& out, const std::u16string& text) {
    const bool compressed = fitsOneByte(text);
    putU8(out, static_cast<std::uint8_t>(text.size()));
    putU8(out, compressed ? 0 : 1);
    putUnits(out, text, 0, text.size(), compressed);
}

void putBof(std::string& out, std::uint16_t kind) {
    std::string data;
    putU16(data, kBiff8);
    putU16(data, kind);
    putU16(data, 0x0DBB);  // build
    putU16(data, 0x07CC);  // year
    putU32(data, 0);       // file history
    putU32(data, 0x06);    // lowest version that can read it
    putRecord(out, kBof, data);
}

// A spreadsheet reports a column's width in digits of the default font (Arial
// 10: 7 pixels a digit) and stores it with the cell's padding (5 pixels) in
// 1/256 of a digit, cut, not rounded: 25 characters are stored as 6582.
std::uint16_t storedColumnWidth(double characters) {
    constexpr double kDigitPixels = 7;
    constexpr double kPaddingPixels = 5;
    const double stored = (std::min(characters, 255.0) * kDigitPixels + kPaddingPixels) / kDigitPixels * 256;
    return static_cast<std::uint16_t>(std::min(stored, 65535.0));
}

void putFont(std::string& out) {
    std::string data;
    putU16(data, 200);     // 10 points, in twips
    putU16(data, 0);       // plain
    putU16(data, 0x7FFF);  // window text colour
    putU16(data, 400);     // normal weight
    putU16(data, 0);       // no super- or subscript
    putU8(data, 0);        // no underline
    putU8(data, 0);        // family
    putU8(data, 204);      // Cyrillic character set
    putU8(data, 0);
    putShortString(data, u"Arial");
    putRecord(out, kFont, data);
}

void putXf(std::string& out, std::uint16_t font, bool style, std::uint8_t usedAttributes) {
    std::string data;
    putU16(data, font);
    putU16(data, 0);                       // number format "General"
    putU16(data, style ? 0xFFF5 : 0x0001);  // style XF without parent, or locked cell XF of style 0
    putU8(data, 0x20);                     // general alignment, bottom
    putU8(data, 0);                        // no rotation
    putU8(data, 0);                        // no indent
    putU8(data, usedAttributes);
    putU32(data, 0);       // no borders
    putU32(data, 0);       // no border colours, no fill
    putU16(data, 0x20C0);  // automatic pattern colours
    putRecord(out, kXf, data);
}

// Strings of the shared string table: each distinct text once, in first-use order.
struct StringTable {
    std::vector<const std::u16string*> texts;
    std::map<std::u16string, std::uint32_t> index;
    std::uint32_t uses = 0;

    std::uint32_t add(const std::u16string& text) {
        ++uses;
        auto [it, added] = index.emplace(text, static_cast<std::uint32_t>(texts.size()));
        if (added) texts.push_back(&it->first);
        return it->second;
    }
};

// SST and its CONTINUE records, then EXTSST. A string's length and flags never
// straddle two records; its characters may, and each continuation repeats
// the flags byte. A surrogate pair stays whole, since some readers decode
// each record's part on its own.
void putStringTable(std::string& out, const StringTable& table) {
    struct Start {
        std::uint32_t streamPosition;
        std::uint16_t recordOffset;
    };
    std::vector<Start> starts;
    std::string data;
    bool first = true;
    const auto flush = [&] {
        putRecord(out, first ? kSst : kContinue, data);
        first = false;
        data.clear();
    };
    putU32(data, table.uses);
    putU32(data, static_cast<std::uint32_t>(table.texts.size()));
    for (const std::u16string* text : table.texts) {
        const bool compressed = fitsOneByte(*text);
        const std::size_t unitSize = compressed ? 1 : 2;
        if (data.size() + 3 + unitSize > kMaxRecordData) flush();
        starts.push_back({static_cast<std::uint32_t>(out.size() + 4 + data.size()),
                          static_cast<std::uint16_t>(4 + data.size())});
        putU16(data, static_cast<std::uint16_t>(text->size()));
        putU8(data, compressed ? 0 : 1);
        std::size_t done = 0;
        while (done < text->size()) {
            std::size_t take = std::min((kMaxRecordData - data.size()) / unitSize, text->size() - done);
            if (take > 0 && done + take < text->size() && isHighSurrogate((*text)[done + take - 1])) --take;
            if (take == 0) {
                flush();
                putU8(data, compressed ? 0 : 1);
                continue;
            }
            putUnits(data, *text, done, take, compressed);
            done += take;
        }
    }
    flush();

    // One bucket start per dsst strings, at most 128 buckets.
    const std::size_t perBucket = std::max<std::size_t>(8, (table.texts.size() + 127) / 128);
    std::string ext;
    putU16(ext, static_cast<std::uint16_t>(perBucket));
    for (std::size_t i = 0; i < starts.size(); i += perBucket) {
        putU32(ext, starts[i].streamPosition);
        putU16(ext, starts[i].recordOffset);
        putU16(ext, 0);
    }
    putRecord(out, kExtSst, ext);
}

void checkSheetName(const std::u16string& name) {
    if (name.empty() || name.size() > 31 || name.find_first_of(u":\\/?*[]") != std::u16string::npos) {
        throw std::invalid_argument("workbook: bad sheet name");
    }
}

// A sheet's cells as they will be written: sorted, one per position, empty texts gone.
struct PlacedCell {
    std::uint32_t row;
    std::uint32_t column;
    bool isText;
    std::uint32_t stringIndex;
    double number;
};

std::vector<PlacedCell> placeCells(const Worksheet& sheet, StringTable& strings) {
    std::map<std::pair<std::uint32_t, std::uint32_t>, const Cell*> byPosition;
    for (const Cell& cell : sheet.cells) {
        if (cell.row >= kMaxRows || cell.column >= kMaxColumns) {
            throw std::invalid_argument("workbook: cell outside the sheet");
        }
        byPosition[{cell.row, cell.column}] = &cell;
    }
    std::vector<PlacedCell> placed;
    for (const auto& [position, cell] : byPosition) {
        if (const auto* text = std::get_if<std::u16string>(&cell->value)) {
            if (text->empty()) continue;
            const std::uint32_t index = strings.add(truncateUtf16(*text, kMaxCellText));
            placed.push_back({position.first, position.second, true, index, 0});
        } else {
            placed.push_back({position.first, position.second, false, 0, std::get<double>(cell->value)});
        }
    }
    return placed;
}

void putCell(std::string& out, const PlacedCell& cell) {
    std::string data;
    putU16(data, static_cast<std::uint16_t>(cell.row));
    putU16(data, static_cast<std::uint16_t>(cell.column));
    putU16(data, kCellXf);
    if (cell.isText) {
        putU32(data, cell.stringIndex);
        putRecord(out, kLabelSst, data);
    } else if (std::nearbyint(cell.number) == cell.number && cell.number >= kRkMin && cell.number <= kRkMax) {
        // A whole number of 30 bits fits the short RK form.
        const auto whole = static_cast<std::int32_t>(cell.number);
        putU32(data, (static_cast<std::uint32_t>(whole) << 2) | 0x02u);
        putRecord(out, kRk, data);
    } else {
        putF64(data, cell.number);
        putRecord(out, kNumber, data);
    }
}

void putSheet(std::string& out, const Worksheet& sheet, const std::vector<PlacedCell>& cells, bool selected) {
    putBof(out, kWorksheetKind);
    putRecord(out, kCalcMode, u16Data(1));
    putRecord(out, kCalcCount, u16Data(100));
    putRecord(out, kRefMode, u16Data(1));
    putRecord(out, kIteration, u16Data(0));
    std::string delta;
    putF64(delta, 0.001);
    putRecord(out, kDelta, delta);
    putRecord(out, kSaveRecalc, u16Data(1));
    putRecord(out, kPrintHeaders, u16Data(0));
    putRecord(out, kPrintGridlines, u16Data(0));
    putRecord(out, kGridSet, u16Data(1));
    putRecord(out, kGuts, std::string(8, '\0'));
    std::string rowHeight;
    putU16(rowHeight, 0);
    putU16(rowHeight, 0x00FF);
    putRecord(out, kDefaultRowHeight, rowHeight);
    putRecord(out, kWsBool, u16Data(0x04C1));
    putRecord(out, kDefColWidth, u16Data(8));

    for (std::size_t column = 0; column < sheet.columnWidths.size() && column < kMaxColumns; ++column) {
        const double width = sheet.columnWidths[column];
        if (!(width > 0)) continue;
        std::string data;
        putU16(data, static_cast<std::uint16_t>(column));
        putU16(data, static_cast<std::uint16_t>(column));
        putU16(data, storedColumnWidth(width));
        putU16(data, kCellXf);
        putU16(data, 0x0002);  // custom width
        putU16(data, 0);
        putRecord(out, kColInfo, data);
    }

    std::string dimensions;
    if (cells.empty()) {
        dimensions.assign(14, '\0');
    } else {
        std::uint32_t lastColumn = 0;
        std::uint32_t firstColumn = kMaxColumns;
        for (const auto& cell : cells) {
            lastColumn = std::max(lastColumn, cell.column);
            firstColumn = std::min(firstColumn, cell.column);
        }
        putU32(dimensions, cells.front().row);
        putU32(dimensions, cells.back().row + 1);
        putU16(dimensions, static_cast<std::uint16_t>(firstColumn));
        putU16(dimensions, static_cast<std::uint16_t>(lastColumn + 1));
        putU16(dimensions, 0);
    }
    putRecord(out, kDimensions, dimensions);

    // Blocks of 32 rows: the ROW records of the block, then its cells.
    for (std::size_t blockStart = 0; blockStart < cells.size();) {
        const std::uint32_t block = cells[blockStart].row / kRowsPerBlock;
        std::size_t blockEnd = blockStart;
        while (blockEnd < cells.size() && cells[blockEnd].row / kRowsPerBlock == block) ++blockEnd;
        for (std::size_t i = blockStart; i < blockEnd;) {
            std::size_t j = i;
            while (j < blockEnd && cells[j].row == cells[i].row) ++j;
            std::string data;
            putU16(data, static_cast<std::uint16_t>(cells[i].row));
            putU16(data, static_cast<std::uint16_t>(cells[i].column));
            putU16(data, static_cast<std::uint16_t>(cells[j - 1].column + 1));
            putU16(data, 0x00FF);  // default height
            putU32(data, 0);
            putU32(data, 0x000F0100);
            putRecord(out, kRow, data);
            i = j;
        }
        for (std::size_t i = blockStart; i < blockEnd; ++i) putCell(out, cells[i]);
        blockStart = blockEnd;
    }

    std::string window;
    // Grid lines, headers, zeros, default grid colour, outline symbols; the
    // first sheet is also the selected and shown one.
    putU16(window, static_cast<std::uint16_t>(0x00B6 | (selected ? 0x0600 : 0)));
    putU16(window, 0);     // top row
    putU16(window, 0);     // left column
    putU32(window, 0x40);  // grid line colour
    putU16(window, 0);
    putU16(window, 0);
    putU32(window, 0);
    putRecord(out, kWindow2, window);
    putRecord(out, kEof, {});
}

}  // namespace

std::string buildWorkbookStream(const std::vector<Worksheet>& sheets) {
    if (sheets.empty()) throw std::invalid_argument("workbook: no sheet");
    StringTable strings;
    std::vector<std::vector<PlacedCell>> placed;
    for (const auto& sheet : sheets) {
        checkSheetName(sheet.name);
        placed.push_back(placeCells(sheet, strings));
    }

    std::string out;
    putBof(out, kGlobalsKind);
    putRecord(out, kInterfaceHdr, u16Data(kUtf16Codepage));
    putRecord(out, kMms, u16Data(0));
    putRecord(out, kInterfaceEnd, {});
    putRecord(out, kCodepage, u16Data(kUtf16Codepage));
    putRecord(out, kWindowProtect, u16Data(0));
    putRecord(out, kProtect, u16Data(0));
    putRecord(out, kPassword, u16Data(0));
    std::string window;
    putU16(window, 0x0168);  // left, in twips
    putU16(window, 0x001E);  // top
    putU16(window, 0x3A5C);  // width
    putU16(window, 0x2328);  // height
    putU16(window, 0x0038);  // scroll bars and sheet tabs shown
    putU16(window, 0);       // active sheet
    putU16(window, 0);       // first tab shown
    putU16(window, 1);       // selected sheets
    putU16(window, 0x0258);  // tab bar share
    putRecord(out, kWindow1, window);
    putRecord(out, kBackup, u16Data(0));
    putRecord(out, kHideObj, u16Data(0));
    putRecord(out, kDateMode, u16Data(0));
    putRecord(out, kPrecision, u16Data(1));
    putRecord(out, kRefreshAll, u16Data(0));
    putRecord(out, kBookBool, u16Data(0));
    // Readers expect at least five fonts; the index 4 is never used.
    for (int i = 0; i < 5; ++i) putFont(out);
    // The 15 style XFs every workbook carries, then the one cell XF.
    putXf(out, 0, true, 0x00);
    for (std::uint16_t i = 1; i < 15; ++i) putXf(out, i <= 2 ? 1 : i <= 4 ? 2 : 0, true, 0xF4);
    putXf(out, 0, false, 0x00);
    std::string style;
    putU16(style, 0x8000);  // built-in style of XF 0
    putU8(style, 0);        // "Normal"
    putU8(style, 0xFF);
    putRecord(out, kStyle, style);
    std::vector<std::size_t> sheetOffsetAt;
    for (const auto& sheet : sheets) {
        std::string data;
        putU32(data, 0);  // the sheet's BOF position, set below
        putU8(data, 0);   // visible
        putU8(data, 0);   // worksheet
        putShortString(data, sheet.name);
        sheetOffsetAt.push_back(out.size() + 4);
        putRecord(out, kBoundSheet, data);
    }
    putStringTable(out, strings);
    putRecord(out, kEof, {});

    for (std::size_t i = 0; i < sheets.size(); ++i) {
        setU32(out, sheetOffsetAt[i], static_cast<std::uint32_t>(out.size()));
        putSheet(out, sheets[i], placed[i], i == 0);
    }
    // Padding after the last EOF keeps the stream out of the mini stream.
    if (out.size() < kMiniStreamCutoff) out.resize(kMiniStreamCutoff, '\0');
    return out;
}

std::string buildXlsFile(const std::vector<Worksheet>& sheets) {
    return buildCompoundFile({CompoundStream{u"Workbook", buildWorkbookStream(sheets)}});
}

}  // namespace kl::xls

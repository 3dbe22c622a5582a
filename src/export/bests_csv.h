#pragma once

#include "csv_table.h"
#include "personal_bests.h"

#include <array>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace kl {

// The columns of the personal-bests table; the heaviest catches of one
// species are the same without the last.
inline constexpr std::array<std::string_view, 9> kBestsCsvHeader = {
    "Вид", "Вес, гр", "Наживка", "База", "Локация", "Дата", "Время", "Глубина", "Уловов"};

// The bests as a table, the header first, each species with its count of
// catches, a row at a time: what the bests window saves and fishlog bests
// --csv prints, so the two are one table byte for byte. Without the count,
// one species' heaviest catches, the same columns without the last.
class BestsCsv {
public:
    BestsCsv(CsvTable::Sink sink, bool withCount);
    void row(const BestLine& best);
    // Hands the sink what is still gathered; call once, after the last row.
    void finish() { table_.finish(); }

private:
    CsvTable table_;
    std::string weight_;
    std::string count_;
};

// One species' heaviest catches, the same columns without the count.
void writeHeaviestCsv(const CsvTable::Sink& sink, std::span<const BestCatch> rows);

// The species of the list still to catch, by their positions in it, under
// the header "Вид".
void writeMissingCsv(const CsvTable::Sink& sink, std::span<const int> missing);

// The bests table of rows lines, line(i) giving the i-th, saved through
// SaveWriter: whole or nothing. Throws FileError.
void saveBestsCsv(const std::filesystem::path& path, std::size_t rows,
                  const std::function<BestLine(std::size_t)>& line);

}  // namespace kl

#pragma once

#include "csv_table.h"
#include "personal_bests.h"

#include <array>
#include <filesystem>
#include <span>
#include <string_view>

namespace kl {

// The columns of the personal-bests table; the heaviest catches of one
// species are the same without the last.
inline constexpr std::array<std::string_view, 9> kBestsCsvHeader = {
    "Вид", "Вес, гр", "Наживка", "База", "Локация", "Дата", "Время", "Глубина", "Уловов"};

// The bests as a table, the header first, each species with its count of
// catches: what the bests window saves and fishlog bests --csv prints, so
// the two are one table byte for byte.
void writeBestsCsv(const CsvTable::Sink& sink, std::span<const SpeciesBest> rows);

// One species' heaviest catches, the same columns without the count.
void writeHeaviestCsv(const CsvTable::Sink& sink, std::span<const BestCatch> rows);

// The species of the list still to catch, by their positions in it, under
// the header "Вид".
void writeMissingCsv(const CsvTable::Sink& sink, std::span<const int> missing);

// writeBestsCsv saved through SaveWriter: whole or nothing. Throws FileError.
void saveBestsCsv(const std::filesystem::path& path, std::span<const SpeciesBest> rows);

}  // namespace kl

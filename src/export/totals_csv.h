#pragma once

#include "catch_totals.h"
#include "csv_table.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

namespace kl {

// The columns of the totals tables, by day and by species.
inline constexpr std::array<std::string_view, 6> kDayTotalsCsvHeader = {
    "Дата", "Уловов", "Общий вес, гр", "Средний вес, гр", "Самая тяжёлая", "Её вес, гр"};
inline constexpr std::array<std::string_view, 5> kSpeciesTotalsCsvHeader = {
    "Вид", "Уловов", "Общий вес, гр", "Средний вес, гр", "Самая тяжёлая, гр"};

// One totals table (Days or Species) as a spreadsheet table, a row at a
// time: what the «Итоги» window saves and fishlog totals --csv prints, so
// the two are one table byte for byte. A log whose dates never repeat has a
// row for every catch, so the rows stream as they come.
class TotalsCsv {
public:
    // Writes the header of the table.
    TotalsCsv(CsvTable::Sink sink, TotalsTables table);
    void row(const TotalsRow& row);
    // After the last row.
    void finish() { table_.finish(); }

private:
    bool days_;
    CsvTable table_;
};

// The rows at the places given (all of them, in their order, when none
// are), saved through SaveWriter: whole or nothing. Throws FileError.
void saveTotalsCsv(const std::filesystem::path& path, TotalsTables table, const TotalsRows& rows,
                   std::span<const std::size_t> order = {});

}  // namespace kl

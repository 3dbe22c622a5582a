/*
 * Turns totals rows into text fields and streams them through a CsvTable, for a caller's sink or a
 * saved file.
 */
#include "totals_csv.h"

#include "safe_save.h"

#include <string>

namespace kl {
namespace {

std::span<const std::string_view> headerOf(TotalsTables table) {
    if (table == TotalsTables::Species) return kSpeciesTotalsCsvHeader;
    // The constructor sets days_ by the same comparison, so header and rows agree on the table.
    return kDayTotalsCsvHeader;
}

}  // namespace

TotalsCsv::TotalsCsv(CsvTable::Sink sink, TotalsTables table)
    : days_(table != TotalsTables::Species), table_(std::move(sink), headerOf(table)) {}

void TotalsCsv::row(const TotalsRow& row) {
    const std::vector<std::string> fields = days_ ? dayTotalsFields(row) : speciesTotalsFields(row);
    // Sized for the six day columns; the span below passes only the views filled. They point into
    // fields, which must outlive the call.
    std::array<std::string_view, kDayTotalsCsvHeader.size()> views;
    for (std::size_t i = 0; i < fields.size(); ++i) views[i] = fields[i];
    table_.row(std::span(views.data(), fields.size()));
}

void saveTotalsCsv(const std::filesystem::path& path, TotalsTables table, const TotalsRows& rows,
                   std::span<const std::size_t> order) {
    SaveWriter writer(path);
    TotalsCsv csv([&writer](std::string_view bytes) { writer.write(bytes); }, table);
    if (order.empty()) {
        for (std::size_t i = 0; i < rows.size(); ++i) csv.row(rows[i]);
    } else {
        for (const std::size_t i : order) csv.row(rows[i]);
    }
    // Sends the last gathered piece to the writer, so it has to precede commit().
    csv.finish();
    writer.commit();
}

}  // namespace kl

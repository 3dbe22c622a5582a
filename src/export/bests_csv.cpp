/*
 * Lays out personal bests, one species' heaviest catches or missing species names as table rows,
 * passing their bytes to a sink. Both bests tables go through BestsCsv, which reuses its number
 * buffers from row to row.
 */
#include "bests_csv.h"

#include "reference_lists.h"
#include "int_text.h"
#include "safe_save.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

namespace kl {

// Without the count the header span drops its last name, leaving 8 of 9.
BestsCsv::BestsCsv(CsvTable::Sink sink, bool withCount)
    : table_(std::move(sink), std::span<const std::string_view>(kBestsCsvHeader.data(),
                                                                 kBestsCsvHeader.size() - (withCount ? 0 : 1))) {}

void BestsCsv::row(const BestLine& best) {
    std::array<std::string_view, kBestsCsvHeader.size()> fields;
    std::size_t n = 0;
    fields[n++] = best.species;
    // Kept in a member because fields holds only views, which must stay valid until table_.row
    // below.
    weight_ = intToText(best.weight);
    fields[n++] = weight_;
    for (const std::string_view text : best.place) fields[n++] = text;
    if (best.count) {
        count_ = intToText(static_cast<std::int64_t>(*best.count));
        fields[n++] = count_;
    }
    table_.row(std::span<const std::string_view>(fields.data(), n));
}

void writeHeaviestCsv(const CsvTable::Sink& sink, std::span<const BestCatch> rows) {
    BestsCsv table(sink, false);
    for (const BestCatch& best : rows) table.row(bestLine(best));
    table.finish();
}

void writeMissingCsv(const CsvTable::Sink& sink, std::span<const int> missing) {
    CsvTable table(sink, {kBestsCsvHeader.front()});
    for (const int at : missing) {
        // Each position must be a valid index into speciesList().
        const std::string_view name = speciesList()[static_cast<std::size_t>(at)];
        table.row(std::span(&name, 1));
    }
    table.finish();
}

void saveBestsCsv(const std::filesystem::path& path, std::size_t rows,
                  const std::function<BestLine(std::size_t)>& line) {
    SaveWriter writer(path);
    BestsCsv table([&writer](std::string_view bytes) { writer.write(bytes); }, true);
    for (std::size_t i = 0; i < rows; ++i) table.row(line(i));
    table.finish();
    // Comes after finish(), which still hands bytes to the writer; an exception from line(i) skips
    // it.
    writer.commit();
}

}  // namespace kl

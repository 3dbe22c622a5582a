#include "bests_csv.h"

#include "reference_lists.h"
#include "safe_save.h"

#include <string>
#include <vector>

namespace kl {
namespace {

template <typename Row>
void writeRows(const CsvTable::Sink& sink, std::span<const Row> rows, std::size_t columns) {
    CsvTable table(sink, std::span<const std::string_view>(kBestsCsvHeader.data(), columns));
    std::vector<std::string_view> views;
    for (const Row& row : rows) {
        const std::vector<std::string> fields = bestFields(row);
        views.assign(fields.begin(), fields.end());
        table.row(views);
    }
    table.finish();
}

}  // namespace

void writeBestsCsv(const CsvTable::Sink& sink, std::span<const SpeciesBest> rows) {
    writeRows(sink, rows, kBestsCsvHeader.size());
}

void writeHeaviestCsv(const CsvTable::Sink& sink, std::span<const BestCatch> rows) {
    writeRows(sink, rows, kBestsCsvHeader.size() - 1);
}

void writeMissingCsv(const CsvTable::Sink& sink, std::span<const int> missing) {
    CsvTable table(sink, {kBestsCsvHeader.front()});
    for (const int at : missing) {
        const std::string_view name = speciesList()[static_cast<std::size_t>(at)];
        table.row(std::span(&name, 1));
    }
    table.finish();
}

void saveBestsCsv(const std::filesystem::path& path, std::span<const SpeciesBest> rows) {
    SaveWriter writer(path);
    writeBestsCsv([&writer](std::string_view bytes) { writer.write(bytes); }, rows);
    writer.commit();
}

}  // namespace kl

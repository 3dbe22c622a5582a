/*
 * Splits a log line into catch fields and streams chosen store rows through a CSV table into a
 * save.
 */
#include "catch_csv.h"

#include "safe_save.h"

namespace kl {

CatchFields catchLineFields(std::string_view line) {
    CatchFields fields;
    for (std::size_t f = 0; f + 1 < fields.size(); ++f) {
        const std::size_t colon = line.find(':');
        fields[f] = line.substr(0, colon);
        // With no colon left, the fields after this one come out empty.
        line = colon == std::string_view::npos ? std::string_view{} : line.substr(colon + 1);
    }
    fields.back() = line;
    return fields;
}

void saveSelectionCsv(const std::filesystem::path& path, const CatchStore& store,
                      std::span<const std::uint32_t> rows) {
    SaveWriter writer(path);
    CsvTable table([&writer](std::string_view bytes) { writer.write(bytes); }, kCatchCsvHeader);
    for (const std::uint32_t row : rows) table.row(catchFields(store, row));
    // Hands over the rows still gathered, which commit() would otherwise miss.
    table.finish();
    writer.commit();
}

}  // namespace kl

#pragma once

#include "catch_log.h"
#include "catch_store.h"
#include "csv_table.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace kl {

// The columns of a table of catches, in log order.
inline constexpr std::array<std::string_view, kFieldCount> kCatchCsvHeader = {
    "Вид", "Вес, гр", "Наживка", "База", "Локация", "Дата", "Время", "Глубина"};

// The eight fields of a line as appendCatchLine writes it: the first seven
// end at the first seven colons, the depth is the rest. Such a line always
// has its seven colons, and only the depth may hold more.
CatchFields catchLineFields(std::string_view line);

// Selected lines as rows of a table of catches, the header first: what
// «Сохранить выборку в CSV…» saves and fishlog select --csv prints.
class CatchCsvLines final : public SelectedLines {
public:
    explicit CatchCsvLines(CsvTable::Sink sink) : table_(std::move(sink), kCatchCsvHeader) {}
    void line(std::string_view text) override { table_.row(catchLineFields(text)); }
    void finish() { table_.finish(); }

private:
    CsvTable table_;
};

// Saves the store's rows, in the order given, as that table through
// SaveWriter: whole or nothing, the target's rights, owner and links kept.
// An empty selection gives the header alone. Throws FileError.
void saveSelectionCsv(const std::filesystem::path& path, const CatchStore& store,
                      std::span<const std::uint32_t> rows);

}  // namespace kl

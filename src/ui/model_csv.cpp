/*
 * Streams a Qt table model as CSV, holding one row's UTF-8 texts at a time, into a caller's sink
 * or, through a save writer, into a file.
 */
#include "model_csv.h"

#include "safe_save.h"

#include <QAbstractItemModel>
#include <QByteArray>
#include <QVariant>

#include <string_view>
#include <vector>

namespace {

// One row's texts as UTF-8, kept while the row is written.
class RowTexts {
public:
    explicit RowTexts(int columns) : bytes_(static_cast<std::size_t>(columns)), views_(bytes_.size()) {}
    void set(int column, const QVariant& value) {
        const auto c = static_cast<std::size_t>(column);
        bytes_[c] = value.toString().toUtf8();
        // The view points into the array just stored, so it has to be taken again after each
        // assignment: the bytes the old view showed may be gone.
        views_[c] = std::string_view(bytes_[c].constData(), static_cast<std::size_t>(bytes_[c].size()));
    }
    const std::vector<std::string_view>& fields() const { return views_; }

private:
    // Declared before views_, because the constructor sizes views_ from this vector.
    std::vector<QByteArray> bytes_;
    std::vector<std::string_view> views_;
};

}  // namespace

void writeModelCsv(const QAbstractItemModel& model, const kl::CsvTable::Sink& sink, int role) {
    const int columns = model.columnCount();
    RowTexts texts(columns);
    for (int c = 0; c < columns; ++c) texts.set(c, model.headerData(c, Qt::Horizontal, Qt::DisplayRole));
    kl::CsvTable table(sink, texts.fields());
    for (int r = 0, rows = model.rowCount(); r < rows; ++r) {
        for (int c = 0; c < columns; ++c) texts.set(c, model.data(model.index(r, c), role));
        table.row(texts.fields());
    }
    table.finish();
}

void saveModelCsv(const QAbstractItemModel& model, const std::filesystem::path& path, int role) {
    kl::SaveWriter writer(path);
    writeModelCsv(model, [&writer](std::string_view bytes) { writer.write(bytes); }, role);
    // Reached only once the whole table has been written: an exception on the way skips the
    // commit.
    writer.commit();
}

/*
 * Serves the log's catches as a table read on demand, and links the selection of the views that
 * share it. The model stores row counts, not text: text and catchLine check a row against them,
 * map it through logRow and fetch from the log. Document signals lead either to refresh, which
 * resets the views, or to showAddedRows, which grows the table in place. The selection model tells
 * choices made through select from rows set by selectRowEverywhere, and signals only the former.
 */
#include "catch_table.h"

#include "catch_log.h"
#include "log_document.h"
#include "text.h"

#include <algorithm>

// columnSizes() runs in the initialiser list and reads log_ and rows_, so both must stay declared
// ahead of counts_ in the class.
CatchTableModel::CatchTableModel(const LogDocument& document, Rows rows, QObject* parent)
    : QAbstractTableModel(parent), log_(document.log()), rows_(rows), counts_(columnSizes()) {
    rowCount_ = *std::max_element(counts_.begin(), counts_.end());
    // A reset always comes with a new selection.
    if (rows_ == Rows::Loaded) {
        connect(&document, &LogDocument::reset, this, &CatchTableModel::refresh);
        connect(&document, &LogDocument::rowsAppended, this, &CatchTableModel::showAddedRows);
    } else {
        connect(&document, &LogDocument::selectionChanged, this, &CatchTableModel::refresh);
    }
}

std::array<int, kl::kFieldCount> CatchTableModel::columnSizes() const {
    std::array<int, kl::kFieldCount> sizes{};
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        sizes[i] = static_cast<int>(rows_ == Rows::Selected ? log_.selection().size()
                                                            : log_.catches().columnSize(static_cast<kl::Field>(i)));
    }
    return sizes;
}

int CatchTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : rowCount_; }

int CatchTableModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : kl::kFieldCount; }

// Does not check row: callers compare it with the counts first, since a row past the selection
// would index beyond its end.
std::size_t CatchTableModel::logRow(int row) const {
    return rows_ == Rows::Selected ? log_.selection()[static_cast<std::size_t>(row)] : static_cast<std::size_t>(row);
}

QString CatchTableModel::text(int row, kl::Field field) const {
    // The limit is the column's own, not rowCount_: with 5 rows in the name column and 4
    // elsewhere, row 4 has text in the name column alone.
    if (row < 0 || row >= columnRows(field)) return {};
    return kl::qt::shownText(log_.catches().field(logRow(row), field));
}

QString CatchTableModel::catchLine(int row) const {
    if (row < 0 || row >= rowCount_) return {};
    const std::size_t storeRow = logRow(row);
    // The name of a line cut short by a bad weight has no catch behind it.
    if (storeRow >= log_.catches().rowCount()) return {};
    return kl::qt::toQ(kl::formatCatchLine(log_.catches(), storeRow));
}

QVariant CatchTableModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    return text(index.row(), static_cast<kl::Field>(index.column()));
}

Qt::ItemFlags CatchTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid() || index.row() >= columnRows(static_cast<kl::Field>(index.column()))) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

void CatchTableModel::refresh() {
    beginResetModel();
    counts_ = columnSizes();
    rowCount_ = *std::max_element(counts_.begin(), counts_.end());
    endResetModel();
}

void CatchTableModel::showAddedRows() {
    // A copy, because counts_ is overwritten below while the last step still needs the old
    // lengths.
    const std::array<int, kl::kFieldCount> before = counts_;
    const std::array<int, kl::kFieldCount> after = columnSizes();
    const int rows = *std::max_element(after.begin(), after.end());
    if (rows > rowCount_) {
        // The last row is inclusive: growing from 100 to 103 rows announces 100 to 102.
        beginInsertRows({}, rowCount_, rows - 1);
        counts_ = after;
        rowCount_ = rows;
        endInsertRows();
    }
    counts_ = after;
    // A row the longer name column held alone may have become a whole
    // catch's, with the same number of rows: its other cells appear.
    const int shortest = *std::min_element(before.begin(), before.end());
    const int longest = *std::max_element(before.begin(), before.end());
    // With old lengths of 4 and 5, just row 4 is announced. Equal old lengths would give a range
    // ending above its start, hence the second test. The signal follows the new counts_, so views
    // that ask again get the new text.
    if (after != before && shortest < longest) {
        emit dataChanged(index(shortest, 0), index(longest - 1, kl::kFieldCount - 1));
    }
}

ColumnSelection::ColumnSelection(CatchTableModel* model) : QItemSelectionModel(model), table_(model) {
    connect(this, &QItemSelectionModel::selectionChanged, this, [this] { changed_ = true; });
}

void ColumnSelection::select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) {
    // selectRowEverywhere also leaves changed_ true, so it is cleared here; the base call sets it
    // again through the connected signal only if the selection differs. Choosing the row already
    // selected thus raises nothing.
    changed_ = false;
    if (!fromProgram_ && command.testFlag(Clear) && !selection.isEmpty()) {
        // A view's "clear and select" replaces the selection of its own
        // columns only.
        QItemSelection kept;
        // With row 3 selected in all columns, choosing row 7 in column 2 keeps the seven other
        // cells of row 3 and adds the new one, so the clearing command drops only column 2's old
        // cell.
        for (const QModelIndex& cell : selectedIndexes()) {
            if (std::none_of(selection.cbegin(), selection.cend(), [&](const QItemSelectionRange& range) {
                    return cell.column() >= range.left() && cell.column() <= range.right();
                })) {
                kept.select(cell, cell);
            }
        }
        kept.merge(selection, Select);
        QItemSelectionModel::select(kept, command);
    } else {
        QItemSelectionModel::select(selection, command);
    }
    // A view's choice always names a cell; emptying the whole selection is
    // the program's.
    if (changed_ && !fromProgram_ && !selection.isEmpty()) emit userChangedRow();
}

int ColumnSelection::selectedRow(int column) const {
    const QModelIndexList cells = selectedIndexes();
    const auto found = std::find_if(cells.cbegin(), cells.cend(),
                                    [column](const QModelIndex& cell) { return cell.column() == column; });
    return found == cells.cend() ? -1 : found->row();
}

// A row outside the table, such as -1, leaves cells empty, and ClearAndSelect then clears every
// column.
void ColumnSelection::selectRowEverywhere(int row) {
    QItemSelection cells;
    for (int column = 0; column < kl::kFieldCount; ++column) {
        if (row >= 0 && row < table_->columnRows(static_cast<kl::Field>(column))) {
            const QModelIndex cell = model()->index(row, column);
            cells.select(cell, cell);
        }
    }
    // The base call skips the override above; the flag covers listeners that call select while the
    // change is being signalled, so theirs raises nothing either.
    fromProgram_ = true;
    QItemSelectionModel::select(cells, ClearAndSelect);
    fromProgram_ = false;
}

#pragma once

#include "loaded_log.h"

class LogDocument;

#include <QAbstractTableModel>
#include <QItemSelectionModel>

#include <array>

// The loaded log as a table of its eight fields, column i being
// kl::Field(i): either every row of the log in its order, or the rows the
// last query chose. It reads the log when asked, so only the rows on screen
// are ever turned into QString. It follows the document's announcements on
// its own: a reset, rows appended, a new selection.
//
// A load stopped by a bad weight leaves the name column a row longer than
// the others: the table has as many rows as its longest column, and a cell
// past its own column's end is empty and can be neither chosen nor selected.
class CatchTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Rows { Loaded, Selected };

    CatchTableModel(const LogDocument& document, Rows rows, QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The rows of one column.
    int columnRows(kl::Field field) const { return counts_[static_cast<std::size_t>(field)]; }
    // The cell's field as the list shows it (kl::qt::shownText): cut when long.
    QString text(int row, kl::Field field) const;
    // The row's catch as a log line, or an empty text when there is none.
    QString catchLine(int row) const;

private:
    void refresh();
    // Unlike refresh, the views keep their selection and their scroll place.
    void showAddedRows();
    std::array<int, kl::kFieldCount> columnSizes() const;
    std::size_t logRow(int row) const;

    const kl::LoadedLog& log_;
    Rows rows_;
    std::array<int, kl::kFieldCount> counts_{};
    int rowCount_ = 0;
};

// The selection of one table's column views, shared by all eight of them. A
// cell stands for a column's selected row; each column has at most one.
//
// A view changes only its own column's selection: what the user chooses in
// one column leaves the other seven as they were until the linking brings
// them to the same row. A change of a column's selected row by the user
// raises userChangedRow; selecting rows from the program raises nothing.
class ColumnSelection : public QItemSelectionModel {
    Q_OBJECT
public:
    explicit ColumnSelection(CatchTableModel* model);

    using QItemSelectionModel::select;
    void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override;

    // The column's selected row, or -1.
    int selectedRow(int column) const;
    // Selects row in every column that has it, and in none other.
    void selectRowEverywhere(int row);

signals:
    void userChangedRow();

private:
    const CatchTableModel* table_;
    bool fromProgram_ = false;
    bool changed_ = false;
};

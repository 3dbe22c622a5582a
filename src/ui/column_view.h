#pragma once

#include "catch_table.h"

#include <QListView>

// One column of a catch table as a single-selection list with rows 13
// pixels high. The table's eight columns are views of one CatchTableModel
// sharing one ColumnSelection; choosing a row raises the selection's
// userChangedRow, selecting or scrolling from the program raises nothing.
// The keys move the selected row as a list box does: from the top row in
// sight when none is selected. To assistive technology it is a list named
// by its accessible name whose rows are list items (column_view_accessible.h).
class ColumnView : public QListView {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 13;

    explicit ColumnView(QWidget* parent = nullptr);
    void setTable(CatchTableModel* table, ColumnSelection* selection, kl::Field field);
    CatchTableModel* table() const { return table_; }
    kl::Field field() const { return static_cast<kl::Field>(modelColumn()); }

    int count() const;
    int selectedRow() const;  // -1 when none
    // The row's field as the list shows it.
    QString text(int row) const;
    int topRow() const;
    void setTopRow(int row);
    // Where a row stands in the viewport, and scrolling it into sight.
    QRect rowRect(int row) const;
    void scrollToRow(int row);
    // Whether the last rows are in sight.
    bool atBottom() const;
    // Counts the refills of the list, so that what was made for its old rows
    // can tell it is out of date.
    int generation() const { return generation_; }

    void keyboardSearch(const QString& search) override;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int visibleRows() const;
    // The rows past this column's end, when the table holds more.
    void hideRowsPastEnd();

    CatchTableModel* table_ = nullptr;
    int hiddenFrom_ = 0;
    int generation_ = 0;
};

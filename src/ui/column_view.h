#pragma once

#include "catch_table.h"

#include <QAbstractItemView>

// One column of a catch table as a single-selection list with rows 13
// pixels high. The table's eight columns are views of one CatchTableModel
// sharing one ColumnSelection; choosing a row raises the selection's
// userChangedRow, selecting or scrolling from the program raises nothing.
// Each column scrolls over all the table's rows, so that the columns linked
// to scroll together can always stand at one top row.
//
// Not a QListView: that one keeps two numbers per row and walks every row
// at each layout (each refill and each append), which for a million rows in
// eight columns costs a third of a second and half as much memory again as
// the log itself. Rows of one height need no layout: the row at a point is
// the top row plus the point's height in rows.
// The keys move the selected row as a list box does: from the top row in
// sight when none is selected. To assistive technology it is a list named
// by its accessible name whose rows are list items (column_view_accessible.h).
class ColumnView : public QAbstractItemView {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 13;

    explicit ColumnView(QWidget* parent = nullptr);
    void setTable(CatchTableModel* table, ColumnSelection* selection, kl::Field field);
    CatchTableModel* table() const { return table_; }
    kl::Field field() const { return field_; }
    int modelColumn() const { return static_cast<int>(field_); }

    // The columns beside this one on screen, which Left and Right move to:
    // a table is one stop of Tab, its columns a step of an arrow apart.
    void setNeighbours(ColumnView* left, ColumnView* right) {
        left_ = left;
        right_ = right;
    }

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
    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void reset() override;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override { return 0; }
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex&) const override { return false; }
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void scrollContentsBy(int dx, int dy) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int visibleRows() const;
    // Tells assistive technology that the selected row changed, and which
    // row the focus stands on.
    void announceSelection();
    void announceFocus();

    CatchTableModel* table_ = nullptr;
    ColumnView* left_ = nullptr;
    ColumnView* right_ = nullptr;
    kl::Field field_ = kl::Field::FishName;
    int announced_ = -1;
    int generation_ = 0;
};

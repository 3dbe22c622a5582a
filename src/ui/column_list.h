#pragma once

#include "catch_store.h"

#include <QAbstractListModel>
#include <QAbstractScrollArea>

#include <cstdint>
#include <vector>

// One column of a catch table, shown straight from the catch store: only the
// rows on screen are ever turned into QString.
class ColumnModel : public QAbstractListModel {
    Q_OBJECT
public:
    // rows == nullptr shows every row of the store in its order; otherwise
    // the listed store rows, in the list's order.
    ColumnModel(const kl::CatchStore& store, kl::Field field, const std::vector<std::uint32_t>* rows,
                QObject* parent);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The row's field as the list shows it (kl::qt::shownText): cut when long.
    QString text(int row) const;
    // The row's catch as a log line, or an empty text when there is none.
    QString catchLine(int row) const;
    // Call after the store or the row list changed.
    void refresh();
    // Call after rows were added at the end of the store; unlike refresh,
    // the views keep their selected row and their scroll place.
    void showAddedRows();

private:
    const kl::CatchStore& store_;
    kl::Field field_;
    const std::vector<std::uint32_t>* rows_;
    int count_ = 0;
};

// A single-selection list of one column with rows 13 pixels high. It draws
// only the rows in sight, so a column of a million rows costs nothing to
// lay out. Selecting a row or scrolling from the program raises nothing; a
// change of the selected row by the user, with the mouse or the keyboard,
// raises userChangedRow. To assistive technology it is a list named by its
// accessible name whose rows are list items (column_list_accessible.h).
class ColumnList : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int kRowHeight = 13;

    explicit ColumnList(QWidget* parent = nullptr);
    void setColumnModel(ColumnModel* model);
    ColumnModel* model() const { return model_; }

    int count() const;
    int selectedRow() const { return selected_; }  // -1 when none
    void selectRow(int row);                        // a row outside the list clears the selection
    int topRow() const;
    void setTopRow(int row);
    // Where a row stands in the viewport, and scrolling it into sight.
    QRect rowRect(int row) const;
    void scrollToRow(int row);
    // Whether the last rows are in sight, and scrolling them into it.
    bool atBottom() const;
    void scrollToBottom();
    // Counts the refills of the list, so that what was made for its old rows
    // can tell it is out of date.
    int generation() const { return generation_; }

signals:
    void userChangedRow();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    int visibleRows() const;
    void updateScrollRange();
    void userSelects(int row);
    // Selects row (valid, or -1 for none) and keeps it in sight; true when
    // that changed the selection.
    bool setSelected(int row);
    // Tells assistive technology that the selected row changed, and which
    // row the focus stands on.
    void announceSelection();
    void announceFocus();

    ColumnModel* model_ = nullptr;
    int selected_ = -1;
    int generation_ = 0;
};

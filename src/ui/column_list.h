#pragma once

#include "catch_store.h"

#include <QAbstractListModel>
#include <QListView>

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

    // Call after the store or the row list changed.
    void refresh();

private:
    const kl::CatchStore& store_;
    kl::Field field_;
    const std::vector<std::uint32_t>* rows_;
};

// A single-selection list of one column. Selecting a row or scrolling from
// the program raises nothing; a change of the selected row by the user,
// with the mouse or the keyboard, raises userChangedRow.
class ColumnList : public QListView {
    Q_OBJECT
public:
    explicit ColumnList(QWidget* parent = nullptr);

    void setColumnModel(ColumnModel* model);

    int count() const;
    int selectedRow() const;  // -1 when none
    void selectRow(int row);  // a row outside the list clears the selection
    void clearSelectedRow();
    int topRow() const;
    void setTopRow(int row);

signals:
    void userChangedRow();

private:
    bool programmatic_ = false;
};

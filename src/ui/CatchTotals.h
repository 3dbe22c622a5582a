#pragma once

#include "catch_totals.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>
#include <QDialog>
#include <QString>
#include <QTableView>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

class LogDocument;
class PeriodChooser;
class QButtonGroup;
class QLabel;
class QPushButton;
class QRadioButton;

namespace kl {
class CatchStore;
}

// The rows of one totals table, in the totals' own order (TotalsSortModel
// shows them in the order a header click chose).
class TotalsTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Table { Days, Species };

    TotalsTableModel(Table table, QObject* parent);

    // Rows in the totals' own order, with what holds their texts
    // (kl::CatchTotals::texts). Shared, as the window keeps them too: a log
    // whose dates never repeat has a row for each of its catches.
    void setRows(std::shared_ptr<const kl::TotalsRows> rows, std::shared_ptr<const void> texts);
    void setRows(kl::TotalsRows rows, std::shared_ptr<const void> texts);
    const kl::TotalsRows& rows() const { return *rows_; }
    Table table() const { return table_; }
    bool textColumn(int column) const { return column == 0 || (table_ == Table::Days && column == 4); }
    // The cells of row, as `fishlog totals` prints them.
    QString rowText(int row) const;

    // Without the virtual calls of hasIndex: a sort asks for two indexes
    // at every compare, millions of times on a large table.
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    Table table_;
    std::shared_ptr<const kl::TotalsRows> rows_;
    std::shared_ptr<const void> texts_;  // of rows_
};

// A totals table as shown: dates as dates (those that do not read as dates
// last, in log order, whichever way), numbers as numbers, names as text;
// rows that compare equal keep the totals' own order. The rows are
// compared by the counter's numbers, never through their cells' texts, so
// a click on a header stays quick on a table of millions.
class TotalsSortModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    TotalsSortModel(TotalsTableModel::Table table, QObject* parent);

    TotalsTableModel* totals() const { return totals_; }
    void setRows(std::shared_ptr<const kl::TotalsRows> rows, std::shared_ptr<const void> texts) {
        totals_->setRows(std::move(rows), std::move(texts));
    }
    void setRows(kl::TotalsRows rows, std::shared_ptr<const void> texts) {
        totals_->setRows(std::move(rows), std::move(texts));
    }
    // The rows given, in the totals' own order.
    const kl::TotalsRows& givenRows() const { return totals_->rows(); }
    // The row shown at row, or nothing.
    std::optional<kl::TotalsRow> rowAt(int row) const;
    // Where the row shown at row stood in the rows given, or -1.
    int sourceRow(int row) const;
    // The shown row whose key is key, or -1.
    int rowOf(const std::string& key) const;
    // The cells of the shown row, as `fishlog totals` prints them.
    QString rowText(int row) const;

    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    // The numbers of a number column by source row, while a sort asked
    // for runs: compares then read 8 bytes a row, not a row's sums.
    bool numbersOf(int column);
    TotalsTableModel* totals_;
    bool descending_ = false;  // of the sort asked for last, read at every compare
    std::vector<std::int64_t> numbers_;
};

// A totals table: Ctrl+C copies the chosen rows as tab-separated lines.
class TotalsTableView : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;
    void copyChosenRows();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

// «Итоги»: the catches of each day and of each species, their total and
// average weight and the heaviest, over the whole log or the selection,
// within a period.
class TCatchTotals : public QDialog {
    Q_OBJECT
public:
    // The document outlives the window. While it is open the log may grow
    // (the document follows it): every change it announces is counted
    // again here.
    TCatchTotals(QWidget* owner, const LogDocument& document);
    // Catches that do not change while the window is open; the store and
    // the selection outlive it.
    TCatchTotals(QWidget* owner, const kl::CatchStore& catches, const std::vector<std::uint32_t>& selection);

    QLabel* ScopeCaption = nullptr;  // "Какие уловы"
    QRadioButton* WholeLog = nullptr;
    QRadioButton* SelectedCatches = nullptr;
    PeriodChooser* Period = nullptr;
    QLabel* DayCaption = nullptr;  // "По дням"
    TotalsTableView* DayTable = nullptr;
    QPushButton* SaveDaysCsv = nullptr;  // the day table as shown, as a spreadsheet opens it
    QLabel* DayTotal = nullptr;
    QLabel* SpeciesCaption = nullptr;  // "По видам рыб" and for which days
    QRadioButton* AllDays = nullptr;
    QRadioButton* ChosenDay = nullptr;  // the day chosen above
    TotalsTableView* SpeciesTable = nullptr;
    QLabel* SpeciesTotal = nullptr;
    QPushButton* SaveSpeciesCsv = nullptr;  // the species table as shown
    QPushButton* CloseTotals = nullptr;

    TotalsSortModel* dayModel() const { return days_; }
    TotalsSortModel* speciesModel() const { return species_; }

    // Counts again what the scope and the period hold, keeping the chosen day and sorting.
    // A long count shows the load's progress bar; cancelled, it leaves the
    // window as it was (at the opening, the window does not open).
    void Recount();
    // Not shown when its opening count was cancelled.
    int exec() override;

private:
    // False when its count was cancelled, with the table as it was.
    bool ShowSpecies();
    // Saves the table of model, in the order shown, as CSV.
    void SaveCsv(const TotalsSortModel* model);
    // The period's choice as the tables show it, put back when a count is cancelled.
    struct PeriodShown {
        int kind = 0;
        QString from, to;
    };
    PeriodShown periodShown() const;
    void showPeriod(const PeriodShown& shown);
    bool selectionChosen() const;
    // The totals of the scope chosen: the whole log or the selection;
    // nothing when the count was cancelled.
    std::optional<kl::CatchTotals> counted(const kl::TotalsOptions& options);
    // The day's place in the day rows, or -1 when no day is chosen.
    int chosenDay() const;
    kl::TotalsRow dayRow(int day) const { return days_->givenRows()[static_cast<std::size_t>(day)]; }

    const kl::CatchStore& catches_;
    const std::vector<std::uint32_t>& selection_;
    kl::TotalsRow all_;  // every catch of the scope counted
    std::shared_ptr<const kl::TotalsRows> allSpecies_;  // of every day
    std::shared_ptr<const void> allTexts_;  // of all_ and allSpecies_
    bool countedSelection_ = false;  // the scope the tables show
    PeriodShown countedPeriod_;      // and the period
    std::filesystem::path openLog_;  // the document's log, never a CSV's target; empty without one
    QString lastSavedCsv_;
    bool openingCancelled_ = false;
    bool revertingDay_ = false;
    TotalsSortModel* days_ = nullptr;
    TotalsSortModel* species_ = nullptr;
    QButtonGroup* scope_ = nullptr;
    QButtonGroup* speciesScope_ = nullptr;
};

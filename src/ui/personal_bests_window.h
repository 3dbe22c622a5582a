#pragma once

#include "personal_bests.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QSortFilterProxyModel>
#include <QString>

#include <string_view>
#include <vector>

class LogDocument;
class PeriodChooser;
class QLabel;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTableView;

namespace kl {
class CatchStore;
}

// Heaviest catches as the personal-bests tables show them: with the number
// of catches of the species (the bests table) or without (one species'
// heaviest catches).
class BestsTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // Numbers sort by this role as numbers, dates by their day; other texts as text.
    static constexpr int kSortRole = Qt::UserRole + 1;

    BestsTableModel(bool withCount, QObject* parent);
    // The rows of the store, which stays until the rows are set again; the
    // cells' texts are read from it only as they are shown.
    void setRows(const kl::CatchStore& store, std::vector<kl::StoredBest> rows);
    const kl::StoredBest& row(int at) const { return rows_[static_cast<std::size_t>(at)]; }
    // The row's cells as the table shows them, its texts the store's.
    kl::BestLine line(int at) const;
    std::string_view species(int at) const;
    // The shown cells of a row, as fishlog bests prints its fields.
    QStringList fields(int at) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    bool withCount_;
    const kl::CatchStore* store_ = nullptr;
    // A row and a count each: a log whose names never repeat has a species
    // for every catch, and a row of strings for each would cost many times
    // the store.
    std::vector<kl::StoredBest> rows_;
};

// Sorts by BestsTableModel::kSortRole: numbers before texts, numbers by value.
class BestsSortModel : public QSortFilterProxyModel {
    Q_OBJECT
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;
};

// «Личные рекорды»: the heaviest catch and the number of catches of every
// species caught, the ten heaviest catches of the species chosen in it, and
// the species of the list still to catch, over the whole log or the
// selection, within a period. It follows the document while it is open.
class PersonalBestsWindow : public QDialog {
    Q_OBJECT
public:
    // The document outlives the window.
    PersonalBestsWindow(QWidget* owner, const LogDocument& document);

    QLabel* ScopeCaption = nullptr;        // "Какие уловы"
    QRadioButton* WholeLogScope = nullptr;
    QRadioButton* SelectionScope = nullptr;
    PeriodChooser* Period = nullptr;
    QLabel* BestsCaption = nullptr;
    QTableView* BestsTable = nullptr;
    QLabel* BestsSummary = nullptr;        // what was counted, or why nothing was
    QLabel* HeaviestCaption = nullptr;     // names the species chosen
    QTableView* HeaviestTable = nullptr;
    QLabel* MissingCaption = nullptr;
    QListWidget* MissingList = nullptr;
    QPushButton* SaveBestsCsv = nullptr;  // the bests table as shown, as a spreadsheet opens it
    QPushButton* CloseBests = nullptr;

    BestsTableModel* bestsModel() const { return bests_; }
    BestsTableModel* heaviestModel() const { return heaviest_; }
    // The tables as Ctrl+C copies them: a header line, then the rows as shown.
    QString tableText(const QTableView* table) const;

    // Counts again what the scope and the period hold, keeping the species chosen.
    void Recount();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowHeaviest();
    void SaveCsvClick();
    void copyTable(QTableView* table);
    void copyMissing();
    // The species of the bests table's current row, or nothing.
    std::optional<std::string> currentSpecies() const;
    kl::BestsScope scope(const kl::CatchPeriod& period) const;

    const LogDocument& document_;
    BestsTableModel* bests_ = nullptr;
    BestsTableModel* heaviest_ = nullptr;
    BestsSortModel* bestsSorted_ = nullptr;
    BestsSortModel* heaviestSorted_ = nullptr;
    std::optional<kl::CatchPeriod> counted_;  // the period the tables show
    std::optional<std::string> chosen_;       // the species the heaviest catches are of
    QString lastSavedCsv_;
};

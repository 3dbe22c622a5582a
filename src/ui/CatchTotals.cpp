#include "CatchTotals.h"

#include "log_document.h"
#include "catch_store.h"
#include "controls.h"
#include "fonts.h"
#include "int_text.h"
#include "load_progress.h"
#include "log_follower.h"
#include "text.h"
#include "window_size.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

#include <algorithm>
#include <numeric>

using kl::qt::shownText;
using kl::qt::toQ;

namespace {

const QStringList kDayHeaders = {QStringLiteral("Дата"),          QStringLiteral("Уловов"),
                                 QStringLiteral("Общий вес, гр"), QStringLiteral("Средний вес, гр"),
                                 QStringLiteral("Самая тяжёлая"), QStringLiteral("Её вес, гр")};
const QStringList kSpeciesHeaders = {QStringLiteral("Вид рыбы"), QStringLiteral("Уловов"),
                                     QStringLiteral("Общий вес, гр"), QStringLiteral("Средний вес, гр"),
                                     QStringLiteral("Самая тяжёлая, гр")};

QString number(std::int64_t value) { return toQ(kl::intToText(value)); }

// "уловов: 12, общий вес: 3400 гр, средний вес: 283 гр"
QString sumText(const kl::TotalsRow& row) {
    return QStringLiteral("уловов: ") + number(static_cast<std::int64_t>(row.catches)) +
           QStringLiteral(", общий вес: ") + toQ(row.weight.text()) + QStringLiteral(" гр, средний вес: ") +
           number(row.average()) + QStringLiteral(" гр, самая тяжёлая: ") + number(row.heaviest) +
           QStringLiteral(" гр");
}

}  // namespace

// ---- The tables' model --------------------------------------------------------------

TotalsTableModel::TotalsTableModel(Table table, QObject* parent)
    : QAbstractTableModel(parent), table_(table), rows_(std::make_shared<const std::vector<kl::TotalsRow>>()) {}

void TotalsTableModel::setRows(std::shared_ptr<const std::vector<kl::TotalsRow>> rows,
                               std::shared_ptr<const void> texts) {
    beginResetModel();
    rows_ = std::move(rows);
    texts_ = std::move(texts);
    shown_.resize(rows_->size());
    std::iota(shown_.begin(), shown_.end(), std::uint32_t{0});
    endResetModel();
    if (sortColumn_ >= 0) sort(sortColumn_, sortOrder_);
}

void TotalsTableModel::setRows(std::vector<kl::TotalsRow> rows, std::shared_ptr<const void> texts) {
    setRows(std::make_shared<const std::vector<kl::TotalsRow>>(std::move(rows)), std::move(texts));
}

const kl::TotalsRow* TotalsTableModel::rowAt(int row) const {
    return row >= 0 && static_cast<std::size_t>(row) < shown_.size() ? &(*rows_)[shown_[static_cast<std::size_t>(row)]]
                                                                      : nullptr;
}

int TotalsTableModel::sourceRow(int row) const {
    return row >= 0 && static_cast<std::size_t>(row) < shown_.size() ? static_cast<int>(shown_[static_cast<std::size_t>(row)])
                                                                      : -1;
}

int TotalsTableModel::rowOf(const std::string& key) const {
    for (std::size_t row = 0; row < shown_.size(); ++row) {
        if ((*rows_)[shown_[row]].key == key) return static_cast<int>(row);
    }
    return -1;
}

std::vector<std::string> TotalsTableModel::fieldsOf(std::size_t row) const {
    return table_ == Table::Days ? kl::dayTotalsFields((*rows_)[row]) : kl::speciesTotalsFields((*rows_)[row]);
}

QString TotalsTableModel::rowText(int row) const {
    const int at = sourceRow(row);
    if (at < 0) return {};
    QStringList cells;
    for (const std::string& field : fieldsOf(static_cast<std::size_t>(at))) cells << toQ(field);
    return cells.join(QChar('\t'));
}

bool TotalsTableModel::textColumn(int column) const { return column == 0 || (table_ == Table::Days && column == 4); }

int TotalsTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

int TotalsTableModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return static_cast<int>((table_ == Table::Days ? kDayHeaders : kSpeciesHeaders).size());
}

QVariant TotalsTableModel::data(const QModelIndex& index, int role) const {
    const int at = sourceRow(index.row());
    if (!index.isValid() || at < 0) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        // Texts come from the log and may be of any length: shown cut, and
        // never copied whole for a paint.
        const kl::TotalsRow& row = (*rows_)[static_cast<std::size_t>(at)];
        if (textColumn(index.column())) return shownText(index.column() == 0 ? row.key : row.heaviestSpecies);
        const kl::TotalsRow numbers{{}, row.date, row.catches, row.weight, row.heaviest, {}};
        const std::vector<std::string> fields =
            table_ == Table::Days ? kl::dayTotalsFields(numbers) : kl::speciesTotalsFields(numbers);
        const auto column = static_cast<std::size_t>(index.column());
        return column < fields.size() ? QVariant(toQ(fields[column])) : QVariant();
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(Qt::AlignVCenter | (textColumn(index.column()) ? Qt::AlignLeft : Qt::AlignRight));
    }
    return {};
}

QVariant TotalsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::InitialSortOrderRole) {
        // The best days and species first: the most, the heaviest, the newest.
        const bool byName = textColumn(section) && !(table_ == Table::Days && section == 0);
        return QVariant::fromValue(static_cast<int>(byName ? Qt::AscendingOrder : Qt::DescendingOrder));
    }
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    const QStringList& headers = table_ == Table::Days ? kDayHeaders : kSpeciesHeaders;
    return section >= 0 && section < headers.size() ? QVariant(headers[section]) : QVariant();
}

void TotalsTableModel::sort(int column, Qt::SortOrder order) {
    sortColumn_ = column;
    sortOrder_ = order;
    const bool descending = order == Qt::DescendingOrder;
    // -1, 0, 1 as a compares below, equal or above b in the column.
    const auto compare = [this, column](const kl::TotalsRow& a, const kl::TotalsRow& b) -> int {
        const auto three = [](const auto& x, const auto& y) { return x < y ? -1 : (y < x ? 1 : 0); };
        switch (column) {
            case 0:
                if (table_ == Table::Days) return three(a.date.value_or(0), b.date.value_or(0));
                return shownText(a.key).localeAwareCompare(shownText(b.key));
            case 1: return three(a.catches, b.catches);
            case 2: return three(a.weight, b.weight);
            case 3: return three(a.average(), b.average());
            case 4:
                if (table_ == Table::Days) {
                    return shownText(a.heaviestSpecies).localeAwareCompare(shownText(b.heaviestSpecies));
                }
                return three(a.heaviest, b.heaviest);
            case 5: return three(a.heaviest, b.heaviest);
            default: return 0;
        }
    };
    const bool byDate = table_ == Table::Days && column == 0;

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<std::uint32_t> wasAt;
    wasAt.reserve(static_cast<std::size_t>(before.size()));
    for (const QModelIndex& index : before) wasAt.push_back(shown_[static_cast<std::size_t>(index.row())]);

    std::iota(shown_.begin(), shown_.end(), std::uint32_t{0});
    const std::vector<kl::TotalsRow>& rows = *rows_;
    const auto shownBefore = [&](std::uint32_t ia, std::uint32_t ib) {
        const kl::TotalsRow& a = rows[ia];
        const kl::TotalsRow& b = rows[ib];
        // A date that does not read is no earlier or later than another: last either way.
        if (byDate && a.date.has_value() != b.date.has_value()) return a.date.has_value();
        if (byDate && !a.date) return false;
        const int c = compare(a, b);
        return descending ? c > 0 : c < 0;
    };
    // The opening's order is the totals' own, and a stable sort of rows in
    // order leaves them so: one pass instead of sorting millions of days.
    if (!std::is_sorted(shown_.begin(), shown_.end(), shownBefore)) {
        std::stable_sort(shown_.begin(), shown_.end(), shownBefore);
    }

    std::vector<int> shownAt(rows_->size());
    for (std::size_t row = 0; row < shown_.size(); ++row) shownAt[shown_[row]] = static_cast<int>(row);
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i) {
        after << index(shownAt[wasAt[static_cast<std::size_t>(i)]], before[i].column());
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// ---- The tables -----------------------------------------------------------------------

void TotalsTableView::copyChosenRows() {
    auto* totals = qobject_cast<TotalsTableModel*>(model());
    if (!totals || !selectionModel()) return;
    QModelIndexList chosen = selectionModel()->selectedRows();
    std::sort(chosen.begin(), chosen.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    if (chosen.isEmpty()) return;
    QString text;
    for (const QModelIndex& index : chosen) text += totals->rowText(index.row()) + QChar('\n');
    QApplication::clipboard()->setText(text);
}

void TotalsTableView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        copyChosenRows();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

// ---- The window -----------------------------------------------------------------------

namespace {

TotalsTableView* makeTable(QWidget* parent, const char* name, TotalsTableModel* model, const QString& spoken,
                           const QRect& place, int sortColumn) {
    auto* table = new TotalsTableView(parent);
    table->setObjectName(QString::fromLatin1(name));
    table->setModel(model);
    table->setGeometry(place);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the next control; the arrows move within it.
    table->setTabKeyNavigation(false);
    table->setWordWrap(false);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(20);
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->horizontalHeader()->setSortIndicator(sortColumn, Qt::DescendingOrder);
    table->setSortingEnabled(true);
    table->setAccessibleName(spoken);
    table->setAccessibleDescription(
        QStringLiteral("Щелчок по заголовку столбца сортирует по нему; Ctrl+C копирует выбранные строки"));
    return table;
}

}  // namespace

TCatchTotals::TCatchTotals(QWidget* owner, const kl::CatchStore& catches, const std::vector<std::uint32_t>& selection)
    : QDialog(owner), catches_(catches), selection_(selection) {
    setObjectName(QStringLiteral("CatchTotals"));
    setWindowTitle(QStringLiteral("Итоги"));
    // Laid out in a 760×600 client area; the outer size adds the main window's frame.
    const QMargins frame = owner ? OuterSize::frameOf(owner->window()) : QMargins();
    setFixedSize(760 + frame.left() + frame.right(), 600 + frame.top() + frame.bottom());
    setFont(fonts::windowFont());
    const QFont captionFont = fonts::arial(13);

    Label1 = controls::label(this, "Label1", QStringLiteral("Какие уловы"), captionFont, {16, 10, 200, 16});
    RadioButton1 = new QRadioButton(QStringLiteral("Весь &журнал"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setGeometry(16, 28, 120, 21);
    RadioButton2 = new QRadioButton(QStringLiteral("Вы&борка"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    RadioButton2->setGeometry(144, 28, 120, 21);
    scope_ = new QButtonGroup(this);
    scope_->addButton(RadioButton1);
    scope_->addButton(RadioButton2);
    RadioButton1->setChecked(true);
    RadioButton1->setAccessibleDescription(QStringLiteral("Все уловы загруженного журнала"));

    days_ = new TotalsTableModel(TotalsTableModel::Table::Days, this);
    species_ = new TotalsTableModel(TotalsTableModel::Table::Species, this);

    Label2 = controls::label(this, "Label2", QStringLiteral("По дням"), captionFont, {16, 58, 300, 16});
    DayTable = makeTable(this, "DayTable", days_, QStringLiteral("Итоги по дням"), {16, 76, 728, 200}, 0);
    Label2->setBuddy(DayTable);
    DayTotal = new QLabel(this);
    DayTotal->setObjectName(QStringLiteral("DayTotal"));
    DayTotal->setGeometry(16, 280, 728, 32);
    DayTotal->setWordWrap(true);
    DayTotal->setTextFormat(Qt::PlainText);

    Label3 = controls::label(this, "Label3", QStringLiteral("По видам рыб"), captionFont, {16, 318, 300, 16});
    RadioButton3 = new QRadioButton(QStringLiteral("За все д&ни"), this);
    RadioButton3->setObjectName(QStringLiteral("RadioButton3"));
    RadioButton3->setGeometry(320, 316, 120, 21);
    RadioButton4 = new QRadioButton(QStringLiteral("За выбранный &день"), this);
    RadioButton4->setObjectName(QStringLiteral("RadioButton4"));
    RadioButton4->setGeometry(448, 316, 200, 21);
    RadioButton4->setAccessibleDescription(QStringLiteral("Виды рыб дня, выбранного в таблице по дням"));
    speciesScope_ = new QButtonGroup(this);
    speciesScope_->addButton(RadioButton3);
    speciesScope_->addButton(RadioButton4);
    RadioButton3->setChecked(true);
    SpeciesTable =
        makeTable(this, "SpeciesTable", species_, QStringLiteral("Итоги по видам рыб"), {16, 340, 728, 200}, 1);
    Label3->setBuddy(SpeciesTable);
    SpeciesTotal = new QLabel(this);
    SpeciesTotal->setObjectName(QStringLiteral("SpeciesTotal"));
    SpeciesTotal->setGeometry(16, 544, 600, 32);
    SpeciesTotal->setWordWrap(true);
    SpeciesTotal->setTextFormat(Qt::PlainText);

    CloseTotals = controls::button(this, "CloseTotals", QStringLiteral("&Выход"), captionFont, {663, 562, 81, 25});

    controls::setTabOrder({RadioButton1, RadioButton2, DayTable, RadioButton3, RadioButton4, SpeciesTable, CloseTotals});

    connect(RadioButton1, &QRadioButton::toggled, this, [this](bool on) {
        if (on) Recount();
    });
    connect(RadioButton2, &QRadioButton::toggled, this, [this](bool on) {
        if (on) Recount();
    });
    connect(RadioButton3, &QRadioButton::toggled, this, [this](bool on) {
        if (on) ShowSpecies();
    });
    connect(RadioButton4, &QRadioButton::toggled, this, [this](bool on) {
        if (!on || ShowSpecies()) return;
        // Cancelled: every day's species stay, and so does their choice.
        const QSignalBlocker quiet(RadioButton3);
        const QSignalBlocker still(RadioButton4);
        RadioButton3->setChecked(true);
    });
    connect(DayTable->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex&, const QModelIndex& previous) {
                if (revertingDay_) return;
                RadioButton4->setEnabled(chosenDay() >= 0);
                if (!RadioButton4->isChecked() || ShowSpecies()) return;
                // Cancelled: back to the day whose species are shown.
                revertingDay_ = true;
                DayTable->selectionModel()->setCurrentIndex(
                    previous, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                revertingDay_ = false;
                RadioButton4->setEnabled(chosenDay() >= 0);
            });
    connect(CloseTotals, &QPushButton::clicked, this, &QDialog::close);
    Recount();
    RadioButton1->setFocus();
}

TCatchTotals::TCatchTotals(QWidget* owner, const LogDocument& document)
    : TCatchTotals(owner, document.log().catches(), document.log().selection()) {
    // Modal as it is, the document still takes what the game appends while
    // this is open, and it is counted here at once.
    connect(&document, &LogDocument::catchesChanged, this, &TCatchTotals::Recount);
    setProperty(LogFollower::kFollowingWindow, true);
}

bool TCatchTotals::selectionChosen() const { return RadioButton2->isChecked() && !selection_.empty(); }

int TCatchTotals::chosenDay() const {
    const QModelIndex current = DayTable->selectionModel()->currentIndex();
    return current.isValid() ? days_->sourceRow(current.row()) : -1;
}

int TCatchTotals::exec() { return openingCancelled_ ? QDialog::Rejected : QDialog::exec(); }

void TCatchTotals::Recount() {
    // A followed log may have been read again since: its selection is then gone.
    RadioButton2->setEnabled(!selection_.empty());
    RadioButton2->setAccessibleDescription(selection_.empty() ? QStringLiteral("Недоступно: таблица выборки пуста")
                                                              : QStringLiteral("Уловы из таблицы выборки"));
    if (RadioButton2->isChecked() && selection_.empty()) {
        // Its toggle counts again.
        RadioButton1->setChecked(true);
        return;
    }
    const int before = chosenDay();
    const std::string chosenKey = before >= 0 ? std::string(dayRow(before).key) : std::string();

    std::optional<kl::CatchTotals> totals = counted({});
    if (!totals) {
        if (!isVisible()) {
            openingCancelled_ = true;
            return;
        }
        // The tables stay as they were, and so does the scope they are of.
        if (countedSelection_ != RadioButton2->isChecked() && (!countedSelection_ || !selection_.empty())) {
            const QSignalBlocker quiet(RadioButton1);
            const QSignalBlocker still(RadioButton2);
            (countedSelection_ ? RadioButton2 : RadioButton1)->setChecked(true);
        }
        return;
    }
    countedSelection_ = selectionChosen();
    all_ = totals->all;
    allSpecies_ = std::make_shared<const std::vector<kl::TotalsRow>>(std::move(totals->species));
    allTexts_ = totals->texts;
    days_->setRows(std::move(totals->days), std::move(totals->texts));

    const int again = before >= 0 ? days_->rowOf(chosenKey) : -1;
    if (again >= 0) {
        revertingDay_ = true;  // the species are shown below
        DayTable->selectionModel()->setCurrentIndex(days_->index(again, 0),
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        revertingDay_ = false;
    }
    RadioButton4->setEnabled(chosenDay() >= 0);
    if (RadioButton4->isChecked() && chosenDay() < 0) {
        const QSignalBlocker quiet(RadioButton3);
        const QSignalBlocker still(RadioButton4);
        RadioButton3->setChecked(true);
    }

    const QString scope = countedSelection_ ? QStringLiteral("по выборке") : QStringLiteral("по всему журналу");
    if (all_.catches == 0) {
        controls::setLineText(DayTotal, QStringLiteral("Итого ") + scope + QStringLiteral(": уловов нет."));
    } else {
        controls::setLineText(DayTotal, QStringLiteral("Итого ") + scope + QStringLiteral(": дней: ") +
                                            number(static_cast<std::int64_t>(days_->rowCount())) +
                                            QStringLiteral(", ") + sumText(all_) + QStringLiteral(" (") +
                                            shownText(all_.heaviestSpecies) + QStringLiteral(")."));
    }
    if (!ShowSpecies()) {
        // The day's species cancelled: every day's, which are counted already.
        const QSignalBlocker quiet(RadioButton3);
        const QSignalBlocker still(RadioButton4);
        RadioButton3->setChecked(true);
        ShowSpecies();
    }
}

std::optional<kl::CatchTotals> TCatchTotals::counted(const kl::TotalsOptions& options) {
    // Before the window is shown, the bar stands over the main window.
    LoadProgress progress(isVisible() ? static_cast<QWidget*>(this) : parentWidget());
    const kl::CountProgress step = [&progress](std::uint64_t done, std::uint64_t total) {
        return progress.step(done, total);
    };
    return selectionChosen() ? kl::catchTotals(catches_, selection_, options, step)
                             : kl::catchTotals(catches_, options, step);
}

bool TCatchTotals::ShowSpecies() {
    const int day = RadioButton4->isChecked() ? chosenDay() : -1;
    // A day's species are counted when the day is chosen: counting every
    // day's at once would cost the opening more than all the rest.
    std::optional<kl::CatchTotals> dayTotals;
    if (day >= 0) {
        dayTotals = counted({.day = std::string(dayRow(day).key), .tables = kl::TotalsTables::Species});
        if (!dayTotals) return false;
    }
    const kl::TotalsRow& sums = day >= 0 ? dayTotals->all : all_;
    if (day >= 0) {
        species_->setRows(std::move(dayTotals->species), dayTotals->texts);
    } else {
        species_->setRows(allSpecies_, allTexts_);
    }
    const QString which = day >= 0 ? QStringLiteral("за ") + shownText(dayRow(day).key) : QStringLiteral("за все дни");
    Label3->setText(QStringLiteral("По видам рыб ") + which);
    SpeciesTable->setAccessibleName(QStringLiteral("Итоги по видам рыб ") + which);
    if (sums.catches == 0) {
        controls::setLineText(SpeciesTotal, QStringLiteral("Итого: уловов нет."));
    } else {
        controls::setLineText(SpeciesTotal, QStringLiteral("Итого ") + which + QStringLiteral(": видов: ") +
                                                number(static_cast<std::int64_t>(species_->rowCount())) +
                                                QStringLiteral(", ") + sumText(sums) + QStringLiteral("."));
    }
    return true;
}

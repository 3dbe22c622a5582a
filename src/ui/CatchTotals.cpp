/*
 * Totals the catches by day and by species and shows them in two sortable tables, for the whole
 * log or the selection and over a period. Recount gets the totals, gives the day rows to days_,
 * keeps the species rows of all days in allSpecies_, and ends in ShowSpecies, which fills the
 * lower table from those or from a fresh count of one day. Each table is a TotalsSortModel over a
 * TotalsTableModel, so a row on screen must go through sourceRow before it addresses the totals.
 * When a count is cancelled, the buttons, the period and the current day are put back to match
 * what the tables still hold.
 */
#include "CatchTotals.h"

#include "log_document.h"
#include "application.h"
#include "catch_store.h"
#include "controls.h"
#include "csv_save_dialog.h"
#include "declared_controls.h"
#include "fonts.h"
#include "int_text.h"
#include "load_progress.h"
#include "log_follower.h"
#include "period_chooser.h"
#include "text.h"
#include "totals_csv.h"
#include "window_size.h"

#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QSignalBlocker>

#include <algorithm>
#include <numeric>

using kl::qt::shownText;
using kl::qt::toQ;
using kl::qt::number;

namespace {

// The order here is the column numbering that index, data, numbersOf and lessThan rely on; a
// column added or moved here has to be changed in each of them.
const QStringList kDayHeaders = {QStringLiteral("Дата"),          QStringLiteral("Уловов"),
                                 QStringLiteral("Общий вес, гр"), QStringLiteral("Средний вес, гр"),
                                 QStringLiteral("Самая тяжёлая"), QStringLiteral("Её вес, гр")};
// The heaviest weight is column 4 here but column 5 in the day table, where 4 names the species.
// Code shared by both tables has to ask which one it serves.
const QStringList kSpeciesHeaders = {QStringLiteral("Вид рыбы"), QStringLiteral("Уловов"),
                                     QStringLiteral("Общий вес, гр"), QStringLiteral("Средний вес, гр"),
                                     QStringLiteral("Самая тяжёлая, гр")};

// "уловов: 12, общий вес: 3400 гр, средний вес: 283 гр"
QString sumText(const kl::TotalsRow& row) {
    // The text goes on with the heaviest catch, as in "самая тяжёлая: 900 гр", and has no closing
    // stop: Recount still adds the species in brackets, ShowSpecies only the stop.
    return QStringLiteral("уловов: ") + number(static_cast<std::int64_t>(row.catches)) +
           QStringLiteral(", общий вес: ") + toQ(row.weight.text()) + QStringLiteral(" гр, средний вес: ") +
           number(row.average()) + QStringLiteral(" гр, самая тяжёлая: ") + number(row.heaviest) +
           QStringLiteral(" гр");
}

}  // namespace

// ---- The tables' models ---------------------------------------------------------------

TotalsTableModel::TotalsTableModel(Table table, QObject* parent)
    : QAbstractTableModel(parent), table_(table), rows_(std::make_shared<const kl::TotalsRows>()) {}

// The swap stands between the two reset calls so that the proxy and the view drop their indexes
// into the old rows. texts_ is not read here, only held, so that what it owns lives as long as the
// rows shown with it.
void TotalsTableModel::setRows(std::shared_ptr<const kl::TotalsRows> rows, std::shared_ptr<const void> texts) {
    beginResetModel();
    rows_ = std::move(rows);
    texts_ = std::move(texts);
    endResetModel();
}

// For rows made for this table alone. Rows the window keeps as well, such as allSpecies_, go in by
// pointer through the other overload, without a copy.
void TotalsTableModel::setRows(kl::TotalsRows rows, std::shared_ptr<const void> texts) {
    setRows(std::make_shared<const kl::TotalsRows>(std::move(rows)), std::move(texts));
}

// Takes a row of the totals, not a row on screen. The -1 that sourceRow gives for a row out of
// range ends in an empty string.
QString TotalsTableModel::rowText(int row) const {
    if (row < 0 || static_cast<std::size_t>(row) >= rows_->size()) return {};
    const kl::TotalsRow shown = (*rows_)[static_cast<std::size_t>(row)];
    QStringList cells;
    for (const std::string& field : table_ == Table::Days ? kl::dayTotalsFields(shown) : kl::speciesTotalsFields(shown)) {
        cells << toQ(field);
    }
    return cells.join(QChar('\t'));
}

// Bounds are checked against rows_ and a literal column count, not through columnCount, so the 6
// and 5 must stay equal to the lengths of the header lists. The table is flat: a valid parent has
// no children.
QModelIndex TotalsTableModel::index(int row, int column, const QModelIndex& parent) const {
    const int columns = table_ == Table::Days ? 6 : 5;
    if (parent.isValid() || row < 0 || static_cast<std::size_t>(row) >= rows_->size() || column < 0 ||
        column >= columns) {
        return {};
    }
    return createIndex(row, column);
}

int TotalsTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_->size());
}

int TotalsTableModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return static_cast<int>((table_ == Table::Days ? kDayHeaders : kSpeciesHeaders).size());
}

// Display and accessible text get the same answer, so a screen reader says the cut text and the
// formatted number that are painted.
QVariant TotalsTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || static_cast<std::size_t>(index.row()) >= rows_->size()) return {};
    const auto at = static_cast<std::size_t>(index.row());
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) {
        // Texts come from the log and may be of any length: shown cut, and
        // never copied whole for a paint.
        if (textColumn(index.column())) {
            return shownText(index.column() == 0 ? rows_->key(at) : rows_->heaviestSpecies(at));
        }
        // Only the sums are fetched, not the whole row with its texts, because this runs for each
        // cell painted.
        const kl::TotalsSum& sums = rows_->sums(at);
        switch (index.column()) {
            case 1: return number(static_cast<std::int64_t>(sums.catches));
            case 2: return toQ(sums.weight().text());
            case 3: return number(sums.average());
            case 4:
            case 5: return number(sums.heaviest);
            default: return {};
        }
    }
    if (role == Qt::TextAlignmentRole) {
        return QVariant::fromValue(Qt::AlignVCenter | (textColumn(index.column()) ? Qt::AlignLeft : Qt::AlignRight));
    }
    return {};
}

QVariant TotalsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The header asks for this role when a column is first sorted by a click. The date is a text
    // column too, but starts descending so that the newest day comes first.
    if (orientation == Qt::Horizontal && role == Qt::InitialSortOrderRole) {
        // The best days and species first: the most, the heaviest, the newest.
        const bool byName = textColumn(section) && !(table_ == Table::Days && section == 0);
        return QVariant::fromValue(static_cast<int>(byName ? Qt::AscendingOrder : Qt::DescendingOrder));
    }
    // The vertical header and the remaining roles are left to Qt's defaults.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    const QStringList& headers = table_ == Table::Days ? kDayHeaders : kSpeciesHeaders;
    return section >= 0 && section < headers.size() ? QVariant(headers[section]) : QVariant();
}

// The source model is a child of this proxy and lives as long as it does. totals_ keeps its exact
// type, so the methods below reach the rows without a cast.
TotalsSortModel::TotalsSortModel(TotalsTableModel::Table table, QObject* parent)
    : QSortFilterProxyModel(parent), totals_(new TotalsTableModel(table, this)) {
    setSourceModel(totals_);
}

std::optional<kl::TotalsRow> TotalsSortModel::rowAt(int row) const {
    const int at = sourceRow(row);
    if (at < 0) return std::nullopt;
    return givenRows()[static_cast<std::size_t>(at)];
}

// Turns a row on screen into a row of the totals: if sorting has put totals row 7 on top, row 0
// gives 7. Out of range gives -1, as does any row of an empty table.
int TotalsSortModel::sourceRow(int row) const {
    if (row < 0 || row >= rowCount()) return -1;
    return mapToSource(index(row, 0)).row();
}

// The way back from sourceRow: looks the key up in the totals and answers with its row on screen,
// or -1 when it is gone. It walks the rows one by one, which is affordable because Recount needs
// it once per count.
int TotalsSortModel::rowOf(const std::string& key) const {
    const kl::TotalsRows& rows = givenRows();
    for (std::size_t at = 0; at < rows.size(); ++at) {
        if (rows.key(at) == key) return mapFromSource(totals_->index(static_cast<int>(at), 0)).row();
    }
    return -1;
}

QString TotalsSortModel::rowText(int row) const { return totals_->rowText(sourceRow(row)); }

void TotalsSortModel::sort(int column, Qt::SortOrder order) {
    // The totals come newest day first and most caught species first,
    // equal ones in their own order: that order asked for is the rows' own,
    // shown as they are given rather than sorted again, which on a log of
    // millions of days would cost the opening far more than the count.
    const int ownColumn = totals_->table() == TotalsTableModel::Table::Days ? 0 : 1;
    // Set before the base class sorts, since lessThan reads it during that sort.
    descending_ = order == Qt::DescendingOrder;
    if (column == ownColumn && order == Qt::DescendingOrder) {
        // Column -1 takes the proxy's sorting off, so the rows appear in source order and lessThan
        // is not called at all.
        QSortFilterProxyModel::sort(-1, Qt::AscendingOrder);
        return;
    }
    // One plain integer per row is worked out beforehand, so that an average, say, is computed
    // once per row and not at each comparison.
    const bool numbered = numbersOf(column);
    QSortFilterProxyModel::sort(column, order);
    // Sorts that follow a change of the rows compare the rows themselves.
    if (numbered) numbers_ = {};
}

// True when numbers_ holds the column's value for every row of the totals, indexed by totals row.
// False leaves numbers_ out of use, and lessThan then compares the rows themselves.
bool TotalsSortModel::numbersOf(int column) {
    const kl::TotalsRows& rows = givenRows();
    const bool days = totals_->table() == TotalsTableModel::Table::Days;
    // Column 0 is text in both tables and column 4 is text in the day table only, so neither has
    // numbers to prepare.
    if (column < 1 || column > (days ? 5 : 4) || (days && column == 4)) return false;
    numbers_.resize(rows.size());
    for (std::size_t at = 0; at < rows.size(); ++at) {
        const kl::TotalsSum& sums = rows.sums(at);
        std::int64_t value = 0;
        switch (column) {
            case 1: value = static_cast<std::int64_t>(sums.catches); break;
            case 2: {
                // A sum past 64 bits, which no real log reaches, is compared whole.
                const bool fits = sums.weightHigh == (static_cast<std::int64_t>(sums.weightLow) < 0 ? -1 : 0);
                // A sum fits 64 bits when its high half only repeats the sign of the low one: high
                // 0 with low 3400 fits and gives 3400, high 1 with any low half does not.
                if (!fits) {
                    // One such row gives up the numbers for the whole column, because lessThan
                    // takes a filled numbers_ to cover all rows.
                    numbers_ = {};
                    return false;
                }
                value = static_cast<std::int64_t>(sums.weightLow);
                break;
            }
            case 3: value = sums.average(); break;
            // What remains after the check above is the heaviest weight: column 5 for days, 4 for
            // species.
            default: value = sums.heaviest; break;
        }
        numbers_[at] = value;
    }
    return true;
}

bool TotalsSortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    // The sort asks whether left goes before right, and in a descending
    // order whether right goes before left: first is the row asked about.
    const bool descending = descending_;
    const kl::TotalsRows& rows = givenRows();
    // Say totals rows 2 and 5 are equal. To learn whether 2 goes first, a descending sort asks
    // lessThan(5, 2); swapping back makes first 2 and second 5, so the tie answers true and 2
    // stays ahead, just as in an ascending sort.
    const auto first = static_cast<std::size_t>((descending ? right : left).row());
    const auto second = static_cast<std::size_t>((descending ? left : right).row());
    if (!numbers_.empty()) {
        const std::int64_t a = numbers_[first];
        const std::int64_t b = numbers_[second];
        if (a != b) return descending ? a > b : a < b;
        return first < second;
    }
    const int column = left.column();
    const bool days = totals_->table() == TotalsTableModel::Table::Days;
    if (days && column == 0) {
        // A date that does not read is no earlier or later than another: last either way.
        const std::optional<std::int32_t> a = rows.date(first);
        const std::optional<std::int32_t> b = rows.date(second);
        // The answer ignores the direction on purpose: the readable date goes first both ways.
        // When neither reads, both tests fall through to the totals' own order.
        if (a.has_value() != b.has_value()) return a.has_value();
        if (a && *a != *b) return descending ? *a > *b : *a < *b;
        return first < second;
    }
    // -1, 0, 1 as the first compares below, equal or above the second in the column.
    const auto three = [](const auto& x, const auto& y) { return x < y ? -1 : (y < x ? 1 : 0); };
    const kl::TotalsSum& a = rows.sums(first);
    const kl::TotalsSum& b = rows.sums(second);
    int c = 0;
    // Names are compared as they are shown, after the cut, so two long ones that differ only
    // beyond it count as equal and keep the totals' order.
    switch (column) {
        case 0: c = shownText(rows.key(first)).localeAwareCompare(shownText(rows.key(second))); break;
        case 1: c = three(a.catches, b.catches); break;
        case 2: c = three(a.weight(), b.weight()); break;
        case 3: c = three(a.average(), b.average()); break;
        case 4:
            c = days ? shownText(rows.heaviestSpecies(first)).localeAwareCompare(shownText(rows.heaviestSpecies(second)))
                     : three(a.heaviest, b.heaviest);
            break;
        case 5: c = three(a.heaviest, b.heaviest); break;
        default: break;
    }
    // Equal rows keep the totals' own order, whatever order they were shown in before.
    if (c == 0) return first < second;
    return descending ? c > 0 : c < 0;
}

// ---- The tables -----------------------------------------------------------------------

void TotalsTableView::copyChosenRows() {
    auto* totals = qobject_cast<TotalsSortModel*>(model());
    if (!totals || !selectionModel()) return;
    QModelIndexList chosen = selectionModel()->selectedRows();
    std::sort(chosen.begin(), chosen.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    if (chosen.isEmpty()) return;
    QString text;
    for (const QModelIndex& index : chosen) text += totals->rowText(index.row()) + QChar('\n');
    QApplication::clipboard()->setText(text);
}

void TotalsTableView::keyPressEvent(QKeyEvent* event) {
    // Taken before the base class sees it, since QTableView's own copy would put just the current
    // cell on the clipboard.
    if (event->matches(QKeySequence::Copy)) {
        copyChosenRows();
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

// ---- The window -----------------------------------------------------------------------

namespace {

using declared::at;
using declared::Kind;

// kControls holds this function and not its result: that table is set up before main, when there
// is no QApplication to make a QFont with.
QFont captionFont() { return fonts::arial(13); }

constexpr const char* kTableDescription =
    "Щелчок по заголовку столбца сортирует по нему; Ctrl+C копирует выбранные строки";
// The totals' own order, which the header shows as largest first.
constexpr declared::TableLook totalsLook(int sortColumn) {
    // The column given must be the one TotalsSortModel::sort treats as the rows' own, 0 for days
    // and 1 for species. With another, the opening would sort every row instead of showing them as
    // given.
    return {.manyRows = true, .stretchColumns = true, .sortColumn = sortColumn, .order = Qt::DescendingOrder};
}

// The window's controls, where each stands in its 760×600 client area, in
// the order they are made, which is the order Tab visits those it stops at.
const declared::Control kControls[] = {
    {.kind = Kind::Label, .role = "ScopeCaption", .place = at(16, 10, 200, 16), .text = "Какие уловы",
     .font = captionFont},
    {.kind = Kind::Choice, .role = "WholeLog", .place = at(16, 28, 120, 21), .text = "Весь журнал", .letter = u'ж',
     .description = "Все уловы загруженного журнала", .tab = 1, .group = 1},
    {.kind = Kind::Choice, .role = "SelectedCatches", .place = at(144, 28, 120, 21), .text = "Выборка",
     .letter = u'б', .tab = 2, .group = 1},
    {.kind = Kind::Period, .role = "Period", .place = at(272, 26, 472, 25), .tab = 3},
    {.kind = Kind::Label, .role = "DayCaption", .place = at(16, 58, 300, 16), .text = "По дням",
     .names = "DayTable", .font = captionFont},
    {.kind = Kind::Table, .role = "DayTable", .place = at(16, 76, 728, 200), .accessibleName = "Итоги по дням",
     .description = kTableDescription, .tab = 4, .table = totalsLook(0), .make = declared::made<TotalsTableView>},
    {.kind = Kind::Button, .role = "SaveDaysCsv", .place = at(564, 53, 180, 22), .text = "Сохранить дни в CSV…",
     .letter = u'х', .accessibleName = "Сохранить итоги по дням в CSV",
     .description = "Сохраняет таблицу по дням, как она показана, файлом для Excel и LibreOffice Calc", .tab = 5,
     .font = captionFont},
    {.kind = Kind::Line, .role = "DayTotal", .place = at(16, 280, 728, 32)},
    {.kind = Kind::Label, .role = "SpeciesCaption", .place = at(16, 318, 300, 16), .text = "По видам рыб",
     .names = "SpeciesTable", .font = captionFont},
    {.kind = Kind::Choice, .role = "AllDays", .place = at(320, 316, 120, 21), .text = "За все дни", .letter = u'н',
     .tab = 6, .group = 2},
    {.kind = Kind::Choice, .role = "ChosenDay", .place = at(448, 316, 200, 21), .text = "За выбранный день",
     .letter = u'д', .description = "Виды рыб дня, выбранного в таблице по дням", .tab = 7, .group = 2},
    {.kind = Kind::Table, .role = "SpeciesTable", .place = at(16, 340, 728, 200),
     .accessibleName = "Итоги по видам рыб", .description = kTableDescription, .tab = 8, .table = totalsLook(1),
     .make = declared::made<TotalsTableView>},
    {.kind = Kind::Line, .role = "SpeciesTotal", .place = at(16, 544, 452, 32)},
    {.kind = Kind::Button, .role = "SaveSpeciesCsv", .place = at(476, 562, 180, 25),
     .text = "Сохранить виды в CSV…", .letter = u'и', .accessibleName = "Сохранить итоги по видам рыб в CSV",
     .description = "Сохраняет таблицу по видам рыб, как она показана, файлом для Excel и LibreOffice Calc",
     .tab = 9, .font = captionFont, .letterIn = "виды"},
    {.kind = Kind::Button, .role = "CloseTotals", .place = at(663, 562, 81, 25), .text = "Выход", .letter = u'В',
     .tab = 10, .font = captionFont},
};

}  // namespace

TCatchTotals::TCatchTotals(QWidget* owner, const kl::CatchStore& catches, const std::vector<std::uint32_t>& selection)
    : QDialog(owner), catches_(catches), selection_(selection) {
    setObjectName(QStringLiteral("CatchTotals"));
    setWindowTitle(QStringLiteral("Итоги"));
    // Laid out in a 760×600 client area; the outer size adds the main window's frame.
    const QMargins frame = owner ? OuterSize::frameOf(owner->window()) : QMargins();
    // With a frame of 8 left, right and below and 31 above, the size becomes 776×639; without an
    // owner it is the bare 760×600.
    setFixedSize(760 + frame.left() + frame.right(), 600 + frame.top() + frame.bottom());
    setFont(fonts::windowFont());

    // Made before the controls, because build hands them to the tables, and a view has a selection
    // model to connect to only once it has a model.
    days_ = new TotalsSortModel(TotalsTableModel::Table::Days, this);
    species_ = new TotalsSortModel(TotalsTableModel::Table::Species, this);
    const declared::Built built =
        declared::build(this, kControls, {{"DayTable", days_}, {"SpeciesTable", species_}});
    // The strings are the roles in kControls; one renamed there must be renamed here as well.
    ScopeCaption = built.get<QLabel>("ScopeCaption");
    WholeLog = built.get<QRadioButton>("WholeLog");
    SelectedCatches = built.get<QRadioButton>("SelectedCatches");
    Period = built.get<PeriodChooser>("Period");
    DayCaption = built.get<QLabel>("DayCaption");
    DayTable = built.get<TotalsTableView>("DayTable");
    SaveDaysCsv = built.get<QPushButton>("SaveDaysCsv");
    DayTotal = built.get<QLabel>("DayTotal");
    SpeciesCaption = built.get<QLabel>("SpeciesCaption");
    AllDays = built.get<QRadioButton>("AllDays");
    ChosenDay = built.get<QRadioButton>("ChosenDay");
    SpeciesTable = built.get<TotalsTableView>("SpeciesTable");
    SpeciesTotal = built.get<QLabel>("SpeciesTotal");
    SaveSpeciesCsv = built.get<QPushButton>("SaveSpeciesCsv");
    CloseTotals = built.get<QPushButton>("CloseTotals");
    // The numbers are the .group values in kControls. The two choices need separate groups, as
    // radio buttons under one parent would otherwise all exclude one another.
    scope_ = built.group(1);
    speciesScope_ = built.group(2);

    // A click toggles two buttons, one off and one on. Acting only on the one switched on makes it
    // a single count.
    connect(WholeLog, &QRadioButton::toggled, this, [this](bool on) {
        if (on) Recount();
    });
    connect(SelectedCatches, &QRadioButton::toggled, this, [this](bool on) {
        if (on) Recount();
    });
    connect(AllDays, &QRadioButton::toggled, this, [this](bool on) {
        if (on) ShowSpecies();
    });
    connect(ChosenDay, &QRadioButton::toggled, this, [this](bool on) {
        if (!on || ShowSpecies()) return;
        // Cancelled: every day's species stay, and so does their choice.
        const QSignalBlocker quiet(AllDays);
        const QSignalBlocker still(ChosenDay);
        // The group still unchecks ChosenDay while signals are blocked. The table needs no refill,
        // since a cancelled ShowSpecies has changed nothing.
        AllDays->setChecked(true);
    });
    connect(DayTable->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex&, const QModelIndex& previous) {
                // Set while the code itself moves the current row, here and in Recount, so that
                // the move starts no count of its own.
                if (revertingDay_) return;
                ChosenDay->setEnabled(chosenDay() >= 0);
                // While all days' species are shown the lower table does not depend on the day, so
                // walking through the days counts nothing.
                if (!ChosenDay->isChecked() || ShowSpecies()) return;
                // Cancelled: back to the day whose species are shown.
                revertingDay_ = true;
                DayTable->selectionModel()->setCurrentIndex(
                    previous, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                revertingDay_ = false;
                ChosenDay->setEnabled(chosenDay() >= 0);
            });
    connect(Period, &PeriodChooser::periodChanged, this, &TCatchTotals::Recount);
    connect(SaveDaysCsv, &QPushButton::clicked, this, [this] { guarded([this] { SaveCsv(days_); }); });
    connect(SaveSpeciesCsv, &QPushButton::clicked, this, [this] { guarded([this] { SaveCsv(species_); }); });
    connect(CloseTotals, &QPushButton::clicked, this, &QDialog::close);
    // The first count runs before the window is shown. Cancelled here, it sets openingCancelled_,
    // and exec then returns without opening the window.
    Recount();
    WholeLog->setFocus();
}

TCatchTotals::TCatchTotals(QWidget* owner, const LogDocument& document)
    : TCatchTotals(owner, document.log().catches(), document.log().selection()) {
    // Modal as it is, the document still takes what the game appends while
    // this is open, and it is counted here at once.
    connect(&document, &LogDocument::catchesChanged, this, &TCatchTotals::Recount);
    setProperty(LogFollower::kFollowingWindow, true);
    // SaveCsv passes this to chooseCsvTarget with the message for a player who picks the open log
    // as the target.
    openLog_ = document.shownLog();
}

// The button alone does not decide: with an empty selection the whole log is counted even while it
// is checked.
bool TCatchTotals::selectionChosen() const { return SelectedCatches->isChecked() && !selection_.empty(); }

// A row of the totals, so sorting the table does not change it, but it holds only until the next
// setRows. -1 when no day is current.
int TCatchTotals::chosenDay() const {
    const QModelIndex current = DayTable->selectionModel()->currentIndex();
    return current.isValid() ? days_->sourceRow(current.row()) : -1;
}

int TCatchTotals::exec() { return openingCancelled_ ? QDialog::Rejected : QDialog::exec(); }

// Counts anew for the scope and period now chosen. Until the count has come through the tables are
// left untouched, so a cancel only has to put the choices back. The chosen day is carried over by
// its key, because its row may move: a newer day pushes row 4 down to row 5.
void TCatchTotals::Recount() {
    // A followed log may have been read again since: its selection is then gone.
    // An empty selection chosen gives way to the whole log, whose toggle counts again.
    if (!controls::offerSelection(SelectedCatches, WholeLog, selection_.empty())) return;
    const std::optional<kl::CatchPeriod> period = Period->period();
    if (!period) {
        // The tables stay as they were until the dates make a period.
        controls::setLineText(DayTotal, Period->problem());
        return;
    }
    const int before = chosenDay();
    // Copied into a string of its own, since setRows below replaces the rows it is read from.
    const std::string chosenKey = before >= 0 ? std::string(dayRow(before).key) : std::string();

    kl::TotalsOptions options;
    options.period = *period;
    std::optional<kl::CatchTotals> totals = counted(options);
    if (!totals) {
        if (!isVisible()) {
            openingCancelled_ = true;
            return;
        }
        // The tables stay as they were, and so do the scope and the period they are of.
        if (countedSelection_ != SelectedCatches->isChecked() && (!countedSelection_ || !selection_.empty())) {
            // Reached when the buttons differ from the scope the tables were counted for. If the
            // tables hold the whole log and the selection was just clicked, WholeLog is checked
            // again, silently, or its toggle would start another count. A selection that has since
            // become empty is not gone back to.
            const QSignalBlocker quiet(WholeLog);
            const QSignalBlocker still(SelectedCatches);
            (countedSelection_ ? SelectedCatches : WholeLog)->setChecked(true);
        }
        Period->putBack(countedPeriod_);
        return;
    }
    // The scope and period are noted only after a count that came through, so they describe what
    // the tables hold and are what a cancel returns to.
    countedSelection_ = selectionChosen();
    countedPeriod_ = Period->choice();
    all_ = totals->all;
    allSpecies_ = std::make_shared<const kl::TotalsRows>(std::move(totals->species));
    // Must come before the next line, which moves totals->texts away; after it, the species rows
    // would be kept with an empty pointer.
    allTexts_ = totals->texts;
    days_->setRows(std::move(totals->days), std::move(totals->texts));

    // -1 both when no day was chosen and when the new totals lack that day; the choice then falls
    // back to all days below.
    const int again = before >= 0 ? days_->rowOf(chosenKey) : -1;
    if (again >= 0) {
        revertingDay_ = true;  // the species are shown below
        DayTable->selectionModel()->setCurrentIndex(days_->index(again, 0),
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        revertingDay_ = false;
    }
    // Resetting the model clears the current row without currentRowChanged, so the button is
    // brought up to date here and not by the handler.
    ChosenDay->setEnabled(chosenDay() >= 0);
    if (ChosenDay->isChecked() && chosenDay() < 0) {
        const QSignalBlocker quiet(AllDays);
        const QSignalBlocker still(ChosenDay);
        AllDays->setChecked(true);
    }

    QString scope = countedSelection_ ? QStringLiteral("по выборке") : QStringLiteral("по всему журналу");
    if (!period->wholeLog()) scope += QChar(' ') + Period->description();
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
        const QSignalBlocker quiet(AllDays);
        const QSignalBlocker still(ChosenDay);
        AllDays->setChecked(true);
        // This call cannot be cancelled: with AllDays checked it shows the rows already held and
        // counts nothing.
        ShowSpecies();
    }
}

// Serves both the full count and the count of a single day. Nothing comes back when it was
// cancelled, and the caller then has to leave the tables alone or put the choices back.
std::optional<kl::CatchTotals> TCatchTotals::counted(const kl::TotalsOptions& options) {
    // Before the window is shown, the bar stands over the main window.
    LoadProgress progress(isVisible() ? static_cast<QWidget*>(this) : parentWidget());
    // Holds progress by reference, so the bar has to live until catchTotals returns; its answer
    // tells the count whether to go on.
    const kl::CountProgress step = [&progress](std::uint64_t done, std::uint64_t total) {
        return progress.step(done, total);
    };
    return selectionChosen() ? kl::catchTotals(catches_, selection_, options, step)
                             : kl::catchTotals(catches_, options, step);
}

// Returns false only when a day's count is cancelled, and does so before changing the table,
// caption or total, so callers need only put the choice back. For all days it returns true without
// counting.
bool TCatchTotals::ShowSpecies() {
    const int day = ChosenDay->isChecked() ? chosenDay() : -1;
    // A day's species are counted when the day is chosen: counting every
    // day's at once would cost the opening more than all the rest.
    std::optional<kl::CatchTotals> dayTotals;
    if (day >= 0) {
        dayTotals = counted({.day = std::string(dayRow(day).key), .tables = kl::TotalsTables::Species});
        if (!dayTotals) return false;
    }
    // Refers into dayTotals or all_. It stays good after the move below, which takes only the
    // species rows out of dayTotals.
    const kl::TotalsRow& sums = day >= 0 ? dayTotals->all : all_;
    if (day >= 0) {
        species_->setRows(std::move(dayTotals->species), dayTotals->texts);
    } else {
        // The rows kept by Recount are shared with the model, so coming back from a single day
        // needs no new count.
        species_->setRows(allSpecies_, allTexts_);
    }
    const QString which = day >= 0 ? QStringLiteral("за ") + shownText(dayRow(day).key) : QStringLiteral("за все дни");
    SpeciesCaption->setText(QStringLiteral("По видам рыб ") + which);
    // Replaces the name given in kControls, so that a screen reader also tells which days the rows
    // cover.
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

void TCatchTotals::SaveCsv(const TotalsSortModel* model) {
    // The table is told by the model's address, so the pointer passed must be days_ or species_
    // itself.
    const bool days = model == days_;
    const QString chosen = chooseCsvTarget(
        this, {days ? QStringLiteral("Итоги по дням.csv") : QStringLiteral("Итоги по видам рыб.csv"), lastSavedCsv_,
               openLog_, QStringLiteral("Итоги не сохранены: это открытый журнал."),
               QStringLiteral("Журнал заменился бы таблицей итогов, и всё, что игра запишет в него потом, "
                              "пропало бы. Выберите другой файл.")});
    // No target chosen: nothing is written, and the file of the last save stays remembered.
    if (chosen.isEmpty()) return;
    // Remembered before the write, so the next save starts from this file even if writing it
    // fails.
    lastSavedCsv_ = chosen;
    // The rows in the order the player sorted them to, as they are shown.
    std::vector<std::size_t> order;
    order.reserve(static_cast<std::size_t>(model->rowCount()));
    // The totals are not rearranged; the file's order goes along as a list of totals rows. An
    // order of 2, 0, 1 puts the third row first.
    for (int row = 0; row < model->rowCount(); ++row) order.push_back(static_cast<std::size_t>(model->sourceRow(row)));
    kl::saveTotalsCsv(kl::qt::toPath(chosen), days ? kl::TotalsTables::Days : kl::TotalsTables::Species,
                      model->givenRows(), order);
}

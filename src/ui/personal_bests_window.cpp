/*
 * Shows each caught species' heaviest catch and count, the heaviest catches of the species picked,
 * and the species still uncaught, with copying and CSV saving. Changes of scope, period or log
 * lead to Recount, which refills the bests model, the missing list and the summary, restores the
 * picked row and calls ShowHeaviest. The models hold row numbers into the document's catch store,
 * not the catches, so they must be refilled when it changes. Sorting is done by proxies, so a
 * view's row must be mapped to its source row before a model is asked about it.
 */
#include "personal_bests_window.h"

#include "application.h"
#include "bests_csv.h"
#include "controls.h"
#include "csv_save_dialog.h"
#include "declared_controls.h"
#include "fonts.h"
#include "int_text.h"
#include "log_document.h"
#include "log_follower.h"
#include "period_chooser.h"
#include "reference_lists.h"
#include "text.h"

#include <QKeyEvent>
#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include <algorithm>

using kl::qt::shownText;
using kl::qt::toQ;

namespace {

// The columns, as fishlog bests prints its fields; the heaviest catches of
// one species have no count.
// As the main window's saves refuse it.
const QString kOpenLogNotSaved = QStringLiteral("Рекорды не сохранены: это открытый журнал.");
const QString kOpenLogNotSavedWhy =
    QStringLiteral("Журнал заменился бы таблицей рекордов, и всё, что игра запишет в него потом, пропало бы. "
                   "Выберите другой файл.");

// The order is relied on elsewhere: by the column numbers below, by the log fields that data works
// out from the column, and by the count standing last, where a model without counts can drop it
// and shift nothing.
const QStringList kHeaders = {QStringLiteral("Вид"),         QStringLiteral("Вес, гр"), QStringLiteral("Наживка"),
                              QStringLiteral("База"),        QStringLiteral("Локация"), QStringLiteral("Дата"),
                              QStringLiteral("Время"),       QStringLiteral("Глубина"), QStringLiteral("Уловов")};
constexpr int kWeightColumn = 1;
constexpr int kDateColumn = 5;
constexpr int kDepthColumn = 7;
constexpr int kCountColumn = 8;

// ---- The window's controls, declared ------------------------------------------------

using declared::inGrid;
using declared::Kind;

// The declarations below name this function without calling it, so filling that static table makes
// no QFont before the application object exists.
QFont captionFont() { return fonts::arial(13); }

// Rows, no column sorted at first: the table's own order.
constexpr declared::TableLook kBestsLook = {};

// In the order Tab visits the controls that take the focus; each caption
// names the control its access letter reaches.
const declared::Control kControls[] = {
    {.kind = Kind::Label, .role = "ScopeCaption", .place = inGrid(0, 0), .text = "Какие уловы", .font = captionFont},
    {.kind = Kind::Choice, .role = "WholeLogScope", .place = inGrid(0, 1), .text = "Весь журнал", .letter = u'ж',
     .description = "Все уловы загруженного журнала", .tab = 1, .group = 1},
    {.kind = Kind::Choice, .role = "SelectionScope", .place = inGrid(0, 2), .text = "Выборка", .letter = u'б',
     .description = "Уловы из таблицы выборки", .tab = 2, .group = 1},
    {.kind = Kind::Period, .role = "Period", .place = inGrid(1, 0, 1, 4), .tab = 3},
    {.kind = Kind::Label, .role = "BestsCaption", .place = inGrid(2, 0, 1, 4), .text = "Рекорды по видам рыб",
     .letter = u'Р', .names = "BestsTable", .font = captionFont},
    {.kind = Kind::Table, .role = "BestsTable", .place = inGrid(3, 0, 1, 4), .accessibleName = "Рекорды по видам рыб",
     .description = "Самый тяжёлый улов и число уловов каждого пойманного вида. Щелчок по заголовку столбца "
                    "сортирует по нему; Ctrl+C копирует таблицу",
     .tab = 4, .table = kBestsLook},
    {.kind = Kind::Line, .role = "BestsSummary", .place = inGrid(4, 0, 1, 4)},
    {.kind = Kind::Label, .role = "HeaviestCaption", .place = inGrid(5, 0, 1, 3), .text = "Десять самых тяжёлых",
     .letter = u'т', .names = "HeaviestTable", .font = captionFont, .letterIn = "тяжёлых"},
    {.kind = Kind::Label, .role = "MissingCaption", .place = inGrid(5, 3), .text = "Ещё не пойманы", .letter = u'Е',
     .names = "MissingList", .font = captionFont},
    {.kind = Kind::Table, .role = "HeaviestTable", .place = inGrid(6, 0, 1, 3),
     .accessibleName = "Десять самых тяжёлых уловов вида",
     .description = "Десять самых тяжёлых уловов вида, выбранного в таблице рекордов; Ctrl+C копирует таблицу",
     .tab = 5, .table = kBestsLook},
    {.kind = Kind::List, .role = "MissingList", .place = inGrid(6, 3), .accessibleName = "Ещё не пойманы",
     .description = "Виды рыб из списка игры, которых нет среди уловов; Ctrl+C копирует список", .tab = 6},
    {.kind = Kind::DialogButton, .role = "SaveBestsCsv", .place = inGrid(7, 2, 1, 1, Qt::AlignRight),
     .text = "Сохранить в CSV…", .letter = u'х', .accessibleName = "Сохранить рекорды в CSV",
     .description = "Сохраняет таблицу рекордов по видам рыб, как она показана, файлом для Excel и LibreOffice Calc",
     .tab = 7},
    {.kind = Kind::DialogButton, .role = "CloseBests", .place = inGrid(7, 3, 1, 1, Qt::AlignRight), .text = "Выход",
     .letter = u'В', .tab = 8},
};

// A number as the sort role gives it; a text that is no number stays text.
QVariant sortKey(int column, const std::string& text) {
    // As text, 02.01.2024 would sort before 31.12.2023, though it is the later day. The count of
    // days since 1970 puts them in calendar order.
    if (column == kDateColumn) {
        if (const auto day = kl::readLogDate(text)) {
            return QVariant::fromValue<qlonglong>(std::chrono::sys_days(*day).time_since_epoch().count());
        }
    } else if (column == kDepthColumn || column == kWeightColumn || column == kCountColumn) {
        // As text, a depth of 90 would sort after 120; as numbers it comes first. Text that does
        // not parse falls through to the text key below.
        if (const auto number = kl::parseInt32(text)) return QVariant::fromValue<qlonglong>(*number);
    }
    return toQ(text);
}

}  // namespace

// ---- The tables' model ----------------------------------------------------------------

BestsTableModel::BestsTableModel(bool withCount, QObject* parent) : QAbstractTableModel(parent), withCount_(withCount) {}

// Keeps the store's address only, so the store has to outlive these rows. The reset also clears
// the view's current row without a currentRowChanged, which is why Recount picks a row again
// afterwards.
void BestsTableModel::setRows(const kl::CatchStore& store, std::vector<kl::StoredBest> rows) {
    beginResetModel();
    store_ = &store;
    rows_ = std::move(rows);
    endResetModel();
}

kl::BestLine BestsTableModel::line(int at) const {
    // A log read again may hold fewer rows than the one these numbers came from. Such a row gives
    // an empty line instead of a read past the store's end.
    if (row(at).row >= store_->rowCount()) return {};
    kl::BestLine best = kl::bestLineOfRow(*store_, row(at).row);
    if (withCount_) best.count = row(at).count;
    return best;
}

// Gives a view, not a copy; currentSpecies copies the name, because chosen_ has to outlast a
// rereading of the log.
std::string_view BestsTableModel::species(int at) const {
    return row(at).row < store_->rowCount() ? kl::speciesOfRow(*store_, row(at).row) : std::string_view();
}

QStringList BestsTableModel::fields(int at) const { return kl::qt::toQ(kl::bestFields(line(at))); }

int BestsTableModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and the cells of a flat table have no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int BestsTableModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return withCount_ ? static_cast<int>(kHeaders.size()) : static_cast<int>(kHeaders.size()) - 1;
}

QVariant BestsTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const kl::StoredBest& stored = row(index.row());
    // The store the rows were counted in is counted again as soon as it changes.
    if (stored.row >= store_->rowCount()) return {};
    const int column = index.column();
    // Called only by the roles that need it: a view asks for many roles per cell, and those not
    // answered here build no string.
    const auto text = [&]() -> std::string {
        switch (column) {
            case 0: return std::string(kl::speciesOfRow(*store_, stored.row));
            case kWeightColumn: return kl::intToText(store_->weight(stored.row));
            case kCountColumn: return kl::intToText(static_cast<std::int64_t>(stored.count));
            default:
                // The remaining columns follow the log's fields in enum order: column 2 is Bait
                // itself, and column 5, the date, is three fields further on. Moving a header or a
                // field in that stretch would put values under the wrong header.
                return std::string(store_->field(
                    stored.row, static_cast<kl::Field>(static_cast<int>(kl::Field::Bait) + column - 2)));
        }
    };
    switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole: return shownText(text());
        case Qt::ToolTipRole: return column == 0 || column == kWeightColumn || column == kCountColumn
                                         ? QVariant()
                                         : QVariant(shownText(text()));
        case Qt::TextAlignmentRole:
            return column == kWeightColumn || column == kCountColumn
                       ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                       : QVariant();
        case kSortRole:
            if (column == kWeightColumn) return QVariant::fromValue<qlonglong>(store_->weight(stored.row));
            if (column == kCountColumn) return QVariant::fromValue<qlonglong>(static_cast<qlonglong>(stored.count));
            return sortKey(column, text());
        default: return {};
    }
}

QVariant BestsTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount()) return {};
    return kHeaders[section];
}

// One column can mix numbers with texts that would not parse. Ranking the kinds first and
// comparing only within a kind keeps the order consistent, as sorting requires. In descending
// order the proxy turns the comparison round, so the texts lead.
bool BestsSortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const QVariant a = left.data(BestsTableModel::kSortRole);
    const QVariant b = right.data(BestsTableModel::kSortRole);
    const bool aText = a.typeId() == QMetaType::QString;
    const bool bText = b.typeId() == QMetaType::QString;
    // With 7 on the left and a text on the right bText is true, so 7 goes first; with the sides
    // swapped it is false, and 7 still goes first.
    if (aText != bText) return bText;  // numbers first
    if (aText) return a.toString() < b.toString();
    return a.toLongLong() < b.toLongLong();
}

// ---- The window ---------------------------------------------------------------------------

PersonalBestsWindow::PersonalBestsWindow(QWidget* owner, const LogDocument& document)
    : QDialog(owner), document_(document) {
    setObjectName(QStringLiteral("PersonalBests"));
    setWindowTitle(QStringLiteral("Личные рекорды"));
    setFont(fonts::windowFont());
    resize(900, 640);

    // Made before the controls, because declared::build takes the proxies for the two tables. The
    // flag gives the bests table its count column and leaves it out of the other.
    bests_ = new BestsTableModel(true, this);
    heaviest_ = new BestsTableModel(false, this);
    bestsSorted_ = new BestsSortModel(this);
    heaviestSorted_ = new BestsSortModel(this);
    bestsSorted_->setSourceModel(bests_);
    heaviestSorted_->setSourceModel(heaviest_);
    // In their own order until a header is clicked: the species in list
    // order, a species' catches heaviest first, ties in log order.
    const declared::Built built =
        declared::build(this, kControls, {{"BestsTable", bestsSorted_}, {"HeaviestTable", heaviestSorted_}});
    // The tables take the height, the bests table most; the list of species still to catch a quarter of the width.
    auto* grid = static_cast<QGridLayout*>(layout());
    // Rows 3 and 6 are where kControls places the two tables, so moving a table there means
    // changing these numbers too. Spare height is shared 3 to 2.
    grid->setRowStretch(3, 3);
    grid->setRowStretch(6, 2);
    for (int column = 0; column < 4; ++column) grid->setColumnStretch(column, 1);

    ScopeCaption = built.get<QLabel>("ScopeCaption");
    WholeLogScope = built.get<QRadioButton>("WholeLogScope");
    SelectionScope = built.get<QRadioButton>("SelectionScope");
    Period = built.get<PeriodChooser>("Period");
    BestsCaption = built.get<QLabel>("BestsCaption");
    BestsTable = built.get<QTableView>("BestsTable");
    BestsSummary = built.get<QLabel>("BestsSummary");
    HeaviestCaption = built.get<QLabel>("HeaviestCaption");
    HeaviestTable = built.get<QTableView>("HeaviestTable");
    MissingCaption = built.get<QLabel>("MissingCaption");
    MissingList = built.get<QListWidget>("MissingList");
    SaveBestsCsv = built.get<QPushButton>("SaveBestsCsv");
    CloseBests = built.get<QPushButton>("CloseBests");

    // Ctrl+C copies the whole table: the views' own copy takes one cell.
    for (QWidget* copied : std::initializer_list<QWidget*>{BestsTable, HeaviestTable, MissingList}) {
        copied->installEventFilter(this);
    }

    // Switching the scope toggles both buttons, one off and one on. Acting only on the one that
    // goes on makes one count of each switch.
    connect(WholeLogScope, &QRadioButton::toggled, this, [this](bool on) {
        if (on) Recount();
    });
    connect(SelectionScope, &QRadioButton::toggled, this, [this](bool on) {
        if (on) Recount();
    });
    connect(Period, &PeriodChooser::periodChanged, this, &PersonalBestsWindow::Recount);
    // A view gets its selection model together with its model, so this has to come after
    // declared::build. Giving the table another model later would leave this connection on the old
    // selection model.
    connect(BestsTable->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &PersonalBestsWindow::ShowHeaviest);
    connect(SaveBestsCsv, &QPushButton::clicked, this, guardedSlot(this, &PersonalBestsWindow::SaveCsvClick));
    connect(CloseBests, &QPushButton::clicked, this, &QDialog::close);

    // While it is open the log may grow or be read again: counted here at once.
    connect(&document, &LogDocument::reset, this, &PersonalBestsWindow::Recount);
    connect(&document, &LogDocument::rowsAppended, this, &PersonalBestsWindow::Recount);
    connect(&document, &LogDocument::selectionChanged, this, [this] {
        // A new selection matters while it is the one counted, and also when it becomes empty or
        // stops being so, since the button's availability must then change. The second test finds
        // that case: enabled with an empty selection, or disabled with a filled one, means the
        // button is out of step.
        if (SelectionScope->isChecked() || SelectionScope->isEnabled() == document_.log().selection().empty()) {
            Recount();
        }
    });
    // LogFollower skips its looks while a modal window is open, unless the window carries this
    // property. Without it the log would not be followed here until the window closed.
    setProperty(LogFollower::kFollowingWindow, true);

    // The controls were set up before they were connected, so no signal has filled the tables yet.
    Recount();
    WholeLogScope->setFocus();
}

bool PersonalBestsWindow::eventFilter(QObject* watched, QEvent* event) {
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
    if (!key || !static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) return QDialog::eventFilter(watched, event);
    // The override is taken, so that the key comes to the control as a key.
    event->accept();
    // One press can arrive as an override and then as a key press; copying on the second alone
    // fills the clipboard once.
    if (event->type() == QEvent::KeyPress) {
        if (watched == MissingList) {
            copyMissing();
        } else {
            // The cast holds because the filter is installed on the two tables and the list, and
            // the list is handled above. Another kind of widget given this filter needs a branch
            // of its own.
            copyTable(static_cast<QTableView*>(watched));
        }
    }
    return true;
}

std::optional<std::string> PersonalBestsWindow::currentSpecies() const {
    const QModelIndex current = BestsTable->selectionModel()->currentIndex();
    if (!current.isValid()) return std::nullopt;
    // The current index belongs to the sorted view. Sorted by weight, its row 0 may be row 37 of
    // the model, and the model knows only its own numbering.
    return std::string(bests_->species(bestsSorted_->mapToSource(current).row()));
}

// Points at the document's own selection instead of copying it, so the result is for use at once,
// not for keeping across a change of the log. A null pointer means the whole log, which is also
// the answer for an empty selection with its button still on.
kl::BestsScope PersonalBestsWindow::scope(const kl::CatchPeriod& period) const {
    const bool selection = SelectionScope->isChecked() && !document_.log().selection().empty();
    return {selection ? &document_.log().selection() : nullptr, period};
}

void PersonalBestsWindow::Recount() {
    const std::vector<std::uint32_t>& selection = document_.log().selection();
    // An empty selection chosen gives way to the whole log, whose toggle counts again.
    if (!controls::offerSelection(SelectionScope, WholeLogScope, selection.empty())) return;
    const std::optional<kl::CatchPeriod> period = Period->period();
    if (!period) {
        // The tables stay as they were until the dates make a period.
        controls::setLineText(BestsSummary, Period->problem());
        return;
    }
    // As it was chosen: the rows shown may be of a store read again since.
    const std::optional<std::string> chosen = chosen_;
    kl::PersonalBests counted = kl::personalBests(document_.log().catches(), scope(*period));
    // Kept for ShowHeaviest: while the dates being typed make no period, picking another species
    // still lists its catches over the days last counted.
    counted_ = period;

    // This number and the sum below are taken before the species are moved into the model, after
    // which the vector can no longer be counted on.
    const std::size_t caught = counted.species.size();
    std::uint64_t catches = 0;
    for (const kl::StoredBest& best : counted.species) catches += best.count;
    bests_->setRows(document_.log().catches(), std::move(counted.species));

    MissingList->clear();
    for (const int at : counted.missing) MissingList->addItem(toQ(kl::speciesList()[static_cast<std::size_t>(at)]));
    // Setting the text replaces the whole caption, so the access letter's mark has to be written
    // again, or the letter would stop reaching the list.
    MissingCaption->setText(QStringLiteral("&Ещё не пойманы: ") + QString::number(counted.missing.size()));

    // "Выборка за этот месяц: видов: 12 из 125, уловов: 340."
    QString words = scope(*period).rows ? QStringLiteral("Выборка") : QStringLiteral("Весь журнал");
    if (!period->wholeLog()) words += QChar(' ') + Period->description();
    if (caught == 0) {
        controls::setLineText(BestsSummary, words + QStringLiteral(": уловов нет."));
    } else {
        controls::setLineText(BestsSummary, words + QStringLiteral(": видов: ") + QString::number(caught) +
                                                QStringLiteral(" из ") + QString::number(kl::kSpeciesCount) +
                                                QStringLiteral(", уловов: ") +
                                                toQ(kl::intToText(static_cast<std::int64_t>(catches))) +
                                                QStringLiteral("."));
    }

    // The same species stays chosen when it is still caught, else the first row.
    // A species has one row: the search ends there, among the first rows
    // for a listed one, which come in list order before any other.
    int again = 0;
    // With 40 rows and a list of 125 species the bound is 40. With 3000 rows it is 125 for a
    // listed name and 3000 for any other.
    const int searched = chosen && kl::speciesIndex(*chosen) >= 0
                             ? std::min(bests_->rowCount(), static_cast<int>(kl::kSpeciesCount))
                             : bests_->rowCount();
    for (int row = 0; chosen && row < searched; ++row) {
        if (bests_->species(row) == *chosen) {
            // Turned into a row of the sorted view, as the table may be sorted by any column. The
            // starting value 0 is likewise the top row as shown, not the model's first.
            again = bestsSorted_->mapFromSource(bests_->index(row, 0)).row();
            break;
        }
    }
    if (bestsSorted_->rowCount() > 0) {
        BestsTable->selectionModel()->setCurrentIndex(bestsSorted_->index(again, 0),
                                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // Called outright because an empty table has no row to make current and so sends no signal;
    // the lower table would then keep the catches of the count before.
    ShowHeaviest();
}

void PersonalBestsWindow::ShowHeaviest() {
    // Remembers the pick by name, since row numbers do not survive a recount. With no current row
    // it becomes empty, which clears the lower table and takes the name out of its caption.
    chosen_ = currentSpecies();
    const std::optional<std::string>& species = chosen_;
    std::vector<kl::StoredBest> rows;
    const kl::CatchStore& store = document_.log().catches();
    if (species && counted_) {
        for (const std::size_t row : kl::heaviestCatches(store, *species, scope(*counted_))) {
            // The zero is a count that is not shown: this model was made without the count column,
            // and line leaves the number out as well.
            rows.push_back({static_cast<std::uint32_t>(row), 0});
        }
    }
    heaviest_->setRows(store, std::move(rows));
    const QString caption = species ? QStringLiteral("Десять самых &тяжёлых: ") + shownText(*species)
                                    : QStringLiteral("Десять самых &тяжёлых");
    HeaviestCaption->setText(caption);
    // A separate text from the caption, without the access letter's mark, so a change of wording
    // has to be made in both.
    HeaviestTable->setAccessibleName(species ? QStringLiteral("Десять самых тяжёлых уловов вида ") + shownText(*species)
                                             : QStringLiteral("Десять самых тяжёлых уловов вида"));
}

// Expects a view on a sorting proxy over a BestsTableModel, as both tables here are. Rows go out
// in the order shown, each mapped back to the model for its fields; an empty table gives the
// header line alone.
QString PersonalBestsWindow::tableText(const QTableView* table) const {
    const QAbstractItemModel* shown = table->model();
    const auto* sorted = qobject_cast<const QSortFilterProxyModel*>(shown);
    const auto* model = qobject_cast<const BestsTableModel*>(sorted->sourceModel());
    QStringList header;
    for (int column = 0; column < shown->columnCount(); ++column) {
        header << shown->headerData(column, Qt::Horizontal).toString();
    }
    QString text = header.join(QChar('\t')) + QChar('\n');
    for (int row = 0; row < shown->rowCount(); ++row) {
        text += model->fields(sorted->mapToSource(shown->index(row, 0)).row()).join(QChar('\t')) + QChar('\n');
    }
    return text;
}

void PersonalBestsWindow::copyTable(QTableView* table) { QApplication::clipboard()->setText(tableText(table)); }

void PersonalBestsWindow::copyMissing() {
    // Starts with a header line, as the tables' copies do, so an empty list still copies as a
    // heading.
    QString text = QStringLiteral("Вид\n");
    for (int row = 0; row < MissingList->count(); ++row) text += MissingList->item(row)->text() + QChar('\n');
    QApplication::clipboard()->setText(text);
}

void PersonalBestsWindow::SaveCsvClick() {
    const QString chosen = chooseCsvTarget(this, {QStringLiteral("Личные рекорды.csv"), lastSavedCsv_,
                                                  document_.shownLog(), kOpenLogNotSaved, kOpenLogNotSavedWhy});
    // An empty answer means there is no file to write, and the path remembered from an earlier
    // save stays as it was.
    if (chosen.isEmpty()) return;
    // Noted before the save, so the next dialog is given this path even if writing the file fails.
    lastSavedCsv_ = chosen;
    // The rows in the order the player sorted them to, as Ctrl+C copies them.
    kl::saveBestsCsv(kl::qt::toPath(chosen), static_cast<std::size_t>(bestsSorted_->rowCount()),
                     [this](std::size_t row) {
                         // The number asked for is a place in the sorted view and is mapped to the
                         // model's row here. The rows are read from the live models during the
                         // save, so they must not be refilled before it ends.
                         return bests_->line(
                             bestsSorted_->mapToSource(bestsSorted_->index(static_cast<int>(row), 0)).row());
                     });
}

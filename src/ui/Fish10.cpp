#include "Fish10.h"

#include "About.h"
#include "CatchCharts.h"
#include "CatchTotals.h"
#include "FindFishlogFile.h"
#include "FishNoteForm.h"
#include "Graphic.h"
#include "Help_fish.h"
#include "app_state.h"
#include "busy_cursor.h"
#include "application.h"
#include "catch_log.h"
#include "controls.h"
#include "dialogs.h"
#include "errors.h"
#include "file_drop.h"
#include "file_io.h"
#include "fonts.h"
#include "growing_layout.h"
#include "int_text.h"
#include "load_progress.h"
#include "log_follower.h"
#include "personal_bests_window.h"
#include "records_sheet.h"
#include "records_workbook.h"
#include "remembered.h"
#include "reference_lists.h"
#include "secondary_window.h"
#include "selection.h"
#include "catch_tally.h"
#include "text.h"
#include "window_animation.h"
#include "window_size.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QScrollArea>
#include <QTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QInputMethodEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>

#include <algorithm>
#include <utility>
#include <optional>


using kl::Field;
using kl::qt::toQ;
using kl::qt::toUtf8;

namespace {

const QString kOpenFilter = QStringLiteral("Text files (Fishlog.txt);;All files (*)");
const QString kSaveFilter = QStringLiteral("Text files (*.txt);;All files (*)");
const QString kSaveFailedNotice = toQ(kl::kRecordsNotSavedMessage);
const QString kOpenLogNotSaved = QStringLiteral("Выборка не сохранена: это открытый журнал.");
const QString kOpenLogNotSavedWhy =
    QStringLiteral("Журнал заменился бы выборкой, и всё, что игра запишет в него потом, пропало бы. "
                   "Выберите другой файл.");

// The first size of the window, and also the size handed to OuterSize::keep, so both uses change
// together.
constexpr QSize kOuterSize(1033, 730);

QFont labelFont(int pixels = 12, bool underline = false, bool italic = false) {
    QFont font = fonts::arial(pixels);
    font.setUnderline(underline);
    font.setItalic(italic);
    return font;
}

// Labels size themselves to their text.
void setLabelText(QLabel* label, const QString& text) {
    controls::setLineText(label, text);
    label->adjustSize();
}

QLabel* makeLabel(QWidget* parent, const char* name, int left, int top, const QString& text, const QFont& font,
                  bool centred = false) {
    QLabel* label = controls::label(parent, name, text, font, QPoint(left, top));
    if (centred) label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    return label;
}

// A button made with enabled false stays grey until enableActionButtons() runs at the end of an
// open attempt.
QPushButton* makeButton(QWidget* parent, const char* name, QRect geometry, const QString& caption, bool enabled) {
    QPushButton* button = controls::button(parent, name, caption, labelFont(), geometry);
    button->setEnabled(enabled);
    return button;
}

// The edit holds "0" before anyone can connect to it, so creating it runs none of the change
// handlers. The limit counts characters, not the value.
QLineEdit* makeEdit(QWidget* parent, const char* name, QRect geometry, int limit) {
    QLineEdit* edit = controls::lineEdit(parent, name, QStringLiteral("0"), geometry);
    edit->setMaxLength(limit);
    return edit;
}

// Keys that type no character reach the edit unfiltered.
bool typesNoCharacter(int key) {
    switch (key) {
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Insert:
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Shift:
        case Qt::Key_Control:
        case Qt::Key_Alt:
        case Qt::Key_Meta:
        case Qt::Key_AltGr:
        case Qt::Key_CapsLock:
        case Qt::Key_NumLock:
            return true;
        default:
            return key >= Qt::Key_F1 && key <= Qt::Key_F35;
    }
}

bool onlyDigits(const QString& text) { return kl::onlyDigits(toUtf8(text)); }

// A key that would put anything but a digit into a criteria edit. With Alt,
// Ctrl or the system key held a key is a command, never a digit typed.
bool refusesKey(const QKeyEvent& key) {
    if (typesNoCharacter(key.key())) return false;
    const bool command = key.modifiers() & (Qt::ControlModifier | Qt::MetaModifier | Qt::AltModifier);
    if (command) return true;
    const QString text = key.text();
    if (text.isEmpty()) {
        return key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter || key.key() == Qt::Key_Escape;
    }
    return !onlyDigits(text) || text.size() != 1;
}

// The place of one field's column in both tables. The two tables share left and width, so a column
// of the selection stands exactly under its loaded counterpart.
struct ColumnPlace {
    Field field;
    const char* loadName;
    const char* selectName;
    int left;
    int width;
    const char* caption;  // what a screen reader calls the column
};

// The order of the rows here only sets the order in which the columns are created. buildControls
// stores each column under its Field value, so Date may stand before Time and Depth although it is
// the rightmost. Each field needs exactly one row, or its slot in the column arrays is not filled.
constexpr std::array<ColumnPlace, kl::kFieldCount> kColumns = {{
    {Field::FishName, "LB_Load_FishName", "LB_Select_FishName", 8, 161, "Название рыбы"},
    {Field::Weight, "LB_Load_Weight", "LB_Select_Weight", 184, 97, "Вес рыбы"},
    {Field::Bait, "LB_Load_Bait", "LB_Select_Bait", 304, 121, "Наживка"},
    {Field::Base, "LB_Load_Base", "LB_Select_Base", 448, 137, "База"},
    {Field::Location, "LB_Load_Location", "LB_Select_Location", 600, 185, "Локация"},
    {Field::Date, "LB_Load_Date", "LB_Select_Date", 944, 73, "Индекс"},
    {Field::Time, "LB_Load_Time", "LB_Select_Time", 800, 57, "Время вылова"},
    {Field::Depth, "LB_Load_Depth", "LB_Select_Depth", 880, 49, "Глубина"},
}};

// The eight columns of a table read as one table: whatever moves one
// column's rows (the wheel, its scroll bar, a key, a click) moves all eight
// to the same top row, so that a name never stands beside another catch's
// weight. Setting a column to the top row it already has raises nothing, so
// the columns do not echo each other.
void scrollTogether(const std::array<ColumnView*, kl::kFieldCount>& lists) {
    for (ColumnView* list : lists) {
        QObject::connect(list->verticalScrollBar(), &QScrollBar::valueChanged, list, [lists](int top) {
            for (ColumnView* other : lists) other->setTopRow(top);
        });
    }
}

}  // namespace

// The base class goes first, so the row is already current when the signal is sent. A release on
// the blank space below the last item finds no item and sends nothing, even though an earlier row
// is still current.
void ClickList::mouseReleaseEvent(QMouseEvent* event) {
    QListWidget::mouseReleaseEvent(event);
    if (currentRow() >= 0 && itemAt(event->position().toPoint())) emit userClicked();
}

// The arrow keys only move through the list, as in any list: a window
// opened at each press would stand in the way of the next. Enter opens the
// row the keys came to.
void ClickList::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && currentRow() >= 0) {
        event->accept();
        emit userClicked();
        return;
    }
    QListWidget::keyPressEvent(event);
}

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Klevora Statistics 3.0"));
    setFont(fonts::windowFont());
    QPalette colours = palette();
    colours.setColor(QPalette::Window, colours.color(QPalette::Button));
    setPalette(colours);

    // Notes and workbooks stay where the program was started, wherever the
    // open dialog later moves the working folder.
    appState().startFolder = appState().workingFolder;

    buildMenu();
    controls::nameMenus(menuBar());
    auto* client = new QWidget(this);
    client->setObjectName(QStringLiteral("client"));
    buildControls(client);
    growWithTheWindow(client);
    setCentralWidget(OuterSize::scrollingPage(client));
    wireFollowing();
    resize(kOuterSize);
    move(-1, -1);
    // Before the outer size is kept: that takes the place given as the
    // frame's, which is how the place was saved.
    remembered::restoreWindowPlace(*this);
    OuterSize::keep(this, kOuterSize);
    new FileDrop(this, [this](const QString& file) { OpenFile(file); });
    animateWindowOpening(this);
}

TForm1::~TForm1() = default;

void TForm1::buildMenu() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    bar->setAccessibleName(QStringLiteral("Главное меню"));
    QMenu* file = bar->addMenu(QStringLiteral("&Файл"));
    file->setObjectName(QStringLiteral("N1"));
    QMenu* help = bar->addMenu(QStringLiteral("&Помощь"));
    help->setObjectName(QStringLiteral("N5"));
    QMenu* find = bar->addMenu(QStringLiteral("&Найти"));
    find->setObjectName(QStringLiteral("N2"));
    QMenu* charts = bar->addMenu(QStringLiteral("&Графики"));
    charts->setObjectName(QStringLiteral("N3"));
    QMenu* statistics = bar->addMenu(QStringLiteral("&Статистика"));
    statistics->setObjectName(QStringLiteral("N4"));

    // The keys every desktop program has for its commands, shown in the menu.
    auto item = [this](QMenu* menu, const char* name, const QString& caption, void (TForm1::*handler)(),
                       const QKeySequence& key = {}) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(key);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    };
    item(file, "Open", QStringLiteral("&Открыть"), &TForm1::OpenClick, QKeySequence(Qt::CTRL | Qt::Key_O));
    item(file, "Follow", QStringLiteral("Следить за &журналом"), &TForm1::FollowClick);
    followItem_ = file->actions().constLast();
    followItem_->setCheckable(true);
    followItem_->setEnabled(false);
    connect(followItem_, &QAction::toggled, this, [this] { showTitle(); });
    recentMenu_ = file->addMenu(QStringLiteral("&Недавние журналы"));
    recentMenu_->setObjectName(QStringLiteral("RecentLogs"));
    fillRecentMenu();
    item(file, "Save", QStringLiteral("&Сохранить как"), &TForm1::SaveClick, QKeySequence(Qt::CTRL | Qt::Key_S));
    item(file, "SaveCsv", QStringLiteral("Сохранить вы&борку в CSV…"), &TForm1::SaveCsvClick);
    item(file, "Exit", QStringLiteral("&Выход"), &TForm1::ExitClick, QKeySequence(Qt::CTRL | Qt::Key_Q));
    item(help, "Story", QStringLiteral("&Описание"), &TForm1::StoryClick, QKeySequence(Qt::Key_F1));
    item(help, "About", QStringLiteral("О &программе"), &TForm1::AboutClick);
    item(find, "FindFishlogFile", QStringLiteral("&Найти файл"), &TForm1::FindFishlogFileClick);
    item(charts, "CatchCharts", QStringLiteral("&Графики улова"), &TForm1::CatchChartsClick);
    item(statistics, "CatchTotals", QStringLiteral("&Итоги по дням и видам"), &TForm1::CatchTotalsClick);
    item(statistics, "PersonalBests", QStringLiteral("&Личные рекорды"), &TForm1::PersonalBestsClick);

    // F10 reaches the menu bar as it does in the desktops' own programs.
    auto* menuKey = new QAction(this);
    menuKey->setObjectName(QStringLiteral("MenuKey"));
    menuKey->setShortcut(Qt::Key_F10);
    menuKey->setShortcutContext(Qt::WindowShortcut);
    addAction(menuKey);
    connect(menuKey, &QAction::triggered, this, [bar, file] {
        bar->setFocus(Qt::MenuBarFocusReason);
        bar->setActiveAction(file->menuAction());
    });
}

// Rebuilds the submenu from the remembered list, so it has to be called after each change to that
// list, as rememberOpened() and OpenRecentLog() do.
void TForm1::fillRecentMenu() {
    recentMenu_->clear();
    const QStringList logs = remembered::recentLogs();
    for (int i = 0; i < logs.size(); ++i) {
        const QString& log = logs[i];
        QString shown = QDir::toNativeSeparators(log);
        // A single "&" in a menu text marks the shortcut letter and is not drawn. A folder named
        // "A&B" is therefore written as "A&&B" and shows as "A&B".
        shown.replace(u'&', QStringLiteral("&&"));
        // The number is filled in before the path, so a path that itself contains "%1" or "%2" is
        // not taken for a place marker. The first entry begins with "&1", which makes 1 its
        // shortcut key.
        QAction* entry = recentMenu_->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(shown));
        entry->setObjectName(QStringLiteral("RecentLog%1").arg(i + 1));
        entry->setData(log);
        // Captures the path itself, not the menu text, whose ampersands are doubled and whose
        // separators are changed. The copy is needed because the list is local to this method.
        connect(entry, &QAction::triggered, this, [this, log] { guarded([this, log] { OpenRecentLog(log); }); });
    }
    // With no remembered logs the submenu is greyed instead of opening empty.
    recentMenu_->setEnabled(!logs.isEmpty());
}

void TForm1::showTitle() {
    QString title = QStringLiteral("Klevora Statistics 3.0");
    // The name the records workbook is given, by the same rule.
    const LogFollower& follower = document_.follower();
    const QString player = follower.hasLog() ? toQ(kl::playerNameFromFolder(
                                                   kl::qt::toPath(QFileInfo(follower.file()).absolutePath())))
                                             : QString();
    if (!player.isEmpty()) title += QStringLiteral(" — ") + player;
    if (followItem_->isChecked()) title += QStringLiteral(" — слежу за журналом");
    setWindowTitle(title);
}

// Puts the message, the file and an optional closing text on lines of their own. An empty last
// argument adds no blank line.
void TForm1::fileNotice(const QString& message, const QString& file, const QString& after) {
    QString text = message + u'\n' + QDir::toNativeSeparators(file);
    if (!after.isEmpty()) text += u'\n' + after;
    Dialogs::notice(this, text);
}

void TForm1::buildControls(QWidget* client) {
    makeLabel(client, "Label8", 320, 1, QStringLiteral("Статистика в \"Klevora 3.0 Offline\""), fonts::timesNewRoman(19));
    makeLabel(client, "Label9", 8, 33, QStringLiteral("Статистика для выловленных рыб"), labelFont(15, true));
    QLabel* countsCaption =
        makeLabel(client, "Label21", 84, 185, QStringLiteral("Количество пойманной рыбы каждого вида"), labelFont(13));
    QLabel* recordsCaption =
        makeLabel(client, "Label26", 497, 185, QStringLiteral("Максимальный вес рыбы"), labelFont(13));
    makeLabel(client, "Label10", 8, 345, QStringLiteral("Статистика для выбранных параметров"), labelFont(15, true));
    makeLabel(client, "Label6", 292, 502, QStringLiteral("Выбрать параметры для статистики"), labelFont(13));

    // Column captions: load caption, its left, selection caption, its left,
    // larger font for the selection one, centred, two lines.
    struct Caption {
        const char* loadName;
        int loadLeft;
        const char* selectName;
        int selectLeft;
        bool largerSelect;
        bool centred;
        const char* text;
    };
    const Caption captions[] = {
        {"Label1", 43, "Label16", 36, true, false, "Название рыбы"},
        {"Label2", 203, "Label17", 198, true, false, "Вес рыбы"},
        {"Label18", 338, "Label14", 338, false, true, "Наживка"},
        {"Label4", 509, "Label15", 509, false, true, "База"},
        {"Label7", 675, "Label11", 675, false, false, "Локация"},
        {"Label3", 805, "Label19", 805, false, true, "Время\nвылова"},
        {"Label22", 881, "Label23", 881, false, true, "Глубина"},
        {"Label5", 958, "Label20", 958, false, true, "Индекс"},
    };
    for (const Caption& c : captions) {
        const QString text = QString::fromUtf8(c.text);
        // "База" sits a pixel lower, the two-line time caption eight higher.
        const int shift = QByteArray(c.loadName) == "Label4" ? 1 : QByteArray(c.loadName) == "Label3" ? -8 : 0;
        makeLabel(client, c.loadName, c.loadLeft, 58 + shift, text, labelFont(), c.centred);
        makeLabel(client, c.selectName, c.selectLeft, 370 + shift, text, c.largerSelect ? labelFont(13) : labelFont(),
                  c.centred);
    }

    loadTable_ = new CatchTableModel(document_, CatchTableModel::Rows::Loaded, this);
    selectTable_ = new CatchTableModel(document_, CatchTableModel::Rows::Selected, this);
    loadSelection_ = new ColumnSelection(loadTable_);
    selectSelection_ = new ColumnSelection(selectTable_);
    for (ColumnSelection* selection : {loadSelection_, selectSelection_}) {
        connect(selection, &ColumnSelection::userChangedRow, this, [this] { guarded([this] { StrSynch(); }); });
    }
    for (const ColumnPlace& place : kColumns) {
        const int index = static_cast<int>(place.field);
        auto makeColumn = [&](const char* name, int top, CatchTableModel* table, ColumnSelection* selection) {
            auto* list = new ColumnView(client);
            list->setObjectName(QString::fromLatin1(name));
            // Both tables have the same captions; the heading above tells them apart.
            list->setAccessibleName(QString::fromUtf8(place.caption));
            list->setAccessibleDescription(table == selectTable_ ? QStringLiteral("Статистика для выбранных параметров")
                                                                 : QStringLiteral("Статистика для выловленных рыб"));
            list->setGeometry(place.left, top, place.width, 97);
            list->setTable(table, selection, place.field);
            return list;
        };
        loadLists_[index] = makeColumn(place.loadName, 80, loadTable_, loadSelection_);
        selectLists_[index] = makeColumn(place.selectName, 392, selectTable_, selectSelection_);
        if (place.field == Field::Date) {
            // A whole date does not fit 73 pixels beside a scroll bar in the
            // window's font; a narrow face of the same height does.
            for (ColumnView* list : {loadLists_[index], selectLists_[index]}) list->setFont(fonts::narrow(11));
        }
    }
    scrollTogether(loadLists_);
    scrollTogether(selectLists_);

    ListBox11 = new QListWidget(client);
    ListBox11->setObjectName(QStringLiteral("ListBox11"));
    ListBox11->setGeometry(80, 207, 297, 122);
    ListBox12 = new ClickList(client);
    ListBox12->setObjectName(QStringLiteral("ListBox12"));
    ListBox12->setGeometry(432, 207, 297, 122);
    const std::pair<QListWidget*, QLabel*> summaries[] = {{ListBox11, countsCaption}, {ListBox12, recordsCaption}};
    for (auto [list, caption] : summaries) {
        list->setAccessibleName(caption->text());
        caption->setBuddy(list);
    }
    connect(ListBox12, &ClickList::userClicked, this, [this] { guarded([this] { ListBox12Click(); }); });

    ComboBox1 = controls::chooser(client, "ComboBox1", kl::speciesList(), {8, 528, 161, 21});
    MinWeight = makeEdit(client, "MinWeight", {200, 520, 73, 21}, kl::kWeightEditDigits);
    MaxWeight = makeEdit(client, "MaxWeight", {200, 544, 73, 21}, kl::kWeightEditDigits);
    ComboBox3 = controls::chooser(client, "ComboBox3", kl::baitList(), {296, 528, 137, 21});
    ComboBox4 = controls::chooser(client, "ComboBox4", kl::baseList(), {440, 528, 145, 21});
    ComboBox5 = controls::chooser(client, "ComboBox5", kl::locationList(), {600, 528, 185, 21});
    MinTime = makeEdit(client, "MinTime", {801, 528, 56, 21}, kl::kHourEditDigits);
    MaxTime = makeEdit(client, "MaxTime", {800, 576, 57, 21}, kl::kHourEditDigits);
    MinDepth = makeEdit(client, "MinDepth", {880, 528, 49, 21}, kl::kDepthEditDigits);
    MaxDepth = makeEdit(client, "MaxDepth", {880, 576, 49, 21}, kl::kDepthEditDigits);
    for (QLineEdit* edit : {MinWeight, MaxWeight, MinTime, MaxTime, MinDepth, MaxDepth}) edit->installEventFilter(this);
    for (QLineEdit* edit : {MinDepth, MaxDepth, MinWeight, MaxWeight}) {
        connect(edit, &QLineEdit::textChanged, this, [this] { guarded([this] { NullDepth(); }); });
    }
    connect(MinTime, &QLineEdit::textChanged, this, [this] { guarded([this] { MinTimeChange(); }); });
    connect(MaxTime, &QLineEdit::textChanged, this, [this] { guarded([this] { MaxTimeChange(); }); });

    const QString from = QStringLiteral("C");
    const QString upTo = QStringLiteral(" до");
    // The captions beside the edits say only "from" and "to"; a screen
    // reader is told the whole of it, and that the caption belongs to the edit.
    const struct {
        const char* labelName;
        QPoint place;
        const QString& caption;
        QLineEdit* edit;
        const char* spoken;
    } bounds[] = {
        {"Label29", {185, 524}, from, MinWeight, "Вес от"},   {"Label30", {179, 549}, upTo, MaxWeight, "Вес до"},
        {"Label24", {825, 508}, from, MinTime, "Время от"},   {"Label25", {819, 557}, upTo, MaxTime, "Время до"},
        {"Label27", {899, 509}, from, MinDepth, "Глубина от"}, {"Label28", {894, 556}, upTo, MaxDepth, "Глубина до"},
    };
    for (const auto& b : bounds) {
        QLabel* caption = makeLabel(client, b.labelName, b.place.x(), b.place.y(), b.caption, labelFont());
        caption->setBuddy(b.edit);
        b.edit->setAccessibleName(QString::fromUtf8(b.spoken));
    }
    controls::nameChooser(ComboBox1, QStringLiteral("Вид рыбы"));
    controls::nameChooser(ComboBox3, QStringLiteral("Наживка"));
    controls::nameChooser(ComboBox4, QStringLiteral("База"));
    controls::nameChooser(ComboBox5, QStringLiteral("Локация"));

    Label13 = makeLabel(client, "Label13", 16, 568, {}, labelFont(12, false, true));
    Label12 = makeLabel(client, "Label12", 16, 592, {}, labelFont(12, false, true));

    Button3 = makeButton(client, "Button3", {609, 568, 176, 33}, QStringLiteral("&Вывести статистику"), true);
    Button2 = makeButton(client, "Button2", {8, 624, 161, 33}, QStringLiteral("&Рыба на наживку"), false);
    But_SaveMaxWeight =
        makeButton(client, "But_SaveMaxWeight", {201, 624, 145, 33}, QStringLiteral("Сохранить ре&корды"), false);
    But_FishNote = makeButton(client, "But_FishNote", {377, 624, 137, 33}, QStringLiteral("&Заметки по рыбам"), false);
    Button1 = makeButton(client, "Button1", {608, 624, 177, 33}, QStringLiteral("&Очистить статистику"), true);
    connect(Button3, &QPushButton::clicked, this, [this] { guarded([this] { Button3Click(); }); });
    connect(Button2, &QPushButton::clicked, this, [this] { guarded([this] { Button2Click(); }); });
    connect(But_SaveMaxWeight, &QPushButton::clicked, this, [this] { guarded([this] { But_SaveMaxWeightClick(); }); });
    connect(But_FishNote, &QPushButton::clicked, this, [this] { guarded([this] { But_FishNoteClick(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { guarded([this] { Button1Click(); }); });

    // Tab goes as the eye reads: each table, the summary lists between the
    // tables, then the criteria row by row, and last the buttons. A table is
    // one stop, entered at its first column; the arrows go from column to
    // column, so the criteria are a few presses away, not sixteen.
    std::vector<QWidget*> order;
    auto columnsOnScreen = [&order](const std::array<ColumnView*, kl::kFieldCount>& lists) {
        std::array<ColumnView*, kl::kFieldCount> byPlace = lists;
        std::sort(byPlace.begin(), byPlace.end(),
                  [](const ColumnView* a, const ColumnView* b) { return a->x() < b->x(); });
        for (std::size_t i = 0; i < byPlace.size(); ++i) {
            byPlace[i]->setNeighbours(i > 0 ? byPlace[i - 1] : nullptr,
                                      i + 1 < byPlace.size() ? byPlace[i + 1] : nullptr);
            if (i > 0) byPlace[i]->setFocusPolicy(Qt::ClickFocus);
        }
        order.insert(order.end(), byPlace.begin(), byPlace.end());
    };
    columnsOnScreen(loadLists_);
    order.insert(order.end(), {ListBox11, ListBox12});
    columnsOnScreen(selectLists_);
    order.insert(order.end(), {ComboBox1, MinWeight, MaxWeight, ComboBox3, ComboBox4, ComboBox5, MinTime, MaxTime,
                               MinDepth, MaxDepth, Button3, Button2, But_SaveMaxWeight, But_FishNote, Button1});
    for (std::size_t i = 0; i + 1 < order.size(); ++i) QWidget::setTabOrder(order[i], order[i + 1]);
}

// Made larger than designed, the window gives the room to what is read in
// it: the tables' columns and the drop-downs under them grow wider, and both
// tables and the summary lists show more rows; everything else moves along
// with them.
void TForm1::growWithTheWindow(QWidget* client) {
    auto* growing = new GrowingLayout(client, [this, client] {
        // Until shown the window has no frame to ask about, and asking
        // would make its native window before its time.
        if (!isVisible()) return client->size();
        const QSize designedClient = OuterSize::clientSize(kOuterSize, OuterSize::frameOf(this), {});
        return client->size() - (size() - designedClient);
    });
    for (const ColumnPlace& place : kColumns) growing->growColumns(place.left, place.left + place.width);
    for (const QWidget* band : {static_cast<QWidget*>(loadLists_[0]), static_cast<QWidget*>(ListBox11),
                                static_cast<QWidget*>(selectLists_[0])}) {
        growing->growRows(band->y(), band->y() + band->height());
    }
    for (ColumnView* list : loadLists_) growing->stretch(list, Qt::Horizontal | Qt::Vertical);
    for (ColumnView* list : selectLists_) growing->stretch(list, Qt::Horizontal | Qt::Vertical);
    for (QListWidget* list : {static_cast<QListWidget*>(ListBox11), static_cast<QListWidget*>(ListBox12)}) {
        growing->stretch(list, Qt::Horizontal | Qt::Vertical);
    }
    // A drop-down as wide as the column it chooses for shows more of its entry.
    for (QComboBox* combo : {ComboBox1, ComboBox3, ComboBox4, ComboBox5}) growing->stretch(combo, Qt::Horizontal);
    growing->start();
}

void TForm1::closeEvent(QCloseEvent* event) {
    // loading_ is set only while loadChosenFile() is inside log_.load(), so a close that finds it
    // set came from an event handled during the load. Destroying the window now would pull log_
    // away from under that call.
    if (loading_) {
        // The load unwinds first, then the window closes as asked.
        loading_->cancel();
        event->ignore();
        // Asks again once control is back in the event loop. If the load is still unwinding by
        // then, this branch simply runs once more.
        QTimer::singleShot(0, this, &QWidget::close);
        return;
    }
    // The place is taken while the window still stands as the user left it, before the closing
    // animation starts.
    remembered::saveWindowPlace(*this);
    animateWindowClosing(this);
    QMainWindow::closeEvent(event);
}

// ---- Loading ----------------------------------------------------------------

void TForm1::OpenClick() {
    if (loading_) return;
    OpenWay way;
    way.follow = resetForOpen();
    Dialogs::FileRequest request;
    request.filter = kOpenFilter;
    request.directory = lastOpenedFile_.isEmpty() ? appState().workingFolder : QFileInfo(lastOpenedFile_).path();
    request.selectedFile = lastOpenedFile_;
    // The dialog answers with Qt's "/"; the log is kept, remembered and
    // named in notices as the system writes it, whichever way it came.
    loadChosenFile(QDir::toNativeSeparators(Dialogs::getOpenFileName(this, request)), way);
}

void TForm1::OpenFile(const QString& file) {
    if (loading_) return;
    guarded([&] {
        OpenWay way;
        way.follow = resetForOpen();
        const QString log = QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
        // The open dialog lets only an existing file be chosen; a name from
        // elsewhere that is none moves no folder.
        if (!QFileInfo(file).isFile()) {
            forgetRecentLog(log);
            fileNotice(toQ(kl::CannotOpenFile().what()), log);
            return;
        }
        loadChosenFile(log, way);
    });
}

// One that is gone leaves the list as any log that fails to open does.
void TForm1::OpenRecentLog(const QString& file) { OpenFile(file); }

void TForm1::OpenLastLog() {
    if (loading_) return;
    const QStringList logs = remembered::recentLogs();
    if (logs.isEmpty()) return;
    const QString last = logs.constFirst();
    // Only a regular file is opened unasked: a FIFO would hold the start
    // until something writes to it, a device or a folder is no log.
    if (!QFileInfo(last).isFile()) {
        forgetRecentLog(last);
        return;
    }
    guarded([&] {
        resetForOpen();
        OpenWay way;
        way.quiet = true;
        loadChosenFile(last, way);
    });
}

void TForm1::forgetRecentLog(const QString& file) {
    if (!remembered::recentLogs().contains(QDir::toNativeSeparators(file))) return;
    remembered::removeRecentLog(file);
    fillRecentMenu();
}

bool TForm1::resetForOpen() {
    const bool wasFollowing = followItem_->isChecked();
    // The previous log is gone as soon as the command starts, whatever follows.
    stopFollowing(true);
    shownLog_.clear();
    resetCriteria();
    document_.clear();
    appState().loadRow = 0;
    setResultLines({}, {});
    return wasFollowing;
}

// What the open dialog's answer starts: the same for a log loaded again while
// it is followed.
void TForm1::loadChosenFile(const QString& chosen, OpenWay way) {
    if (chosen.isEmpty()) {
        finishOpenAttempt();
        return;
    }
    const QString fileBefore = lastOpenedFile_;
    const QString folderBefore = appState().workingFolder;
    lastOpenedFile_ = chosen;
    appState().workingFolder = folderText(QFileInfo(chosen).absolutePath());
    shownLog_ = chosen;
    // Only a log that loads whole is offered again, at start or in the
    // recent list: one that fails would fail at every start.
    const auto failed = [&] {
        forgetRecentLog(chosen);
        if (way.quiet) {
            // As if the start had opened nothing.
            lastOpenedFile_ = fileBefore;
            appState().workingFolder = folderBefore;
            resetForOpen();
        }
    };

    // Busy until the rows are shown; a notice or an error report comes
    // with the ordinary cursor again.
    std::optional<BusyCursor> busy(std::in_place);
    const auto noLogThere = [&](const kl::Error& e) {
        busy.reset();
        shownLog_.clear();
        if (!way.quiet) fileNotice(toQ(e.message()), chosen);
        failed();
    };
    try {
        LoadProgress progress(this);
        loading_ = &progress;
        const struct Done {
            LoadProgress*& loading;
            ~Done() { loading = nullptr; }
        } done{loading_};
        document_.load(kl::qt::toPath(chosen), way.lastLine,
                       [&progress](std::uint64_t taken, std::uint64_t size) { return progress.step(taken, size); });
    } catch (const kl::LoadCancelled&) {
        // As a cancelled open dialog leaves the window: nothing loaded, and
        // the folder and the file the dialog offers as they were.
        busy.reset();
        lastOpenedFile_ = fileBefore;
        appState().workingFolder = folderBefore;
        shownLog_.clear();
        finishOpenAttempt();
        return;
    } catch (const kl::CannotOpenFile& e) {
        noLogThere(e);
        return;
    } catch (const kl::LineTooLong& e) {
        // No log at all, as a file that cannot be opened: nothing of it
        // stays, nor is it offered again.
        noLogThere(e);
        return;
    } catch (const kl::Error&) {
        // What the lines before a bad weight gave stays on screen.
        busy.reset();
        failed();
        if (way.quiet) return;
        throw;
    }
    rememberOpened(chosen);
    // Selects nothing in an empty log.
    loadSelection_->selectRowEverywhere(0);
    appState().loadRow = 0;
    // A new log's lists start at their top, whatever place the last one's had.
    for (QListWidget* list : {static_cast<QListWidget*>(ListBox11), static_cast<QListWidget*>(ListBox12)}) {
        list->scrollToTop();
    }
    document_.follower().setLoaded(chosen);
    followItem_->setEnabled(true);
    if (way.follow) {
        // Following was on: it goes on with the log now open.
        followItem_->setChecked(true);
        document_.startFollowing();
    }
    showTitle();
    finishOpenAttempt();
}

void TForm1::rememberOpened(const QString& file) {
    remembered::addRecentLog(file);
    fillRecentMenu();
}

void TForm1::finishOpenAttempt() {
    enableActionButtons();
    // Keeps the folder of this attempt apart from workingFolder, which SaveClick() moves. The
    // records workbook takes the player's name from it, so saving a selection elsewhere does not
    // change that name.
    appState().loadFolder = appState().workingFolder;
}

void TForm1::showSummaryLists() {
    if (!document_.hasCounts()) {
        ListBox11->clear();
        ListBox12->clear();
        return;
    }
    // Rewritten line by line, so that while the log is followed the lists
    // keep their chosen row and their scroll place.
    const auto rewrite = [](QListWidget* list, const QStringList& lines) {
        if (list->count() != lines.size()) {
            list->clear();
            list->addItems(lines);
            return;
        }
        for (int row = 0; row < lines.size(); ++row) {
            if (list->item(row)->text() != lines[row]) list->item(row)->setText(lines[row]);
        }
    };
    const kl::LoadedLog& log = document_.log();
    rewrite(ListBox11, toQ(kl::countLines(log.tally(), log.catches().rowCount())));
    rewrite(ListBox12, toQ(kl::recordLines(log.records())));
}

void TForm1::enableActionButtons() {
    for (QPushButton* button : {Button1, Button2, Button3, But_SaveMaxWeight, But_FishNote}) button->setEnabled(true);
}

// ---- Linking the columns ------------------------------------------------------

void TForm1::StrSynch() {
    // Called for a change in either table and looks at both. In the untouched table no column
    // differs from its remembered row, so that call returns without doing anything.
    syncGroup(loadLists_, loadSelection_, appState().loadRow);
    syncGroup(selectLists_, selectSelection_, appState().selectionRow);
}

// Finds the column the user moved by comparing each one with the remembered row, then gives its
// row and scroll place to all eight. With 0 remembered, columns still at 0 are passed over; one at
// row 5 whose top row is 3 sets newRow to 5 and commonTop to 3.
void TForm1::syncGroup(const std::array<ColumnView*, kl::kFieldCount>& lists, ColumnSelection* selection,
                       int& remembered) {
    int newRow = -1;
    int commonTop = 0;
    for (Field field : kWalkOrder) {
        ColumnView* list = lists[static_cast<int>(field)];
        const int selected = list->selectedRow();
        // A column without a selected row ends the search, not just its own turn, so an empty
        // table is left untouched.
        if (selected < 0) return;
        if (selected != remembered) {
            newRow = selected;
            commonTop = list->topRow();
            break;
        }
    }
    if (newRow < 0) return;
    // This is a reference into appState(), so the next call compares with the row set here.
    remembered = newRow;
    // After a load stopped by a bad weight the name column is one row
    // longer; the shorter columns then show no selected row.
    selection->selectRowEverywhere(newRow);
    for (Field field : kWalkOrder) {
        ColumnView* list = lists[static_cast<int>(field)];
        // The common top comes first and the row is brought into sight after it; the other way
        // round, the scroll could push the row out of view again.
        list->setTopRow(commonTop);
        // A list box keeps its selected row in sight.
        list->scrollToRow(newRow);
    }
}

// ---- Criteria ----------------------------------------------------------------

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    const bool criteriaEdit = watched == MinWeight || watched == MaxWeight || watched == MinTime ||
                              watched == MaxTime || watched == MinDepth || watched == MaxDepth;
    // Events of any other object, the window's own included, go on to the base class unchanged.
    if (!criteriaEdit) return QMainWindow::eventFilter(watched, event);
    // Numeric: the edits take digits only, however the text comes.
    bool refused = false;
    switch (event->type()) {
        case QEvent::KeyPress:
            refused = refusesKey(*static_cast<QKeyEvent*>(event));
            break;
        case QEvent::Drop:
            // The dropped text is judged as a whole: "120" is let in, "120 g" is refused, and so
            // is a drop that carries no text.
            refused = !onlyDigits(static_cast<QDropEvent*>(event)->mimeData()->text());
            break;
        case QEvent::InputMethod: {
            // An empty commit string is a step of composing and must pass, or the input method
            // could not work in the edit; only finished text is checked.
            const QString committed = static_cast<QInputMethodEvent*>(event)->commitString();
            refused = !committed.isEmpty() && !onlyDigits(committed);
            break;
        }
        default:
            return QMainWindow::eventFilter(watched, event);
    }
    // False lets the edit handle the event as usual.
    if (!refused) return false;
    event->ignore();
    Dialogs::beep();
    // True keeps the refused event from reaching the edit.
    return true;
}

// Serves the weights as well as the depths and looks at all four, whichever one changed. Setting
// "0" raises textChanged and runs this again, but then no edit is empty and the calls end.
// Clearing an edit therefore shows "0", and the criteria never get an empty bound from these four.
void TForm1::NullDepth() {
    for (QLineEdit* edit : {MinDepth, MaxDepth, MinWeight, MaxWeight}) {
        if (edit->text().isEmpty()) edit->setText(QStringLiteral("0"));
    }
}

void TForm1::MinTimeChange() { applyHourRule(MinTime); }
void TForm1::MaxTimeChange() { applyHourRule(MaxTime); }

void TForm1::applyHourRule(QLineEdit* edit) {
    const QString hour = toQ(kl::hourEditText(toUtf8(edit->text())));
    // The comparison is what ends the recursion, since setText() raises textChanged and leads back
    // here. For that, hourEditText() has to leave a text it has already put right unchanged.
    if (hour != edit->text()) edit->setText(hour);
}

void TForm1::setResultLines(const QString& count, const QString& heaviest) {
    setLabelText(Label13, count);
    setLabelText(Label12, heaviest);
}

void TForm1::resetCriteria() {
    // Index -1 means no choice, which Button3Click() turns into a criterion that is not set.
    for (QComboBox* combo : {ComboBox1, ComboBox3, ComboBox4, ComboBox5}) combo->setCurrentIndex(-1);
    for (QLineEdit* edit : {MinDepth, MaxDepth, MinTime, MaxTime, MinWeight, MaxWeight}) {
        edit->setText(QStringLiteral("0"));
    }
}

void TForm1::emptySelection() { document_.clearSelection(); }

// ---- Selection -------------------------------------------------------------------

void TForm1::Button3Click() {
    appState().selectionRow = 0;
    emptySelection();

    auto chosen = [](QComboBox* combo) -> std::optional<int> {
        const int index = combo->currentIndex();
        return index < 0 ? std::nullopt : std::optional<int>(index);
    };
    kl::SelectionCriteria criteria;
    criteria.species = chosen(ComboBox1);
    criteria.bait = chosen(ComboBox3);
    criteria.base = chosen(ComboBox4);
    criteria.location = chosen(ComboBox5);
    criteria.minWeight = toUtf8(MinWeight->text());
    criteria.maxWeight = toUtf8(MaxWeight->text());
    criteria.minTime = toUtf8(MinTime->text());
    criteria.maxTime = toUtf8(MaxTime->text());
    criteria.minDepth = toUtf8(MinDepth->text());
    criteria.maxDepth = toUtf8(MaxDepth->text());

    // After a row the query cannot convert, the rows picked before it
    // stay, with none highlighted.
    const kl::SelectionSummary result = document_.select(criteria);
    if (result.status == kl::SelectionStatus::ReversedBounds) {
        Dialogs::notice(this, toQ(kl::kReversedBoundsMessage));
        return;
    }
    if (result.count > 0) {
        selectSelection_->selectRowEverywhere(0);
        setResultLines(toQ(kl::selectionCountLine(result.count)), toQ(kl::selectionWeightLine(result.heaviest)));
    } else {
        setResultLines({}, {});
    }
}

// Clears the criteria and the selection only; the loaded log, its table and the summary lists
// stay.
void TForm1::Button1Click() {
    resetCriteria();
    emptySelection();
    setResultLines({}, {});
    appState().selectionRow = 0;
}

void TForm1::SaveClick() {
    Dialogs::FileRequest request;
    request.filter = kSaveFilter;
    request.directory = lastSavedFile_.isEmpty() ? appState().workingFolder : QFileInfo(lastSavedFile_).path();
    request.selectedFile = lastSavedFile_;
    request.defaultSuffix = QStringLiteral("txt");
    // After a load the dialog opens in the log's own folder: one careless
    // click on the log would otherwise replace the whole catch history.
    request.confirmOverwrite = true;
    const QString chosen = Dialogs::getSaveFileName(this, request);
    if (chosen.isEmpty()) return;
    // Told by the file, not its name: a link or another spelling of the
    // log's path would replace it just the same.
    if (!shownLog_.isEmpty() && kl::sameFile(kl::qt::toPath(chosen), kl::qt::toPath(shownLog_))) {
        fileNotice(kOpenLogNotSaved, chosen, kOpenLogNotSavedWhy);
        return;
    }
    lastSavedFile_ = chosen;
    appState().workingFolder = folderText(QFileInfo(chosen).absolutePath());
    document_.saveSelection(kl::qt::toPath(chosen));
}

// ---- Records ----------------------------------------------------------------------

void TForm1::ListBox12Click() {
    // The current row stays where a Ctrl+click took its selection away; only
    // a selected row is a choice.
    const QList<QListWidgetItem*> selected = ListBox12->selectedItems();
    chosenRecordRow_ = selected.isEmpty() ? -1 : ListBox12->row(selected.constFirst());
    const bool chosen = chosenRecordRow_ >= 0 && chosenRecordRow_ < static_cast<int>(kl::kSpeciesCount);
    if (chosen) {
        const kl::SpeciesRecord& record = document_.log().records()[static_cast<std::size_t>(chosenRecordRow_)];
        recordView_.name = ComboBox1->itemText(chosenRecordRow_);
        recordView_.weight = toQ(kl::intToText(record.weight)) + QStringLiteral(" гр");
        recordView_.bait = kl::qt::shownText(record.bait);
        recordView_.base = kl::qt::shownText(record.base);
        recordView_.location = kl::qt::shownText(record.location);
        recordView_.time = kl::qt::shownText(record.time);
        recordView_.depth = kl::qt::shownText(record.depth);
        recordView_.date = kl::qt::shownText(record.date);
    }
    openSecondaryWindow<TForm2>(this, chosen ? &recordView_ : nullptr);
}

void TForm1::But_SaveMaxWeightClick() {
    AppState& state = appState();
    state.playerName = toQ(kl::playerNameFromFolder(kl::qt::toPath(state.loadFolder)));
    const auto path = kl::recordsWorkbookPath(kl::qt::toPath(state.startFolder), toUtf8(state.playerName));
    const QString workbook = QDir::toNativeSeparators(kl::qt::fromPath(path));
    const auto agreed = [this](const QString& question) {
        return Dialogs::question(this, question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
               QMessageBox::Yes;
    };
    // A sheet of zero weights over a good workbook is a loss the player
    // seldom means: after a cancelled open nothing at all is loaded.
    if (document_.log().records() == kl::SpeciesRecordTable{}) {
        const QString why = shownLog_.isEmpty() ? QStringLiteral("Журнал не открыт")
                                                : QStringLiteral("В открытом журнале нет ни одной рыбы из списка");
        if (!agreed(why + QStringLiteral(": в книге рекордов не будет ни одного улова, у всех рыб будет вес 0.\n"
                                         "Всё равно сохранить книгу?"))) {
            return;
        }
    }
    const QFileInfo existing(workbook);
    if (existing.exists() && !existing.isDir() &&
        !agreed(QStringLiteral("Файл «%1» уже существует.\nЗаменить его?").arg(workbook))) {
        return;
    }
    try {
        kl::saveRecordsWorkbook(path, toUtf8(state.playerName), document_.log().records());
    } catch (const kl::FileError&) {
        Dialogs::notice(this, kSaveFailedNotice);
        return;
    }
    fileNotice(QStringLiteral("Рекорды сохранены в файл:"), workbook);
}

// ---- Secondary windows ---------------------------------------------------------------

void TForm1::ExitClick() { close(); }
void TForm1::StoryClick() { openSecondaryWindow<THelp>(this); }
void TForm1::AboutClick() { openSecondaryWindow<TAboutBox>(this); }
void TForm1::FindFishlogFileClick() {
    QString chosen;
    openSecondaryWindow<TFindFishlog>(this, &chosen);
    // Opened as the command line and a drop open a log, now that the modal
    // finder is gone.
    if (!chosen.isEmpty()) OpenFile(chosen);
}
void TForm1::CatchChartsClick() {
    openSecondaryWindow<TCatchCharts>(this, std::as_const(document_));
}
void TForm1::CatchTotalsClick() {
    openSecondaryWindow<TCatchTotals>(this, std::as_const(document_));
}
void TForm1::PersonalBestsClick() {
    openSecondaryWindow<PersonalBestsWindow>(this, std::as_const(document_));
}
void TForm1::Button2Click() { openSecondaryWindow<TGraph>(this, std::as_const(document_)); }
void TForm1::But_FishNoteClick() { openSecondaryWindow<TFishNote>(this, kl::qt::toPath(appState().startFolder)); }

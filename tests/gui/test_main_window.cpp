/*
 * Drives the main window through its menus, buttons, lists and edits, and checks what it shows and
 * what it leaves in the application state. Most tests write a small log, open it through a file
 * dialog answered in advance, and then read the columns, summary lists and recorded dialogs.
 * Failures are told apart by the kind of dialog: a notice for a file that is refused, an error
 * report for an exception out of a handler. The load columns and the selection columns are two
 * groups, each linked by a common selected row. Modal windows are examined in a callback that has
 * to be set before the action that opens them.
 */
#include "main_window_fixture.h"

#include "About.h"
#include "FindFishlogFile.h"
#include "FishNoteForm.h"
#include "Graphic.h"
#include "Help_fish.h"
#include "catch_log.h"

#include <QMenuBar>
#include <QMouseEvent>

#include <filesystem>
#include <fstream>
#include <functional>

#ifndef _WIN32
#include <sys/stat.h>
#endif

using kl::Field;

namespace {

// Ten catches: row i weighs 100 + i, so every row is told apart by its weight.
std::string tenCatches() {
    std::string log;
    for (int i = 0; i < 10; ++i) {
        // Even rows are Щука and odd ones Окунь, five of each, so the heaviest Щука is row 8 with
        // 108.
        const char* species = i % 2 == 0 ? "Щука" : "Окунь";
        // Row 3 reads "Окунь:103:Живец:Озеро:Северный берег:03.05.2024:03-15:4". The zero put
        // before i gives two digits only while i stays below 10, so the loop cannot simply be made
        // longer.
        log += std::string(species) + ":" + std::to_string(100 + i) + ":Живец:Озеро:Северный берег:0" +
               std::to_string(i) + ".05.2024:0" + std::to_string(i) + "-15:" + std::to_string(i + 1) + "\r\n";
    }
    return log;
}

// Before a log is opened the first two are enabled and the other three are not; a successful or a
// cancelled open enables all five.
const char* const kActionButtons[] = {"Button3", "Button1", "Button2", "But_SaveMaxWeight", "But_FishNote"};

}  // namespace

TEST_F(MainWindowTest, StartsAsDesigned) {
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Klevora Statistics 3.0"));
    // The frame geometry includes the title bar and borders, so the size is that of the whole
    // window and not of its client area.
    EXPECT_EQ(window_->frameGeometry().size(), QSize(1033, 730));
    EXPECT_EQ(appState().startFolder, kl::qt::fromPath(folder_));
    EXPECT_TRUE(appState().loadFolder.isEmpty());

    // Only the query and clearing are usable before a log has been opened.
    EXPECT_TRUE(button("Button3")->isEnabled());
    EXPECT_TRUE(button("Button1")->isEnabled());
    EXPECT_FALSE(button("Button2")->isEnabled());
    EXPECT_FALSE(button("But_SaveMaxWeight")->isEnabled());
    EXPECT_FALSE(button("But_FishNote")->isEnabled());

    QStringList menus;
    for (QAction* menu : window_->menuBar()->actions()) menus << menu->text();
    EXPECT_EQ(menus, (QStringList{"&Файл", "&Помощь", "&Найти", "&Графики", "&Статистика"}));
    const std::pair<const char*, const char*> items[] = {
        {"Open", "&Открыть"}, {"Save", "&Сохранить как"}, {"Exit", "&Выход"},
        {"Story", "&Описание"}, {"About", "О &программе"}, {"FindFishlogFile", "&Найти файл"},
        {"CatchCharts", "&Графики улова"}, {"CatchTotals", "&Итоги по дням и видам"},
        {"PersonalBests", "&Личные рекорды"}};
    for (const auto& [name, caption] : items) {
        EXPECT_EQ(child<QAction>(name)->text(), QString::fromUtf8(caption)) << name;
    }

    // The limits of a query start at "0" and not empty, so a test that wants all rows has to raise
    // the maximum itself.
    for (const char* name : {"MinWeight", "MaxWeight", "MinTime", "MaxTime", "MinDepth", "MaxDepth"}) {
        EXPECT_EQ(edit(name)->text(), "0") << name;
    }
    EXPECT_EQ(edit("MinWeight")->maxLength(), 7);
    EXPECT_EQ(edit("MaxTime")->maxLength(), 2);
    EXPECT_EQ(edit("MaxDepth")->maxLength(), 4);
    const std::pair<const char*, int> choosers[] = {
        {"ComboBox1", 125}, {"ComboBox3", 208}, {"ComboBox4", 21}, {"ComboBox5", 166}};
    for (const auto& [name, entries] : choosers) {
        EXPECT_EQ(combo(name)->count(), entries) << name;
        // Index -1 means that nothing is chosen, which differs from choosing the first entry,
        // index 0.
        EXPECT_EQ(combo(name)->currentIndex(), -1) << name;
        EXPECT_FALSE(combo(name)->isEditable()) << name;
    }
    EXPECT_GE(combo("ComboBox5")->findText(QStringLiteral("6.Островки")), 0);
    // The space at the end belongs to the entry. The texts are compared exactly, so trimming the
    // list would fail here.
    EXPECT_EQ(combo("ComboBox1")->itemText(1), QStringLiteral("Атлантический Осетр "));
}

TEST_F(MainWindowTest, ControlsStandWhereDesigned) {
    struct Place {
        const char* name;
        QRect geometry;
    };
    const Place places[] = {
        {"LB_Load_FishName", {8, 80, 161, 97}},     {"LB_Load_Date", {944, 80, 73, 97}},
        {"LB_Select_Time", {800, 392, 57, 97}},     {"LB_Select_Depth", {880, 392, 49, 97}},
        {"ListBox11", {80, 207, 297, 122}},         {"ListBox12", {432, 207, 297, 122}},
        {"ComboBox5", {600, 528, 185, 21}},         {"MinTime", {801, 528, 56, 21}},
        {"MaxDepth", {880, 576, 49, 21}},           {"Button3", {609, 568, 176, 33}},
        {"But_SaveMaxWeight", {201, 624, 145, 33}}, {"Button1", {608, 624, 177, 33}},
    };
    // A widget's geometry is relative to its parent, so moving a control into another container
    // changes these numbers even if it stays in place on the screen.
    for (const Place& place : places) {
        EXPECT_EQ(child<QWidget>(place.name)->geometry(), place.geometry) << place.name;
    }
    const std::pair<const char*, const char*> captions[] = {
        {"Label8", "Статистика в \"Klevora 3.0 Offline\""},
        {"Label3", "Время\nвылова"},
        {"Label20", "Индекс"},
        {"Label29", "C"},
        {"Label30", " до"},
        {"Label6", "Выбрать параметры для статистики"},
    };
    for (const auto& [name, caption] : captions) EXPECT_EQ(label(name), QString::fromUtf8(caption)) << name;
    EXPECT_EQ(child<QWidget>("Label8")->pos(), QPoint(320, 1));
    EXPECT_EQ(child<QWidget>("Label8")->font().pixelSize(), 19);

    // Seven whole rows of 13 pixels fit in a 97-pixel column.
    auto* depth = window_->loadColumn(Field::Depth);
    // The visible height must lie from 91 to 103 pixels: seven whole rows and no room for an
    // eighth.
    EXPECT_GE(depth->viewport()->height(), 7 * 13);
    EXPECT_LT(depth->viewport()->height(), 8 * 13);
}

TEST_F(MainWindowTest, LoadFillsColumnsAndSummaryLists) {
    const QString log = write("Player1/Fishlog.txt", tenCatches());
    open(log);

    EXPECT_TRUE(Dialogs::shown().size() == 1 && Dialogs::shown()[0].kind == Dialogs::Kind::OpenFile);
    EXPECT_EQ(Dialogs::shown()[0].request.filter, QStringLiteral("Text files (Fishlog.txt);;All files (*)"));
    for (Field field : TForm1::kWalkOrder) {
        EXPECT_EQ(window_->loadColumn(field)->count(), 10);
        // A successful load selects row 0 in all the columns; a failed one leaves them without a
        // selection.
        EXPECT_EQ(window_->loadColumn(field)->selectedRow(), 0);
    }
    EXPECT_EQ(column(window_->loadColumn(Field::Weight)).at(3), "103");
    EXPECT_EQ(column(window_->loadColumn(Field::Date)).at(3), "03.05.2024");
    EXPECT_EQ(column(window_->loadColumn(Field::Time)).at(3), "03-15");
    EXPECT_EQ(column(window_->loadColumn(Field::Depth)).at(9), "10");

    // One line for the total and then one for each of the 125 species. A species at index n of
    // ComboBox1 is therefore at n + 1 in this list, but at n in ListBox12.
    ASSERT_EQ(list("ListBox11")->count(), 126);
    EXPECT_EQ(list("ListBox11")->item(0)->text(), QStringLiteral("Всего выловлено рыбы: 10 штук"));
    ASSERT_EQ(list("ListBox12")->count(), 125);
    const int pike = combo("ComboBox1")->findText(QStringLiteral("Щука"));
    EXPECT_EQ(list("ListBox11")->item(pike + 1)->text(), QStringLiteral("Щука всего поймано: 5 шт"));
    EXPECT_EQ(list("ListBox12")->item(pike)->text(), QStringLiteral("Щука - макс. вес = 108 гр"));
    // The record keeps the date of its catch: 108 is the weight of row 8, dated 08.05.2024.
    EXPECT_EQ(window_->loadedLog().records()[static_cast<std::size_t>(pike)].date, "08.05.2024");

    for (const char* name : kActionButtons) EXPECT_TRUE(button(name)->isEnabled()) << name;
    // The folder of the opened file is remembered apart from the start folder, which an open
    // leaves alone.
    EXPECT_EQ(appState().loadFolder, kl::qt::fromPath(folder_ / "Player1"));
    EXPECT_EQ(appState().startFolder, kl::qt::fromPath(folder_));
    // Still just the open dialog, so the load raised neither a notice nor an error report.
    EXPECT_TRUE(Dialogs::shown().size() == 1);

    // The next open offers the file last chosen, as the system writes it.
    Dialogs::clearShown();
    // An empty name cancels the dialog, but its request is recorded all the same and can be
    // checked.
    open({});
    EXPECT_EQ(Dialogs::shown().at(0).request.selectedFile, QDir::toNativeSeparators(log));
}

TEST_F(MainWindowTest, CancelledFirstOpenEmptiesEverythingAndEnablesTheButtons) {
    // A log, an edited limit, a chosen entry and a query come first, so that the cancelled open
    // has something to empty in each part of the window.
    open(write("Fishlog.txt", tenCatches()));
    edit("MinWeight")->setText("5");
    combo("ComboBox3")->setCurrentIndex(4);
    button("Button3")->click();

    open({});  // cancelled

    for (Field field : TForm1::kWalkOrder) {
        EXPECT_EQ(window_->loadColumn(field)->count(), 0);
        EXPECT_EQ(window_->selectColumn(field)->count(), 0);
    }
    EXPECT_EQ(list("ListBox11")->count(), 0);
    EXPECT_EQ(list("ListBox12")->count(), 0);
    EXPECT_EQ(edit("MinWeight")->text(), "0");
    EXPECT_EQ(combo("ComboBox3")->currentIndex(), -1);
    EXPECT_TRUE(label("Label12").isEmpty());
    EXPECT_TRUE(label("Label13").isEmpty());
    // The records are reset as well as the lists, since other code reads them through loadedLog().
    EXPECT_EQ(window_->loadedLog().records(), kl::SpeciesRecordTable{});
    // The buttons are enabled although no catch is loaded, so the windows they open must cope with
    // an empty log.
    for (const char* name : kActionButtons) EXPECT_TRUE(button(name)->isEnabled()) << name;
    EXPECT_EQ(appState().loadFolder, kl::qt::fromPath(folder_));
}

TEST_F(MainWindowTest, FileThatCannotBeOpenedChangesNothingElse) {
    // The folder "elsewhere" is not created here, so the path cannot be opened.
    const QString vanished = kl::qt::fromPath(path("elsewhere/vanished.txt"));
    open(vanished);

    const auto* shown = lastShown(Dialogs::Kind::Notice);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text, QStringLiteral("Файл не открывается.\n") + QDir::toNativeSeparators(vanished));
    EXPECT_EQ(shown->caption, QStringLiteral("Статистика 3.0"));
    // A file that does not open is an expected case with its own notice; it must not surface as an
    // unhandled error.
    EXPECT_EQ(lastShown(Dialogs::Kind::ErrorReport), nullptr);
    EXPECT_FALSE(button("Button2")->isEnabled());
    EXPECT_FALSE(button("But_FishNote")->isEnabled());
    // The folder is remembered only for a log that was read, so it is still empty, and the buttons
    // stay as they were at the start.
    EXPECT_TRUE(appState().loadFolder.isEmpty());
    EXPECT_EQ(list("ListBox11")->count(), 0);
}

// A file that never ends a line (here a sparse one, all zeros) is no log:
// the window stops reading it at the longest line a log may hold, with a
// notice naming the file, and keeps nothing of it.
TEST_F(MainWindowTest, ALineLongerThanALogMayHoldIsRefusedWithANotice) {
    // A good log is loaded first, so the empty lists at the end show that the refused file also
    // displaced the earlier catch.
    open(write("Fishlog.txt", "Щука:900:Живец:Озеро:Берег:01.01.2024:05-10:3\r\n"));
    ASSERT_EQ(list("ListBox11")->item(0)->text(), QStringLiteral("Всего выловлено рыбы: 1 штука"));
    const auto sparse = path("sparse/Fishlog.txt");
    std::filesystem::create_directories(sparse.parent_path());
    std::ofstream(sparse, std::ios::binary).close();
    // The file is 1 MiB longer than the limit and holds no line end, so the limit is reached
    // before the end of the file. resize_file() fills the new length with zeros, which spares the
    // test from writing them.
    std::filesystem::resize_file(sparse, kl::kLongestLine + (std::uintmax_t{1} << 20));
    open(kl::qt::fromPath(sparse));

    const auto* shown = lastShown(Dialogs::Kind::Notice);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text, QStringLiteral("Строка журнала длиннее 256 МиБ: такой файл не читается как журнал.\n") +
                               QDir::toNativeSeparators(kl::qt::fromPath(sparse)));
    EXPECT_EQ(lastShown(Dialogs::Kind::ErrorReport), nullptr);
    EXPECT_EQ(window_->loadColumn(kl::Field::FishName)->count(), 0);
    EXPECT_EQ(list("ListBox11")->count(), 0);
    EXPECT_EQ(window_->loadedLog().catches().rowCount(), 0u);
}

// A FIFO nobody writes to would keep the window waiting for ever, and a
// device is no log: both are refused like a file that cannot be opened.
TEST_F(MainWindowTest, FifosAndDevicesAreRefusedWithoutWaiting) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no FIFOs or devices among the files of a folder";
#else
    const auto fifo = path("fifo");
    // Mode 0600 lets the test's own user read the FIFO, so the refusal comes from the kind of file
    // and not from its permissions.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // /dev/zero can be opened but never ends: reading it would not wait like the FIFO, it would go
    // on without finding a line end.
    for (const QString& chosen : {kl::qt::fromPath(fifo), QStringLiteral("/dev/zero")}) {
        Dialogs::clearShown();
        open(chosen);
        const auto* shown = lastShown(Dialogs::Kind::Notice);
        ASSERT_NE(shown, nullptr) << chosen.toStdString();
        EXPECT_EQ(shown->text, QStringLiteral("Файл не открывается.\n") + chosen);
        EXPECT_EQ(list("ListBox11")->count(), 0);
    }
#endif
}

// Mended: a byte-order mark used to hide the first catch's species.
TEST_F(MainWindowTest, AByteOrderMarkAtTheStartIsNoPartOfTheFirstName) {
    open(write("Fishlog.txt", "\xEF\xBB\xBFЩука:900:Живец:Озеро:Берег:01.01.2024:05-10:3\r\n"));
    ASSERT_EQ(window_->loadColumn(kl::Field::FishName)->count(), 1);
    // Compared as a whole string: a U+FEFF left in front would be invisible on the screen but
    // would make the texts differ.
    EXPECT_EQ(window_->loadColumn(kl::Field::FishName)->text(0), QStringLiteral("Щука"));
    EXPECT_EQ(list("ListBox11")->item(0)->text(), QStringLiteral("Всего выловлено рыбы: 1 штука"));
}

// The report quotes a bad weight byte for byte: a NUL inside it ends
// neither the quote nor the message, and the quote's cut at 100 characters
// counts the NUL as one.
TEST_F(MainWindowTest, ReportQuotesAWeightHoldingANulWhole) {
    using namespace std::string_literals;
    // The s suffix keeps the NUL, where a plain C string would end at it. The "5" is added
    // separately because "\05" would be read as one octal escape. In the last case the weight has
    // 122 characters; the quote keeps "1", the NUL and 98 sevens, 100 in all, and then adds "…".
    const struct {
        std::string weight;
        std::string quoted;
    } cases[] = {
        {"12\0"s + "5", "12\0"s + "5"},
        {"\0"s, "\0"s},
        {"1\0"s + std::string(120, '7'), "1\0"s + std::string(98, '7') + "…"},
    };
    for (const auto& c : cases) {
        resetDialogs();
        // The weight is joined as a std::string, so the bytes after a NUL reach the file too.
        open(write("Fishlog.txt", "Щука:900:Живец:Озеро:Берег:01.01.2024:05-10:3\nЛещ:" + c.weight +
                                      ":Червь:Озеро:Берег:01.01.2024:07-10:4\n"));
        const auto* report = lastShown(Dialogs::Kind::ErrorReport);
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(kl::qt::toUtf8(report->text), "'" + c.quoted + "' is not a valid integer value.");
    }
}

TEST_F(MainWindowTest, BadWeightStopsTheLoadKeepingWhatCameBefore) {
    // The third weight ends in a space, which is enough to make it no integer. The fourth line is
    // good and heavier, to show that reading stops at the third.
    open(write("Fishlog.txt",
               "Щука:900:Живец:Озеро:Берег:01.01.2024:05-10:3\n"
               "Окунь:120:Червь:Озеро:Берег:01.01.2024:06-10:2\n"
               "Лещ:12 :Червь:Озеро:Берег:01.01.2024:07-10:4\n"
               "Щука:2000:Живец:Озеро:Берег:01.01.2024:08-10:5\n"));

    const auto* report = lastShown(Dialogs::Kind::ErrorReport);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->text, QStringLiteral("'12 ' is not a valid integer value."));
    EXPECT_EQ(report->caption, QStringLiteral("Статистика 3.0"));

    // The name of the bad row is already stored when its weight fails, so this column is one
    // longer than the others.
    EXPECT_EQ(column(window_->loadColumn(Field::FishName)), (QStringList{"Щука", "Окунь", "Лещ"}));
    EXPECT_EQ(column(window_->loadColumn(Field::Weight)), (QStringList{"900", "120"}));
    EXPECT_EQ(window_->loadColumn(Field::Depth)->count(), 2);
    for (Field field : TForm1::kWalkOrder) EXPECT_EQ(window_->loadColumn(field)->selectedRow(), -1);
    // The summary lists are filled only after a complete load, while the records grow with each
    // row that is read.
    EXPECT_EQ(list("ListBox11")->count(), 0);
    EXPECT_EQ(list("ListBox12")->count(), 0);
    EXPECT_FALSE(button("Button2")->isEnabled());
    EXPECT_TRUE(appState().loadFolder.isEmpty());
    const int pike = combo("ComboBox1")->findText(QStringLiteral("Щука"));
    // The 900 of the first line stands, because the line with 2000 was never reached.
    EXPECT_EQ(window_->loadedLog().records()[static_cast<std::size_t>(pike)].weight, 900);

    // A click in the longer name column links nothing past the shorter ones'
    // ends and breaks nothing.
    clickRow(window_->loadColumn(Field::FishName), 2);
    EXPECT_EQ(window_->loadColumn(Field::FishName)->selectedRow(), 2);
    EXPECT_EQ(window_->loadColumn(Field::Weight)->selectedRow(), -1);
    // Row 1 exists in all the columns, so the same click links them as usual.
    clickRow(window_->loadColumn(Field::FishName), 1);
    EXPECT_EQ(window_->loadColumn(Field::Date)->selectedRow(), 1);
}

TEST_F(MainWindowTest, ClickAndArrowKeysLinkTheColumns) {
    std::string log;
    // Forty rows are far more than the seven that fit, so the columns can scroll and their top
    // rows can be compared.
    for (int i = 0; i < 40; ++i) log += "Щука:" + std::to_string(i + 1) + ":Живец:Озеро:Берег:01.01.2024:05-10:" +
                                        std::to_string(i) + "\n";
    open(write("Fishlog.txt", log));

    auto* depth = window_->loadColumn(Field::Depth);
    // With row 3 on top, row 5 is in sight and can be clicked without the list scrolling first.
    depth->setTopRow(3);
    clickRow(depth, 5);
    for (Field field : TForm1::kWalkOrder) {
        EXPECT_EQ(window_->loadColumn(field)->selectedRow(), 5);
        EXPECT_EQ(window_->loadColumn(field)->topRow(), depth->topRow());
    }
    // The two groups keep their rows apart: a click among the loaded columns leaves the
    // selection's row at 0.
    EXPECT_EQ(appState().loadRow, 5);
    EXPECT_EQ(appState().selectionRow, 0);

    auto* bait = window_->loadColumn(Field::Bait);
    bait->setFocus();
    // The keys go to another column than the one clicked, so going from 5 to 7 shows that the link
    // also set the row this column starts from.
    QTest::keyClick(bait, Qt::Key_Down);
    QTest::keyClick(bait, Qt::Key_Down);
    for (Field field : TForm1::kWalkOrder) EXPECT_EQ(window_->loadColumn(field)->selectedRow(), 7);
    EXPECT_EQ(appState().loadRow, 7);
    // Row i weighs i + 1, so row 7 shows "8".
    EXPECT_EQ(column(window_->loadColumn(Field::Weight)).at(7), "8");
    EXPECT_TRUE(Dialogs::shown().size() == 1);  // only the open dialog
}

// What a list box does not do, an item view would: none of these changes
// the selected row of any column, so none links the group.
TEST_F(MainWindowTest, KeysAndClicksAListBoxIgnoresSelectNothing) {
    open(write("Fishlog.txt", tenCatches()));
    struct Case {
        const char* what;
        std::function<void(ColumnView*)> act;
    };
    // Loading has selected row 0, so an action that selects anything else shows up as a row other
    // than 0. The cases share one window and run in turn.
    const Case cases[] = {
        {"typing a row's first letters", [](ColumnView* list) { QTest::keyClicks(list, QStringLiteral("10")); }},
        {"Space", [](ColumnView* list) { QTest::keyClick(list, Qt::Key_Space); }},
        {"Ctrl+A", [](ColumnView* list) { QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier); }},
        {"Ctrl+click on the selected row",
         [](ColumnView* list) {
             QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier, list->rowRect(0).center());
         }},
        {"a right click on another row",
         [](ColumnView* list) {
             QTest::mouseClick(list->viewport(), Qt::RightButton, {}, list->rowRect(3).center());
         }},
        {"a drag from the selected row to another",
         [](ColumnView* list) {
             QTest::mousePress(list->viewport(), Qt::LeftButton, {}, list->rowRect(0).center());
             // A move event names no button as its cause but has to list the left one as held;
             // without that the view would take it for hovering and not for a drag.
             QMouseEvent move(QEvent::MouseMove, QPointF(list->rowRect(4).center()),
                              list->viewport()->mapToGlobal(QPointF(list->rowRect(4).center())), Qt::NoButton,
                              Qt::LeftButton, Qt::NoModifier);
             QApplication::sendEvent(list->viewport(), &move);
             QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, list->rowRect(4).center());
         }},
    };
    for (const Case& c : cases) {
        ColumnView* weight = window_->loadColumn(Field::Weight);
        weight->setFocus();
        c.act(weight);
        for (Field field : TForm1::kWalkOrder) {
            EXPECT_EQ(window_->loadColumn(field)->selectedRow(), 0) << c.what << ", column " << static_cast<int>(field);
        }
        EXPECT_EQ(appState().loadRow, 0) << c.what;
    }
}

// With no row selected the arrow keys start from the top row in sight, as
// the focus frame shows.
TEST_F(MainWindowTest, ArrowKeysWithNoSelectedRowStartFromTheTopRow) {
    std::string log;
    for (int i = 0; i < 40; ++i) log += "Щука:" + std::to_string(i + 1) + ":Живец:Озеро:Берег:01.01.2024:05-10:3\n";
    open(write("Fishlog.txt", log));
    // The maximum starts at "0", so it is raised to let the query take all forty rows.
    edit("MaxWeight")->setText(QStringLiteral("9999999"));
    button("Button3")->click();
    // A query that stopped on a bad row leaves rows and no selection; the
    // same with the selection taken away from the program.
    ColumnView* name = window_->selectColumn(Field::FishName);
    ASSERT_EQ(name->count(), 40);
    name->selectionModel()->clearSelection();
    ASSERT_EQ(name->selectedRow(), -1);
    struct Case {
        Qt::Key key;
        int selected;
    };
    // Both keys give 10 and not 11 or 9: with nothing selected, the first key press selects the
    // top row itself and does not step away from it.
    for (const Case c : {Case{Qt::Key_Down, 10}, Case{Qt::Key_Up, 10}}) {
        // Cleared in each round, because the key of the round before has selected a row.
        name->selectionModel()->clearSelection();
        name->setTopRow(10);
        name->setFocus();
        QTest::keyClick(name, c.key);
        EXPECT_EQ(name->selectedRow(), c.selected) << c.key;
    }

    // The row chosen last is still the table's current one when the program
    // selects another; the keys go on from the selected row even so.
    ColumnView* weight = window_->selectColumn(Field::Weight);
    clickRow(weight, 1);
    // The click made row 1 current, and this selects row 0 without moving the current one. Down
    // must then give 1, counted from the selected row; counted from the current row it would give
    // 2.
    qobject_cast<ColumnSelection*>(weight->selectionModel())->selectRowEverywhere(0);
    ASSERT_EQ(weight->selectedRow(), 0);
    QTest::keyClick(weight, Qt::Key_Down);
    for (Field field : TForm1::kWalkOrder) EXPECT_EQ(window_->selectColumn(field)->selectedRow(), 1);
}

TEST_F(MainWindowTest, ClickInAnEmptyGroupDoesNothing) {
    // No log has been opened, so neither group has a row to hit; the click must leave both
    // remembered rows at 0 and raise no dialog.
    clickRow(window_->selectColumn(Field::Bait), 0);
    clickRow(window_->loadColumn(Field::FishName), 0);
    EXPECT_EQ(appState().loadRow, 0);
    EXPECT_EQ(appState().selectionRow, 0);
    EXPECT_TRUE(Dialogs::shown().empty());
}

// A pasted hour that is no number fails in its change handler: the report
// shows and the program goes on with the text as pasted.
TEST_F(MainWindowTest, ErrorInAHandlerIsReportedAndTheProgramGoesOn) {
    // setText() emits textChanged as a paste would, so the change handler runs and its exception
    // has to be caught on the way out.
    edit("MinTime")->setText("a");
    const auto* report = lastShown(Dialogs::Kind::ErrorReport);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->text, QStringLiteral("'a' is not a valid integer value."));
    EXPECT_EQ(edit("MinTime")->text(), "a");

    // Loading a log afterwards shows that the failed handler has left the window working.
    open(write("Fishlog.txt", tenCatches()));
    EXPECT_EQ(window_->loadColumn(Field::FishName)->count(), 10);
}

TEST_F(MainWindowTest, SecondaryWindowsOpenModallyOwnedByTheMainWindow) {
    const std::pair<const char*, std::function<bool(QWidget*)>> items[] = {
        {"Story", [](QWidget* w) { return dynamic_cast<THelp*>(w) != nullptr; }},
        {"About", [](QWidget* w) { return dynamic_cast<TAboutBox*>(w) != nullptr; }},
        {"FindFishlogFile", [](QWidget* w) { return dynamic_cast<TFindFishlog*>(w) != nullptr; }}};
    for (const auto& [action, isExpected] : items) {
        // Kept apart from the type check, so that a failure tells a window that never appeared
        // from one of another class.
        bool seen = false;
        bool expected = false;
        bool modal = false;
        // Set before the action is triggered, because a modal window holds up the trigger until it
        // closes. The check is copied by an init-capture, since before C++20 a lambda cannot
        // capture a structured binding directly.
        whenModalShown([&, check = isExpected](QWidget* w) {
            seen = true;
            expected = check(w);
            modal = w->isModal() && w->parentWidget() == window_.get();
        });
        trigger(action);
        EXPECT_TRUE(seen) << action;
        EXPECT_TRUE(expected) << action;
        EXPECT_TRUE(modal) << action;
        // Counted after the window has closed: a dialog that was merely hidden would remain a
        // child of the main window and pile up with each use.
        EXPECT_EQ(window_->findChildren<QDialog*>().size(), 0) << "destroyed on closing: " << action;
    }
}

TEST_F(MainWindowTest, ActionButtonsOpenTheirWindows) {
    // Both buttons are disabled at the start, and a click on a disabled button does nothing. The
    // cancelled open enables them without a log, so the windows are also shown to open on empty
    // data.
    open({});  // enables the buttons
    const std::pair<const char*, std::function<bool(QWidget*)>> buttons[] = {
        {"Button2", [](QWidget* w) { return dynamic_cast<TGraph*>(w) != nullptr; }},
        {"But_FishNote", [](QWidget* w) { return dynamic_cast<TFishNote*>(w) != nullptr; }}};
    for (const auto& [name, isExpected] : buttons) {
        bool expected = false;
        whenModalShown([&, check = isExpected](QWidget* w) {
            expected = check(w) && w->isModal() && w->parentWidget() == window_.get();
        });
        button(name)->click();
        EXPECT_TRUE(expected) << name;
        // These windows must be gone after closing as well, so that the next click builds a new
        // one from the data of that moment.
        EXPECT_EQ(window_->findChildren<QDialog*>().size(), 0) << name;
    }
}

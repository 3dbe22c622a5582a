/*
 * Drives the modal personal bests window through a real main window and compares its tables,
 * captions, clipboard text and saved CSV with written-out rows or with what fishlog prints for the
 * same log. A test writes a log, opens it, makes any selection or turns on following, and only
 * then opens the window, because its checks run inside a callback while the dialog is up. Column
 * numbers in the checks follow the table: 0 species, 1 weight, 2 bait, 5 date, 7 depth, 8 count of
 * catches. Baits are often unique labels, so a bait tells which catch a row came from. The CSV
 * tests read saved files after the window is closed, and put the dialog's answer in a queue before
 * each save.
 */
#include "../cli/cli_runner.h"
#include "../log_text.h"
#include "personal_bests_window.h"
#include "period_chooser.h"

#include "fishlog_output.h"
#include "main_window_fixture.h"

#include "catch_period.h"
#include "reference_lists.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QRadioButton>
#include <QTableView>

#include <functional>
#include <random>

using namespace std::chrono;

namespace {

// Builds one log line from the fields the tests vary; base, location and time are fixed. The date
// comes before the bait in the arguments but after it in the line: line("Сом", "1", "05.05.2025")
// gives "Сом:1:Мотыль:Волга:Островки:05.05.2025:12-00:100" and CRLF. Nothing is escaped, so a
// colon in an argument would shift the later fields.
std::string line(const std::string& species, const std::string& weight, const std::string& date,
                 const std::string& bait = "Мотыль", const std::string& depth = "100") {
    return species + ":" + weight + ":" + bait + ":Волга:Островки:" + date + ":12-00:" + depth + "\r\n";
}

// Weights and depths whose text order is not their number order, a tie, a
// name in no list, dates over a year's end and one that does not read.
const std::string kLog = line("Щука", "1000", "31.12.2023", "Мотыль", "9") + line("Окунь", "999", "01.01.2024", "a", "80") +
                         line("Щука", "2500", "02.01.2024", "первая", "100") + line("Рак", "20", "вчера", "b", "1000") +
                         line("Щука", "2500", "15.01.2024", "вторая", "5") + line("Ерш обыкновенный", "300", "01.01.2024") +
                         line("Сом", "9000", "10.06.2023", "c", "abc");

QStringList items(const QListWidget& list) {
    QStringList texts;
    for (int r = 0; r < list.count(); ++r) texts << list.item(r)->text();
    return texts;
}

// Sorts the way a player does, with a mouse click on the header. The section position is relative
// to the header's viewport, so the click is sent there, and it lands mid-section because the edges
// are resize handles. The section must be laid out and in view.
void clickHeader(QTableView* table, int section) {
    QHeaderView* header = table->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

// The row counts in the order now shown, so the same number means another species after a sort.
// Moving the current index and selecting the whole row together leaves the two in agreement,
// whichever of them the window listens to.
void chooseRow(QTableView* table, int row) {
    table->selectionModel()->setCurrentIndex(table->model()->index(row, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Gives the listed species not caught, in list order, as the window should show them. A caught
// name that is in no list changes nothing here, so callers leave it out.
QStringList missingBut(const QStringList& caught) {
    QStringList names;
    for (const std::string_view name : kl::speciesList()) {
        if (!caught.contains(kl::qt::toQ(name))) names << kl::qt::toQ(name);
    }
    return names;
}

class PersonalBestsWindowTest : public MainWindowTest {
protected:
    // The set day is shared by the whole process, so it is taken back after every test, also when
    // an assertion has ended the test early; otherwise later tests would count periods from it.
    void TearDown() override {
        kl::setPeriodToday(std::nullopt);
        MainWindowTest::TearDown();
    }
    // The name is that of the menu action checked in the first test. The window reference is good
    // only within the callback, so results needed later have to go through files or captured
    // variables.
    void withBests(const std::function<void(PersonalBestsWindow&)>& check) {
        withModal<PersonalBestsWindow>("PersonalBests", check);
    }
};

}  // namespace

// Checks the whole path from the menu to the three lists with no sorting and no period, which
// gives the starting order that the other tests rely on when they choose a row by number.
TEST_F(PersonalBestsWindowTest, MenuOpensTheBestsTheHeaviestAndTheSpeciesStillToCatch) {
    const QList<QAction*> menuItems = window_->findChild<QMenu*>(QStringLiteral("N4"))->actions();
    ASSERT_EQ(menuItems.size(), 2);
    EXPECT_EQ(menuItems[1]->objectName(), QStringLiteral("PersonalBests"));
    EXPECT_EQ(menuItems[1]->text(), QStringLiteral("&Личные рекорды"));
    open(write("Fishlog.txt", kLog));
    withBests([&](PersonalBestsWindow& window) {
        // Watches the model while the rows below are chosen and reports a broken model rule as a
        // warning. It must be destroyed with the callback, before the window's model goes.
        QAbstractItemModelTester bestsTester(window.BestsTable->model(), QAbstractItemModelTester::FailureReportingMode::Warning);
        EXPECT_EQ(window.windowTitle(), QStringLiteral("Личные рекорды"));
        EXPECT_EQ(window.parentWidget(), window_.get());
        EXPECT_TRUE(window.isModal());
        // List order, then the name in no list; the tie goes to the first catch.
        EXPECT_EQ(cells(*window.BestsTable->model()),
                  (QStringList{"Окунь\t999\ta\tВолга\tОстровки\t01.01.2024\t12-00\t80\t1",
                               "Рак\t20\tb\tВолга\tОстровки\tвчера\t12-00\t1000\t1",
                               "Сом\t9000\tc\tВолга\tОстровки\t10.06.2023\t12-00\tabc\t1",
                               "Щука\t2500\tпервая\tВолга\tОстровки\t02.01.2024\t12-00\t100\t3",
                               "Ерш обыкновенный\t300\tМотыль\tВолга\tОстровки\t01.01.2024\t12-00\t100\t1"}));
        // The name in no list counts as a species caught but cannot shorten the missing list: five
        // species are caught, four of them listed, so 125 - 4 = 121 are still missing.
        EXPECT_EQ(window.BestsSummary->text(), QStringLiteral("Весь журнал: видов: 5 из 125, уловов: 7."));
        EXPECT_EQ(items(*window.MissingList), missingBut({"Окунь", "Рак", "Сом", "Щука"}));
        EXPECT_EQ(window.MissingCaption->text(), QStringLiteral("&Ещё не пойманы: 121"));

        // The first species is chosen; choosing another shows its heaviest catches.
        EXPECT_EQ(cells(*window.HeaviestTable->model()),
                  QStringList{"Окунь\t999\ta\tВолга\tОстровки\t01.01.2024\t12-00\t80"});
        chooseRow(window.BestsTable, 3);
        EXPECT_EQ(window.HeaviestCaption->text(), QStringLiteral("Десять самых &тяжёлых: Щука"));
        // Heaviest first, and equal weights in log order: 2500 "первая", 2500 "вторая", then 1000,
        // the oldest catch, whose bait is "Мотыль".
        EXPECT_EQ(columnOf(*window.HeaviestTable->model(), 2), (QStringList{"первая", "вторая", "Мотыль"}));
        chooseRow(window.BestsTable, 4);
        EXPECT_EQ(columnOf(*window.HeaviestTable->model(), 0), QStringList{"Ерш обыкновенный"});
    });
}

// Each column is given values whose text order differs from the wanted one, so a plain string sort
// would fail here. The clicks build on one another: the first on a column sorts upwards, a second
// on the same column turns it round.
TEST_F(PersonalBestsWindowTest, HeadersSortNumbersAsNumbersAndDatesAsDates) {
    open(write("Fishlog.txt", kLog));
    withBests([&](PersonalBestsWindow& window) {
        QTableView* table = window.BestsTable;
        clickHeader(table, 1);  // weight
        // As text this would be 20, 2500, 300, 9000, 999.
        EXPECT_EQ(columnOf(*table->model(), 1), (QStringList{"20", "300", "999", "2500", "9000"}));
        clickHeader(table, 1);
        EXPECT_EQ(columnOf(*table->model(), 1), (QStringList{"9000", "2500", "999", "300", "20"}));
        clickHeader(table, 5);  // date: days in calendar order, the unreadable one after them
        // As text 10.06.2023 would come after the January days of 2024, since the day is written
        // first.
        EXPECT_EQ(columnOf(*table->model(), 5),
                  (QStringList{"10.06.2023", "01.01.2024", "01.01.2024", "02.01.2024", "вчера"}));
        clickHeader(table, 7);  // depth: numbers first, by value
        // As text 80 would follow 1000. The depth that is no number keeps its place after all the
        // numbers.
        EXPECT_EQ(columnOf(*table->model(), 7), (QStringList{"80", "100", "100", "1000", "abc"}));
        clickHeader(table, 8);  // count
        // Four species have a count of 1, so their order among themselves is left open and only
        // the last row is checked.
        EXPECT_EQ(columnOf(*table->model(), 8).last(), QStringLiteral("3"));
        clickHeader(table, 0);
        // By name the unlisted species comes first, though the starting order put it last; sorting
        // by this column is by text and not by place in the species list.
        EXPECT_EQ(columnOf(*table->model(), 0).first(), QStringLiteral("Ерш обыкновенный"));

        // The species chosen stays chosen whatever the order.
        chooseRow(table, 0);
        // By weight the row at the top becomes Рак with 20 and the chosen species moves to the
        // second row, so a choice kept by row number would show the wrong catches.
        clickHeader(table, 1);
        EXPECT_EQ(columnOf(*window.HeaviestTable->model(), 0), QStringList{"Ерш обыкновенный"});
    });
}

// The copy takes every row in the order shown, whichever row is selected, and puts the column
// names first. Focus decides which of the three lists answers the keys.
TEST_F(PersonalBestsWindowTest, CtrlCCopiesTheTablesAsShownWithAHeaderLine) {
    open(write("Fishlog.txt", kLog));
    withBests([&](PersonalBestsWindow& window) {
        QApplication::clipboard()->clear();
        // Sorting first makes the shown order differ from the starting one, so the copied text
        // proves which of the two is used.
        clickHeader(window.BestsTable, 1);
        window.activateWindow();
        window.BestsTable->setFocus();
        QTest::keyClick(window.BestsTable, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(),
                  QStringLiteral("Вид\tВес, гр\tНаживка\tБаза\tЛокация\tДата\tВремя\tГлубина\tУловов\n"
                                 "Рак\t20\tb\tВолга\tОстровки\tвчера\t12-00\t1000\t1\n"
                                 "Ерш обыкновенный\t300\tМотыль\tВолга\tОстровки\t01.01.2024\t12-00\t100\t1\n"
                                 "Окунь\t999\ta\tВолга\tОстровки\t01.01.2024\t12-00\t80\t1\n"
                                 "Щука\t2500\tпервая\tВолга\tОстровки\t02.01.2024\t12-00\t100\t3\n"
                                 "Сом\t9000\tc\tВолга\tОстровки\t10.06.2023\t12-00\tabc\t1\n"));
        // Row 3 of the weight order: 20, 300, 999, then 2500, which is Щука. The heaviest catches
        // have no count column, so their header line ends at the depth.
        chooseRow(window.BestsTable, 3);
        window.HeaviestTable->setFocus();
        QTest::keyClick(window.HeaviestTable, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(),
                  QStringLiteral("Вид\tВес, гр\tНаживка\tБаза\tЛокация\tДата\tВремя\tГлубина\n"
                                 "Щука\t2500\tпервая\tВолга\tОстровки\t02.01.2024\t12-00\t100\n"
                                 "Щука\t2500\tвторая\tВолга\tОстровки\t15.01.2024\t12-00\t5\n"
                                 "Щука\t1000\tМотыль\tВолга\tОстровки\t31.12.2023\t12-00\t9\n"));
        window.MissingList->setFocus();
        QTest::keyClick(window.MissingList, Qt::Key_C, Qt::ControlModifier);
        // Even a single column gets its header, and the last name is followed by a newline like
        // every other line.
        EXPECT_EQ(QApplication::clipboard()->text(),
                  QStringLiteral("Вид\n") + missingBut({"Окунь", "Рак", "Сом", "Щука"}).join(QChar('\n')) + QChar('\n'));
    });
}

TEST_F(PersonalBestsWindowTest, PeriodsFromASetTodayAndTheSelection) {
    // Fixes today at 02.01.2024, so that the periods below hold the same catches whenever the test
    // is run. That day also puts the last seven days across the end of a year.
    kl::setPeriodToday(year{2024} / January / 2);
    open(write("Fishlog.txt", kLog));
    // The selection has to be there before the window opens, as the window is modal; the scope
    // button for it is checked to be enabled further down.
    selectSpecies("Щука");
    withBests([&](PersonalBestsWindow& window) {
        PeriodChooser* period = window.Period;
        EXPECT_FALSE(period->FromDate->isEnabled());
        period->setKind(kl::PeriodKind::Today);
        EXPECT_EQ(columnOf(*window.bestsModel(), 0), QStringList{"Щука"});
        EXPECT_EQ(window.BestsSummary->text(), QStringLiteral("Весь журнал за сегодня: видов: 1 из 125, уловов: 1."));
        // Seven days back over the year's end.
        period->setKind(kl::PeriodKind::LastSevenDays);
        EXPECT_EQ(columnOf(*window.bestsModel(), 0), (QStringList{"Окунь", "Щука", "Ерш обыкновенный"}));
        // Щука has two here from 31.12.2023 and 02.01.2024; the catch of 15.01.2024 lies after
        // today.
        EXPECT_EQ(columnOf(*window.bestsModel(), 8), (QStringList{"1", "2", "1"}));
        period->setKind(kl::PeriodKind::ThisYear);
        // The same numbers from other catches: the year drops 31.12.2023 and takes in 15.01.2024,
        // so this period does not stop at today.
        EXPECT_EQ(columnOf(*window.bestsModel(), 8), (QStringList{"1", "2", "1"}));

        // From one date to another; a date that is none keeps the tables and says why.
        period->setKind(kl::PeriodKind::Between);
        EXPECT_TRUE(period->FromDate->isEnabled());
        // Two empty dates leave both ends open, but a catch still needs a date that reads, so Рак
        // with "вчера" drops out of the five.
        EXPECT_EQ(window.bestsModel()->rowCount(), 4);  // every readable date
        period->FromDate->setText(QStringLiteral("01.06.2023"));
        period->ToDate->setText(QStringLiteral("31.12.2023"));
        // The last day belongs to the period: Щука is here only through its catch of 31.12.2023.
        EXPECT_EQ(columnOf(*window.bestsModel(), 0), (QStringList{"Сом", "Щука"}));
        EXPECT_EQ(window.BestsSummary->text(),
                  QStringLiteral("Весь журнал с 01.06.2023 по 31.12.2023: видов: 2 из 125, уловов: 2."));
        period->ToDate->setText(QStringLiteral("31.02.2023"));
        EXPECT_EQ(window.BestsSummary->text(), QStringLiteral("Конец периода — не дата вида ДД.ММ.ГГГГ."));
        // The date has the right form but February has no 31st. The rows of the last good period
        // stay, and the summary carries the message in place of the counts.
        EXPECT_EQ(columnOf(*window.bestsModel(), 0), (QStringList{"Сом", "Щука"}));
        period->ToDate->setText(QStringLiteral("31.05.2023"));
        EXPECT_EQ(window.BestsSummary->text(), QStringLiteral("Начало периода позже его конца."));
        period->FromDate->clear();
        // With the start cleared the period is valid again and runs up to 31.05.2023. The earliest
        // catch is of 10.06.2023, so the table is empty and the missing list holds every species.
        EXPECT_EQ(window.bestsModel()->rowCount(), 0);
        EXPECT_EQ(window.BestsSummary->text(), QStringLiteral("Весь журнал по 31.05.2023: уловов нет."));
        EXPECT_EQ(window.MissingList->count(), static_cast<int>(kl::kSpeciesCount));

        // The selection, within the period.
        period->ToDate->clear();
        period->FromDate->setText(QStringLiteral("01.01.2024"));
        ASSERT_TRUE(window.SelectionScope->isEnabled());
        window.SelectionScope->click();
        // Scope and period apply together: of the three catches of Щука the start date removes
        // 31.12.2023, which leaves a count of 2. The whole log below brings back 3 because the
        // selection stays in force.
        EXPECT_EQ(cells(*window.bestsModel()), QStringList{"Щука\t2500\tпервая\tВолга\tОстровки\t02.01.2024\t12-00\t100\t2"});
        EXPECT_EQ(window.BestsSummary->text(),
                  QStringLiteral("Выборка с 01.01.2024: видов: 1 из 125, уловов: 2."));
        period->setKind(kl::PeriodKind::WholeLog);
        EXPECT_EQ(columnOf(*window.bestsModel(), 8), QStringList{"3"});
    });
}

TEST_F(PersonalBestsWindowTest, FollowsTheLogWhileItIsOpen) {
    const QString file = write("Fishlog.txt", kLog);
    open(file);
    // Following is turned on before the window opens, because a modal window keeps the main one
    // from being used.
    child<QAction>("Follow")->trigger();
    ASSERT_TRUE(child<QAction>("Follow")->isChecked());
    withBests([&](PersonalBestsWindow& window) {
        chooseRow(window.BestsTable, 3);  // Щука
        // The stream is a temporary, so both lines are flushed and the file is closed at the end
        // of the statement, before the wait begins. Binary mode keeps CRLF as written on every
        // system.
        std::ofstream(path("Fishlog.txt"), std::ios::binary | std::ios::app)
            << line("Щука", "3000", "20.01.2024", "новая") << line("Сазан", "10", "20.01.2024");
        // The new lines arrive through the event loop, which the wait keeps running. Five species
        // and the new Сазан make six rows; Сазан goes in above Щука, so the chosen species moves
        // from row 3 to row 4.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.bestsModel()->rowCount() == 6; }, 10000));
        EXPECT_EQ(columnOf(*window.bestsModel(), 0), (QStringList{"Окунь", "Рак", "Сазан", "Сом", "Щука", "Ерш обыкновенный"}));
        EXPECT_EQ(window.MissingList->count(), static_cast<int>(kl::kSpeciesCount) - 5);
        // The species chosen stays chosen and shows the new catch.
        EXPECT_EQ(columnOf(*window.HeaviestTable->model(), 2), (QStringList{"новая", "первая", "вторая", "Мотыль"}));

        // Rewritten: read again.
        std::ofstream(path("Fishlog.txt"), std::ios::binary | std::ios::trunc) << line("Сом", "1", "05.05.2025");
        // Waits for the content and not for a row count, since the old rows remain until the
        // shorter file has been read again.
        ASSERT_TRUE(QTest::qWaitFor([&] { return columnOf(*window.bestsModel(), 0) == QStringList{"Сом"}; }, 10000));
        // The species that was chosen is gone from the log, so the choice passes to the one that
        // remains and the lower table does not keep old catches.
        EXPECT_EQ(columnOf(*window.HeaviestTable->model(), 1), QStringList{"1"});
    });
}

TEST_F(PersonalBestsWindowTest, KeyboardAndScreenReaders) {
    open(write("Fishlog.txt", kLog));
    selectSpecies("Щука");
    withBests([&](PersonalBestsWindow& window) {
        for (QWidget* w : window.findChildren<QWidget*>()) {
            // Only controls a player can reach with Tab matter here; hidden widgets and the inner
            // parts that take no Tab focus would have no name to check.
            if (!(w->focusPolicy() & Qt::TabFocus) || w->parentWidget() == nullptr || !w->isVisibleTo(&window)) continue;
            // Either a name for screen readers or a text of its own is enough, so a button passes
            // by its label while a table or an edit needs the name. A widget without a text
            // property gives an empty string.
            EXPECT_FALSE(w->accessibleName().isEmpty() && w->property("text").toString().isEmpty())
                << w->objectName().toStdString();
        }
        for (QLabel* caption : {window.BestsCaption, window.HeaviestCaption, window.MissingCaption, window.Period->KindCaption}) {
            // The letter after "&" moves the focus only when the label has a buddy, so both are
            // checked together.
            EXPECT_NE(caption->buddy(), nullptr) << caption->objectName().toStdString();
            EXPECT_TRUE(caption->text().contains(QChar('&'))) << caption->objectName().toStdString();
        }
        EXPECT_EQ(window.BestsTable->accessibleName(), QStringLiteral("Рекорды по видам рыб"));

        // Tab walks the controls in order; the disabled date edits are passed by.
        window.activateWindow();
        window.WholeLogScope->setFocus();
        std::vector<QWidget*> order = {window.focusWidget()};
        // Five presses from the first control make six entries. The focus widget is asked for anew
        // each time, because the key has to go to the control reached by the press before.
        for (int press = 0; press < 5; ++press) {
            QTest::keyClick(window.focusWidget(), Qt::Key_Tab);
            order.push_back(window.focusWidget());
        }
        // Table views use Tab to move between cells by default, so the walk passing each table in
        // a single press depends on the window having turned that off.
        EXPECT_EQ(order, (std::vector<QWidget*>{window.WholeLogScope, window.Period->PeriodKind, window.BestsTable,
                                                window.HeaviestTable, window.MissingList, window.SaveBestsCsv}));
        QTest::keyClick(window.focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(window.focusWidget(), window.CloseBests);
        // A caption's access letter reaches its control; a Cyrillic key has no ASCII name, so it goes with its text.
        const auto pressAlt = [&](QChar letter) {
            // The key code is that of the capital letter, as Qt numbers letter keys, while the
            // text sent is the small one: "т" goes as key U+0422.
            const auto key = static_cast<Qt::Key>(letter.toUpper().unicode());
            QTest::sendKeyEvent(QTest::Press, &window, key, QString(letter), Qt::AltModifier);
            QTest::sendKeyEvent(QTest::Release, &window, key, QString(letter), Qt::AltModifier);
        };
        // Shortcuts go to the active window only.
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // "т" and "е" are the marked letters of the captions for the heaviest catches and the
        // missing species, as the first test spells them out.
        pressAlt(QChar(u'т'));
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.focusWidget() == window.HeaviestTable; }));
        pressAlt(QChar(u'е'));
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.focusWidget() == window.MissingList; }));
        pressAlt(QChar(u'п'));
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.focusWidget() == window.Period->PeriodKind; }));
        // Escape closes the window, so it has to be the last key of the test.
        QTest::keyClick(&window, Qt::Key_Escape);
        EXPECT_FALSE(window.isVisible());
    });
}

// Two programs must agree on logs nobody wrote by hand. The seed is fixed, so a failure comes back
// on the next run, and the round number in the message tells which log it was.
TEST_F(PersonalBestsWindowTest, CellsAreWhatFishlogBestsPrintsOnRandomLogs) {
    std::mt19937 random(7);
    // The days on both sides of a leap day, a day of the year before, and two dates that do not
    // read, one of them empty.
    const std::vector<std::string> dates = {"28.02.2024", "29.02.2024", "01.03.2024", "31.12.2023", "вчера", ""};
    const auto species = kl::speciesList();
    for (int round = 0; round < 3; ++round) {
        std::string log;
        const int lines = 30 + static_cast<int>(random() % 300);
        for (int i = 0; i < lines; ++i) {
            // About one line in eight has the name in no list. The others draw on only ten
            // species, so that many catches fall to each and equal weights are common.
            const std::string name = random() % 8 == 0 ? "Ерш обыкновенный" : std::string(species[random() % 10]);
            // Weights run from -2 to 47, so zero and negative ones occur. The cast comes before
            // the subtraction because the generator's numbers are unsigned and 0 - 2 would wrap
            // round to a huge value.
            log += line(name, std::to_string(static_cast<int>(random() % 50) - 2), dates[random() % dates.size()],
                        "b" + std::to_string(random() % 5));
        }
        const QString file = write("random" + std::to_string(round) + ".txt", log);
        open(file);
        const std::string logPath = kl::qt::toUtf8(file);
        withBests([&](PersonalBestsWindow& window) {
            const auto printed = fishlogOutput;
            const auto shown = [&](const QTableView* table) {
                const QString text = window.tableText(table);
                // The window's text starts with the column names and fishlog's does not, so
                // everything up to the first newline is cut.
                return text.mid(text.indexOf(QChar('\n')) + 1);  // without the header
            };
            EXPECT_EQ(shown(window.BestsTable), printed({"bests", logPath})) << round;
            // At most ten listed species are ever drawn, so the missing list cannot be empty and
            // the added last newline matches the printed lines.
            EXPECT_EQ(items(*window.MissingList).join(QChar('\n')) + QChar('\n'), printed({"bests", logPath, "--missing"}));
            window.Period->setKind(kl::PeriodKind::Between);
            // The end stays open, so of the dates above only 29.02.2024 and 01.03.2024 remain.
            window.Period->FromDate->setText(QStringLiteral("29.02.2024"));
            EXPECT_EQ(shown(window.BestsTable), printed({"bests", logPath, "--from", "29.02.2024"})) << round;
            for (int row = 0; row < window.BestsTable->model()->rowCount(); ++row) {
                chooseRow(window.BestsTable, row);
                const std::string name = window.BestsTable->model()->index(row, 0).data().toString().toStdString();
                if (kl::speciesIndex(name) < 0) continue;  // fishlog asks for listed species only
                // The lower table obeys the period too, so the same start date is given to fishlog
                // for each species.
                EXPECT_EQ(shown(window.HeaviestTable),
                          printed({"bests", logPath, "--species", name, "--from", "29.02.2024"}))
                    << round << " " << name;
            }
        });
    }
}

namespace {

// Fields a spreadsheet would take apart or run; a species twice.
const std::string kCsvLog = "Щука:2500:Жив;ец:Волга:Островки:03.05.2024:22-05:7\r\n"
                            "Щука:900:=1+1:Волга:Остр\"овки:04.05.2024:23-40:4\r\n"
                            "Лещ:900:Червь:Озеро:Берег:05.05.2024:06-00:012\r\n"
                            "Окунь:120:\"Блесна\" №3:Волга:Затон:06.05.2024:06-00:3\r\n";

// Starts with the UTF-8 byte order mark. Fields are separated by semicolons, which is why the
// comma in the weight's heading needs no quotes.
const std::string kBestsHeader = "\xEF\xBB\xBFВид;Вес, гр;Наживка;База;Локация;Дата;Время;Глубина;Уловов\r\n";

class BestsCsvTest : public PersonalBestsWindowTest {
protected:
    // The answer is queued before the click because the dialog opens and is answered inside it. An
    // empty name in the queue stands for a cancelled dialog.
    static void save(PersonalBestsWindow& window, const std::filesystem::path& file) {
        Dialogs::queueFile(kl::qt::fromPath(file));
        window.SaveBestsCsv->click();
    }
    // The arguments are taken by value and wrapped, the command in front and the CSV switch at the
    // end. A bad exit code is recorded with fishlog's error text, and the output is still returned
    // for the comparison.
    static std::string fishlogCsv(std::vector<std::string> args) {
        args.insert(args.begin(), "bests");
        args.emplace_back("--csv");
        const CliResult printed = runFishlog(args);
        EXPECT_EQ(printed.exitCode, 0) << printed.err;
        return printed.out;
    }
};

}  // namespace

// The window's table and fishlog's are one table, byte for byte, over the
// whole log and over the selection.
TEST_F(BestsCsvTest, SavesWhatFishlogBestsPrintsForTheSameScope) {
    const QString log = write("Игрок/Fishlog.txt", kCsvLog);
    open(log);
    const auto whole = path("Таблицы/Рекорды.csv");
    const auto selected = path("Таблицы/Выборка.csv");
    // Saving makes no folders, as the failing save in a later test shows, so the target folder has
    // to exist first.
    std::filesystem::create_directories(whole.parent_path());
    // Selects the catches of one base before the window opens; fishlog is given the same choice
    // below as --base.
    combo("ComboBox4")->setCurrentIndex(combo("ComboBox4")->findText(QStringLiteral("Волга")));
    button("Button3")->click();
    withBests([&](PersonalBestsWindow& window) {
        EXPECT_EQ(window.SaveBestsCsv->text(), QStringLiteral("Со&хранить в CSV…"));
        EXPECT_FALSE(window.SaveBestsCsv->accessibleName().isEmpty());
        save(window, whole);
        const auto* dialog = lastShown(Dialogs::Kind::SaveFile);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->request.filter, QStringLiteral("CSV (*.csv);;All files (*)"));
        EXPECT_EQ(dialog->request.defaultSuffix, QStringLiteral("csv"));
        EXPECT_TRUE(dialog->request.selectedFile.endsWith(QStringLiteral("Личные рекорды.csv")))
            << dialog->request.selectedFile.toStdString();
        // A save moves the working folder to the folder of the file saved.
        EXPECT_EQ(appState().workingFolder, kl::qt::fromPath(whole.parent_path()));

        window.SelectionScope->setChecked(true);
        save(window, selected);
        // The next save offers the file chosen last.
        Dialogs::queueFile({});
        window.SaveBestsCsv->click();
        EXPECT_EQ(lastShown(Dialogs::Kind::SaveFile)->request.selectedFile, kl::qt::fromPath(selected));
    });
    EXPECT_EQ(lastShown(Dialogs::Kind::ErrorReport), nullptr);
    // Fields with a semicolon or a quote are put in quotes and inner quotes doubled, while a depth
    // of 012 stays text with its zero. Щука shows its catch of 2500 and counts the one of 900 as
    // well.
    EXPECT_EQ(read(whole), kBestsHeader + "Лещ;900;Червь;Озеро;Берег;05.05.2024;06-00;012;1\r\n"
                                          "Окунь;120;\"\"\"Блесна\"\" №3\";Волга;Затон;06.05.2024;06-00;3;1\r\n"
                                          "Щука;2500;\"Жив;ец\";Волга;Островки;03.05.2024;22-05;7;2\r\n");
    EXPECT_EQ(read(whole), fishlogCsv({kl::qt::toUtf8(log)}));
    EXPECT_EQ(read(selected), fishlogCsv({kl::qt::toUtf8(log), "--base", "Волга"}));
    // Лещ was caught at another base and is missing from the selection. Without this check two
    // equal files would pass even if the scope were ignored.
    EXPECT_NE(read(selected), read(whole));
}

// Sorted by a header, the table is saved as the player sees it.
TEST_F(BestsCsvTest, SavesTheRowsInTheOrderShown) {
    open(write("Fishlog.txt", kCsvLog));
    const auto file = path("sorted.csv");
    withBests([&](PersonalBestsWindow& window) {
        clickHeader(window.BestsTable, 1);
        save(window, file);
    });
    // By weight the order is 120, 900, 2500, so Окунь comes before Лещ; the starting order has
    // them the other way round.
    EXPECT_EQ(read(file), kBestsHeader + "Окунь;120;\"\"\"Блесна\"\" №3\";Волга;Затон;06.05.2024;06-00;3;1\r\n"
                                         "Лещ;900;Червь;Озеро;Берег;05.05.2024;06-00;012;1\r\n"
                                         "Щука;2500;\"Жив;ец\";Волга;Островки;03.05.2024;22-05;7;2\r\n");
}

// The dialog asks before it replaces a file; a cancelled dialog touches
// nothing; the open log is refused, by the file, not its name; a file that
// cannot be written is told in the error report.
TEST_F(BestsCsvTest, ReplacingIsAskedAndTheOpenLogAndAFailureAreRefused) {
    const QString log = write("Игрок/Fishlog.txt", kCsvLog);
    open(log);
    const QString earlier = write("earlier.csv", "earlier\r\n");
    const auto nowhere = path("нет такой папки/Рекорды.csv");
    withBests([&](PersonalBestsWindow& window) {
        Dialogs::queueFile({});
        window.SaveBestsCsv->click();
        // Checked straight after the cancelled dialog, since the next save replaces this content.
        EXPECT_EQ(read(kl::qt::toPath(earlier)), "earlier\r\n");
        save(window, kl::qt::toPath(earlier));
        const auto* dialog = lastShown(Dialogs::Kind::SaveFile);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->request.confirmOverwrite);

        Dialogs::clearShown();
        // The same file by a longer path, so comparing the names as text would not recognise it.
        save(window, path("Игрок/../Игрок/Fishlog.txt"));
        const auto* shown = lastShown(Dialogs::Kind::Notice);
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->text.startsWith(QStringLiteral("Рекорды не сохранены: это открытый журнал.\n")))
            << shown->text.toStdString();

        // The refusal is a notice and no error. This has to be checked before the next save, which
        // does raise an error report.
        EXPECT_EQ(lastShown(Dialogs::Kind::ErrorReport), nullptr);
        save(window, nowhere);
        EXPECT_NE(lastShown(Dialogs::Kind::ErrorReport), nullptr);
        EXPECT_TRUE(window.isVisible());
    });
    // Still the rows of the one save that went through: neither the refused one nor the failed one
    // came back to this file.
    EXPECT_EQ(read(kl::qt::toPath(earlier)), fishlogCsv({kl::qt::toUtf8(log)}));
    EXPECT_EQ(read(kl::qt::toPath(log)), kCsvLog);
    EXPECT_FALSE(std::filesystem::exists(nowhere));
}

// A log stopped by a bad line still shows the rows before it, so it is
// still the log a save must not replace; one that could not be opened is no
// log at all, and a file of its name may be saved.
TEST_F(BestsCsvTest, ALogStoppedByABadLineIsStillTheOpenLog) {
    // The space after 12 keeps the weight from converting, so reading stops at the fifth line with
    // four catches already shown.
    const std::string stopped = kCsvLog + "Щука:12 :Живец:Волга:Затон:07.05.2024:06-00:3\r\n";
    const QString log = write("Игрок/Fishlog.txt", stopped);
    open(log);
    ASSERT_NE(lastShown(Dialogs::Kind::ErrorReport), nullptr);
    withBests([&](PersonalBestsWindow& window) {
        Dialogs::clearShown();
        save(window, kl::qt::toPath(log));
        const auto* shown = lastShown(Dialogs::Kind::Notice);
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->text.startsWith(QStringLiteral("Рекорды не сохранены: это открытый журнал.\n")))
            << shown->text.toStdString();
    });
    // The bad line is still there as well, so the log was not rewritten even in part.
    EXPECT_EQ(read(kl::qt::toPath(log)), stopped);

    const auto gone = path("Ушёл/Fishlog.txt");
    // Opened while its folder does not exist, so the open fails; the folder is made only
    // afterwards, to let the save succeed.
    open(kl::qt::fromPath(gone));
    std::filesystem::create_directories(gone.parent_path());
    withBests([&](PersonalBestsWindow& window) {
        Dialogs::clearShown();
        save(window, gone);
        EXPECT_EQ(lastShown(Dialogs::Kind::Notice), nullptr);
    });
    // No log is open, so the table has no rows and the file gets the header line alone.
    EXPECT_EQ(read(gone), kBestsHeader);
}

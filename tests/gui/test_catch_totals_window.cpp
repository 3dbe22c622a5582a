/*
 * Checks catch totals by day and by species as a modal window shows them, together with the chart
 * by day and the saved CSV files. A test writes a log, opens it in the main window and hands
 * withTotals a check that runs while the totals window is open. Expected cells are worked out by
 * hand from the small kLog or, on random logs, come from the core functions or the fishlog totals
 * command run on the same text. Steps within a test build on one another, since scope, period,
 * chosen day and sorting persist until changed. The progress bar's answer and the fixed today
 * outlive a test unless put back.
 */
#include "CatchCharts.h"
#include "../cli/cli_runner.h"
#include "../log_text.h"
#include "CatchTotals.h"
#include "load_progress.h"
#include "period_chooser.h"
#include "../csv_read_back.h"

#include "main_window_fixture.h"

#include "catch_log.h"
#include "catch_totals.h"
#include "reference_lists.h"
#include "selection.h"

#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>

#include <functional>
#include <limits>
#include <random>

namespace {

// Builds one record of eight fields divided by ":", which is why the hour and minute are joined by
// "-". Nothing is escaped, so an argument holding a ":" would shift the fields after it. Every
// record ends in CR LF, so records can be joined here or appended to a file later.
std::string line(const std::string& species, const std::string& weight, const std::string& date,
                 const std::string& time = "12-00") {
    return species + ":" + weight + ":Мотыль:Волга:Островки:" + date + ":" + time + ":100\r\n";
}

// Three days, one across midnight, a date written in no form the program
// reads, and weights whose text order is not their number order.
const std::string kLog = line("Щука", "1000", "31.12.2023", "23-10") + line("Окунь", "999", "31.12.2023", "23-50") +
                         line("Окунь", "301", "01.01.2024", "00-10") + line("Щука", "2500", "01.01.2024", "00-40") +
                         line("Рак", "20", "вчера") + line("Окунь", "300", "01.01.2024", "01-00") +
                         line("Сом", "9000", "10.06.2023", "05-00");

QStringList headers(const QAbstractItemModel& model) {
    QStringList texts;
    for (int c = 0; c < model.columnCount(); ++c) texts << model.headerData(c, Qt::Horizontal).toString();
    return texts;
}

// Clicks the middle of a column heading. The header is itself a scrolling view, so the mouse event
// must go to its viewport, in the viewport's coordinates; sectionViewportPosition already allows
// for scrolling. A column scrolled out of sight would not be hit.
void clickHeader(QTableView* table, int section) {
    QHeaderView* header = table->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

// Makes the row current and selects all of it, dropping any earlier selection. The row is a place
// in the table as now sorted, not a fixed day: on kLog row 0 is 01.01.2024 at first and can be
// another day after a header click. While one day's species are shown this alone counts them
// again; while all days are shown the species table stays as it is.
void chooseDay(TCatchTotals& window, int row) {
    window.DayTable->selectionModel()->setCurrentIndex(window.dayModel()->index(row, 0),
                                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

class CatchTotalsWindow : public MainWindowTest {
protected:
    // An ASSERT that fails inside the check returns from the lambda alone, so the statements after
    // withTotals still run.
    void withTotals(const std::function<void(TCatchTotals&)>& check) { withModal<TCatchTotals>("CatchTotals", check); }
};

}  // namespace

// Opens the window twice over the same log. The second pass makes the same expectations as the
// first, so anything the first left behind, such as a sorting or a chosen day, would show as a
// failure.
TEST_F(CatchTotalsWindow, MenuOpensAFreshModalWindowWithBothTables) {
    EXPECT_EQ(window_->findChild<QMenu*>(QStringLiteral("N4"))->title(), QStringLiteral("&Статистика"));
    EXPECT_EQ(window_->findChild<QMenu*>(QStringLiteral("N4"))->actions().value(0),
              window_->findChild<QAction*>(QStringLiteral("CatchTotals")));
    open(write("Fishlog.txt", kLog));
    for (int time = 0; time < 2; ++time) {
        withTotals([&](TCatchTotals& window) {
            EXPECT_EQ(window.windowTitle(), QStringLiteral("Итоги"));
            EXPECT_EQ(window.parentWidget(), window_.get());
            EXPECT_TRUE(window.isModal());
            EXPECT_EQ(headers(*window.dayModel()),
                      (QStringList{"Дата", "Уловов", "Общий вес, гр", "Средний вес, гр", "Самая тяжёлая", "Её вес, гр"}));
            EXPECT_EQ(headers(*window.speciesModel()),
                      (QStringList{"Вид рыбы", "Уловов", "Общий вес, гр", "Средний вес, гр", "Самая тяжёлая, гр"}));
            // Newest day first, the unreadable date last; most caught first.
            EXPECT_EQ(cells(*window.dayModel()),
                      (QStringList{"01.01.2024\t3\t3101\t1034\tЩука\t2500", "31.12.2023\t2\t1999\t1000\tЩука\t1000",
                                   "10.06.2023\t1\t9000\t9000\tСом\t9000", "вчера\t1\t20\t20\tРак\t20"}));
            // Averages are rounded to whole grams: 1600 / 3 = 533.3 gives 533, while 1999 / 2 =
            // 999.5 in the day table gives 1000. Species with equal counts, Рак and Сом here,
            // stand in the order of their names.
            EXPECT_EQ(cells(*window.speciesModel()),
                      (QStringList{"Окунь\t3\t1600\t533\t999", "Щука\t2\t3500\t1750\t2500", "Рак\t1\t20\t20\t20",
                                   "Сом\t1\t9000\t9000\t9000"}));
            // The sum is 1000 + 999 + 301 + 2500 + 20 + 300 + 9000 = 14120, and 14120 / 7 = 2017.1
            // gives 2017. The catch with the unreadable date counts here like the rest.
            EXPECT_EQ(window.DayTotal->text(),
                      QStringLiteral("Итого по всему журналу: дней: 4, уловов: 7, общий вес: 14120 гр, средний вес: "
                                     "2017 гр, самая тяжёлая: 9000 гр (Сом)."));
            EXPECT_EQ(window.SpeciesTotal->text(),
                      QStringLiteral("Итого за все дни: видов: 4, уловов: 7, общий вес: 14120 гр, средний вес: 2017 "
                                     "гр, самая тяжёлая: 9000 гр."));
            // Nothing chosen in the first open survives into the second.
            EXPECT_TRUE(window.AllDays->isChecked());
            EXPECT_FALSE(window.ChosenDay->isEnabled());
            // Leaves the window with a day chosen, one day's species shown and the days sorted by
            // weight, all of it different from a fresh window.
            chooseDay(window, 1);
            window.ChosenDay->click();
            clickHeader(window.DayTable, 2);
            window.CloseTotals->click();
        });
    }
    // The windows are children of the main window, so one that was merely hidden on closing would
    // still be found here.
    EXPECT_EQ(window_->findChildren<TCatchTotals*>().size(), 0);
}

// One long run in a single window: the chosen day and both sortings carry over from block to
// block, so a step cannot be moved or removed without changing what the later ones expect.
TEST_F(CatchTotalsWindow, SpeciesOfTheChosenDayAndHeadersSortAsDatesAndNumbers) {
    open(write("Fishlog.txt", kLog));
    withTotals([&](TCatchTotals& window) {
        chooseDay(window, 0);
        EXPECT_TRUE(window.ChosenDay->isEnabled());
        EXPECT_TRUE(window.AllDays->isChecked());  // choosing a day alone changes nothing below
        EXPECT_EQ(window.speciesModel()->rowCount(), 4);
        window.ChosenDay->click();
        // The perch of 301 and 300 make 601, and 601 / 2 = 300.5 is shown as 301: a half goes up.
        EXPECT_EQ(cells(*window.speciesModel()), (QStringList{"Окунь\t2\t601\t301\t301", "Щука\t1\t2500\t2500\t2500"}));
        EXPECT_EQ(window.SpeciesCaption->text(), QStringLiteral("По видам рыб за 01.01.2024"));
        EXPECT_EQ(window.SpeciesTotal->text(),
                  QStringLiteral("Итого за 01.01.2024: видов: 2, уловов: 3, общий вес: 3101 гр, средний вес: 1034 гр, "
                                 "самая тяжёлая: 2500 гр."));
        // The species follow the day chosen, with the keyboard too.
        window.DayTable->setFocus();
        // Moves the current row from 0 to 1, that is from 01.01.2024 to 31.12.2023. The species
        // must follow without another click on ChosenDay.
        QTest::keyClick(window.DayTable, Qt::Key_Down);
        // Both species have one catch, so the name decides: Окунь stands first although the log
        // has the Щука of that day before it.
        EXPECT_EQ(cells(*window.speciesModel()), (QStringList{"Окунь\t1\t999\t999\t999", "Щука\t1\t1000\t1000\t1000"}));

        struct Case {
            int section;
            QStringList dates;  // the day table's first column after the click
        };
        // The indicator starts on the date, newest first: a click turns it
        // round. A number column starts with the largest, a name column with A.
        const Case cases[] = {
            {0, {"10.06.2023", "31.12.2023", "01.01.2024", "вчера"}},  // oldest first, the unreadable still last
            {0, {"01.01.2024", "31.12.2023", "10.06.2023", "вчера"}},
            {2, {"10.06.2023", "01.01.2024", "31.12.2023", "вчера"}},
            {2, {"вчера", "31.12.2023", "01.01.2024", "10.06.2023"}},  // 20, 1999, 3101, 9000: numbers, not texts
            {1, {"01.01.2024", "31.12.2023", "10.06.2023", "вчера"}},  // equal counts keep the newest-first order
            {4, {"вчера", "10.06.2023", "01.01.2024", "31.12.2023"}},  // names as text: Рак, Сом, Щука, Щука
        };
        // The clicks add up, so the cases depend on their order. The first click on section 2 puts
        // the largest first (9000, 3101, 1999, 20) and the second turns that round; a click on
        // another section starts with that column's own first direction.
        for (const Case& c : cases) {
            clickHeader(window.DayTable, c.section);
            EXPECT_EQ(columnOf(*window.dayModel(), 0), c.dates) << c.section;
        }
        // The chosen day stays chosen however the rows move.
        EXPECT_EQ(window.dayModel()->rowAt(window.DayTable->currentIndex().row())->key, "31.12.2023");
        // The last sort leaves 31.12.2023 in row 3, where it was in row 1 when chosen. The caption
        // still names it, so the choice follows the day and not the row number.
        EXPECT_EQ(window.SpeciesCaption->text(), QStringLiteral("По видам рыб за 31.12.2023"));

        // The first click on a weight column puts the heaviest first. Compared as text, "999"
        // would stand before "1000", so this pair tells numbers from texts.
        clickHeader(window.SpeciesTable, 2);
        EXPECT_EQ(columnOf(*window.speciesModel(), 2), (QStringList{"1000", "999"}));
        window.AllDays->click();
        // The sorting chosen holds for all days too.
        EXPECT_EQ(columnOf(*window.speciesModel(), 2), (QStringList{"9000", "3500", "1600", "20"}));
    });
}

// Chooses rows that do not touch, the lower one first. The copied text must follow the order of
// the table and not the order of choosing, with a tab between cells and a line feed after every
// row, the last included.
TEST_F(CatchTotalsWindow, CtrlCCopiesTheChosenRowsAsTabSeparatedText) {
    open(write("Fishlog.txt", kLog));
    withTotals([&](TCatchTotals& window) {
        // Emptied first, so that text left by an earlier copy cannot pass for the result.
        QApplication::clipboard()->clear();
        window.DayTable->setFocus();
        // Select without Clear adds to the selection, so this row stays chosen when row 0 is added
        // below.
        window.DayTable->selectionModel()->select(window.dayModel()->index(3, 0),
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
        window.DayTable->selectionModel()->select(window.dayModel()->index(0, 0),
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QTest::keyClick(window.DayTable, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(),
                  QStringLiteral("01.01.2024\t3\t3101\t1034\tЩука\t2500\nвчера\t1\t20\t20\tРак\t20\n"));

        // Each table copies its own rows, so the focus and the key both go to the species table
        // now.
        window.SpeciesTable->setFocus();
        window.SpeciesTable->selectRow(1);
        QTest::keyClick(window.SpeciesTable, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Щука\t2\t3500\t1750\t2500\n"));
    });
}

// Covers where the totals are taken from: the whole log, the main window's selection, and a log
// with nothing in it.
TEST_F(CatchTotalsWindow, SelectionScopeAndEmptyLogs) {
    open(write("Fishlog.txt", kLog));
    withTotals([&](TCatchTotals& window) {
        EXPECT_FALSE(window.SelectedCatches->isEnabled());  // the selection table is empty
        EXPECT_EQ(window.WholeLog->text(), QStringLiteral("Весь &журнал"));
        EXPECT_EQ(window.SelectedCatches->text(), QStringLiteral("Вы&борка"));
    });
    // The selection is made in the main window between two openings; the next totals window finds
    // it and enables its button, yet still starts on the whole log.
    selectSpecies("Щука");
    withTotals([&](TCatchTotals& window) {
        EXPECT_TRUE(window.WholeLog->isChecked());
        window.SelectedCatches->click();
        EXPECT_EQ(cells(*window.dayModel()),
                  (QStringList{"01.01.2024\t1\t2500\t2500\tЩука\t2500", "31.12.2023\t1\t1000\t1000\tЩука\t1000"}));
        // Both tables follow the scope, the species as well as the days: 1000 + 2500 = 3500 over
        // two catches.
        EXPECT_EQ(cells(*window.speciesModel()), QStringList{"Щука\t2\t3500\t1750\t2500"});
        EXPECT_TRUE(window.DayTotal->text().startsWith(QStringLiteral("Итого по выборке: дней: 2, уловов: 2,")));
        window.WholeLog->click();
        EXPECT_EQ(window.dayModel()->rowCount(), 4);
    });
    // An empty log, and no log at all: empty tables that say so.
    for (const bool load : {true, false}) {
        // The empty file is opened while the selection of Щука still stands, so this pass also
        // shows that opening another log drops it.
        if (load) {
            open(write("empty.txt", ""));
        } else {
            startFresh();
        }
        withTotals([&](TCatchTotals& window) {
            EXPECT_EQ(window.dayModel()->rowCount(), 0) << load;
            EXPECT_EQ(window.speciesModel()->rowCount(), 0) << load;
            EXPECT_EQ(window.DayTotal->text(), QStringLiteral("Итого по всему журналу: уловов нет.")) << load;
            EXPECT_EQ(window.SpeciesTotal->text(), QStringLiteral("Итого: уловов нет.")) << load;
            // With no catches selected there is nothing to count in that scope, and with no day in
            // the table there is none to choose, so both buttons are off.
            EXPECT_FALSE(window.SelectedCatches->isEnabled());
            EXPECT_FALSE(window.ChosenDay->isEnabled());
        });
    }
}

// The window and the core agree on every cell, over the log and over a selection.
TEST_F(CatchTotalsWindow, CellsAreTheCoreTotalsOnRandomLogs) {
    // A fixed seed, so a failing round can be run again with the same sequence of numbers.
    std::mt19937 random(77);
    // Mixes real days with texts that are no date: a word, an empty field and 29.02.2023, which
    // does not exist, next to 29.02.2024, which does.
    const std::vector<std::string> dates = {"01.06.2024", "02.06.2024", "31.12.2023", "01.01.2024", "вчера",
                                            "29.02.2023", "",           "29.02.2024", "15.03.2021"};
    const auto species = kl::speciesList();
    for (int round = 0; round < 3; ++round) {
        std::string log;
        // Between 100 and 399 records.
        const int lines = 100 + static_cast<int>(random() % 300);
        for (int i = 0; i < lines; ++i) {
            // About one catch in forty weighs 2147483647, the largest 32-bit value. Two of them
            // make 4294967294, so a sum kept in 32 bits would go wrong. The other weights run from
            // 0 to 8999, zero included.
            const std::int64_t weight = random() % 40 == 0 ? std::numeric_limits<std::int32_t>::max()
                                                           : static_cast<std::int64_t>(random() % 9000);
            log += line(std::string(species[random() % 15]), std::to_string(weight), dates[random() % dates.size()],
                        std::to_string(random() % 24) + "-00");
        }
        open(write("random" + std::to_string(round) + ".txt", log));
        // The same text is loaded a second time into a store of the test's own, so the expected
        // totals do not come from the window's data.
        kl::CatchStore store;
        kl::CatchTally tally;
        loadLogText(log, store, tally);
        kl::SelectionCriteria criteria;
        criteria.minTime = "5";
        criteria.maxTime = "17";
        // The rows of the test's own store with a time between 5 and 17, passed to catchTotals
        // below to limit the count.
        const std::vector<std::uint32_t> selected = kl::runSelection(store, criteria).rows;
        // Types the same limits into the main window and runs its selection, so that both sides
        // count the same catches. It has to happen before the totals window opens, since that one
        // is modal.
        edit("MinTime")->setText(QStringLiteral("5"));
        edit("MaxTime")->setText(QStringLiteral("17"));
        button("Button3")->click();

        withTotals([&](TCatchTotals& window) {
            for (const bool onSelection : {false, true}) {
                (onSelection ? window.SelectedCatches : window.WholeLog)->click();
                // Picks the core call that matches the button just clicked: with the selected rows
                // or over the whole store.
                const auto count = [&](const kl::TotalsOptions& options) {
                    return onSelection ? kl::catchTotals(store, selected, options) : kl::catchTotals(store, options);
                };
                const kl::CatchTotals totals = count({});
                EXPECT_EQ(cells(*window.dayModel()), kl::qt::toQ(kl::dayTotalsLines(totals.days))) << round;
                // The second pass starts with the last day of the first pass still shown, so all
                // days are put back before the species are compared.
                window.AllDays->click();
                EXPECT_EQ(cells(*window.speciesModel()), kl::qt::toQ(kl::speciesTotalsLines(totals.species))) << round;
                // The index in totals.days serves as the row number too. That holds because the
                // comparison above has just found both lists in the same order.
                for (std::size_t day = 0; day < totals.days.size(); ++day) {
                    chooseDay(window, static_cast<int>(day));
                    window.ChosenDay->click();
                    EXPECT_EQ(cells(*window.speciesModel()),
                              kl::qt::toQ(kl::speciesTotalsLines(count({.day = std::string(totals.days[day].key)}).species)))
                        << round << " " << totals.days[day].key;
                }
            }
        });
    }
}

// Grows the log file and then rewrites it while the modal window stays open, and expects the
// tables to keep up with both.
TEST_F(CatchTotalsWindow, FollowsTheLogWhileItIsOpen) {
    const QString file = write("Fishlog.txt", kLog);
    open(file);
    selectSpecies("Сом");
    // Following is switched on before the window opens, because the main window cannot be reached
    // past a modal one.
    child<QAction>("Follow")->trigger();
    ASSERT_TRUE(child<QAction>("Follow")->isChecked());
    withTotals([&](TCatchTotals& window) {
        window.SelectedCatches->click();
        EXPECT_EQ(window.dayModel()->rowCount(), 1);
        window.WholeLog->click();
        chooseDay(window, 0);
        window.ChosenDay->click();

        // A catch of a new day, and one more of the chosen day.
        std::ofstream(path("Fishlog.txt"), std::ios::binary | std::ios::app)
            << line("Щука", "700", "02.01.2024") << line("Окунь", "50", "01.01.2024");
        // The window learns of new records only while events are handled, so the wait runs the
        // event loop until the fifth day appears, for ten seconds at most.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.dayModel()->rowCount() == 5; }, 10000));
        EXPECT_EQ(columnOf(*window.dayModel(), 0), (QStringList{"02.01.2024", "01.01.2024", "31.12.2023", "10.06.2023",
                                                              "вчера"}));
        // The day chosen stays chosen, and its species count the new catch.
        EXPECT_EQ(window.SpeciesCaption->text(), QStringLiteral("По видам рыб за 01.01.2024"));
        // The new perch joins the chosen day: 301 + 300 + 50 = 651, and 651 / 3 = 217. The day
        // itself has moved from row 0 to row 1, below 02.01.2024.
        EXPECT_EQ(cells(*window.speciesModel()), (QStringList{"Окунь\t3\t651\t217\t301", "Щука\t1\t2500\t2500\t2500"}));

        // Rewritten: read again, so the selection is gone and the whole log counts.
        window.AllDays->click();
        // A click on a disabled button does nothing, so the button is enabled by hand to put the
        // window on the selection before the file is rewritten.
        window.SelectedCatches->setEnabled(true);
        window.SelectedCatches->click();
        // The stream is a temporary, closed at the end of this statement, so the whole text is in
        // the file before the wait begins.
        std::ofstream(path("Fishlog.txt"), std::ios::binary | std::ios::trunc) << line("Щука", "1", "05.05.2025");
        ASSERT_TRUE(QTest::qWaitFor([&] { return columnOf(*window.dayModel(), 0) == QStringList{"05.05.2025"}; }, 10000));
        EXPECT_EQ(cells(*window.dayModel()), QStringList{"05.05.2025\t1\t1\t1\tЩука\t1"});
        // The window was on the selection a moment ago. With the selection gone it has to return
        // to the whole log by itself and turn the other button off.
        EXPECT_TRUE(window.WholeLog->isChecked());
        EXPECT_FALSE(window.SelectedCatches->isEnabled());
    });
}

TEST_F(CatchTotalsWindow, KeyboardAndScreenReaders) {
    open(write("Fishlog.txt", kLog));
    withTotals([&](TCatchTotals& window) {
        for (QWidget* w : std::initializer_list<QWidget*>{
                 window.DayTable, window.SpeciesTable, window.WholeLog, window.SelectedCatches, window.AllDays,
                 window.ChosenDay, window.Period->PeriodKind, window.Period->FromDate, window.Period->ToDate,
                 window.SaveDaysCsv, window.SaveSpeciesCsv, window.CloseTotals}) {
            // A screen reader takes a button's text as its name. A table has no text property, so
            // it needs an accessible name of its own; the object's name in the message tells which
            // control failed.
            EXPECT_FALSE(w->accessibleName().isEmpty() && w->property("text").toString().isEmpty())
                << w->objectName().toStdString();
        }
        EXPECT_EQ(window.DayTable->accessibleName(), QStringLiteral("Итоги по дням"));
        EXPECT_EQ(window.SpeciesTable->accessibleName(), QStringLiteral("Итоги по видам рыб за все дни"));
        // The number is read out as plain digits, with no unit and no grouping.
        EXPECT_EQ(window.dayModel()->index(0, 2).data(Qt::AccessibleTextRole).toString(), QStringLiteral("3101"));

        // Tab walks the controls; disabled ones are passed by.
        window.activateWindow();
        window.WholeLog->setFocus();
        std::vector<QWidget*> order = {window.focusWidget()};
        // Seven presses from WholeLog visit eight controls. Each table is a single stop: a table
        // view walks its cells on Tab unless told otherwise, and then the focus would never get
        // past the first table here.
        for (int press = 0; press < 7; ++press) {
            QTest::keyClick(window.focusWidget(), Qt::Key_Tab);
            order.push_back(window.focusWidget());
        }
        // The period's dates are passed by until they are asked for.
        EXPECT_EQ(order, (std::vector<QWidget*>{window.WholeLog, window.Period->PeriodKind, window.DayTable,
                                                window.SaveDaysCsv, window.AllDays, window.SpeciesTable,
                                                window.SaveSpeciesCsv, window.CloseTotals}));
        // Choosing a period between two dates enables both date fields, which puts them in the Tab
        // order between the period's kind and the day table.
        window.Period->setKind(kl::PeriodKind::Between);
        window.Period->PeriodKind->setFocus();
        QTest::keyClick(window.focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(window.focusWidget(), window.Period->FromDate);
        QTest::keyClick(window.focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(window.focusWidget(), window.Period->ToDate);
        QTest::keyClick(window.focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(window.focusWidget(), window.DayTable);
        // The access letters reach the saves.
        EXPECT_EQ(window.SaveDaysCsv->text(), QStringLiteral("Со&хранить дни в CSV…"));
        // The ampersand marks the access letter: "х" for the days and "и" for the species, two
        // different letters so that each reaches its own button.
        EXPECT_EQ(window.SaveSpeciesCsv->text(), QStringLiteral("Сохранить в&иды в CSV…"));
        // Escape closes the window like its own button, wherever the focus is, so the key is sent
        // to the window itself.
        QTest::keyClick(&window, Qt::Key_Escape);
        EXPECT_FALSE(window.isVisible());
    });
}

// The chart window's days: newest first, the unreadable date last.
TEST_F(CatchTotalsWindow, ChartByDay) {
    open(write("Fishlog.txt", kLog));
    // Set once the chart window has been reached. Without it a window that never opened would
    // pass, since none of the expectations in the callback would have run.
    bool ran = false;
    // The callback is registered before the action is triggered, so that it is in place when the
    // window comes up.
    whenModalShown([&](QWidget* modal) {
        auto* window = qobject_cast<TCatchCharts*>(modal);
        ASSERT_NE(window, nullptr);
        ran = true;
        // findText gives -1 for an entry that is not there, and the chooser would then be left
        // with nothing chosen; the checks below would fail on the bars.
        window->kindChooser->setCurrentIndex(window->kindChooser->findText(QStringLiteral("По дням")));
        QStringList keys;
        QList<int> counts;
        for (const BarChart::Bar& bar : window->chart->content().bars) {
            keys << bar.key;
            counts << static_cast<int>(bar.count);
        }
        // Read top down, the latest date first.
        EXPECT_EQ(window->chart->content().orientation, Qt::Horizontal);
        EXPECT_EQ(keys, (QStringList{"01.01.2024", "31.12.2023", "10.06.2023", "вчера"}));
        EXPECT_EQ(counts, (QList<int>{3, 2, 1, 1}));
        // The bars add up to the whole log, 3 + 2 + 1 + 1 = 7, so the catch with the unreadable
        // date is counted too.
        EXPECT_EQ(window->countLine->text(), QStringLiteral("Учтено уловов: 7"));
        EXPECT_TRUE(window->chart->accessibleDescription().contains(QStringLiteral("01.01.2024 — 3")));
    });
    trigger("CatchCharts");
    EXPECT_TRUE(ran);
}

// A date is the log's own text and may be of any length: the tables, their
// captions and the chart show it cut, as every window shows a long field.
TEST_F(CatchTotalsWindow, ALongDateIsShownCutInTheTablesAndTheChart) {
    // 150 letters, each two bytes long in UTF-8, so 300 bytes in the log.
    std::string date;
    for (int i = 0; i < 150; ++i) date += "д";
    open(write("Fishlog.txt", "Щука:1000:Мотыль:Волга:Турбаза:" + date + ":05-10:10\n"));
    // What should be shown is the first 100 letters and an ellipsis. The cut counts letters and
    // not bytes: 100 bytes would leave only 50 of them.
    QString shownDate;
    for (int i = 0; i < 100; ++i) shownDate += QStringLiteral("д");
    shownDate += QChar(0x2026);

    withTotals([&](TCatchTotals& window) {
        EXPECT_EQ(window.dayModel()->index(0, 0).data().toString(), shownDate);
        EXPECT_EQ(window.dayModel()->index(0, 4).data().toString(), QStringLiteral("Щука"));
        chooseDay(window, 0);
        window.ChosenDay->click();
        EXPECT_EQ(window.SpeciesCaption->text(), QStringLiteral("По видам рыб за ") + shownDate);
    });

    bool ran = false;
    whenModalShown([&](QWidget* modal) {
        auto* window = qobject_cast<TCatchCharts*>(modal);
        ASSERT_NE(window, nullptr);
        ran = true;
        window->kindChooser->setCurrentIndex(window->kindChooser->findText(QStringLiteral("По дням")));
        ASSERT_EQ(window->chart->content().bars.size(), 1U);
        // The bar's key is the cut text as well, not the full date with a shortened label.
        EXPECT_EQ(window->chart->content().bars[0].key, shownDate);
    });
    trigger("CatchCharts");
    EXPECT_TRUE(ran);
}

namespace {

// Answers the progress bar of the next counts: presses «Отмена» on it.
struct CancelCounts {
    // How many progress bars have come up. The tests compare it after each step to show that the
    // step started exactly one count.
    int shown = 0;
    CancelCounts() {
        // The callback keeps a pointer to this object, which is why copying is forbidden below and
        // why the destructor takes the callback away.
        LoadProgress::setTestAnswer([this](QDialog& bar) {
            ++shown;
            auto* cancel = bar.findChild<QPushButton*>(QStringLiteral("LoadCancel"));
            ASSERT_NE(cancel, nullptr);
            cancel->click();
        });
    }
    // The answer belongs to LoadProgress and not to this object. Left in place, it would cancel
    // the counts of later steps and write to an object that is gone.
    ~CancelCounts() { LoadProgress::setTestAnswer({}); }
    CancelCounts(const CancelCounts&) = delete;
    CancelCounts& operator=(const CancelCounts&) = delete;
};

// Counts the «Итоги» windows shown, closing each at once.
struct ShownTotals : QObject {
    int times = 0;
    // A filter on the application sees the events of every object in it, so a totals window is
    // noticed without knowing when or by whom it is made.
    ShownTotals() { qApp->installEventFilter(this); }
    ~ShownTotals() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && qobject_cast<TCatchTotals*>(watched)) {
            ++times;
            // Queued, so the window is closed after its show event has been dealt with and not in
            // the middle of it. A queued call is dropped if its window is destroyed first.
            QMetaObject::invokeMethod(static_cast<QWidget*>(watched), &QWidget::close, Qt::QueuedConnection);
        }
        // The event goes on to its receiver: the filter watches and takes nothing away.
        return false;
    }
};

// Long enough for a count to tell its progress, and for the perch alone.
std::string longLog() {
    std::string log;
    for (int i = 0; i < 100000; ++i) {
        // Every third record from 0 on is a Щука, 33334 in all, which leaves 66666 of Окунь. The
        // first 50000 records fall on one day and the rest on the next. Weights run from 1 to
        // 1000.
        log += line(i % 3 == 0 ? "Щука" : "Окунь", std::to_string(i % 1000 + 1), i < 50000 ? "01.06.2024" : "02.06.2024");
    }
    return log;
}

}  // namespace

// Cancels a count at each place that starts one: opening the window, changing the scope, the
// species view, the period and the chosen day. The tables and the controls must go back together,
// or a button would claim something the tables do not show.
TEST_F(CatchTotalsWindow, ACancelledCountLeavesTheWindowAsItWas) {
    open(write("Fishlog.txt", longLog()));
    {
        // At the opening: no window at all.
        CancelCounts cancel;
        ShownTotals shown;
        trigger("CatchTotals");
        EXPECT_EQ(cancel.shown, 1);
        EXPECT_EQ(shown.times, 0);
        // Nothing was shown, and nothing is left behind as a hidden child of the main window
        // either.
        EXPECT_EQ(window_->findChildren<TCatchTotals*>().size(), 0);
    }
    // The block above has ended and its answer is gone, so this selection and the opening that
    // follows are counted to the end.
    selectSpecies("Окунь");
    withTotals([&](TCatchTotals& window) {
        const QStringList days = cells(*window.dayModel());
        const QStringList species = cells(*window.speciesModel());
        const QString dayTotal = window.DayTotal->text();
        // An ASSERT and not an EXPECT, because the next check reads the first element.
        ASSERT_EQ(days.size(), 2);
        EXPECT_TRUE(days[0].startsWith(QStringLiteral("02.06.2024\t50000\t")));
        // Made only now: the opening of this window needed its counts to finish.
        CancelCounts cancel;
        // Another scope: the whole log's tables stay, and so does its button.
        window.SelectedCatches->click();
        // The click checks the button before the count runs, so a cancelled count has to hand the
        // check back to WholeLog, and must do so without starting another count.
        EXPECT_EQ(cancel.shown, 1);
        EXPECT_TRUE(window.WholeLog->isChecked());
        EXPECT_FALSE(window.SelectedCatches->isChecked());
        EXPECT_EQ(cells(*window.dayModel()), days);
        EXPECT_EQ(window.DayTotal->text(), dayTotal);
        // One day's species: every day's stay.
        chooseDay(window, 0);
        window.ChosenDay->click();
        // Choosing the day and asking for its species add one bar between them: while all days are
        // shown, the choice of a day counts nothing.
        EXPECT_EQ(cancel.shown, 2);
        EXPECT_TRUE(window.AllDays->isChecked());
        EXPECT_EQ(cells(*window.speciesModel()), species);
        EXPECT_EQ(window.SpeciesCaption->text(), QStringLiteral("По видам рыб за все дни"));
        // Another period: the whole log's tables stay, and so does its choice.
        window.Period->setKind(kl::PeriodKind::Between);
        // Changing the kind counts at once. After the cancel the kind returns to the whole log,
        // and with it the date fields are disabled again.
        EXPECT_EQ(cancel.shown, 3);
        EXPECT_EQ(window.Period->kind(), kl::PeriodKind::WholeLog);
        EXPECT_FALSE(window.Period->FromDate->isEnabled());
        EXPECT_EQ(cells(*window.dayModel()), days);
        EXPECT_EQ(window.DayTotal->text(), dayTotal);
    });
    withTotals([&](TCatchTotals& window) {
        chooseDay(window, 0);
        window.ChosenDay->click();  // counted: no answer waits for it
        const QStringList species = cells(*window.speciesModel());
        EXPECT_EQ(window.SpeciesCaption->text(), QStringLiteral("По видам рыб за 02.06.2024"));
        CancelCounts cancel;
        // Another day: the day whose species are shown stays the chosen one.
        chooseDay(window, 1);
        // Still one after the table has gone back to row 0, so restoring the earlier day does not
        // itself start a count.
        EXPECT_EQ(cancel.shown, 1);
        EXPECT_EQ(window.DayTable->selectionModel()->currentIndex().row(), 0);
        EXPECT_EQ(cells(*window.speciesModel()), species);
        EXPECT_EQ(window.SpeciesCaption->text(), QStringLiteral("По видам рыб за 02.06.2024"));
        // Once the count is let run, the scope changes.
        LoadProgress::setTestAnswer({});
        // The object above is still alive, but its callback has been removed, so this count ends
        // normally with the 66666 perch of both days. The destructor clears the empty answer once
        // more, which changes nothing.
        window.SelectedCatches->click();
        EXPECT_TRUE(window.SelectedCatches->isChecked());
        EXPECT_TRUE(window.DayTotal->text().startsWith(QStringLiteral("Итого по выборке: дней: 2, уловов: 66666,")))
            << window.DayTotal->text().toStdString();
    });
}

namespace {

// The tables fishlog totals prints for the same log, scope and period.
QStringList fishlogTotals(std::vector<std::string> args) {
    // The arguments come by value, so the command's name is put in front of a copy and the caller
    // can use its own list again.
    args.insert(args.begin(), "totals");
    const CliResult printed = runFishlog(args);
    // An ASSERT cannot be used in a function that returns a value, so a failed run is reported
    // here and the comparison goes on with what was printed.
    EXPECT_EQ(printed.exitCode, 0) << printed.err;
    // One printed line is one table row with tabs between its cells, which is the form cells()
    // gives.
    return kl::qt::toQ(splitLines(printed.out));
}

// The kind goes first, as it enables the fields. Every setText takes effect at once, so between
// the two calls the window sees the new start with the old end. Going from an end of 31.01.2024 to
// a start of 29.02.2024 is backwards for a moment, and the tables wait until the end is set as
// well.
void choosePeriod(TCatchTotals& window, const QString& from, const QString& to) {
    window.Period->setKind(kl::PeriodKind::Between);
    window.Period->FromDate->setText(from);
    window.Period->ToDate->setText(to);
}

class CatchTotalsPeriod : public CatchTotalsWindow {
protected:
    void TearDown() override {
        // The fixed day is shared by the whole program, so it is taken away again here. TearDown
        // also runs after a failed ASSERT, which a last line in the test would not.
        kl::setPeriodToday(std::nullopt);
        CatchTotalsWindow::TearDown();
    }
};

}  // namespace

// The period limits both tables and their totals, counted again at every
// change; dates that make no period keep the tables and say why.
TEST_F(CatchTotalsPeriod, ThePeriodLimitsBothTables) {
    using namespace std::chrono;
    // Periods such as the last seven days are reckoned from today, so today is pinned down to make
    // the expected days hold whenever the test runs.
    kl::setPeriodToday(year{2024} / January / 3);
    open(write("Fishlog.txt", kLog));
    withTotals([&](TCatchTotals& window) {
        EXPECT_EQ(window.Period->kind(), kl::PeriodKind::WholeLog);
        EXPECT_EQ(window.dayModel()->rowCount(), 4);
        // Seven days back, over the year's end.
        window.Period->setKind(kl::PeriodKind::LastSevenDays);
        // 31.12.2023 lies three days before 03.01.2024 and is kept, 10.06.2023 is far outside, and
        // "вчера" cannot be placed in any period.
        EXPECT_EQ(columnOf(*window.dayModel(), 0), (QStringList{"01.01.2024", "31.12.2023"}));
        EXPECT_EQ(cells(*window.speciesModel()), (QStringList{"Окунь\t3\t1600\t533\t999", "Щука\t2\t3500\t1750\t2500"}));
        EXPECT_TRUE(window.DayTotal->text().startsWith(
            QStringLiteral("Итого по всему журналу за последние 7 дней: дней: 2, уловов: 5,")))
            << window.DayTotal->text().toStdString();
        // The month is that of the fixed day, January 2024, so 31.12.2023 drops out although it is
        // only three days back.
        window.Period->setKind(kl::PeriodKind::ThisMonth);
        EXPECT_EQ(columnOf(*window.dayModel(), 0), QStringList{"01.01.2024"});

        choosePeriod(window, QStringLiteral("01.06.2023"), QStringLiteral("31.12.2023"));
        // The end belongs to the period: 31.12.2023 is both the last day asked for and a row of
        // the table.
        EXPECT_EQ(columnOf(*window.dayModel(), 0), (QStringList{"31.12.2023", "10.06.2023"}));
        const QStringList shown = cells(*window.dayModel());
        EXPECT_TRUE(window.DayTotal->text().startsWith(
            QStringLiteral("Итого по всему журналу с 01.06.2023 по 31.12.2023: дней: 2,")))
            << window.DayTotal->text().toStdString();
        // February has no 31st day, so this is no date although it has the right form. The message
        // takes the place of the totals line, and the rows of the last good period stay.
        window.Period->ToDate->setText(QStringLiteral("31.02.2023"));
        EXPECT_EQ(window.DayTotal->text(), QStringLiteral("Конец периода — не дата вида ДД.ММ.ГГГГ."));
        EXPECT_EQ(cells(*window.dayModel()), shown);
        // A real date, but one day before the start of 01.06.2023.
        window.Period->ToDate->setText(QStringLiteral("31.05.2023"));
        EXPECT_EQ(window.DayTotal->text(), QStringLiteral("Начало периода позже его конца."));
        // The end is still 31.05.2023 here, so the period stays backwards until the next line
        // clears it. An empty end is an open one, and the log has nothing from 01.06.2024 on.
        window.Period->FromDate->setText(QStringLiteral("01.06.2024"));
        window.Period->ToDate->clear();
        EXPECT_EQ(window.dayModel()->rowCount(), 0);
        EXPECT_EQ(window.speciesModel()->rowCount(), 0);
        EXPECT_EQ(window.DayTotal->text(), QStringLiteral("Итого по всему журналу с 01.06.2024: уловов нет."));

        // Both ends open: every readable date, the unreadable one left out.
        window.Period->FromDate->clear();
        // This is not the same as the whole log: a period with both ends open still asks for a
        // date it can read, so "вчера" is missing here and comes back with WholeLog below.
        EXPECT_EQ(columnOf(*window.dayModel(), 0), (QStringList{"01.01.2024", "31.12.2023", "10.06.2023"}));
        // The day chosen stays chosen, its species within the scope.
        chooseDay(window, 1);
        window.ChosenDay->click();
        // The new end removes 01.01.2024, so the chosen 31.12.2023 moves from row 1 to row 0 and
        // has to stay chosen there.
        window.Period->ToDate->setText(QStringLiteral("31.12.2023"));
        EXPECT_EQ(window.SpeciesCaption->text(), QStringLiteral("По видам рыб за 31.12.2023"));
        EXPECT_EQ(cells(*window.speciesModel()), (QStringList{"Окунь\t1\t999\t999\t999", "Щука\t1\t1000\t1000\t1000"}));
        window.Period->setKind(kl::PeriodKind::WholeLog);
        EXPECT_EQ(window.dayModel()->rowCount(), 4);
        // Lifting the period brings back the other days but does not touch the choice of the day.
        EXPECT_EQ(window.SpeciesCaption->text(), QStringLiteral("По видам рыб за 31.12.2023"));
    });
}

// On random logs the window's tables are what fishlog totals prints with
// --from/--to, over the whole log and over the selection.
TEST_F(CatchTotalsPeriod, TablesAreFishlogTotalsOfThePeriodOnRandomLogs) {
    std::mt19937 random(5);
    // The days lie on the edges of months and of the year, so that a period's first and last day
    // are hit often. 31.02.2024, the word and the empty field are no dates.
    const std::vector<std::string> dates = {"30.11.2023", "01.12.2023", "31.12.2023", "01.01.2024", "31.01.2024",
                                            "01.02.2024", "29.02.2024", "31.02.2024", "вчера",      ""};
    const auto species = kl::speciesList();
    // Closed at both ends, open at one, and none at all. The last pair also puts the window back
    // on the whole log before the scope changes.
    const std::vector<std::pair<std::string, std::string>> periods = {
        {"01.12.2023", "31.12.2023"}, {"31.12.2023", "01.02.2024"}, {"", "31.01.2024"}, {"29.02.2024", ""}, {"", ""}};
    for (int round = 0; round < 2; ++round) {
        std::string log;
        const int lines = 100 + static_cast<int>(random() % 300);
        for (int i = 0; i < lines; ++i) {
            log += line(std::string(species[random() % 12]), std::to_string(random() % 9000),
                        dates[random() % dates.size()], std::to_string(random() % 24) + "-00");
        }
        const QString file = write("random" + std::to_string(round) + ".txt", log);
        open(file);
        edit("MinTime")->setText(QStringLiteral("5"));
        edit("MaxTime")->setText(QStringLiteral("17"));
        button("Button3")->click();
        withTotals([&](TCatchTotals& window) {
            for (const bool onSelection : {false, true}) {
                (onSelection ? window.SelectedCatches : window.WholeLog)->click();
                // ChosenDay is not clicked in this test, so the species table stays on all days
                // and can be compared with the totals by species directly.
                for (const auto& [from, to] : periods) {
                    // No end given is the whole log, the unreadable dates too.
                    if (from.empty() && to.empty()) {
                        window.Period->setKind(kl::PeriodKind::WholeLog);
                    } else {
                        choosePeriod(window, kl::qt::toQ(from), kl::qt::toQ(to));
                    }
                    std::vector<std::string> args = {kl::qt::toUtf8(file), "--by", "day"};
                    if (!from.empty()) args.insert(args.end(), {"--from", from});
                    if (!to.empty()) args.insert(args.end(), {"--to", to});
                    // The command selects by time for itself, with the limits typed into the main
                    // window above.
                    if (onSelection) args.insert(args.end(), {"--time", "5", "17"});
                    EXPECT_EQ(cells(*window.dayModel()), fishlogTotals(args)) << round << " " << from << "-" << to;
                    // Index 2 is the value after --by, as the list starts with the file. The calls
                    // work on copies, so the places in it do not shift.
                    args[2] = "species";
                    EXPECT_EQ(cells(*window.speciesModel()), fishlogTotals(args)) << round << " " << from << "-" << to;
                }
            }
        });
    }
}

namespace {

// Fields a spreadsheet would take apart: a name with ";", a date with '"'.
const std::string kCsvLog = kLog + line("Щу;ка", "7", "01.0\"1.2024") + line("Окунь", "5", "02.01.2024");

class TotalsCsvTest : public CatchTotalsWindow {
protected:
    // The answer is queued before the click, because the click opens the file dialog and the
    // dialog takes its answer from the queue.
    static void save(QPushButton* button, const std::filesystem::path& file) {
        Dialogs::queueFile(kl::qt::fromPath(file));
        button->click();
    }
    // Returns the output as it was printed, not split into lines, so that the byte order mark and
    // the line endings are compared too.
    static std::string fishlogCsv(std::vector<std::string> args) {
        args.insert(args.begin(), "totals");
        args.emplace_back("--csv");
        const CliResult printed = runFishlog(args);
        EXPECT_EQ(printed.exitCode, 0) << printed.err;
        return printed.out;
    }
};

}  // namespace

// Unsorted, each table saved is fishlog totals --csv of the same log,
// scope and period, byte for byte; a day's species are --day's.
TEST_F(TotalsCsvTest, SavesWhatFishlogTotalsPrintsForTheSameScopeAndPeriod) {
    const QString log = write("Игрок/Fishlog.txt", kCsvLog);
    const std::string logArg = kl::qt::toUtf8(log);
    open(log);
    // A save does not create missing folders, so this one has to be there first.
    std::filesystem::create_directories(path("Таблицы"));
    selectSpecies("Окунь");
    withTotals([&](TCatchTotals& window) {
        save(window.SaveDaysCsv, path("Таблицы/дни.csv"));
        const auto* dialog = lastShown(Dialogs::Kind::SaveFile);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->request.filter, QStringLiteral("CSV (*.csv);;All files (*)"));
        EXPECT_EQ(dialog->request.defaultSuffix, QStringLiteral("csv"));
        EXPECT_TRUE(dialog->request.confirmOverwrite);
        EXPECT_TRUE(dialog->request.selectedFile.endsWith(QStringLiteral("Итоги по дням.csv")))
            << dialog->request.selectedFile.toStdString();
        // No sorting has been clicked, so both tables are still in the order the command prints.
        save(window.SaveSpeciesCsv, path("Таблицы/виды.csv"));
        // The next save offers the file chosen last.
        Dialogs::queueFile({});
        // The empty answer stands for a cancelled dialog: the dialog is still shown and its
        // suggestion can be read, while the file saved before stays as it is.
        window.SaveSpeciesCsv->click();
        EXPECT_EQ(lastShown(Dialogs::Kind::SaveFile)->request.selectedFile,
                  kl::qt::fromPath(path("Таблицы/виды.csv")));

        // Leaves out the perch of 02.01.2024 and the catch whose date cannot be read; the
        // selection then leaves out all but the perch.
        choosePeriod(window, QStringLiteral("31.12.2023"), QStringLiteral("01.01.2024"));
        window.SelectedCatches->click();
        save(window.SaveDaysCsv, path("Таблицы/дни выборки.csv"));
        save(window.SaveSpeciesCsv, path("Таблицы/виды выборки.csv"));
        chooseDay(window, 0);
        window.ChosenDay->click();
        // The period is still set in the window. The command below is given --day alone, which
        // comes to the same, as 01.01.2024 lies within the period.
        save(window.SaveSpeciesCsv, path("Таблицы/виды дня.csv"));
    });
    // The files are compared after the window has closed; a save that failed would already have
    // left an error report here.
    EXPECT_EQ(lastShown(Dialogs::Kind::ErrorReport), nullptr);
    EXPECT_EQ(read(path("Таблицы/дни.csv")), fishlogCsv({logArg, "--by", "day"}));
    EXPECT_EQ(read(path("Таблицы/виды.csv")), fishlogCsv({logArg, "--by", "species"}));
    EXPECT_EQ(read(path("Таблицы/дни выборки.csv")),
              fishlogCsv({logArg, "--by", "day", "--species", "Окунь", "--from", "31.12.2023", "--to", "01.01.2024"}));
    // Written out in full, so that a change of format made to both the window and the command is
    // noticed. It fixes the byte order mark, the ";" between fields and the CR LF. The average 601
    // / 2 = 300.5 is 301 here as in the table.
    EXPECT_EQ(read(path("Таблицы/дни выборки.csv")),
              "\xEF\xBB\xBFДата;Уловов;Общий вес, гр;Средний вес, гр;Самая тяжёлая;Её вес, гр\r\n"
              "01.01.2024;2;601;301;Окунь;301\r\n"
              "31.12.2023;1;999;999;Окунь;999\r\n");
    EXPECT_EQ(read(path("Таблицы/виды выборки.csv")),
              fishlogCsv({logArg, "--by", "species", "--species", "Окунь", "--from", "31.12.2023", "--to", "01.01.2024"}));
    EXPECT_EQ(read(path("Таблицы/виды дня.csv")),
              fishlogCsv({logArg, "--by", "species", "--species", "Окунь", "--day", "01.01.2024"}));
    const std::string days = read(path("Таблицы/дни.csv"));
    // A field holding the separator or a quote is put in quotes, and a quote inside it is doubled:
    // 01.0"1.2024 becomes "01.0""1.2024". The fields without either stay bare.
    EXPECT_NE(days.find("\"01.0\"\"1.2024\";1;7;7;\"Щу;ка\";7\r\n"), std::string::npos) << days;

    KLEVORA_NEEDS_CSV_READER();
    const CsvReadBack back = readCsvBack(path("Таблицы/виды.csv"));
    ASSERT_EQ(back.exitCode, 0) << back.errors;
    EXPECT_TRUE(back.byteOrderMark);
    ASSERT_FALSE(back.rows.empty());
    // The file heads its first column "Вид", where the window has "Вид рыбы".
    EXPECT_EQ(back.rows[0], (std::vector<std::string>{"Вид", "Уловов", "Общий вес, гр", "Средний вес, гр",
                                                      "Самая тяжёлая, гр"}));
    EXPECT_NE(std::find(back.rows.begin(), back.rows.end(), std::vector<std::string>{"Щу;ка", "1", "7", "7", "7"}),
              back.rows.end());
}

// Sorted by a header, a table is saved as the player sees it; the open log
// is refused by the file, a cancelled dialog touches nothing, and a file
// that cannot be written is told in the error report.
TEST_F(TotalsCsvTest, SavesTheOrderShownAndRefusesTheOpenLog) {
    const QString log = write("Игрок/Fishlog.txt", kCsvLog);
    open(log);
    const QString earlier = write("earlier.csv", "earlier\r\n");
    const auto nowhere = path("нет такой папки/Итоги.csv");
    withTotals([&](TCatchTotals& window) {
        clickHeader(window.SpeciesTable, 2);  // total weight, heaviest first
        save(window.SaveSpeciesCsv, path("sorted.csv"));

        Dialogs::queueFile({});
        // The dialog is cancelled by the empty answer queued above, so the click must end without
        // writing anything.
        window.SaveDaysCsv->click();
        EXPECT_EQ(read(kl::qt::toPath(earlier)), "earlier\r\n");

        // Forgets the dialogs shown so far, so that the checks below speak of the next save alone.
        Dialogs::clearShown();
        // The same file as the open log under another spelling, so comparing the paths as text
        // would not catch it.
        save(window.SaveDaysCsv, path("Игрок/../Игрок/Fishlog.txt"));
        const auto* shown = lastShown(Dialogs::Kind::Notice);
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->text.startsWith(QStringLiteral("Итоги не сохранены: это открытый журнал.\n")))
            << shown->text.toStdString();
        EXPECT_EQ(lastShown(Dialogs::Kind::ErrorReport), nullptr);
        // Its folder does not exist, so the file cannot be created. The failure is reported and
        // the totals window stays open.
        save(window.SaveDaysCsv, nowhere);
        EXPECT_NE(lastShown(Dialogs::Kind::ErrorReport), nullptr);
        EXPECT_TRUE(window.isVisible());
    });
    // Heaviest first: 9000, 3500, 1605, 20, 7. The extra perch of 5 g makes 1600 into 1605 over
    // four catches, and 1605 / 4 = 401.25 gives 401.
    EXPECT_EQ(read(path("sorted.csv")), "\xEF\xBB\xBFВид;Уловов;Общий вес, гр;Средний вес, гр;Самая тяжёлая, гр\r\n"
                                        "Сом;1;9000;9000;9000\r\n"
                                        "Щука;2;3500;1750;2500\r\n"
                                        "Окунь;4;1605;401;999\r\n"
                                        "Рак;1;20;20;20\r\n"
                                        "\"Щу;ка\";1;7;7;7\r\n");
    // The refused save must not have emptied or changed the log: it still holds exactly the text
    // written at the start.
    EXPECT_EQ(read(kl::qt::toPath(log)), kCsvLog);
    EXPECT_FALSE(std::filesystem::exists(nowhere));
}

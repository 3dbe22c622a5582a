#include "CatchCharts.h"
#include "../log_text.h"
#include "CatchTotals.h"
#include "load_progress.h"

#include "main_window_fixture.h"

#include "catch_log.h"
#include "catch_totals.h"
#include "reference_lists.h"
#include "selection.h"

#include <QClipboard>
#include <QHeaderView>
#include <QMenu>
#include <QRadioButton>

#include <functional>
#include <limits>
#include <random>

namespace {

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

QStringList cells(const QAbstractItemModel& model) {
    QStringList rows;
    for (int r = 0; r < model.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < model.columnCount(); ++c) row << model.index(r, c).data().toString();
        rows << row.join(QChar('\t'));
    }
    return rows;
}

QStringList columnOf(const QAbstractItemModel& model, int c) {
    QStringList texts;
    for (int r = 0; r < model.rowCount(); ++r) texts << model.index(r, c).data().toString();
    return texts;
}

QStringList headers(const QAbstractItemModel& model) {
    QStringList texts;
    for (int c = 0; c < model.columnCount(); ++c) texts << model.headerData(c, Qt::Horizontal).toString();
    return texts;
}

void clickHeader(QTableView* table, int section) {
    QHeaderView* header = table->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

void chooseDay(TCatchTotals& window, int row) {
    window.DayTable->selectionModel()->setCurrentIndex(window.dayModel()->index(row, 0),
                                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

class CatchTotalsWindow : public MainWindowTest {
protected:
    void withTotals(const std::function<void(TCatchTotals&)>& check) {
        bool ran = false;
        whenModalShown([&](QWidget* modal) {
            auto* window = qobject_cast<TCatchTotals*>(modal);
            ASSERT_NE(window, nullptr);
            ran = true;
            check(*window);
        });
        trigger("CatchTotals");
        EXPECT_TRUE(ran);
    }
    void selectSpecies(const char* name) {
        combo("ComboBox1")->setCurrentIndex(combo("ComboBox1")->findText(QString::fromUtf8(name)));
        button("Button3")->click();
    }
};

}  // namespace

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
            EXPECT_EQ(cells(*window.speciesModel()),
                      (QStringList{"Окунь\t3\t1600\t533\t999", "Щука\t2\t3500\t1750\t2500", "Рак\t1\t20\t20\t20",
                                   "Сом\t1\t9000\t9000\t9000"}));
            EXPECT_EQ(window.DayTotal->text(),
                      QStringLiteral("Итого по всему журналу: дней: 4, уловов: 7, общий вес: 14120 гр, средний вес: "
                                     "2017 гр, самая тяжёлая: 9000 гр (Сом)."));
            EXPECT_EQ(window.SpeciesTotal->text(),
                      QStringLiteral("Итого за все дни: видов: 4, уловов: 7, общий вес: 14120 гр, средний вес: 2017 "
                                     "гр, самая тяжёлая: 9000 гр."));
            // Nothing chosen in the first open survives into the second.
            EXPECT_TRUE(window.RadioButton3->isChecked());
            EXPECT_FALSE(window.RadioButton4->isEnabled());
            chooseDay(window, 1);
            window.RadioButton4->click();
            clickHeader(window.DayTable, 2);
            window.CloseTotals->click();
        });
    }
    EXPECT_EQ(window_->findChildren<TCatchTotals*>().size(), 0);
}

TEST_F(CatchTotalsWindow, SpeciesOfTheChosenDayAndHeadersSortAsDatesAndNumbers) {
    open(write("Fishlog.txt", kLog));
    withTotals([&](TCatchTotals& window) {
        chooseDay(window, 0);
        EXPECT_TRUE(window.RadioButton4->isEnabled());
        EXPECT_TRUE(window.RadioButton3->isChecked());  // choosing a day alone changes nothing below
        EXPECT_EQ(window.speciesModel()->rowCount(), 4);
        window.RadioButton4->click();
        EXPECT_EQ(cells(*window.speciesModel()), (QStringList{"Окунь\t2\t601\t301\t301", "Щука\t1\t2500\t2500\t2500"}));
        EXPECT_EQ(window.Label3->text(), QStringLiteral("По видам рыб за 01.01.2024"));
        EXPECT_EQ(window.SpeciesTotal->text(),
                  QStringLiteral("Итого за 01.01.2024: видов: 2, уловов: 3, общий вес: 3101 гр, средний вес: 1034 гр, "
                                 "самая тяжёлая: 2500 гр."));
        // The species follow the day chosen, with the keyboard too.
        window.DayTable->setFocus();
        QTest::keyClick(window.DayTable, Qt::Key_Down);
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
        for (const Case& c : cases) {
            clickHeader(window.DayTable, c.section);
            EXPECT_EQ(columnOf(*window.dayModel(), 0), c.dates) << c.section;
        }
        // The chosen day stays chosen however the rows move.
        EXPECT_EQ(window.dayModel()->rowAt(window.DayTable->currentIndex().row())->key, "31.12.2023");
        EXPECT_EQ(window.Label3->text(), QStringLiteral("По видам рыб за 31.12.2023"));

        clickHeader(window.SpeciesTable, 2);
        EXPECT_EQ(columnOf(*window.speciesModel(), 2), (QStringList{"1000", "999"}));
        window.RadioButton3->click();
        // The sorting chosen holds for all days too.
        EXPECT_EQ(columnOf(*window.speciesModel(), 2), (QStringList{"9000", "3500", "1600", "20"}));
    });
}

TEST_F(CatchTotalsWindow, CtrlCCopiesTheChosenRowsAsTabSeparatedText) {
    open(write("Fishlog.txt", kLog));
    withTotals([&](TCatchTotals& window) {
        QApplication::clipboard()->clear();
        window.DayTable->setFocus();
        window.DayTable->selectionModel()->select(window.dayModel()->index(3, 0),
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
        window.DayTable->selectionModel()->select(window.dayModel()->index(0, 0),
                                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QTest::keyClick(window.DayTable, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(),
                  QStringLiteral("01.01.2024\t3\t3101\t1034\tЩука\t2500\nвчера\t1\t20\t20\tРак\t20\n"));

        window.SpeciesTable->setFocus();
        window.SpeciesTable->selectRow(1);
        QTest::keyClick(window.SpeciesTable, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Щука\t2\t3500\t1750\t2500\n"));
    });
}

TEST_F(CatchTotalsWindow, SelectionScopeAndEmptyLogs) {
    open(write("Fishlog.txt", kLog));
    withTotals([&](TCatchTotals& window) {
        EXPECT_FALSE(window.RadioButton2->isEnabled());  // the selection table is empty
        EXPECT_EQ(window.RadioButton1->text(), QStringLiteral("Весь &журнал"));
        EXPECT_EQ(window.RadioButton2->text(), QStringLiteral("Вы&борка"));
    });
    selectSpecies("Щука");
    withTotals([&](TCatchTotals& window) {
        EXPECT_TRUE(window.RadioButton1->isChecked());
        window.RadioButton2->click();
        EXPECT_EQ(cells(*window.dayModel()),
                  (QStringList{"01.01.2024\t1\t2500\t2500\tЩука\t2500", "31.12.2023\t1\t1000\t1000\tЩука\t1000"}));
        EXPECT_EQ(cells(*window.speciesModel()), QStringList{"Щука\t2\t3500\t1750\t2500"});
        EXPECT_TRUE(window.DayTotal->text().startsWith(QStringLiteral("Итого по выборке: дней: 2, уловов: 2,")));
        window.RadioButton1->click();
        EXPECT_EQ(window.dayModel()->rowCount(), 4);
    });
    // An empty log, and no log at all: empty tables that say so.
    for (const bool load : {true, false}) {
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
            EXPECT_FALSE(window.RadioButton2->isEnabled());
            EXPECT_FALSE(window.RadioButton4->isEnabled());
        });
    }
}

// The window and the core agree on every cell, over the log and over a selection.
TEST_F(CatchTotalsWindow, CellsAreTheCoreTotalsOnRandomLogs) {
    std::mt19937 random(77);
    const std::vector<std::string> dates = {"01.06.2024", "02.06.2024", "31.12.2023", "01.01.2024", "вчера",
                                            "29.02.2023", "",           "29.02.2024", "15.03.2021"};
    const auto species = kl::speciesList();
    for (int round = 0; round < 3; ++round) {
        std::string log;
        const int lines = 100 + static_cast<int>(random() % 300);
        for (int i = 0; i < lines; ++i) {
            const std::int64_t weight = random() % 40 == 0 ? std::numeric_limits<std::int32_t>::max()
                                                           : static_cast<std::int64_t>(random() % 9000);
            log += line(std::string(species[random() % 15]), std::to_string(weight), dates[random() % dates.size()],
                        std::to_string(random() % 24) + "-00");
        }
        open(write("random" + std::to_string(round) + ".txt", log));
        kl::CatchStore store;
        kl::CatchTally tally;
        loadLogText(log, store, tally);
        kl::SelectionCriteria criteria;
        criteria.minTime = "5";
        criteria.maxTime = "17";
        const std::vector<std::uint32_t> selected = kl::runSelection(store, criteria).rows;
        edit("MinTime")->setText(QStringLiteral("5"));
        edit("MaxTime")->setText(QStringLiteral("17"));
        button("Button3")->click();

        withTotals([&](TCatchTotals& window) {
            for (const bool onSelection : {false, true}) {
                (onSelection ? window.RadioButton2 : window.RadioButton1)->click();
                const auto count = [&](const kl::TotalsOptions& options) {
                    return onSelection ? kl::catchTotals(store, selected, options) : kl::catchTotals(store, options);
                };
                const kl::CatchTotals totals = count({});
                EXPECT_EQ(cells(*window.dayModel()), kl::qt::toQ(kl::dayTotalsLines(totals.days))) << round;
                window.RadioButton3->click();
                EXPECT_EQ(cells(*window.speciesModel()), kl::qt::toQ(kl::speciesTotalsLines(totals.species))) << round;
                for (std::size_t day = 0; day < totals.days.size(); ++day) {
                    chooseDay(window, static_cast<int>(day));
                    window.RadioButton4->click();
                    EXPECT_EQ(cells(*window.speciesModel()),
                              kl::qt::toQ(kl::speciesTotalsLines(count({.day = std::string(totals.days[day].key)}).species)))
                        << round << " " << totals.days[day].key;
                }
            }
        });
    }
}

TEST_F(CatchTotalsWindow, FollowsTheLogWhileItIsOpen) {
    const QString file = write("Fishlog.txt", kLog);
    open(file);
    selectSpecies("Сом");
    child<QAction>("Follow")->trigger();
    ASSERT_TRUE(child<QAction>("Follow")->isChecked());
    withTotals([&](TCatchTotals& window) {
        window.RadioButton2->click();
        EXPECT_EQ(window.dayModel()->rowCount(), 1);
        window.RadioButton1->click();
        chooseDay(window, 0);
        window.RadioButton4->click();

        // A catch of a new day, and one more of the chosen day.
        std::ofstream(path("Fishlog.txt"), std::ios::binary | std::ios::app)
            << line("Щука", "700", "02.01.2024") << line("Окунь", "50", "01.01.2024");
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.dayModel()->rowCount() == 5; }, 10000));
        EXPECT_EQ(columnOf(*window.dayModel(), 0), (QStringList{"02.01.2024", "01.01.2024", "31.12.2023", "10.06.2023",
                                                              "вчера"}));
        // The day chosen stays chosen, and its species count the new catch.
        EXPECT_EQ(window.Label3->text(), QStringLiteral("По видам рыб за 01.01.2024"));
        EXPECT_EQ(cells(*window.speciesModel()), (QStringList{"Окунь\t3\t651\t217\t301", "Щука\t1\t2500\t2500\t2500"}));

        // Rewritten: read again, so the selection is gone and the whole log counts.
        window.RadioButton3->click();
        window.RadioButton2->setEnabled(true);
        window.RadioButton2->click();
        std::ofstream(path("Fishlog.txt"), std::ios::binary | std::ios::trunc) << line("Щука", "1", "05.05.2025");
        ASSERT_TRUE(QTest::qWaitFor([&] { return columnOf(*window.dayModel(), 0) == QStringList{"05.05.2025"}; }, 10000));
        EXPECT_EQ(cells(*window.dayModel()), QStringList{"05.05.2025\t1\t1\t1\tЩука\t1"});
        EXPECT_TRUE(window.RadioButton1->isChecked());
        EXPECT_FALSE(window.RadioButton2->isEnabled());
    });
}

TEST_F(CatchTotalsWindow, KeyboardAndScreenReaders) {
    open(write("Fishlog.txt", kLog));
    withTotals([&](TCatchTotals& window) {
        for (QWidget* w : std::initializer_list<QWidget*>{window.DayTable, window.SpeciesTable, window.RadioButton1,
                                                          window.RadioButton2, window.RadioButton3, window.RadioButton4,
                                                          window.CloseTotals}) {
            EXPECT_FALSE(w->accessibleName().isEmpty() && w->property("text").toString().isEmpty())
                << w->objectName().toStdString();
        }
        EXPECT_EQ(window.DayTable->accessibleName(), QStringLiteral("Итоги по дням"));
        EXPECT_EQ(window.SpeciesTable->accessibleName(), QStringLiteral("Итоги по видам рыб за все дни"));
        EXPECT_EQ(window.dayModel()->index(0, 2).data(Qt::AccessibleTextRole).toString(), QStringLiteral("3101"));

        // Tab walks the controls; disabled ones are passed by.
        window.activateWindow();
        window.RadioButton1->setFocus();
        std::vector<QWidget*> order = {window.focusWidget()};
        for (int press = 0; press < 4; ++press) {
            QTest::keyClick(window.focusWidget(), Qt::Key_Tab);
            order.push_back(window.focusWidget());
        }
        EXPECT_EQ(order, (std::vector<QWidget*>{window.RadioButton1, window.DayTable, window.RadioButton3,
                                                window.SpeciesTable, window.CloseTotals}));
        QTest::keyClick(&window, Qt::Key_Escape);
        EXPECT_FALSE(window.isVisible());
    });
}

// The chart window's days: newest first, the unreadable date last.
TEST_F(CatchTotalsWindow, ChartByDay) {
    open(write("Fishlog.txt", kLog));
    bool ran = false;
    whenModalShown([&](QWidget* modal) {
        auto* window = qobject_cast<TCatchCharts*>(modal);
        ASSERT_NE(window, nullptr);
        ran = true;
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
        EXPECT_EQ(window->countLine->text(), QStringLiteral("Учтено уловов: 7"));
        EXPECT_TRUE(window->chart->accessibleDescription().contains(QStringLiteral("01.01.2024 — 3")));
    });
    trigger("CatchCharts");
    EXPECT_TRUE(ran);
}

// A date is the log's own text and may be of any length: the tables, their
// captions and the chart show it cut, as every window shows a long field.
TEST_F(CatchTotalsWindow, ALongDateIsShownCutInTheTablesAndTheChart) {
    std::string date;
    for (int i = 0; i < 150; ++i) date += "д";
    open(write("Fishlog.txt", "Щука:1000:Мотыль:Волга:Турбаза:" + date + ":05-10:10\n"));
    QString shownDate;
    for (int i = 0; i < 100; ++i) shownDate += QStringLiteral("д");
    shownDate += QChar(0x2026);

    withTotals([&](TCatchTotals& window) {
        EXPECT_EQ(window.dayModel()->index(0, 0).data().toString(), shownDate);
        EXPECT_EQ(window.dayModel()->index(0, 4).data().toString(), QStringLiteral("Щука"));
        chooseDay(window, 0);
        window.RadioButton4->click();
        EXPECT_EQ(window.Label3->text(), QStringLiteral("По видам рыб за ") + shownDate);
    });

    bool ran = false;
    whenModalShown([&](QWidget* modal) {
        auto* window = qobject_cast<TCatchCharts*>(modal);
        ASSERT_NE(window, nullptr);
        ran = true;
        window->kindChooser->setCurrentIndex(window->kindChooser->findText(QStringLiteral("По дням")));
        ASSERT_EQ(window->chart->content().bars.size(), 1U);
        EXPECT_EQ(window->chart->content().bars[0].key, shownDate);
    });
    trigger("CatchCharts");
    EXPECT_TRUE(ran);
}

namespace {

// Answers the progress bar of the next counts: presses «Отмена» on it.
struct CancelCounts {
    int shown = 0;
    CancelCounts() {
        LoadProgress::setTestAnswer([this](QDialog& bar) {
            ++shown;
            auto* cancel = bar.findChild<QPushButton*>(QStringLiteral("LoadCancel"));
            ASSERT_NE(cancel, nullptr);
            cancel->click();
        });
    }
    ~CancelCounts() { LoadProgress::setTestAnswer({}); }
    CancelCounts(const CancelCounts&) = delete;
    CancelCounts& operator=(const CancelCounts&) = delete;
};

// Counts the «Итоги» windows shown, closing each at once.
struct ShownTotals : QObject {
    int times = 0;
    ShownTotals() { qApp->installEventFilter(this); }
    ~ShownTotals() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && qobject_cast<TCatchTotals*>(watched)) {
            ++times;
            QMetaObject::invokeMethod(static_cast<QWidget*>(watched), &QWidget::close, Qt::QueuedConnection);
        }
        return false;
    }
};

// Long enough for a count to tell its progress, and for the perch alone.
std::string longLog() {
    std::string log;
    for (int i = 0; i < 100000; ++i) {
        log += line(i % 3 == 0 ? "Щука" : "Окунь", std::to_string(i % 1000 + 1), i < 50000 ? "01.06.2024" : "02.06.2024");
    }
    return log;
}

}  // namespace

TEST_F(CatchTotalsWindow, ACancelledCountLeavesTheWindowAsItWas) {
    open(write("Fishlog.txt", longLog()));
    {
        // At the opening: no window at all.
        CancelCounts cancel;
        ShownTotals shown;
        trigger("CatchTotals");
        EXPECT_EQ(cancel.shown, 1);
        EXPECT_EQ(shown.times, 0);
        EXPECT_EQ(window_->findChildren<TCatchTotals*>().size(), 0);
    }
    selectSpecies("Окунь");
    withTotals([&](TCatchTotals& window) {
        const QStringList days = cells(*window.dayModel());
        const QStringList species = cells(*window.speciesModel());
        const QString dayTotal = window.DayTotal->text();
        ASSERT_EQ(days.size(), 2);
        EXPECT_TRUE(days[0].startsWith(QStringLiteral("02.06.2024\t50000\t")));
        CancelCounts cancel;
        // Another scope: the whole log's tables stay, and so does its button.
        window.RadioButton2->click();
        EXPECT_EQ(cancel.shown, 1);
        EXPECT_TRUE(window.RadioButton1->isChecked());
        EXPECT_FALSE(window.RadioButton2->isChecked());
        EXPECT_EQ(cells(*window.dayModel()), days);
        EXPECT_EQ(window.DayTotal->text(), dayTotal);
        // One day's species: every day's stay.
        chooseDay(window, 0);
        window.RadioButton4->click();
        EXPECT_EQ(cancel.shown, 2);
        EXPECT_TRUE(window.RadioButton3->isChecked());
        EXPECT_EQ(cells(*window.speciesModel()), species);
        EXPECT_EQ(window.Label3->text(), QStringLiteral("По видам рыб за все дни"));
    });
    withTotals([&](TCatchTotals& window) {
        chooseDay(window, 0);
        window.RadioButton4->click();  // counted: no answer waits for it
        const QStringList species = cells(*window.speciesModel());
        EXPECT_EQ(window.Label3->text(), QStringLiteral("По видам рыб за 02.06.2024"));
        CancelCounts cancel;
        // Another day: the day whose species are shown stays the chosen one.
        chooseDay(window, 1);
        EXPECT_EQ(cancel.shown, 1);
        EXPECT_EQ(window.DayTable->selectionModel()->currentIndex().row(), 0);
        EXPECT_EQ(cells(*window.speciesModel()), species);
        EXPECT_EQ(window.Label3->text(), QStringLiteral("По видам рыб за 02.06.2024"));
        // Once the count is let run, the scope changes.
        LoadProgress::setTestAnswer({});
        window.RadioButton2->click();
        EXPECT_TRUE(window.RadioButton2->isChecked());
        EXPECT_TRUE(window.DayTotal->text().startsWith(QStringLiteral("Итого по выборке: дней: 2, уловов: 66666,")))
            << window.DayTotal->text().toStdString();
    });
}

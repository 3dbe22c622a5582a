/*
 * Drives the chart window of the catch log through the real main window and checks the bars,
 * captions, saved picture, keyboard and screen reader texts. Each test writes a small or generated
 * log, opens it, then opens the chart window from the menu and runs its checks inside the callback
 * while that modal window is up. The bars are read in two ways: drawn() also checks the geometry
 * of the picture, while shownLines() gives plain key and count lines that can be compared with
 * what the fishlog command prints. Answers to file dialogs, questions and progress bars have to be
 * set before the click or choice that brings them up.
 */
#include "CatchCharts.h"
#include "load_progress.h"
#include "period_chooser.h"

#include "fishlog_output.h"
#include "main_window_fixture.h"

#include <QAccessible>
#include <QDate>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// The five catches fall into hours 5, 23, 5, none and 7, because 24-00 is no hour of the day. The
// perch line with "мотыль" and "Волга " differs from the listed names by case and by a trailing
// space, and so lands in the "-" bar. The date "d" is no date, yet it still counts as a day of its
// own.
const char* const kLog =
    "Щука:1000:Мотыль:Волга:Турбаза:d:05-10:10\n"
    "Щука:1200:Червь:Волга:Турбаза:d:23-59:10\n"
    "Атлантический Осетр :5000:Мотыль:Сара:Островки:d:05-05:10\n"
    "Окунь:100:мотыль:Волга :Турбаза:d:24-00:10\n"  // hour, bait and base without a key
    "Окунь:150:Опарыш:Сара:Турбаза:d:07-30:10\n";

using Bars = std::vector<std::pair<QString, int>>;

// The bars as the chart holds them, in reading order: hours left to right,
// names top to bottom.
struct Drawn {
    // True when the bars stand upright, with the keys along the bottom; false when they lie on
    // their sides.
    bool vertical = false;
    Bars bars;
    QString keyTitle;
    QString countTitle;
    // The top of the count scale, which is expected to lie above the tallest bar.
    double countMax = 0;
};

// Copies out what the chart holds and, on the way, checks where each bar and its count are placed.
// The checks are EXPECT and not ASSERT because a fatal check can't be used in a function that
// returns a value; a failure is recorded and the copying goes on.
Drawn drawn(const TCatchCharts& window) {
    Drawn result;
    const BarChart& chart = *window.chart;
    const BarChart::Content& content = chart.content();
    result.vertical = content.orientation == Qt::Vertical;
    result.keyTitle = content.keyTitle;
    result.countTitle = content.countTitle;
    result.countMax = static_cast<double>(chart.countMax());
    const QRect inside = chart.rect();
    for (std::size_t i = 0; i < content.bars.size(); ++i) {
        result.bars.emplace_back(content.bars[i].key, static_cast<int>(content.bars[i].count));
        // The count beside each bar: past its end, level with it, within the chart.
        const QRect bar = chart.barRect(i);
        const QRect count = chart.countRect(i);
        EXPECT_FALSE(count.isEmpty()) << i;
        EXPECT_TRUE(inside.contains(count)) << i;
        if (result.vertical) {
            // An upright bar has its count above it, and image rows grow downwards, so the bottom
            // of the count may not lie below the top of the bar. The centres may differ by one
            // pixel, from rounding of odd and even widths.
            EXPECT_LE(count.bottom(), bar.top()) << i;
            EXPECT_NEAR(count.center().x(), bar.center().x(), 1) << i;
        } else {
            // QRect::right() is the last pixel inside the rectangle, so left plus width is used to
            // get the first pixel past the end of the bar.
            EXPECT_GE(count.left(), bar.left() + bar.width()) << i;
            EXPECT_NEAR(count.center().y(), bar.center().y(), 1) << i;
        }
        // Reading order on the picture: each bar right of or below the one before.
        if (i > 0) {
            const QRect before = chart.barRect(i - 1);
            // Strictly greater than the last pixel of the bar before, so two neighbouring bars
            // can't share even one column or row of pixels.
            EXPECT_GT(result.vertical ? bar.left() : bar.top(), result.vertical ? before.right() : before.bottom()) << i;
        }
    }
    return result;
}

// 24 hour bars, zero but for those given, and "-" when given.
Bars hours(std::initializer_list<std::pair<int, int>> counts, int unkeyed = 0) {
    // For example hours({{5, 2}, {7, 1}, {23, 1}}, 1) gives 25 bars: "0" to "23" with 2, 1 and 1
    // at their hours and zeros elsewhere, then "-" with 1. Without the second argument there are
    // 24 bars and no "-". The hours given must lie in 0 to 23, since they index the vector
    // directly.
    Bars bars;
    for (int hour = 0; hour < 24; ++hour) bars.emplace_back(QString::number(hour), 0);
    for (const auto& [hour, count] : counts) bars[static_cast<std::size_t>(hour)].second = count;
    if (unkeyed) bars.emplace_back(QStringLiteral("-"), unkeyed);
    return bars;
}

// Adds the two steps that most tests here share to the main window fixture: loading the five
// catches and opening the chart window.
class CatchChartsWindow : public MainWindowTest {
protected:
    void loadFixture() { open(write("Fishlog.txt", kLog)); }
    // Opens the window from the menu and runs check on it; returns once it is closed.
    void withChartWindow(const std::function<void(TCatchCharts&)>& check) {
        // The menu action is found by this object name. withModal also fails the test if no window
        // opened or if it was of another type, so a check that was skipped can't pass unnoticed.
        withModal<TCatchCharts>("CatchCharts", check);
    }
};

}  // namespace

// Opens the window twice in a row, so that anything kept from the first opening would show in the
// second.
TEST_F(CatchChartsWindow, MenuOpensAFreshModalWindow) {
    // Comparing the whole action list also fails when the menu gains a second item, not just when
    // this one is missing.
    EXPECT_EQ(window_->findChild<QMenu*>(QStringLiteral("N3"))->actions(),
              QList<QAction*>{window_->findChild<QAction*>(QStringLiteral("CatchCharts"))});
    loadFixture();
    for (int time = 0; time < 2; ++time) {
        withChartWindow([&](TCatchCharts& window) {
            EXPECT_EQ(window.windowTitle(), QStringLiteral("Графики улова"));
            EXPECT_EQ(window.parentWidget(), window_.get());
            EXPECT_TRUE(window.isModal());
            // What the first opening chose does not survive into the second.
            EXPECT_EQ(window.kindChooser->currentIndex(), 0);
            // Leaves a kind other than the first behind, which gives the check above something to
            // find in the second round.
            window.kindChooser->setCurrentIndex(3);
            window.closeButton->click();
        });
    }
    // The chart window is a child of the main window, so one that was closed but not deleted would
    // still be found here.
    EXPECT_EQ(window_->findChildren<TCatchCharts*>().size(), 0);
}

// Walks one open window through kinds and scopes and compares the full picture after each choice,
// with no button to press for a redraw.
TEST_F(CatchChartsWindow, KindsAndScopesRedrawAtOnce) {
    loadFixture();
    // Fills the selection table before the chart window opens. Without rows there the "Выборка"
    // choice would be disabled, and the cases with selection set could not be reached by a click.
    selectSpecies("Окунь");
    withChartWindow([&](TCatchCharts& window) {
        EXPECT_EQ(window.kindChooser->count(), 10);
        EXPECT_EQ(window.kindChooser->itemText(0), QStringLiteral("По часам"));
        EXPECT_EQ(window.kindChooser->itemText(1), QStringLiteral("По наживкам"));
        EXPECT_EQ(window.kindChooser->itemText(2), QStringLiteral("По базам"));
        EXPECT_EQ(window.kindChooser->itemText(3), QStringLiteral("По видам рыб"));
        EXPECT_EQ(window.kindChooser->itemText(4), QStringLiteral("По дням"));
        EXPECT_EQ(window.kindChooser->itemText(5), QStringLiteral("По локациям"));
        EXPECT_EQ(window.kindChooser->itemText(6), QStringLiteral("По глубине"));
        EXPECT_EQ(window.kindChooser->itemText(7), QStringLiteral("По весу"));
        EXPECT_EQ(window.kindChooser->itemText(8), QStringLiteral("По месяцам"));
        EXPECT_EQ(window.kindChooser->itemText(9), QStringLiteral("По дням недели"));
        EXPECT_EQ(window.wholeLogChoice->text(), QStringLiteral("Весь &журнал"));
        EXPECT_EQ(window.selectionChoice->text(), QStringLiteral("Вы&борка"));
        EXPECT_TRUE(window.wholeLogChoice->isChecked());
        EXPECT_TRUE(window.selectionChoice->isEnabled());
        EXPECT_FALSE(window.nothingNotice->isVisibleTo(&window));
        EXPECT_TRUE(window.chartBox->isVisibleTo(&window));

        // One choice of kind and scope with all that the window should then show; line is the
        // sentence with the number of catches.
        struct Case {
            int kind;
            bool selection;
            Bars bars;
            QString keyTitle;
            QString line;
        };
        // The order matters, since every case starts from the state the one before it left. Bases
        // are drawn for the whole log, then for the selection, then for the whole log again, so
        // counts left over from the other scope would show.
        const Case cases[] = {
            {0, false, hours({{5, 2}, {7, 1}, {23, 1}}, 1), QStringLiteral("Час"),
             QStringLiteral("Учтено уловов: 5, из них без часа от 0 до 23 (столбец «-»): 1")},
            {1, false,
             {{QStringLiteral("Мотыль"), 2}, {QStringLiteral("Опарыш"), 1}, {QStringLiteral("Червь"), 1},
              {QStringLiteral("-"), 1}},
             QStringLiteral("Наживка"),
             QStringLiteral("Учтено уловов: 5, из них с наживкой не из списка (столбец «-»): 1")},
            {2, false, {{QStringLiteral("Волга"), 2}, {QStringLiteral("Сара"), 2}, {QStringLiteral("-"), 1}},
             QStringLiteral("База"), QStringLiteral("Учтено уловов: 5, из них с базой не из списка (столбец «-»): 1")},
            {3, false,
             {{QStringLiteral("Атлантический Осетр "), 1}, {QStringLiteral("Окунь"), 2}, {QStringLiteral("Щука"), 2}},
             QStringLiteral("Вид рыбы"), QStringLiteral("Учтено уловов: 5")},
            // The selection holds the two perch.
            {3, true, {{QStringLiteral("Окунь"), 2}}, QStringLiteral("Вид рыбы"), QStringLiteral("Учтено уловов: 2")},
            {0, true, hours({{7, 1}}, 1), QStringLiteral("Час"),
             QStringLiteral("Учтено уловов: 2, из них без часа от 0 до 23 (столбец «-»): 1")},
            {2, true, {{QStringLiteral("Сара"), 1}, {QStringLiteral("-"), 1}}, QStringLiteral("База"),
             QStringLiteral("Учтено уловов: 2, из них с базой не из списка (столбец «-»): 1")},
            {2, false, {{QStringLiteral("Волга"), 2}, {QStringLiteral("Сара"), 2}, {QStringLiteral("-"), 1}},
             QStringLiteral("База"), QStringLiteral("Учтено уловов: 5, из них с базой не из списка (столбец «-»): 1")},
            // Every catch has a day, read as a date or not.
            {4, true, {{QStringLiteral("d"), 2}}, QStringLiteral("Дата"), QStringLiteral("Учтено уловов: 2")},
            {4, false, {{QStringLiteral("d"), 5}}, QStringLiteral("Дата"), QStringLiteral("Учтено уловов: 5")},
        };
        // A failed check names its case as kind number and scope, for example "2 selection".
        for (const Case& c : cases) {
            window.kindChooser->setCurrentIndex(c.kind);
            (c.selection ? window.selectionChoice : window.wholeLogChoice)->click();
            const std::string label = std::to_string(c.kind) + (c.selection ? " selection" : " log");
            const Drawn chart = drawn(window);
            // Among the kinds tried here just the hours stand upright; the others lie on their
            // sides.
            EXPECT_EQ(chart.vertical, c.kind == 0) << label;
            EXPECT_EQ(chart.bars, c.bars) << label;
            EXPECT_EQ(chart.keyTitle, c.keyTitle) << label;
            EXPECT_EQ(chart.countTitle, QStringLiteral("Число уловов")) << label;
            for (const auto& bar : chart.bars) EXPECT_GT(chart.countMax, bar.second) << label;  // room for the count
            EXPECT_EQ(window.countLine->text(), c.line) << label;
            // A screen reader hears what is shown and every bar.
            EXPECT_TRUE(window.chart->accessibleName().startsWith(
                window.kindChooser->currentText().replace(QStringLiteral("По "), QStringLiteral("Улов по "))))
                << label << ": " << window.chart->accessibleName().toStdString();
            EXPECT_TRUE(window.chart->accessibleName().endsWith(c.selection ? QStringLiteral("выборка")
                                                                                 : QStringLiteral("весь журнал")))
                << label;
            const QString description = window.chart->accessibleDescription();
            // Every bar has to be read out with its count, the empty hours included: "0 — 0" is
            // expected as much as "5 — 2".
            for (const auto& [key, count] : c.bars) {
                EXPECT_TRUE(description.contains(key + QStringLiteral(" — ") + QString::number(count)))
                    << label << ": " << key.toStdString();
            }
        }
        // Nothing above should have raised a message, and the dialog layer records every one that
        // was shown.
        EXPECT_EQ(lastShown(Dialogs::Kind::Notice), nullptr);
        EXPECT_EQ(lastShown(Dialogs::Kind::ErrorReport), nullptr);
    });
}

// Three states of one main window in turn: no log, a log with catches but no selection, and an
// empty log opened after it. The last one also shows that the notice comes back once there was a
// chart to see.
TEST_F(CatchChartsWindow, SelectionOfferedOnlyWithRowsAndEmptyLogSaysSo) {
    // Nothing loaded yet, then an empty log: words instead of an empty frame.
    for (const char* log : {"", "fixture", "empty"}) {
        if (std::string(log) == "fixture") {
            loadFixture();
            withChartWindow([&](TCatchCharts& window) {
                EXPECT_FALSE(window.selectionChoice->isEnabled());  // the selection table is empty
                EXPECT_TRUE(window.wholeLogChoice->isChecked());
                // 24 hours and the "-" bar for the catch at 24-00.
                EXPECT_EQ(drawn(window).bars.size(), 25u);
                EXPECT_TRUE(window.saveButton->isEnabled());
            });
            continue;
        }
        // In the first round nothing is opened, so the window meets a program that has no log at
        // all.
        if (std::string(log) == "empty") open(write("empty.txt", ""));
        withChartWindow([&](TCatchCharts& window) {
            EXPECT_TRUE(window.nothingNotice->isVisibleTo(&window)) << log;
            EXPECT_FALSE(window.nothingNotice->text().isEmpty());
            EXPECT_FALSE(window.chartBox->isVisibleTo(&window));
            EXPECT_FALSE(window.saveButton->isEnabled());
            EXPECT_TRUE(window.countLine->text().isEmpty());
            // A change of kind redraws the window, and the notice has to survive that, too.
            window.kindChooser->setCurrentIndex(2);
            EXPECT_TRUE(window.nothingNotice->isVisibleTo(&window));
        });
    }
}

// Goes through four saves in one window: a new file, a refused replacement, an accepted one and a
// cancelled dialog, then a fifth that can't be written. Each queued answer is used up by the click
// after it, so the queues are filled anew for each save.
TEST_F(CatchChartsWindow, SavesThePictureAndAsksBeforeReplacing) {
    loadFixture();
    const QString png = kl::qt::fromPath(path("charts/picture.png"));
    std::filesystem::create_directories(path("charts"));
    withChartWindow([&](TCatchCharts& window) {
        window.kindChooser->setCurrentIndex(1);
        Dialogs::queueFile(png);
        window.saveButton->click();
        const Dialogs::Shown* dialog = lastShown(Dialogs::Kind::SaveFile);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->request.filter.contains(QStringLiteral("*.png")));
        EXPECT_EQ(dialog->request.defaultSuffix, QStringLiteral("png"));
        EXPECT_EQ(lastShown(Dialogs::Kind::Question), nullptr);  // nothing to replace yet
        QImage saved;
        // The format is given by name, so the file has to really be a PNG and not just end in
        // .png.
        ASSERT_TRUE(saved.load(png, "PNG"));
        // A widget's size is in logical pixels, the picture's in device pixels. At a ratio of 2 a
        // chart of 400 by 300 has to give 800 by 600.
        EXPECT_EQ(saved.size(), window.chart->size() * window.chart->devicePixelRatio());
        // Saving moves the working folder to the folder of the picture, in the form folderText()
        // gives.
        EXPECT_EQ(appState().workingFolder, folderText(kl::qt::fromPath(path("charts"))));
        // The bytes of the first picture, kept to tell later whether the file was touched.
        const std::string first = read(kl::qt::toPath(png));

        // Replacing asks; "No" keeps the old picture, "Yes" replaces it.
        window.kindChooser->setCurrentIndex(0);
        // Another kind is shown by now, so a replaced file has to differ from the first one. The
        // path answers the file dialog and the button answers the question that follows it.
        Dialogs::queueFile(png);
        Dialogs::queueButton(QMessageBox::No);
        window.saveButton->click();
        const Dialogs::Shown* question = lastShown(Dialogs::Kind::Question);
        ASSERT_NE(question, nullptr);
        EXPECT_TRUE(question->text.contains(QStringLiteral("picture.png")));
        EXPECT_EQ(read(kl::qt::toPath(png)), first);

        Dialogs::queueFile(png);
        Dialogs::queueButton(QMessageBox::Yes);
        window.saveButton->click();
        const std::string second = read(kl::qt::toPath(png));
        EXPECT_NE(second, first);
        ASSERT_TRUE(saved.load(png, "PNG"));
        EXPECT_EQ(saved.size(), window.chart->size() * window.chart->devicePixelRatio());

        // A cancelled dialog writes nothing; a folder that is not there gets the error report.
        window.saveButton->click();
        EXPECT_EQ(read(kl::qt::toPath(png)), second);
        // Clears the record so that an error report found below can come just from the next save.
        // The pointers lastShown() gave earlier point into that record and are not used past this
        // line.
        Dialogs::clearShown();
        Dialogs::queueFile(kl::qt::fromPath(path("no such folder/picture.png")));
        window.saveButton->click();
        ASSERT_NE(lastShown(Dialogs::Kind::ErrorReport), nullptr);
        // A failed save must not create the missing folder either.
        EXPECT_FALSE(std::filesystem::exists(path("no such folder")));
    });
}

// A chart of many days is far taller than the window: its picture is
// written a band of rows at a time, and must be the whole chart as grab()
// shows it, pixel for pixel, however the height falls into bands.
TEST_F(CatchChartsWindow, APictureTallerThanManyBandsIsTheWholeChart) {
    // Builds 237 days in a row from 01.01.2024 to 24.08.2024. Day number n has n % 5 + 1 catches,
    // so the bars run through lengths 1 to 5 and rows put in the wrong place would change the
    // picture.
    std::string log;
    for (int day = 0; day < 237; ++day) {
        const QString date = QDate(2024, 1, 1).addDays(day).toString(QStringLiteral("dd.MM.yyyy"));
        for (int i = 0; i <= day % 5; ++i) log += "Щука:" + std::to_string(100 + day) + ":Мотыль:Волга:Турбаза:" +
                                                  date.toStdString() + ":05-10:10\n";
    }
    open(write("Fishlog.txt", log));
    const QString png = kl::qt::fromPath(path("days.png"));
    withChartWindow([&](TCatchCharts& window) {
        window.kindChooser->setCurrentIndex(window.kindChooser->findText(QStringLiteral("По дням")));
        ASSERT_EQ(window.chart->content().bars.size(), 237u);
        // Guards the test itself: were the chart 1280 pixels high or less, the comparison below
        // would prove little about a picture written in parts.
        ASSERT_GT(window.chart->height(), 5 * 256);
        // Taken before saving, from the same widget. Both images are brought to one pixel format,
        // because images of different formats would not compare as equal.
        const QImage whole = window.chart->grab().toImage().convertToFormat(QImage::Format_RGB888);
        Dialogs::queueFile(png);
        window.saveButton->click();
        EXPECT_EQ(lastShown(Dialogs::Kind::ErrorReport), nullptr);
        QImage saved;
        ASSERT_TRUE(saved.load(png, "PNG"));
        EXPECT_EQ(saved.size(), whole.size());
        // Compared inside EXPECT_TRUE so that a failure prints false and not the contents of two
        // large images.
        EXPECT_TRUE(saved.convertToFormat(QImage::Format_RGB888) == whole);
    });
}

// A screen reader hears every bar of a short chart, and of a long one the
// count of its bars and the first of them: a log whose dates never repeat
// would otherwise give it one text as long as the log.
TEST_F(CatchChartsWindow, ALongChartIsToldByItsCountAndItsFirstBars) {
    // A log of so many days with one catch each, and whether all of its bars are expected to be
    // read out.
    struct Case {
        int days;
        bool whole;
    };
    // 200 and 201 stand on either side of the limit, and 1500 is far beyond it.
    for (const Case c : {Case{200, true}, Case{201, false}, Case{1500, false}}) {
        std::string log;
        for (int day = 0; day < c.days; ++day) {
            const QString date = QDate(2020, 1, 1).addDays(day).toString(QStringLiteral("dd.MM.yyyy"));
            log += "Щука:100:Мотыль:Волга:Турбаза:" + date.toStdString() + ":05-10:10\n";
        }
        open(write("Fishlog.txt", log));
        withChartWindow([&](TCatchCharts& window) {
            window.kindChooser->setCurrentIndex(window.kindChooser->findText(QStringLiteral("По дням")));
            ASSERT_EQ(window.chart->content().bars.size(), static_cast<std::size_t>(c.days));
            const QString description = window.chart->accessibleDescription();
            // The latest day is told first.
            const QDate latest = QDate(2020, 1, 1).addDays(c.days - 1);
            const QString first = latest.toString(QStringLiteral("dd.MM.yyyy"));
            const QString last200 = latest.addDays(-199).toString(QStringLiteral("dd.MM.yyyy"));
            const QString next = latest.addDays(-200).toString(QStringLiteral("dd.MM.yyyy"));
            // Bars are parted by "; " and the last one read out ends in a full stop, so these two
            // lines fix both ends of the list.
            EXPECT_TRUE(description.contains(first + QStringLiteral(" — 1; "))) << c.days;
            EXPECT_TRUE(description.contains(last200 + QStringLiteral(" — 1."))) << c.days;
            EXPECT_FALSE(description.contains(next)) << c.days;
            // Exactly one of the two openings is expected: the plain one for a whole list, the one
            // with the total for a shortened list.
            EXPECT_EQ(description.contains(QStringLiteral("Столбцы: ")), c.whole) << c.days;
            EXPECT_EQ(description.contains(QStringLiteral("Всего столбцов: ") + QString::number(c.days) +
                                           QStringLiteral(". Первые 200: ")),
                      !c.whole)
                << c.days;
        });
    }
}

// Covers captions and fonts, what assistive technology is told, the Tab order, scrolling by keys
// and closing with Escape, all in one open window.
TEST_F(CatchChartsWindow, LookKeyboardAndReaders) {
    loadFixture();
    withChartWindow([&](TCatchCharts& window) {
        EXPECT_EQ(window.saveButton->text(), QStringLiteral("Сохранить &картинку"));
        EXPECT_EQ(window.closeButton->text(), QStringLiteral("&Выход"));
        EXPECT_EQ(window.font().pixelSize(), 11);
        for (QWidget* w : std::initializer_list<QWidget*>{window.kindCaption, window.scopeCaption, window.saveButton,
                                                          window.closeButton}) {
            EXPECT_EQ(w->font().family(), QStringLiteral("Arial")) << w->objectName().toStdString();
            EXPECT_TRUE(w->font().bold()) << w->objectName().toStdString();
        }
        EXPECT_FALSE(window.kindChooser->accessibleName().isEmpty());
        EXPECT_FALSE(window.chart->accessibleName().isEmpty());
        EXPECT_TRUE(window.chart->accessibleDescription().contains(QStringLiteral("Учтено уловов: 5")));
        // Assistive technology hears it as a chart, with the same words.
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(window.chart);
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->role(), QAccessible::Chart);
        EXPECT_EQ(reader->text(QAccessible::Name), window.chart->accessibleName());
        EXPECT_EQ(reader->text(QAccessible::Description), window.chart->accessibleDescription());

        // Tab walks the controls in this order, the chart itself among them.
        window.activateWindow();
        // The walk needs a known start. Seven presses then give eight entries, the last of which
        // is the chooser again, so the circle is seen to close.
        window.kindChooser->setFocus();
        std::vector<QWidget*> order = {window.focusWidget()};
        for (int press = 0; press < 7; ++press) {
            QTest::keyClick(window.focusWidget(), Qt::Key_Tab);
            order.push_back(window.focusWidget());
        }
        // "Выборка" is disabled here (no selection), so Tab passes it by; of
        // the order's choices the chosen one is visited, and of the period
        // its drop-down, its date edits being hidden until "между датами".
        // Whether Tab also stops at the order's other choice is Qt's to say
        // (it does in some builds, not in others); the order around it is ours.
        const auto other = std::find(order.begin(), order.end(), window.countOrderChoice);
        // The extra stop is dropped just when it comes right after the chosen order; in any other
        // place it stays in the list and fails the comparison. One more Tab makes up for the entry
        // removed, so the list has eight entries again.
        if (other != order.end() && other != order.begin() && *(other - 1) == window.listOrderChoice) {
            order.erase(other);
            QTest::keyClick(window.focusWidget(), Qt::Key_Tab);
            order.push_back(window.focusWidget());
        }
        EXPECT_EQ(order, (std::vector<QWidget*>{window.kindChooser, window.wholeLogChoice, window.listOrderChoice,
                                                window.periodChooser->PeriodKind, window.chart, window.saveButton,
                                                window.closeButton, window.kindChooser}))
            << [&order] {
                   // Runs only when the comparison fails, and names the widgets visited where
                   // gtest alone would print bare pointers.
                   std::string names;
                   for (const QWidget* w : order) names += w->metaObject()->className() + std::string(" ") +
                                                        w->objectName().toStdString() + "; ";
                   return names;
               }();

        // The bars of a long list are scrolled from the keyboard on the chart itself.
        window.kindChooser->setCurrentIndex(1);
        window.chart->setMinimumHeight(2000);  // as tall as a log with a hundred baits
        // The scroll area works out its range when the layout is done, so the pending events have
        // to run before maximum() is read.
        QApplication::processEvents();
        window.chart->setFocus();
        QScrollBar* bar = window.chartBox->verticalScrollBar();
        ASSERT_GT(bar->maximum(), 0);
        QTest::keyClick(window.chart, Qt::Key_End);
        EXPECT_EQ(bar->value(), bar->maximum());
        QTest::keyClick(window.chart, Qt::Key_PageUp);
        EXPECT_LT(bar->value(), bar->maximum());
        QTest::keyClick(window.chart, Qt::Key_Home);
        EXPECT_EQ(bar->value(), 0);

        // By now the window has closed itself, and the helper that opened it closes a window just
        // when it is still the active modal one.
        QTest::keyClick(&window, Qt::Key_Escape);
        EXPECT_FALSE(window.isVisible());
    });
}

// Cancels a count twice, once for a new kind and once for a new period, and checks that chooser
// and chart both go back to what was shown before. After each cancel the same choice is made again
// and allowed to finish.
TEST_F(CatchChartsWindow, ACancelledCountOfDaysLeavesTheChartAsItWas) {
    std::string log;
    // The species alternate, 35000 catches each. The first 30000 lines carry 01.06.2024 and the
    // other 40000 carry 02.06.2024.
    for (int i = 0; i < 70000; ++i) {
        log += std::string(i % 2 ? "Щука" : "Окунь") + ":100:Мотыль:Волга:Островки:" +
               (i < 30000 ? "01.06.2024" : "02.06.2024") + ":05-10:100\r\n";
    }
    open(write("Fishlog.txt", log));
    withChartWindow([&](TCatchCharts& window) {
        window.kindChooser->setCurrentIndex(3);  // the species, counted at once
        const QString shown = window.chart->accessibleDescription();
        int bars = 0;
        // Called for a progress dialog when one is shown: counts it and presses Escape in it. It
        // holds a reference to bars, so it has to be taken back before this callback ends.
        LoadProgress::setTestAnswer([&bars](QDialog& bar) {
            ++bars;
            QTest::keyClick(&bar, Qt::Key_Escape);
        });
        window.kindChooser->setCurrentIndex(4);
        // Takes the answer away, so the next count runs to its end.
        LoadProgress::setTestAnswer({});
        EXPECT_EQ(bars, 1);
        EXPECT_EQ(window.kindChooser->currentIndex(), 3);
        EXPECT_EQ(window.chart->accessibleDescription(), shown);
        // Let run, the same choice counts the days.
        window.kindChooser->setCurrentIndex(4);
        EXPECT_EQ(window.countLine->text(), QStringLiteral("Учтено уловов: 70000"));
        EXPECT_TRUE(window.chart->accessibleDescription().contains(
            QStringLiteral("Столбцы: 02.06.2024 — 40000; 01.06.2024 — 30000.")))
            << window.chart->accessibleDescription().toStdString();

        // A new period cancelled: the chooser goes back to the period the
        // chart shown was counted over, and what was counted stays counted.
        const QString days = window.chart->accessibleDescription();
        // From the first day on: as many rows as the whole log, counted again.
        window.periodChooser->FromDate->setText(QStringLiteral("01.06.2024"));
        LoadProgress::setTestAnswer([&bars](QDialog& bar) {
            ++bars;
            QTest::keyClick(&bar, Qt::Key_Escape);
        });
        window.periodChooser->PeriodKind->setCurrentIndex(5);
        EXPECT_EQ(bars, 2);
        EXPECT_EQ(window.periodChooser->PeriodKind->currentIndex(), 0);
        EXPECT_EQ(window.chart->accessibleDescription(), days);
        // The title names the start of a period, so a title without the date shows that the
        // cancelled period left no trace there.
        EXPECT_FALSE(window.chart->content().title.contains(QStringLiteral("01.06.2024")));
        // The cancelling answer is still set here, so a second count with a progress dialog would
        // be stopped and would raise bars to 3.
        window.kindChooser->setCurrentIndex(3);
        EXPECT_EQ(bars, 2) << "the species of the whole log were counted already";
        window.kindChooser->setCurrentIndex(4);
        EXPECT_EQ(bars, 2);
        EXPECT_EQ(window.chart->accessibleDescription(), days);
        LoadProgress::setTestAnswer({});
        // The same choice as the cancelled one, now allowed to finish. No catch is older than
        // 01.06.2024, so all 70000 are still counted, and the title is what tells the period from
        // the whole log.
        window.periodChooser->PeriodKind->setCurrentIndex(5);
        EXPECT_EQ(window.periodChooser->PeriodKind->currentIndex(), 5);
        EXPECT_EQ(window.countLine->text(), QStringLiteral("Учтено уловов: 70000"));
        EXPECT_TRUE(window.chart->content().title.contains(QStringLiteral("01.06.2024")))
            << window.chart->content().title.toStdString();
    });
}

namespace {

// The chart's bars as fishlog chart prints its lines.
QStringList shownLines(const TCatchCharts& window) {
    QStringList lines;
    for (const BarChart::Bar& bar : window.chart->content().bars) lines << bar.key + QChar('\t') + QString::number(bar.count);
    return lines;
}

// The drop-down's kinds as fishlog names them, in its order.
const char* const kKindNames[] = {"hour",     "bait",  "base",   "species", "day",
                                  "location", "depth", "weight", "month",   "weekday"};

}  // namespace

// Compares the window with the command line program on the same file, for every kind and both
// orders, first over the whole log and then over a period. Neither side has expected values
// written down here; a difference between the two is the failure.
TEST_F(CatchChartsWindow, EachKindOrderAndPeriodIsWhatFishlogChartPrintsOnRandomLogs) {
    // A fixed seed, so one build of the test meets the same logs in every run and a failure can be
    // repeated.
    std::mt19937 random(11);
    // Holds a leap day, a word that is no date and a day that February doesn't have, so both
    // readable and unreadable dates take part.
    const std::vector<std::string> dates = {"28.02.2024", "29.02.2024", "01.03.2024", "31.12.2023",
                                            "15.07.2023", "вчера",      "31.02.2024"};
    const std::vector<std::string> places = {"Островки", "Трехречье", "Судачий откос", "6.Островки", "Нигде"};
    // Zero, a negative number, a word and a very large number stand among ordinary depths.
    const std::vector<std::string> depths = {"0", "99", "100", "450", "-3", "abc", "40000", "1250"};
    for (int round = 0; round < 3; ++round) {
        std::string log;
        // From 40 to 239 lines.
        const int lines = 40 + static_cast<int>(random() % 200);
        for (int i = 0; i < lines; ++i) {
            // The remainder is made an int before 20 is taken away; in the unsigned type of
            // random() a small value would wrap round to a huge one. Weights thus run from -20 to
            // 2979, or to 89979 in the last round. Hours run from 0 to 25, so some catches have no
            // valid hour.
            log += std::string(kl::speciesList()[random() % 6]) + ":" +
                   std::to_string(static_cast<int>(random() % (round == 2 ? 90000 : 3000)) - 20) + ":Мотыль:Волга:" +
                   places[random() % places.size()] + ":" + dates[random() % dates.size()] + ":" +
                   std::to_string(random() % 26) + "-10:" + depths[random() % depths.size()] + "\n";
        }
        const QString file = write("random" + std::to_string(round) + ".txt", log);
        open(file);
        const std::string logPath = kl::qt::toUtf8(file);
        withChartWindow([&](TCatchCharts& window) {
            // The whole log comes first, and the period is then set in the same window, so the
            // counts made for the whole log must not be shown for the period.
            for (const bool period : {false, true}) {
                if (period) {
                    window.periodChooser->setKind(kl::PeriodKind::Between);
                    // Only the first day is given, which matches a call of fishlog with --from
                    // alone.
                    window.periodChooser->FromDate->setText(QStringLiteral("29.02.2024"));
                }
                // The row is also the index into kKindNames, so that table has to have a name for
                // each entry of the drop-down, in the same order.
                for (int row = 0; row < window.kindChooser->count(); ++row) {
                    window.kindChooser->setCurrentIndex(row);
                    // The window opens in list order, so starting with the order by count makes
                    // both clicks a real change.
                    for (QRadioButton* order : {window.countOrderChoice, window.listOrderChoice}) {
                        order->click();
                        const bool byCount = order == window.countOrderChoice;
                        const std::string kind = kKindNames[row];
                        // Days are the window's newest first: their order by count, ties
                        // included, is its own.
                        if (kind == "day" && byCount) continue;
                        std::vector<std::string> args = {"chart", logPath, "--by", kind, "--sort",
                                                         byCount ? "count" : "list"};
                        if (period) args.insert(args.end(), {"--from", "29.02.2024"});
                        // The output ends in a line break, which would otherwise give an empty
                        // last entry that no bar matches.
                        QStringList printed = fishlogOutput(args).split(QChar('\n'), Qt::SkipEmptyParts);
                        // fishlog prints days oldest first with the unreadable ones last, while
                        // the window shows the newest first and also keeps the unreadable ones at
                        // the end. So just the part before the first unreadable key is turned
                        // round: 31.12.2023, 29.02.2024, вчера becomes 29.02.2024, 31.12.2023,
                        // вчера. If every key is a date, the whole list is turned.
                        if (kind == "day") {
                            const auto unreadable = std::find_if(printed.begin(), printed.end(), [](const QString& l) {
                                return !kl::readLogDate(kl::qt::toUtf8(l.section(QChar('\t'), 0, 0)));
                            });
                            std::reverse(printed.begin(), unreadable);
                        }
                        EXPECT_EQ(shownLines(window), printed)
                            << round << " " << kind << (byCount ? " by count" : "") << (period ? " in a period" : "");
                    }
                }
            }
        });
    }
}

// Three catches on three days, one with the first bait and two with the second, so list order and
// order by count give opposite results and a period can leave one bait out.
TEST_F(CatchChartsWindow, OrderAndPeriodChoices) {
    open(write("Fishlog.txt", "Щука:100:Мотыль:Волга:Островки:01.01.2024:05-10:10\n"
                              "Окунь:100:Опарыш:Волга:Островки:02.01.2024:05-10:10\n"
                              "Окунь:100:Опарыш:Волга:Островки:03.01.2024:05-10:10\n"));
    withChartWindow([&](TCatchCharts& window) {
        EXPECT_EQ(window.orderCaption->text(), QStringLiteral("Порядок столбцов"));
        EXPECT_EQ(window.listOrderChoice->text(), QStringLiteral("Как в сп&иске"));
        EXPECT_EQ(window.countOrderChoice->text(), QStringLiteral("По &числу"));
        EXPECT_TRUE(window.listOrderChoice->isChecked());
        for (QWidget* w : std::initializer_list<QWidget*>{window.listOrderChoice, window.countOrderChoice}) {
            EXPECT_FALSE(w->accessibleDescription().isEmpty()) << w->objectName().toStdString();
        }
        EXPECT_FALSE(window.periodChooser->PeriodKind->accessibleName().isEmpty());

        window.kindChooser->setCurrentIndex(1);
        EXPECT_EQ(shownLines(window), (QStringList{"Мотыль\t1", "Опарыш\t2"}));
        // Alt with the letter chooses the order from the keyboard.
        // A Cyrillic key has no ASCII name, so it goes with its text.
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        const QChar letter(u'ч');
        // Qt's code for such a letter key is the Unicode value of its capital, here that of Ч.
        const auto key = static_cast<Qt::Key>(letter.toUpper().unicode());
        QTest::sendKeyEvent(QTest::Press, &window, key, QString(letter), Qt::AltModifier);
        QTest::sendKeyEvent(QTest::Release, &window, key, QString(letter), Qt::AltModifier);
        // Waits for the choice to change instead of relying on the key having been handled by the
        // time the call returns.
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.countOrderChoice->isChecked(); }));
        EXPECT_EQ(shownLines(window), (QStringList{"Опарыш\t2", "Мотыль\t1"}));

        // Dates that make no period say why and leave the chart as it was.
        window.periodChooser->setKind(kl::PeriodKind::Between);
        window.periodChooser->FromDate->setText(QStringLiteral("32.01.2024"));
        // Checked apart from the comparison below, which would also hold if both texts were empty.
        EXPECT_FALSE(window.countLine->text().isEmpty());
        EXPECT_EQ(window.countLine->text(), window.periodChooser->problem());
        EXPECT_EQ(shownLines(window), (QStringList{"Опарыш\t2", "Мотыль\t1"}));
        // A period counts its days only; the series are counted again for it.
        window.periodChooser->FromDate->setText(QStringLiteral("02.01.2024"));
        // The one catch with "Мотыль" is dated 01.01.2024 and falls out; its bar goes away
        // altogether and doesn't stay with a zero.
        EXPECT_EQ(shownLines(window), (QStringList{"Опарыш\t2"}));
        EXPECT_EQ(window.countLine->text(), QStringLiteral("Учтено уловов: 2"));
        EXPECT_TRUE(window.chart->accessibleName().endsWith(window.periodChooser->description()))
            << window.chart->accessibleName().toStdString();
        window.kindChooser->setCurrentIndex(4);
        // The order by count is still chosen. Each day has one catch, and between equal counts the
        // newest day comes first.
        EXPECT_EQ(shownLines(window), (QStringList{"03.01.2024\t1", "02.01.2024\t1"}));
        window.periodChooser->setKind(kl::PeriodKind::WholeLog);
        EXPECT_EQ(shownLines(window), (QStringList{"03.01.2024\t1", "02.01.2024\t1", "01.01.2024\t1"}));
        window.kindChooser->setCurrentIndex(9);
        EXPECT_TRUE(window.chart->content().orientation == Qt::Vertical);
        // By count, the ties in the week's order: 01.01.2024 is a Monday.
        EXPECT_EQ(shownLines(window).mid(0, 4), (QStringList{"пн\t1", "вт\t1", "ср\t1", "чт\t0"}));
    });
}

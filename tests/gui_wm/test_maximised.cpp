// Under a real window manager, a maximised window gives the room to what is
// read in it, and the designed places come back with the designed size.

#include "../temp_folder.h"

#include "CatchCharts.h"
#include "Fish10.h"
#include "app_state.h"
#include "catch_store.h"
#include "dialogs.h"
#include "gui_helpers.h"
#include "secondary_window.h"
#include "text.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QAction>
#include <QTest>

#include <gtest/gtest.h>

#include <fstream>
#include <span>

namespace {

constexpr int kDeadlineMs = 60000;

// Whether the screen's free area leaves room for a window this much larger.
bool roomToGrow(const QWidget& window, QSize designed, int by) {
    const QScreen* screen = window.screen();
    if (!screen) return false;
    const QSize free = screen->availableGeometry().size();
    return free.width() >= designed.width() + by && free.height() >= designed.height() + by;
}

class Maximised : public testing::Test {
protected:
    void SetUp() override {
        resetDialogs();
        appState() = AppState{};
        appState().workingFolder = kl::qt::fromPath(folder_.root());
    }
    const TempFolder folder_{"klevora-wm-max"};
};

}  // namespace

TEST_F(Maximised, TheMainWindowGivesItsRoomToTheListsAndComesBack) {
    TForm1 window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* counts = window.findChild<QListWidget*>(QStringLiteral("ListBox11"));
    auto* clear = window.findChild<QPushButton*>(QStringLiteral("Button1"));
    ColumnView* names = window.loadColumn(kl::Field::FishName);
    ColumnView* dates = window.selectColumn(kl::Field::Date);
    // The designed places, once the frame is known and the window keeps its designed size.
    ASSERT_TRUE(QTest::qWaitFor([&] { return names->geometry() == QRect(8, 80, 161, 97); }, kDeadlineMs));
    EXPECT_EQ(counts->geometry(), QRect(80, 207, 297, 122));
    EXPECT_EQ(clear->geometry(), QRect(608, 624, 177, 33));
    if (!roomToGrow(window, {1033, 730}, 200)) GTEST_SKIP() << "a screen too small to grow on";

    window.showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return counts->height() > 2 * 122; }, kDeadlineMs))
        << "the counts list stayed " << counts->height() << " high";
    EXPECT_GT(names->width(), 161 + 100);
    EXPECT_GT(names->height(), 2 * 97);
    // The last column reaches as near the right edge as it stood at the designed size.
    const QWidget* page = window.findChild<QWidget*>(QStringLiteral("client"));
    ASSERT_NE(page, nullptr);
    EXPECT_GT(dates->geometry().right(), page->width() - 40);
    EXPECT_GT(clear->y(), 624 + 200);

    window.showNormal();
    ASSERT_TRUE(QTest::qWaitFor([&] { return names->geometry() == QRect(8, 80, 161, 97); }, kDeadlineMs))
        << "the name column stands at " << names->x() << "," << names->y() << " " << names->width() << "x"
        << names->height();
    EXPECT_EQ(counts->geometry(), QRect(80, 207, 297, 122));
    EXPECT_EQ(clear->geometry(), QRect(608, 624, 177, 33));
}

// The session line takes its room below the controls while the log is
// followed: at the designed size they stay where they were, none scrolled away.
TEST_F(Maximised, TheMainWindowFollowingKeepsItsControlsInSight) {
    TForm1 window;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* clear = window.findChild<QPushButton*>(QStringLiteral("Button1"));
    ColumnView* names = window.loadColumn(kl::Field::FishName);
    ASSERT_TRUE(QTest::qWaitFor([&] { return names->geometry() == QRect(8, 80, 161, 97); }, kDeadlineMs));
    // On a screen smaller than the window its controls scroll anyway.
    if (!roomToGrow(window, {1033, 730}, 0)) GTEST_SKIP() << "a screen smaller than the window";
    const std::filesystem::path log = folder_.root() / "Fishlog.txt";
    std::ofstream(log, std::ios::binary) << "Щука:500:Живец:Озеро:Берег:01.05.2024:07-15:3\r\n";
    Dialogs::queueFile(kl::qt::fromPath(log));
    window.findChild<QAction*>(QStringLiteral("Open"))->trigger();
    window.findChild<QAction*>(QStringLiteral("Follow"))->trigger();
    QStatusBar* bar = window.statusBar();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible() && bar->height() > 0; }, kDeadlineMs));
    auto* area = qobject_cast<QScrollArea*>(window.centralWidget());
    ASSERT_NE(area, nullptr);
    QApplication::processEvents();
    EXPECT_FALSE(area->verticalScrollBar()->isVisible());
    EXPECT_EQ(clear->geometry(), QRect(608, 624, 177, 33));
    EXPECT_EQ(area->verticalScrollBar()->value(), 0);
}

TEST_F(Maximised, TheChartWindowGrowsWithItsPicture) {
    QWidget owner;
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    kl::CatchStore catches;
    const std::span<const std::uint32_t> noSelection;
    bool grew = false;
    bool skipped = false;
    whenModalShown([&](QWidget* modal) {
        auto* window = qobject_cast<TCatchCharts*>(modal);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        if (!roomToGrow(*window, {720, 564}, 200)) {
            skipped = true;
            return;
        }
        window->showMaximized();
        grew = QTest::qWaitFor([&] { return window->nothingNotice->width() > 688 + 200; }, kDeadlineMs);
        EXPECT_GT(window->nothingNotice->height(), 408 + 200);
        EXPECT_EQ(window->closeButton->geometry().right(), window->width() - 17);
    });
    openSecondaryWindow<TCatchCharts>(&owner, catches, noSelection);
    if (skipped) GTEST_SKIP() << "a screen too small to grow on";
    EXPECT_TRUE(grew);
}

// The windows on a screen smaller than they are (640x480 here, as a
// 1280x960 screen at a scale of 2): each fits the screen's free area and
// its controls scroll.

#include "../gui/main_window_fixture.h"

#include "Help_fish.h"
#include "secondary_window.h"
#include "window_size.h"

#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

namespace {

// The focus chain is a ring through the whole window, so the walk starts after the given widget
// and ends on coming back to it. Only descendants that accept Tab are kept, by object name, which
// lets two separate windows be compared.
QStringList focusOrder(QWidget* within) {
    QStringList order;
    for (QWidget* w = within->nextInFocusChain(); w != within; w = w->nextInFocusChain()) {
        if (within->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus)) order << w->objectName();
    }
    return order;
}

// Scrolls control into sight; true when all of it can then be seen.
bool reachable(QScrollArea* area, QWidget* control) {
    // Zero margins ask for the control alone, without the surrounding space Qt would otherwise try
    // to show.
    area->ensureWidgetVisible(control, 0, 0);
    QApplication::processEvents();
    // The visible region is clipped by the viewport, so it equals the full rectangle only when no
    // edge is cut off.
    return control->visibleRegion().boundingRect() == control->rect();
}

QRect freeArea() { return QGuiApplication::primaryScreen()->availableGeometry(); }

}  // namespace

TEST_F(MainWindowTest, MainWindowFitsASmallScreenAndScrolls) {
    // The designed width is 1033; on a wider screen nothing would need to scroll sideways and the
    // checks below would mean nothing.
    ASSERT_LT(freeArea().width(), 1033) << "run on the small screen";
    QApplication::processEvents();
    EXPECT_EQ(window_->frameGeometry(), freeArea());
    auto* area = qobject_cast<QScrollArea*>(window_->centralWidget());
    ASSERT_NE(area, nullptr);
    EXPECT_GT(area->verticalScrollBar()->maximum(), 0);
    // The Date column ends at 944 + 73 = 1017 on the page, beyond a screen 640 wide, so it can be
    // reached only by scrolling sideways.
    EXPECT_GT(area->horizontalScrollBar()->maximum(), 0);
    for (QWidget* control : std::initializer_list<QWidget*>{window_->loadColumn(kl::Field::Date), button("Button1"),
                                                            edit("MaxDepth"), window_->loadColumn(kl::Field::FishName)}) {
        EXPECT_TRUE(reachable(area, control)) << control->objectName().toStdString();
    }
    // The controls keep their designed places on the page.
    EXPECT_EQ(window_->loadColumn(kl::Field::Date)->geometry(), QRect(944, 80, 73, 97));
}

TEST(SmallScreen, SecondaryWindowFitsAndScrolls) {
    resetDialogs();
    QWidget owner;
    QStringList designedOrder;
    {
        // Built directly and never shown, this window gives the Tab order to compare with.
        THelp plain(&owner);
        designedOrder = focusOrder(&plain);
    }
    QRect outer;
    QSize page;
    QStringList order;
    bool buttonReachable = false;
    // The results are copied out while the window is open and checked after it has closed. If the
    // handler stops early, the values left at their defaults fail those checks.
    whenModalShown([&](QWidget* window) {
        QApplication::processEvents();
        outer = window->frameGeometry();
        auto* area = window->findChild<QScrollArea*>();
        ASSERT_NE(area, nullptr);
        page = area->widget()->size();
        order = focusOrder(window);
        buttonReachable = reachable(area, window->findChild<QPushButton*>(QStringLiteral("Button1")));
    });
    openSecondaryWindow<THelp>(&owner);
    EXPECT_TRUE(freeArea().contains(outer)) << "the window stands within the free area";
    // The page is 682 high, more than the 480 of the screen, so the window takes the full height.
    // Its width of 595 is under 640, so for the width it is enough to lie inside.
    EXPECT_EQ(outer.height(), freeArea().height()) << "and is as tall as it";
    EXPECT_EQ(page, QSize(595, 682)) << "the controls keep the page they were designed for";
    EXPECT_EQ(order, designedOrder) << "Tab visits the controls as before";
    EXPECT_TRUE(buttonReachable);
}

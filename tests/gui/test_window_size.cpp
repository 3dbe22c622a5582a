// Designed sizes are outer sizes, frame included, whenever the window
// manager makes the frame known; a screen too small for a window makes its
// controls scroll.

#include "main_window_fixture.h"

#include "window_size.h"

#include <QScrollArea>
#include <QScrollBar>

namespace {

const QRect kLargeScreen(0, 0, 1920, 1080);

}  // namespace

TEST(WindowSize, ClientSizeForAnOuterSize) {
    const struct {
        QSize outer;
        QMargins frame;
        QSize available;
        QSize client;
    } cases[] = {
        {{1033, 730}, {}, {1920, 1080}, {1033, 730}},                  // not framed yet
        {{1033, 730}, {1, 24, 1, 1}, {1920, 1080}, {1031, 705}},       // a thin frame with a title bar
        {{1033, 730}, {8, 31, 8, 8}, {1920, 1080}, {1017, 691}},       // a thick one
        {{1033, 730}, {1, 24, 1, 1}, {1024, 740}, {1022, 705}},        // 1024x768 less a panel
        {{1033, 730}, {1, 24, 1, 1}, {640, 512}, {638, 487}},          // 1280x1024 at scale 2
        {{481, 307}, {2, 2, 2, 2}, {}, {477, 303}},                    // no screen known
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OuterSize::clientSize(c.outer, c.frame, c.available), c.client)
            << c.outer.width() << "x" << c.outer.height() << " in " << c.available.width() << "x"
            << c.available.height();
    }
}

// The window manager tells the frame after the window was first shown, and
// may tell another later; a size the user chose in between stays.
TEST(WindowSize, FrameThatArrivesLate) {
    QWidget window;
    window.resize(400, 300);
    OuterSize* keeper = OuterSize::keep(&window, {400, 300});

    keeper->frameKnown({}, kLargeScreen);
    EXPECT_EQ(window.size(), QSize(400, 300));
    keeper->frameKnown({1, 23, 1, 1}, kLargeScreen);
    EXPECT_EQ(window.size(), QSize(398, 276));

    window.resize(500, 350);  // the user's
    keeper->frameKnown({1, 23, 1, 1}, kLargeScreen);
    EXPECT_EQ(window.size(), QSize(500, 350));

    keeper->frameKnown({4, 30, 4, 4}, kLargeScreen);  // another theme
    EXPECT_EQ(window.size(), QSize(392, 266));

    keeper->frameKnown({4, 30, 4, 4}, QRect(0, 0, 300, 200));  // moved to a small screen
    EXPECT_EQ(window.size(), QSize(292, 166));
    EXPECT_EQ(window.pos(), QPoint(0, 0));
}

// A shown window hears of its frame through its own events.
TEST(WindowSize, ShownWindowTakesItsFrameIntoAccount) {
    QWidget window;
    window.resize(400, 300);
    OuterSize::keep(&window, {400, 300});
    window.show();
    QApplication::processEvents();
    const QMargins frame = OuterSize::frameOf(&window);
    EXPECT_EQ(window.frameGeometry().size(), QSize(400, 300));
    EXPECT_EQ(window.size(), QSize(400 - frame.left() - frame.right(), 300 - frame.top() - frame.bottom()));
}


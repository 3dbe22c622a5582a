// Under a real window manager, every window opens at its designed outer
// size, frame included, each time; on a screen too small for it, at the
// size of the screen's free area and wholly on it. Run by run_under_wm.sh,
// which starts the X server and the window manager.

#include "../temp_folder.h"
#include "../log_text.h"

#include "About.h"
#include "CatchCharts.h"
#include "FindFishlogFile.h"
#include "Fish10.h"
#include "Fish10_MaxFish.h"
#include "FishNoteForm.h"
#include "Graphic.h"
#include "Help_fish.h"
#include "app_state.h"
#include "application.h"
#include "catch_log.h"
#include "dialogs.h"
#include "gui_helpers.h"
#include "secondary_window.h"
#include "text.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QtGui/qguiapplication_platform.h>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

constexpr int kOpenings = 20;
constexpr int kDeadlineMs = 60000;

const char* const kLog =
    "Щука:1000:Мотыль:Волга:Турбаза:d:05-10:10\n"
    "Окунь:150:Опарыш:Сара:Турбаза:d:07-30:10\n";

// What one opening measured, once the window manager had framed the window.
struct Opening {
    bool framed = false;
    QRect outer;
    QRect available;
};

// The window's outer rectangle as the X server holds it: the window
// manager's frame window around it, or the window itself while unframed.
// Asked of the server, not of Qt, whose frame figures are what is tested.
struct OnServer {
    bool framed = false;
    QRect outer;
};

OnServer onServer(QWidget* window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* c = x11 ? x11->connection() : nullptr;
    if (!c) return {};
    const auto own = static_cast<xcb_window_t>(window->winId());
    xcb_window_t top = own;
    for (;;) {
        xcb_query_tree_reply_t* tree = xcb_query_tree_reply(c, xcb_query_tree(c, top), nullptr);
        if (!tree) return {};
        const bool atRoot = tree->parent == tree->root || tree->parent == XCB_WINDOW_NONE;
        const xcb_window_t parent = tree->parent;
        std::free(tree);
        if (atRoot) break;
        top = parent;
    }
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, top), nullptr);
    if (!g) return {};
    OnServer seen{top != own, QRect(g->x, g->y, g->width + 2 * g->border_width, g->height + 2 * g->border_width)};
    std::free(g);
    return seen;
}

// Waits until the window manager has framed window, then until its outer
// size is the one wanted, lying in the free area widened by beyond, or the
// deadline passes; records what was seen.
Opening measure(QWidget* window, QSize designed, QMargins beyond = {}) {
    Opening seen;
    seen.framed = QTest::qWaitFor([&] { return onServer(window).framed; }, kDeadlineMs);
    const QScreen* screen = window->screen();
    seen.available = screen ? screen->availableGeometry() : QRect();
    const QSize wanted = designed.boundedTo(seen.available.size());
    // The size itself is checked by the caller, with what it turned out to be.
    if (seen.framed) {
        static_cast<void>(QTest::qWaitFor(
            [&] {
                const QRect outer = onServer(window).outer;
                return outer.size() == wanted && seen.available.marginsAdded(beyond).contains(outer);
            },
            kDeadlineMs));
    }
    seen.outer = onServer(window).outer;
    return seen;
}

// where: the rectangle the outer one must lie in, beside the free area.
void expectDesigned(const Opening& seen, QSize designed, const std::string& where, QMargins beyond = {}) {
    ASSERT_TRUE(seen.framed) << where << ": the window manager never framed the window";
    const QSize wanted = designed.boundedTo(seen.available.size());
    EXPECT_EQ(seen.outer.size(), wanted) << where << ": outer " << seen.outer.width() << "x" << seen.outer.height()
                                         << ", wanted " << wanted.width() << "x" << wanted.height();
    EXPECT_TRUE(seen.available.marginsAdded(beyond).contains(seen.outer)) << where << ": outer at " << seen.outer.x() << ","
                                                    << seen.outer.y() << " leaves the screen's free area";
}

class UnderWindowManager : public testing::Test {
protected:
    void SetUp() override {
        Dialogs::clearQueues();
        Dialogs::clearShown();
        appState() = AppState{};
        appState().workingFolder = kl::qt::fromPath(folder_.root());
        kl::CatchTally tally;
        loadLogText(kLog, store_, tally);
        owner_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner_));
        // The chart window's designed size adds its owner's frame.
        ASSERT_TRUE(QTest::qWaitFor([&] { return onServer(&owner_).framed; }, kDeadlineMs));
    }

    // Opens Window as the program does, kOpenings times, measuring each.
    template <typename Window, typename... Args>
    void openEachTime(const char* name, const Args&... args) {
        const QSize designed = [&] {
            Window probe(&owner_, args...);
            return probe.size();
        }();
        for (int i = 0; i < kOpenings; ++i) {
            Opening seen;
            whenModalShown([&](QWidget* window) { seen = measure(window, designed); });
            openSecondaryWindow<Window>(&owner_, args...);
            expectDesigned(seen, designed, std::string(name) + ", opening " + std::to_string(i + 1));
        }
    }

    const TempFolder folder_{"klevora-wm"};
    QWidget owner_;
    kl::CatchStore store_;
    const RecordView view_;
};

}  // namespace

TEST_F(UnderWindowManager, MainWindowOpensAtItsDesignedOuterSize) {
    for (int i = 0; i < kOpenings; ++i) {
        TForm1 window;
        window.show();
        // Its designed place is one pixel beyond the screen's top left corner.
        expectDesigned(measure(&window, {1033, 730}, {1, 1, 0, 0}), {1033, 730},
                       "main, opening " + std::to_string(i + 1), {1, 1, 0, 0});
    }
}

TEST_F(UnderWindowManager, RecordWindow) { openEachTime<TForm2>("record", &view_); }
TEST_F(UnderWindowManager, CatchByBaitWindow) {
    openEachTime<TGraph>("catch by bait", store_);
}
TEST_F(UnderWindowManager, ChartWindow) {
    const std::span<const std::uint32_t> noSelection;
    openEachTime<TCatchCharts>("charts", store_, noSelection);
}
TEST_F(UnderWindowManager, FinderWindow) { openEachTime<TFindFishlog>("finder"); }
TEST_F(UnderWindowManager, NotesWindow) { openEachTime<TFishNote>("notes", folder_.root()); }
TEST_F(UnderWindowManager, HelpWindow) { openEachTime<THelp>("help"); }
TEST_F(UnderWindowManager, AboutWindow) { openEachTime<TAboutBox>("about"); }

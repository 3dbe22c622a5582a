// Keys and lists every window shares: Enter presses the focused button, and a
// drop-down list opens eight entries high with a scroll bar.

#include "main_window_fixture.h"

#include "About.h"
#include "FindFishlogFile.h"
#include "Fish10_MaxFish.h"
#include "FishNoteForm.h"
#include "Graphic.h"
#include "Help_fish.h"
#include "catch_store.h"
#include "secondary_window.h"

#include <QAbstractItemView>
#include <QScrollBar>

#include <functional>
#include <memory>

namespace {

// Every button of the window, its handlers cut off, pressed by Return and by
// the keypad's Enter while it has the focus: each press is one click.
void expectEnterPressesEveryButton(QWidget& window, const char* windowName) {
    // Keys reach a button through its window's focus, so the window is shown and its pending
    // events handled before the first key is sent.
    window.show();
    QApplication::processEvents();
    // The search covers nested children too. The check for an empty list matters because the loop
    // below would otherwise pass without having pressed anything.
    const auto buttons = window.findChildren<QPushButton*>();
    ASSERT_FALSE(buttons.isEmpty()) << windowName;
    for (QPushButton* button : buttons) {
        // A disabled button ignores keys, so each one is enabled whatever state the window gave
        // it.
        button->setEnabled(true);
        // With a null receiver this drops every connection to clicked, so a press can't close the
        // window or open another one in the middle of the loop. The buttons no longer run their
        // commands afterwards, so the window is of no use for checking those.
        QObject::disconnect(button, &QPushButton::clicked, nullptr, nullptr);
        int clicks = 0;
        QObject::connect(button, &QPushButton::clicked, [&clicks] { ++clicks; });
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Return);
        EXPECT_EQ(clicks, 1) << windowName << " " << button->objectName().toStdString() << ": Return";
        // The counter runs on over the three keys, 1, 2, 3, so a key that does nothing or clicks
        // twice fails at its own step.
        QTest::keyClick(button, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_EQ(clicks, 2) << windowName << " " << button->objectName().toStdString() << ": keypad Enter";
        QTest::keyClick(button, Qt::Key_Space);
        EXPECT_EQ(clicks, 3) << windowName << " " << button->objectName().toStdString() << ": Space";
    }
}

// How many entries the open list shows at once, and whether it scrolls.
struct PopupRows {
    int rows = 0;
    bool scrolls = false;
};

// Opens the list, measures it on screen and closes it again, so that calls can follow one another.
// The row count is a whole-number division: a viewport 136 pixels high with rows of 17 gives 8,
// and a partly shown ninth row would not count.
PopupRows openPopup(QComboBox* combo) {
    combo->showPopup();
    QApplication::processEvents();
    QAbstractItemView* view = combo->view();
    PopupRows seen;
    // The hint is -1 when the list has no row 0; rows then stays 0 and the caller's comparison
    // with 8 fails, with no division by zero.
    const int rowHeight = view->sizeHintForRow(0);
    if (rowHeight > 0) seen.rows = view->viewport()->height() / rowHeight;
    // Both conditions are needed: a bar can be visible with nothing to scroll.
    seen.scrolls = view->verticalScrollBar()->isVisible() && view->verticalScrollBar()->maximum() > 0;
    combo->hidePopup();
    QApplication::processEvents();
    return seen;
}

}  // namespace

TEST_F(MainWindowTest, EnterPressesTheFocusedButton) {
    expectEnterPressesEveryButton(*window_, "main window");
}

TEST_F(MainWindowTest, EnterOnARealButtonRunsItsCommand) {
    // Any value but 0 would do here; the change to 0 shows that the button's own command ran.
    edit("MinWeight")->setText("15");
    QPushButton* clear = button("Button1");
    clear->setFocus();
    QTest::keyClick(clear, Qt::Key_Return);
    EXPECT_EQ(edit("MinWeight")->text(), "0");
    // In a criteria edit Enter is still a refused character, nothing more.
    edit("MinWeight")->setText("15");
    // Forgets the dialogs so far, so that the one counted below comes from this key press.
    resetDialogs();
    edit("MinWeight")->setFocus();
    QTest::keyClick(edit("MinWeight"), Qt::Key_Return);
    EXPECT_EQ(edit("MinWeight")->text(), "15");
    ASSERT_EQ(Dialogs::shown().size(), 1u);
    EXPECT_EQ(Dialogs::shown()[0].kind, Dialogs::Kind::Beep);
}

TEST(WindowKeys, EnterPressesTheFocusedButtonInEverySecondaryWindow) {
    resetDialogs();
    QWidget owner;
    const TempFolder folder("klevora-keys");
    const kl::CatchStore catches;
    const RecordView view;
    // Functions rather than windows: each window is built when its turn comes and destroyed before
    // the next. They hold references to the locals above, which outlive the loop.
    const std::pair<const char*, std::function<std::unique_ptr<QWidget>()>> windows[] = {
        {"record", [&] { return std::make_unique<TForm2>(&owner, &view); }},
        {"catch by bait", [&] { return std::make_unique<TGraph>(&owner, catches); }},
        {"finder", [&] { return std::make_unique<TFindFishlog>(&owner); }},
        {"notes", [&] { return std::make_unique<TFishNote>(&owner, folder.root()); }},
        {"help", [&] { return std::make_unique<THelp>(&owner); }},
        {"about", [&] { return std::make_unique<TAboutBox>(&owner); }},
    };
    for (const auto& [name, make] : windows) {
        const auto window = make();
        expectEnterPressesEveryButton(*window, name);
    }
}

TEST(WindowKeys, EnterOnTheRecordWindowsExitClosesIt) {
    resetDialogs();
    QWidget owner;
    const RecordView view;
    bool closedByEnter = false;
    // Set up before the window opens, since the opening call below returns only once the modal
    // window is done. If this never runs, closedByEnter stays false and the test fails.
    whenModalShown([&](QWidget* window) {
        auto* exit = window->findChild<QPushButton*>(QStringLiteral("Button1"));
        exit->setFocus();
        QTest::keyClick(exit, Qt::Key_Return);
        // Read straight after the key, so that only a close caused by Enter counts.
        closedByEnter = !window->isVisible();
    });
    openSecondaryWindow<TForm2>(&owner, &view);
    EXPECT_TRUE(closedByEnter);
}

TEST_F(MainWindowTest, DropDownsOpenEightEntriesHigh) {
    for (const char* name : {"ComboBox1", "ComboBox3", "ComboBox4", "ComboBox5"}) {
        const PopupRows seen = openPopup(combo(name));
        EXPECT_EQ(seen.rows, 8) << name;
        EXPECT_TRUE(seen.scrolls) << name;
    }
    // An entry chosen far down the list changes nothing in the height.
    combo("ComboBox3")->setCurrentIndex(150);
    // Index 150 lies far past the first eight entries, so the list has to open scrolled to it.
    EXPECT_EQ(openPopup(combo("ComboBox3")).rows, 8);
}

TEST(WindowKeys, CatchByBaitDropDownsOpenEightEntriesHigh) {
    resetDialogs();
    QWidget owner;
    // The store is empty, yet both lists are expected to scroll, so their entries can't depend on
    // recorded catches.
    const kl::CatchStore catches;
    TGraph window(&owner, catches);
    window.show();
    QApplication::processEvents();
    for (const char* name : {"ComboBox1", "ComboBox2"}) {
        auto* combo = window.findChild<QComboBox*>(QString::fromLatin1(name));
        // Stops here on a missing list, because openPopup uses the pointer unchecked.
        ASSERT_NE(combo, nullptr) << name;
        const PopupRows seen = openPopup(combo);
        EXPECT_EQ(seen.rows, 8) << name;
        EXPECT_TRUE(seen.scrolls) << name;
    }
}

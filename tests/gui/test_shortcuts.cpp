// The keys people expect of a desktop program: the commands' keys in the
// main window, an access letter on every button, Tab in the order the eye
// reads, and Escape closing the secondary windows.

#include "main_window_fixture.h"

#include "About.h"
#include "CatchCharts.h"
#include "CatchTotals.h"
#include "log_document.h"
#include "personal_bests_window.h"
#include "FindFishlogFile.h"
#include "Fish10_MaxFish.h"
#include "FishNoteForm.h"
#include "Graphic.h"
#include "Help_fish.h"
#include "catch_store.h"
#include "secondary_window.h"

#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using kl::Field;

// The letter after the caption's '&', in lower case; none when it has none.
QChar accessLetter(const QString& caption) {
    // With no '&' indexOf gives -1, and a '&' that ends the caption has nothing after it; both
    // give a null QChar, which is no letter. Only the first '&' counts: "&Open" gives 'o', while
    // "A && B" gives '&', which the isLetter() check below refuses.
    const qsizetype at = caption.indexOf(u'&');
    return at >= 0 && at + 1 < caption.size() ? caption[at + 1].toLower() : QChar();
}

// Every button of the window, radio buttons too, has a letter of its own, and Alt with it
// presses that button, its handlers cut off; letters of the menu bar
// (taken) stay the menus'.
void expectAccessLettersPressEveryButton(QWidget& window, const std::string& windowName,
                                         const std::set<QChar>& taken = {}) {
    // Access letters are shortcuts, and Qt matches those only in the active window, so the window
    // is shown, activated and given its pending events before any key is sent.
    window.show();
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    QList<QAbstractButton*> buttons;
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        // QAbstractButton also covers tool buttons and check boxes, which are left out here.
        if (qobject_cast<QPushButton*>(button) || qobject_cast<QRadioButton*>(button)) buttons << button;
    }
    // Without this a window whose buttons were not found would pass with nothing checked. A failed
    // ASSERT leaves only this helper, so a caller's loop goes on to its next window.
    ASSERT_FALSE(buttons.isEmpty()) << windowName;
    std::map<QChar, QString> letters;
    for (QAbstractButton* button : buttons) {
        const std::string what = windowName + " " + button->objectName().toStdString();
        const QChar letter = accessLetter(button->text());
        ASSERT_TRUE(letter.isLetter()) << what << ": no access letter";
        // Alt with a menu's letter opens that menu, so a button must not claim it.
        EXPECT_EQ(taken.count(letter), 0u) << what << ": a menu's letter";
        // emplace leaves an existing entry alone, so on a clash the map still names the first
        // button with the letter, and the message reports that one.
        EXPECT_TRUE(letters.emplace(letter, button->objectName()).second)
            << what << ": letter shared with " << letters[letter].toStdString();
        // A disabled button does not answer its shortcut, and some buttons may start disabled for
        // want of data.
        button->setEnabled(true);
        // Null receiver and slot cut every connection to clicked, so the press cannot open a
        // dialog or close the window. This must come before the counter is connected, or the
        // counter would be cut too.
        QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
        int clicks = 0;
        QObject::connect(button, &QAbstractButton::clicked, [&clicks] { ++clicks; });
        // A Cyrillic key has no ASCII name, so it is sent with its text.
        const auto key = static_cast<Qt::Key>(letter.toUpper().unicode());
        // Qt's key code of a letter is its upper-case Unicode value: 'o' gives 0x4F, which is
        // Qt::Key_O. The key goes to the window, not to the button, so the button has to be found
        // by its letter.
        QTest::sendKeyEvent(QTest::Press, &window, key, QString(letter), Qt::AltModifier);
        QTest::sendKeyEvent(QTest::Release, &window, key, QString(letter), Qt::AltModifier);
        // An access letter animates the click: clicked comes about a tenth of a second after the
        // key, from a timer, so the event loop must run meanwhile. A letter that two widgets share
        // only moves the focus and clicks neither.
        EXPECT_TRUE(QTest::qWaitFor([&clicks] { return clicks > 0; })) << what << ": Alt+letter pressed nothing";
        EXPECT_EQ(clicks, 1) << what;
        // The counter's lambda holds a reference to clicks, which dies with this turn of the loop,
        // so it must be disconnected here.
        QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
    }
}

}  // namespace

// Sends keys to whatever has the focus, as a keyboard does. A test sets the focus, calls press,
// and then reads the outcome from the recorded dialogs, the focus or the window.
class ShortcutsTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // QApplication::focusWidget() names a widget of the active window only. Without
        // activation, setFocus in a test would not change where press sends its keys.
        QApplication::setActiveWindow(window_.get());
        window_->activateWindow();
    }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // The focus is asked for anew at each press, so repeated Tabs or arrows walk on from where
        // the last one led. With no focus anywhere the window itself gets the key.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window_.get();
        QTest::keyClick(target, key, modifiers);
    }
    int shownCount(Dialogs::Kind kind) const {
        int count = 0;
        for (const Dialogs::Shown& s : Dialogs::shown()) count += s.kind == kind ? 1 : 0;
        return count;
    }
};

TEST_F(ShortcutsTest, CommandKeysDoWhatTheirMenuItemsDo) {
    const QString log = write("Fishlog.txt", "Щука:900:Живец:Озеро:Берег:01.01.2024:05-10:3\n");
    // From a criteria edit too, where every other key with Ctrl is refused.
    edit("MinWeight")->setFocus();
    // The answer is queued before the key, because the command runs to its end inside the press
    // and the checks follow at once.
    Dialogs::queueFile(log);
    press(Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(shownCount(Dialogs::Kind::OpenFile), 1);
    EXPECT_EQ(window_->loadColumn(Field::FishName)->count(), 1);

    window_->loadColumn(Field::Weight)->setFocus();
    // The queued name is empty: what is checked is that the Save dialog was asked for, not that a
    // file was written.
    Dialogs::queueFile({});
    press(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(shownCount(Dialogs::Kind::SaveFile), 1);

    bool helpShown = false;
    // The callback is set before F1, since the modal window has to appear while the press is still
    // running. If none appears, or one of another type, helpShown stays false.
    whenModalShown([&](QWidget* modal) { helpShown = qobject_cast<THelp*>(modal) != nullptr; });
    press(Qt::Key_F1);
    EXPECT_TRUE(helpShown);

    // Makes sure the last check means something: the window must still be open before Ctrl+Q for
    // its absence afterwards to prove that the key closed it.
    ASSERT_TRUE(window_->isVisible());
    // The help window may have taken the activation, and Ctrl+Q reaches the main window's command
    // only while that window is active.
    QApplication::setActiveWindow(window_.get());
    press(Qt::Key_Q, Qt::ControlModifier);
    EXPECT_FALSE(window_->isVisible());
}

TEST_F(ShortcutsTest, TheMenuShowsTheCommandKeys) {
    // Pairs the object name of each action with its key. The one named Story carries F1, the key
    // that brings up THelp in the test above.
    const std::pair<const char*, QKeySequence> items[] = {
        {"Open", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"Save", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"Exit", QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {"Story", QKeySequence(Qt::Key_F1)},
    };
    for (const auto& [name, key] : items) EXPECT_EQ(child<QAction>(name)->shortcut(), key) << name;
}

TEST_F(ShortcutsTest, EscapeInTheMainWindowClosesNothing) {
    // One widget of each sort that handles keys in its own way: a criteria edit, a table column, a
    // list and a button.
    for (QWidget* focused : std::initializer_list<QWidget*>{edit("MaxDepth"), window_->loadColumn(Field::Bait),
                                                             list("ListBox11"), button("Button3")}) {
        focused->setFocus();
        press(Qt::Key_Escape);
        EXPECT_TRUE(window_->isVisible()) << focused->objectName().toStdString();
    }
    // No box and no dialog; a criteria edit only beeps at it, as at any key it refuses.
    EXPECT_EQ(static_cast<int>(Dialogs::shown().size()), shownCount(Dialogs::Kind::Beep));
}

TEST_F(ShortcutsTest, EveryButtonOfTheMainWindowHasAnAccessLetter) {
    std::set<QChar> menus;
    // A menu without a letter adds a null QChar, which clashes with no button, since a button's
    // letter must pass isLetter() first.
    for (QAction* menu : window_->menuBar()->actions()) menus.insert(accessLetter(menu->text()));
    expectAccessLettersPressEveryButton(*window_, "main window", menus);
}

TEST(Shortcuts, EveryButtonOfEverySecondaryWindowHasAnAccessLetter) {
    resetDialogs();
    QWidget owner;
    const TempFolder folder("klevora-letters");
    // Store, selection, document and record are left empty: the letters must hold with no data at
    // all, and the helper enables each button itself.
    const kl::CatchStore catches;
    const std::vector<std::uint32_t> selection;
    const LogDocument document;
    const RecordView view;
    // Makers rather than ready windows, so that only one window exists at a time. They capture the
    // locals above by reference, which therefore have to outlive the loop.
    const std::pair<const char*, std::function<std::unique_ptr<QWidget>()>> windows[] = {
        {"record", [&] { return std::make_unique<TForm2>(&owner, &view); }},
        {"catch by bait", [&] { return std::make_unique<TGraph>(&owner, catches); }},
        {"charts", [&] { return std::make_unique<TCatchCharts>(&owner, catches, std::span(selection)); }},
        {"totals", [&] { return std::make_unique<TCatchTotals>(&owner, catches, selection); }},
        {"bests", [&] { return std::make_unique<PersonalBestsWindow>(&owner, document); }},
        {"finder", [&] { return std::make_unique<TFindFishlog>(&owner); }},
        {"notes", [&] { return std::make_unique<TFishNote>(&owner, folder.root()); }},
        {"help", [&] { return std::make_unique<THelp>(&owner); }},
        {"about", [&] { return std::make_unique<TAboutBox>(&owner); }},
    };
    for (const auto& [name, make] : windows) {
        const auto window = make();
        expectAccessLettersPressEveryButton(*window, name);
    }
}

TEST(Shortcuts, EscapeClosesEverySecondaryWindow) {
    resetDialogs();
    QWidget owner;
    owner.show();
    const TempFolder folder("klevora-escape");
    const kl::CatchStore catches;
    const std::vector<std::uint32_t> selection;
    const LogDocument document;
    const RecordView view;
    // The same windows as in the test above, but opened through openSecondaryWindow, so that
    // Escape is tried on them while they are modal.
    const std::pair<const char*, std::function<void()>> windows[] = {
        {"record", [&] { openSecondaryWindow<TForm2>(&owner, &view); }},
        {"catch by bait", [&] { openSecondaryWindow<TGraph>(&owner, catches); }},
        {"charts", [&] { openSecondaryWindow<TCatchCharts>(&owner, catches, std::span(selection)); }},
        {"totals", [&] { openSecondaryWindow<TCatchTotals>(&owner, catches, selection); }},
        {"bests", [&] { openSecondaryWindow<PersonalBestsWindow>(&owner, std::as_const(document)); }},
        {"finder", [&] { openSecondaryWindow<TFindFishlog>(&owner); }},
        {"notes", [&] { openSecondaryWindow<TFishNote>(&owner, folder.root()); }},
        {"help", [&] { openSecondaryWindow<THelp>(&owner); }},
        {"about", [&] { openSecondaryWindow<TAboutBox>(&owner); }},
    };
    for (const auto& [name, open] : windows) {
        bool closed = false;
        // Set before open(), which is not expected to return until the window is closed, so Escape
        // has to be sent from inside it. A callback that never runs leaves closed false and fails
        // the test.
        whenModalShown([&closed](QWidget* modal) {
            // Escape starts at the widget that holds the focus within the window, so an edit or a
            // list that swallowed the key would be noticed.
            QWidget* focused = modal->focusWidget() ? modal->focusWidget() : modal;
            QTest::keyClick(focused, Qt::Key_Escape);
            closed = !modal->isVisible();
        });
        open();
        EXPECT_TRUE(closed) << name;
    }
}

// Tab goes as the eye reads: the tables' columns left to right with the
// summary lists between them, the criteria row by row, then the buttons.
TEST_F(ShortcutsTest, TabGoesThroughTheMainWindowInScreenOrder) {
    // Four stops here and fifteen below make nineteen. Each table is a single stop, its name
    // column, as the arrows serve the other columns.
    std::vector<QWidget*> expected;
    expected.push_back(window_->loadColumn(Field::FishName));
    expected.push_back(list("ListBox11"));
    expected.push_back(list("ListBox12"));
    expected.push_back(window_->selectColumn(Field::FishName));
    for (const char* name : {"ComboBox1", "MinWeight", "MaxWeight", "ComboBox3", "ComboBox4", "ComboBox5", "MinTime",
                             "MaxTime", "MinDepth", "MaxDepth", "Button3", "Button2", "But_SaveMaxWeight",
                             "But_FishNote", "Button1"}) {
        expected.push_back(child<QWidget>(name));
    }
    // Tab passes over disabled widgets, so a button waiting for data would drop out of the order.
    for (QPushButton* b : window_->findChildren<QPushButton*>()) b->setEnabled(true);

    // Pressed, not read off the chain: what Tab really does.
    expected.front()->setFocus();
    // The first stop is read back, not assumed, so a name column that refused the focus shows up
    // as stop 0.
    std::vector<QWidget*> visited{QApplication::focusWidget()};
    // Starts at 1 because the first stop is already reached: eighteen Tabs for nineteen stops.
    for (std::size_t i = 1; i < expected.size(); ++i) {
        press(Qt::Key_Tab);
        visited.push_back(QApplication::focusWidget());
    }
    ASSERT_EQ(visited.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // A stop may be null when Tab left the focus nowhere, so the message has to test it before
        // asking for its name.
        EXPECT_EQ(visited[i], expected[i]) << "stop " << i << ": " << (visited[i] ? visited[i]->objectName().toStdString()
                                                                                    : std::string("none"))
                                           << " instead of " << expected[i]->objectName().toStdString();
    }
}

// Inside a table the arrows go from column to column in screen order, the
// chosen catch staying chosen; at either edge they stay put.
TEST_F(ShortcutsTest, LeftAndRightGoFromColumnToColumnOfATable) {
    open(write("Fishlog.txt", "Щука:1250:Живец:Озеро:Северный берег:01.05.2024:05-10:3\r\n"
                              "Окунь:300:Червь:Волга:Островки:02.05.2024:06-20:12\r\n"));
    // Screen order is not the order of a log line: the date is sixth in the line but last on the
    // screen.
    const Field onScreen[] = {Field::FishName, Field::Weight, Field::Bait,  Field::Base,
                              Field::Location, Field::Time,   Field::Depth, Field::Date};
    window_->loadColumn(Field::FishName)->setFocus();
    // Down chooses the second catch, row 1 counting from 0. A row other than the first shows that
    // the arrows carry the choice along, not that each column starts at its top.
    press(Qt::Key_Down);
    for (Field f : onScreen) {
        EXPECT_EQ(QApplication::focusWidget(), window_->loadColumn(f)) << static_cast<int>(f);
        EXPECT_EQ(window_->loadColumn(f)->selectedRow(), 1);
        // Pressed eight times for eight columns: the last press happens on the date column and
        // must leave the focus there, as the check after the loop confirms. The way back does the
        // same at the name column.
        press(Qt::Key_Right);
    }
    EXPECT_EQ(QApplication::focusWidget(), window_->loadColumn(Field::Date));
    for (auto f = std::rbegin(onScreen); f != std::rend(onScreen); ++f) {
        EXPECT_EQ(QApplication::focusWidget(), window_->loadColumn(*f)) << static_cast<int>(*f);
        press(Qt::Key_Left);
    }
    EXPECT_EQ(QApplication::focusWidget(), window_->loadColumn(Field::FishName));
    // Tab leaves the table from whichever column has the focus.
    window_->loadColumn(Field::Depth)->setFocus();
    // The depth column is next to last, yet Tab must not go on to the dates but to the list that
    // also follows the name column.
    press(Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), window_->findChild<QWidget*>(QStringLiteral("ListBox11")));
}

// A load that lasts shows its progress and can be stopped. Stopped, it must
// leave the window exactly as the open dialog cancelled leaves it, whether
// the player opened a log or following read a rewritten one again.

#include "main_window_fixture.h"

#include "load_progress.h"
#include "remembered.h"

#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QProgressBar>

#include <functional>
#include <string>
#include <vector>

using kl::Field;

namespace {

// Builds log lines that differ from one another yet are the same on each run. For i = 12 the
// weight is 112, the day 1 + 12 % 9 = 4, written 04, the time 02-15 and the last field 12. The
// remainders keep day and hour to one digit, so the fixed 0 before them always gives two.
std::string catches(const char* species, int count) {
    std::string log;
    for (int i = 0; i < count; ++i) {
        log += std::string(species) + ":" + std::to_string(100 + i) + ":Живец:Озеро:Берег:0" +
               std::to_string(1 + i % 9) + ".05.2024:0" + std::to_string(i % 10) + "-15:" + std::to_string(i) +
               "\r\n";
    }
    return log;
}

// The bar's answer for one test, the timing restored afterwards.
struct BarAnswer {
    int shown = 0;
    explicit BarAnswer(std::function<void(QDialog&)> answer) {
        // The stored function counts through this object's address, so the object must stay where
        // it is until the destructor has taken the function out again.
        LoadProgress::setTestAnswer([this, answer = std::move(answer)](QDialog& bar) {
            ++shown;
            answer(bar);
        });
    }
    ~BarAnswer() { LoadProgress::setTestAnswer({}); }
    // A copy would remove the answer when it was destroyed, while the first object still relied on
    // it.
    BarAnswer(const BarAnswer&) = delete;
    BarAnswer& operator=(const BarAnswer&) = delete;
};

// One way for the player to stop a load; the name labels failures in the loops over stops().
struct Stop {
    const char* name;
    std::function<void(QDialog&)> press;
};

// The ways to stop that the tests run through: the Escape key, the cancel button and closing the
// bar. Each must have the same effect, so a new way added here is covered by both stopping tests.
const std::vector<Stop>& stops() {
    static const std::vector<Stop> all = {
        {"Escape", [](QDialog& bar) { QTest::keyClick(&bar, Qt::Key_Escape); }},
        {"«Отмена»",
         [](QDialog& bar) {
             auto* cancel = bar.findChild<QPushButton*>(QStringLiteral("LoadCancel"));
             ASSERT_NE(cancel, nullptr);
             EXPECT_EQ(cancel->text(), QStringLiteral("&Отмена"));
             cancel->click();
         }},
        {"the bar closed", [](QDialog& bar) { bar.close(); }},
    };
    return all;
}

// Only an upper limit: qWaitFor returns as soon as its condition holds, so the full time is spent
// only when a test fails.
constexpr int kWaitMs = 10000;

}  // namespace

// Tests here compare whole snapshots from state() instead of single controls. The usual course is
// to open and choose, cancel a dialog and keep its snapshot, then open and choose again, stop a
// load and require an equal snapshot.
class LoadProgressTest : public MainWindowTest {
protected:
    // Uses the platform's own separators, because paths are compared as text, for instance with
    // the list of recent logs.
    QString logA() const { return kl::qt::fromPath(path("Player1/Fishlog.txt").make_preferred()); }
    QString logB() const { return kl::qt::fromPath(path("Player2/Fishlog.txt").make_preferred()); }
    QAction* followItem() const { return child<QAction>("Follow"); }

    // A log loaded, queried and chosen in, so that a reset shows.
    void openAndChoose() {
        // Written anew on each call, since the reload test replaces this log with a shorter one.
        // It has 35 lines, enough for the row clicked below, with weights from 100 to 129 for Щука
        // and 100 to 104 for Окунь.
        write("Player1/Fishlog.txt", catches("Щука", 30) + catches("Окунь", 5));
        open(logA());
        clickRow(window_->loadColumn(Field::Depth), 7);
        edit("MinWeight")->setText("110");
        combo("ComboBox1")->setCurrentIndex(3);
        button("Button3")->click();
        list("ListBox12")->setCurrentRow(2);
    }

    // Everything the player can see or will meet next, as lines to compare.
    std::vector<std::string> state() {
        // Takes the snapshot, and changes the window in doing so: it clears the dialog record and
        // cancels an open, which drops a loaded log. Everything about the log is therefore
        // gathered before that, and callers check boxes() first and take the snapshot last.
        std::vector<std::string> lines;
        const auto add = [&lines](const QString& line) { lines.push_back(line.toStdString()); };
        add(QStringLiteral("title ") + window_->windowTitle());
        for (Field field : TForm1::kWalkOrder) {
            for (ColumnView* list : {window_->loadColumn(field), window_->selectColumn(field)}) {
                // The selected row is noted with the contents, so a selection left behind shows up
                // even where the texts agree.
                add(QStringLiteral("column %1 row %2: ").arg(list->objectName()).arg(list->selectedRow()) +
                    column(list).join(u'|'));
            }
        }
        for (const char* name : {"ListBox11", "ListBox12"}) {
            QStringList items;
            for (int i = 0; i < list(name)->count(); ++i) items << list(name)->item(i)->text();
            add(QStringLiteral("%1 row %2: ").arg(QString::fromLatin1(name)).arg(list(name)->currentRow()) +
                items.join(u'|'));
        }
        for (const char* name : {"MinWeight", "MaxWeight", "MinTime", "MaxTime", "MinDepth", "MaxDepth"}) {
            add(QString::fromLatin1(name) + u' ' + edit(name)->text());
        }
        for (const char* name : {"ComboBox1", "ComboBox3", "ComboBox4", "ComboBox5"}) {
            add(QString::fromLatin1(name) + u' ' + QString::number(combo(name)->currentIndex()));
        }
        add(QStringLiteral("labels ") + label("Label12") + u'|' + label("Label13"));
        for (const char* name : {"Button1", "Button2", "Button3", "But_SaveMaxWeight", "But_FishNote"}) {
            add(QString::fromLatin1(name) + QStringLiteral(" on ") + QString::number(button(name)->isEnabled()));
        }
        add(QStringLiteral("following %1 %2").arg(followItem()->isEnabled()).arg(followItem()->isChecked()));
        add(QStringLiteral("folders ") + appState().loadFolder + u'|' + appState().workingFolder);
        add(QStringLiteral("rows %1, load row %2")
                .arg(window_->loadedLog().catches().rowCount())
                .arg(appState().loadRow));
        // Tells only whether the records differ from an empty table, not which records there are.
        add(QStringLiteral("records ") +
            QString::number(window_->loadedLog().records() == kl::SpeciesRecordTable{} ? 0 : 1));
        add(QStringLiteral("recent ") + remembered::recentLogs().join(u'|'));
        // What the next open offers: one more cancelled dialog changes nothing.
        Dialogs::clearShown();
        open({});
        const auto* offer = lastShown(Dialogs::Kind::OpenFile);
        // Without a recorded open dialog this line is left out, and the snapshots then differ in
        // length.
        if (offer) add(QStringLiteral("offers ") + offer->request.directory + u'|' + offer->request.selectedFile);
        return lines;
    }
    // Counts notices and error reports only; the open dialogs that the tests cause themselves are
    // recorded too but do not matter here.
    static int boxes() {
        int count = 0;
        for (const auto& shown : Dialogs::shown()) {
            count += shown.kind == Dialogs::Kind::Notice || shown.kind == Dialogs::Kind::ErrorReport;
        }
        return count;
    }
};

TEST_F(LoadProgressTest, AStoppedOpenLeavesWhatACancelledDialogLeaves) {
    // A small log is read in order; a large one in pieces on several
    // threads, which the stop must end every one of.
    std::string big;
    while (big.size() < 3 * kl::kReadPiece) big += catches("Сом", 1000);
    for (const bool large : {false, true}) {
        SCOPED_TRACE(large ? "read in pieces" : "read in order");
        write("Player2/Fishlog.txt", large ? big : catches("Сом", 40));
        // The baseline starts from the same steps as the stopped loads, so that both have the same
        // recent logs and folders behind them.
        openAndChoose();
        open({});
        const std::vector<std::string> cancelledDialog = state();
        // Confirms that a cancelled dialog really empties the window, which is what the stopped
        // loads are measured against.
        ASSERT_EQ(window_->loadedLog().catches().rowCount(), 0u);

        for (const Stop& stop : stops()) {
            SCOPED_TRACE(stop.name);
            openAndChoose();
            ASSERT_GT(window_->loadedLog().catches().rowCount(), 0u);
            Dialogs::clearShown();
            {
                // Installed only after openAndChoose(), whose own load must run to its end, and
                // removed with this block before state() opens another dialog.
                BarAnswer answer(stop.press);
                open(logB());
                // The bar answers once for each load, however often progress is reported.
                EXPECT_EQ(answer.shown, 1);
            }
            EXPECT_EQ(boxes(), 0);
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
            EXPECT_EQ(state(), cancelledDialog);
        }
    }
}

TEST_F(LoadProgressTest, ALoadLeftToRunEndsAsOneWithoutTheBar) {
    // Several read pieces, so the bar is told more than once.
    std::string big;
    while (big.size() < 3 * kl::kReadPiece) big += catches("Сом", 1000);
    write("Player2/Fishlog.txt", big);
    openAndChoose();
    open(logB());
    // Taking this snapshot ends in a cancelled open, so the log and the choices are set up again
    // before the second load.
    const std::vector<std::string> withoutBar = state();

    openAndChoose();
    Dialogs::clearShown();
    QString title, text;
    int maximum = 0;
    {
        // Only reads the bar and presses nothing, so the load goes on. The values are copied out
        // because the bar no longer exists once open() has returned.
        BarAnswer answer([&](QDialog& bar) {
            title = bar.windowTitle();
            text = bar.findChild<QLabel*>()->text();
            maximum = bar.findChild<QProgressBar*>()->maximum();
            EXPECT_TRUE(bar.isVisible());
            EXPECT_TRUE(bar.isModal());
        });
        open(logB());
        EXPECT_EQ(answer.shown, 1);
    }
    EXPECT_EQ(title, QStringLiteral("Статистика 3.0"));
    EXPECT_EQ(text, QStringLiteral("Чтение журнала…"));
    EXPECT_GT(maximum, 0);
    EXPECT_EQ(boxes(), 0);
    EXPECT_EQ(window_->findChild<QDialog*>(QStringLiteral("LoadProgress")), nullptr);
    EXPECT_EQ(state(), withoutBar);
}

TEST_F(LoadProgressTest, AStoppedReloadOfARewrittenLogLeavesWhatACancelledDialogLeaves) {
    openAndChoose();
    followItem()->trigger();
    ASSERT_TRUE(followItem()->isChecked());
    open({});
    const std::vector<std::string> cancelledDialog = state();

    for (const Stop& stop : stops()) {
        SCOPED_TRACE(stop.name);
        openAndChoose();
        // Triggering flips the item, so the assertion below also shows that following was off just
        // before.
        followItem()->trigger();
        ASSERT_TRUE(followItem()->isChecked());
        Dialogs::clearShown();
        // Set after the first load, so that it can only meet the reload which following starts.
        BarAnswer answer(stop.press);
        // Put in place whole, so that no look catches it half written.
        write("Player1/Fishlog.new", catches("Окунь", 3));
        std::filesystem::rename(path("Player1/Fishlog.new"), path("Player1/Fishlog.txt"));
        // The window finds the replaced log by itself. The wait keeps the event loop running until
        // the bar has been answered.
        ASSERT_TRUE(QTest::qWaitFor([&] { return answer.shown > 0; }, kWaitMs));
        EXPECT_EQ(answer.shown, 1);
        EXPECT_EQ(boxes(), 0);
        EXPECT_EQ(state(), cancelledDialog);
    }
}

TEST_F(LoadProgressTest, ClosingTheWindowDuringALoadStopsItAndThenCloses) {
    write("Player2/Fishlog.txt", catches("Сом", 40));
    openAndChoose();
    open({});
    const std::vector<std::string> cancelledDialog = state();

    openAndChoose();
    // Makes the later wait meaningful: the window can only be seen to close if it was visible
    // before.
    ASSERT_TRUE(window_->isVisible());
    {
        // The close is asked for from inside the running load, while open() is still on the stack.
        BarAnswer answer([this](QDialog&) { window_->close(); });
        open(logB());
        EXPECT_EQ(answer.shown, 1);
    }
    // Nothing of the log stays, and the close asked for comes once the load is gone.
    EXPECT_EQ(window_->loadedLog().catches().rowCount(), 0u);
    EXPECT_FALSE(remembered::recentLogs().contains(logB()));
    // The window may still be visible when open() returns, so its closing is waited for. The
    // snapshot afterwards reads the hidden window's controls and says nothing of visibility.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !window_->isVisible(); }, kWaitMs));
    EXPECT_EQ(state(), cancelledDialog);
}

TEST(LoadProgressBar, ShowsTheShareReadOfTheSizeTheFileGave) {
    struct Case {
        std::uint64_t taken;
        std::uint64_t size;
        int maximum;
        int value;
    };
    // The value is the share read, so 250 of 1000 gives a quarter of kShares, and 1500 of 1000
    // stays at the full bar. A maximum of 0 is Qt's busy display, and a value of -1 here means the
    // value is not checked. The last sizes do not fit in 32 bits, so the share must be worked out
    // in wider numbers.
    const Case cases[] = {
        {0, 1000, LoadProgress::kShares, 0},
        {250, 1000, LoadProgress::kShares, LoadProgress::kShares / 4},
        {3, 4, LoadProgress::kShares, LoadProgress::kShares * 3 / 4},
        {1000, 1000, LoadProgress::kShares, LoadProgress::kShares},
        // Grown while it was read.
        {1500, 1000, LoadProgress::kShares, LoadProgress::kShares},
        // No size known: the bar only shows that the load goes on.
        {5, 0, 0, -1},
        {6ull << 40, 8ull << 40, LoadProgress::kShares, LoadProgress::kShares * 3 / 4},
    };
    QWidget window;
    QProgressBar* bar = nullptr;
    // Keeps the bar's address from the first step; it is valid only as long as the progress object
    // keeps that dialog.
    BarAnswer answer([&](QDialog& dialog) { bar = dialog.findChild<QProgressBar*>(); });
    LoadProgress progress(&window);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.taken << " of " << c.size);
        // A true result tells the reader to go on.
        EXPECT_TRUE(progress.step(c.taken, c.size));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->maximum(), c.maximum);
        if (c.value >= 0) {
            EXPECT_EQ(bar->value(), c.value);
        }
    }
    // Seven steps went through one bar, which was answered only the first time.
    EXPECT_EQ(answer.shown, 1);
    progress.cancel();
    // Once cancelled, a step reports false even with ordinary numbers, and that is how the reading
    // learns to stop.
    EXPECT_FALSE(progress.step(1, 2));
}

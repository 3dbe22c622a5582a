#include "main_window_fixture.h"
#include "../log_text.h"

#include "catch_log.h"
#include "errors.h"
#include "log_follower.h"

#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QSignalSpy>

#include <fstream>
#include <functional>

using kl::Field;

namespace {

std::string catchLine(const char* species, int weight, int index) {
    return std::string(species) + ":" + std::to_string(weight) + ":Живец:Озеро:Берег " + std::to_string(index) +
           ":01.05.2024:0" + std::to_string(index % 10) + "-15:" + std::to_string(index + 1) + "\r\n";
}

// Twenty catches, more than a column shows at once, so that scrolling means
// something.
std::string twentyCatches() {
    std::string log;
    for (int i = 0; i < 20; ++i) log += catchLine(i % 2 == 0 ? "Щука" : "Окунь", 100 + i, i);
    return log;
}

// What the window shows when it follows well: what a load of the file's
// whole lines gives, in the columns, the two lists and the record table. (A
// load takes a last line without its end too; following waits for the end.)
struct FreshLoad {
    kl::CatchStore store;
    kl::CatchTally tally;
    explicit FreshLoad(const std::filesystem::path& file) {
        std::string bytes = readBytes(file);
        bytes.resize(bytes.rfind('\n') + 1);
        loadLogText(bytes, store, tally);
    }
};

// Generous, so that a loaded machine fails no test: the one-second look
// and the change notices are what keep it within two seconds.
constexpr int kWaitMs = 10000;

}  // namespace

class FollowTest : public MainWindowTest {
protected:
    QAction* followItem() const { return child<QAction>("Follow"); }
    void append(const std::string& bytes) const {
        std::ofstream(path("Fishlog.txt"), std::ios::binary | std::ios::app) << bytes;
    }
    void openLog(const std::string& bytes) {
        log_ = write("Fishlog.txt", bytes);
        open(log_);
    }
    // A log opened while the last was followed is followed already.
    void follow() {
        ASSERT_TRUE(followItem()->isEnabled());
        if (!followItem()->isChecked()) followItem()->trigger();
        ASSERT_TRUE(followItem()->isChecked());
    }
    ColumnView* load(Field field) const { return window_->loadColumn(field); }
    bool waitFor(const std::function<bool()>& condition) const { return QTest::qWaitFor(condition, kWaitMs); }
    LogFollower* follower() const { return window_->findChild<LogFollower*>(); }
    // Asks the follower to look at the file at once, as its timer and the
    // change notices do; true when it looked.
    bool lookNow() const {
        QSignalSpy looks(follower(), &LogFollower::lookAtFile);
        follower()->checkNow();
        return looks.count() > 0;
    }
    QStringList items(const char* name) const {
        QStringList texts;
        for (int i = 0; i < list(name)->count(); ++i) texts << list(name)->item(i)->text();
        return texts;
    }

    // What the player chose before following brought more: row 12 and its
    // scroll place, the weight criteria and their selection, a record row.
    struct Chosen {
        int top = 0;
        QString countLine;
        std::vector<std::uint32_t> selection;
    };
    void choose(Chosen& chosen) {
        clickRow(load(Field::Depth), 12);
        chosen.top = load(Field::Depth)->topRow();
        ASSERT_GT(chosen.top, 0);
        edit("MinWeight")->setText("110");
        edit("MaxWeight")->setText("2000");
        button("Button3")->click();
        chosen.countLine = label("Label13");
        chosen.selection = window_->loadedLog().selection();
        list("ListBox12")->setCurrentRow(3);
    }
    // All of it as it was, with following still on.
    void expectKept(const Chosen& chosen) const {
        for (Field field : TForm1::kWalkOrder) {
            EXPECT_EQ(load(field)->selectedRow(), 12);
            EXPECT_EQ(load(field)->topRow(), chosen.top);
        }
        EXPECT_EQ(list("ListBox12")->currentRow(), 3);
        EXPECT_EQ(edit("MinWeight")->text(), "110");
        EXPECT_EQ(window_->loadedLog().selection(), chosen.selection);
        EXPECT_EQ(label("Label13"), chosen.countLine);
        EXPECT_TRUE(followItem()->isChecked());
    }

    void expectShowsWholeFile() const {
        const FreshLoad fresh(path("Fishlog.txt"));
        for (int f = 0; f < kl::kFieldCount; ++f) {
            const auto field = static_cast<Field>(f);
            QStringList expected;
            for (std::size_t row = 0; row < fresh.store.columnSize(field); ++row) {
                expected << kl::qt::toQ(fresh.store.field(row, field));
            }
            EXPECT_EQ(column(load(field)), expected) << f;
        }
        EXPECT_EQ(items("ListBox11"), kl::qt::toQ(kl::countLines(fresh.tally, fresh.store.rowCount())));
        EXPECT_EQ(items("ListBox12"), kl::qt::toQ(kl::recordLines(fresh.tally.records())));
        EXPECT_EQ(window_->loadedLog().records(), fresh.tally.records());
    }

    // Message boxes shown, the open dialog's answers left out.
    static int boxes() {
        int count = 0;
        for (const auto& shown : Dialogs::shown()) {
            count += shown.kind == Dialogs::Kind::Notice || shown.kind == Dialogs::Kind::ErrorReport;
        }
        return count;
    }

    QString log_;
};

TEST_F(FollowTest, TheMenuItemIsUsableOnceALogIsLoaded) {
    QMenu* file = child<QMenu>("N1");
    const QList<QAction*> items = file->actions();
    ASSERT_GE(items.size(), 2);
    EXPECT_EQ(items[0]->objectName(), "Open");
    EXPECT_EQ(items[1], followItem());
    EXPECT_EQ(followItem()->text(), QStringLiteral("Следить за &журналом"));
    EXPECT_TRUE(followItem()->isCheckable());
    EXPECT_FALSE(followItem()->isChecked());
    EXPECT_FALSE(followItem()->isEnabled());

    openLog(twentyCatches());
    EXPECT_TRUE(followItem()->isEnabled());
    EXPECT_FALSE(followItem()->isChecked());

    // A cancelled dialog leaves no log to follow.
    trigger("Open");
    EXPECT_FALSE(followItem()->isEnabled());
}

TEST_F(FollowTest, AppendedCatchesShowWhileTheRestStaysAsItWas) {
    openLog(twentyCatches());
    Chosen chosen;
    ASSERT_NO_FATAL_FAILURE(choose(chosen));
    ASSERT_FALSE(chosen.countLine.isEmpty());
    follow();

    // A heavier pike becomes its record; the last line is still being written.
    append(catchLine("Окунь", 500, 20) + catchLine("Щука", 9000, 21) + "Щука:77:Жив");
    ASSERT_TRUE(waitFor([&] { return load(Field::Depth)->count() == 22; }));
    EXPECT_EQ(load(Field::FishName)->count(), 22);
    expectShowsWholeFile();
    EXPECT_EQ(column(load(Field::Weight)).last(), "9000");
    expectKept(chosen);

    append("ец:Озеро:Берег:02.05.2024:07-00:2\n");
    ASSERT_TRUE(waitFor([&] { return load(Field::Depth)->count() == 23; }));
    expectShowsWholeFile();
    EXPECT_EQ(list("ListBox11")->item(0)->text(), QStringLiteral("Всего выловлено рыбы: 23 штуки"));

    // Turned off, nothing more shows; turned on, what came meanwhile shows.
    followItem()->trigger();
    EXPECT_FALSE(followItem()->isChecked());
    append(catchLine("Окунь", 1, 30));
    EXPECT_FALSE(lookNow());
    EXPECT_EQ(load(Field::Depth)->count(), 23);
    follow();
    ASSERT_TRUE(waitFor([&] { return load(Field::Depth)->count() == 24; }));
    expectShowsWholeFile();
}

TEST_F(FollowTest, AnEmptyLogGetsItsFirstRowsSelected) {
    openLog("");
    follow();
    append(catchLine("Щука", 300, 0) + catchLine("Окунь", 200, 1));
    ASSERT_TRUE(waitFor([&] { return load(Field::Date)->count() == 2; }));
    for (Field field : TForm1::kWalkOrder) EXPECT_EQ(load(field)->selectedRow(), 0);
    expectShowsWholeFile();
}

TEST_F(FollowTest, AShorterOrRewrittenLogIsLoadedAgain) {
    struct Case {
        const char* name;
        std::string newContent;
    };
    const Case cases[] = {
        {"shorter", catchLine("Окунь", 700, 1) + catchLine("Щука", 800, 2)},
        {"rewritten, longer", catchLine("Сом", 7000, 1) + twentyCatches()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetDialogs();
        openLog(twentyCatches());
        edit("MaxWeight")->setText("900");
        follow();
        const QStringList before = column(load(Field::Weight));
        // Put in place whole, so that no look catches it half written.
        write("Fishlog.new", c.newContent);
        std::filesystem::rename(path("Fishlog.new"), path("Fishlog.txt"));
        ASSERT_TRUE(waitFor([&] { return column(load(Field::Weight)) != before; }));
        expectShowsWholeFile();
        // As the open dialog's answer would: criteria reset, row 0 chosen.
        EXPECT_EQ(edit("MaxWeight")->text(), "0");
        EXPECT_EQ(load(Field::Bait)->selectedRow(), 0);
        EXPECT_EQ(appState().loadFolder, kl::qt::fromPath(folder_));
        EXPECT_EQ(boxes(), 0);
        // ...and following goes on.
        EXPECT_TRUE(followItem()->isChecked());
        append(catchLine("Щука", 5, 40));
        const int rows = static_cast<int>(FreshLoad(path("Fishlog.txt")).store.rowCount());
        ASSERT_TRUE(waitFor([&] { return load(Field::Depth)->count() == rows; }));
        expectShowsWholeFile();
    }
}

TEST_F(FollowTest, AWeightChangedInPlaceInTheMiddleThenAppendedToShowsAsChanged) {
    // A log of some size, one weight in its middle put right in place (its
    // length kept), then a catch appended: the window shows the new weight,
    // and counts and records as the file now has them.
    std::string log;
    for (int i = 0; i < 300; ++i) log += catchLine(i % 2 == 0 ? "Щука" : "Окунь", 100 + i, i);
    openLog(log);
    follow();
    const std::size_t row = 150;
    std::size_t at = 0;
    for (std::size_t line = 0; line < row; ++line) at = log.find('\n', at) + 1;
    at = log.find(':', at) + 1;
    ASSERT_EQ(log.substr(at, 3), std::to_string(100 + row));
    QSignalSpy changed(&window_->document(), &LogDocument::catchesChanged);
    {
        std::fstream file(path("Fishlog.txt"), std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(static_cast<std::streamoff>(at));
        file << "999";
    }
    append(catchLine("Окунь", 5, 300));
    // Each change the window takes in is announced; the look that finds the
    // append may come before or after the one that finds the change.
    const auto shown = [&] {
        return load(Field::Depth)->count() == 301 && column(load(Field::Weight)).value(static_cast<int>(row)) == "999";
    };
    while (!shown()) ASSERT_TRUE(changed.wait(kWaitMs));
    expectShowsWholeFile();
    EXPECT_EQ(boxes(), 0);
    EXPECT_TRUE(followItem()->isChecked());
}

TEST_F(FollowTest, AVanishedLogStopsFollowingAndKeepsWhatWasShown) {
    openLog(twentyCatches());
    follow();
    const QStringList names = column(load(Field::FishName));
    std::filesystem::remove(path("Fishlog.txt"));
    ASSERT_TRUE(waitFor([&] { return lastShown(Dialogs::Kind::Notice) != nullptr; }));
    // What went, and that following went with it.
    EXPECT_EQ(lastShown(Dialogs::Kind::Notice)->text,
              QStringLiteral("Файл не открывается.\n%1\nСлежение за журналом остановлено.")
                  .arg(QDir::toNativeSeparators(kl::qt::fromPath(path("Fishlog.txt")))));
    EXPECT_EQ(lastShown(Dialogs::Kind::Notice)->caption, Dialogs::kAppTitle);
    EXPECT_FALSE(followItem()->isChecked());
    EXPECT_EQ(column(load(Field::FishName)), names);
    EXPECT_EQ(list("ListBox11")->count(), 126);
    // Stopped means stopped: no second notice when the file comes back.
    write("Fishlog.txt", twentyCatches() + catchLine("Щука", 1, 99));
    EXPECT_FALSE(lookNow());
    EXPECT_EQ(boxes(), 1);
    EXPECT_EQ(column(load(Field::FishName)), names);
}

TEST_F(FollowTest, ABadWeightStopsFollowingWithTheErrorReport) {
    openLog(twentyCatches());
    follow();
    append(catchLine("Окунь", 600, 20) + "Щука:12,5:Живец:Озеро:Берег:1:2:3\n" + catchLine("Окунь", 700, 22));
    ASSERT_TRUE(waitFor([&] { return lastShown(Dialogs::Kind::ErrorReport) != nullptr; }));
    EXPECT_EQ(lastShown(Dialogs::Kind::ErrorReport)->text, QStringLiteral("'12,5' is not a valid integer value."));
    EXPECT_EQ(boxes(), 1);
    EXPECT_FALSE(followItem()->isChecked());
    EXPECT_FALSE(followItem()->isEnabled());
    // The row before the bad line shows; the name column holds its name too,
    // as a load stopped there leaves it.
    EXPECT_EQ(load(Field::Weight)->count(), 21);
    EXPECT_EQ(column(load(Field::Weight)).last(), "600");
    EXPECT_EQ(load(Field::FishName)->count(), 22);
    EXPECT_EQ(column(load(Field::FishName)).last(), QStringLiteral("Щука"));
    EXPECT_EQ(list("ListBox11")->item(0)->text(), QStringLiteral("Всего выловлено рыбы: 21 штука"));
    append(catchLine("Окунь", 800, 23));
    EXPECT_FALSE(lookNow());
    EXPECT_EQ(load(Field::Weight)->count(), 21);
}

TEST_F(FollowTest, OpeningAnotherLogWhileFollowingFollowsIt) {
    openLog(twentyCatches());
    follow();
    const QString other = write("other/Fishlog.txt", catchLine("Щука", 1, 1));
    open(other);
    EXPECT_TRUE(followItem()->isChecked());
    append(catchLine("Щука", 2, 2));  // the first log, no longer followed
    std::ofstream(kl::qt::toPath(other), std::ios::binary | std::ios::app) << catchLine("Окунь", 3, 3);
    ASSERT_TRUE(lookNow());
    EXPECT_EQ(column(load(Field::Weight)), (QStringList{"1", "3"}));

    // The same log again, from the recent logs.
    child<QMenu>("RecentLogs")->actions().at(0)->trigger();
    EXPECT_TRUE(followItem()->isChecked());
    EXPECT_TRUE(window_->windowTitle().endsWith(QStringLiteral("слежу за журналом")));
    std::ofstream(kl::qt::toPath(other), std::ios::binary | std::ios::app) << catchLine("Лещ", 4, 4);
    ASSERT_TRUE(lookNow());
    EXPECT_EQ(load(Field::Weight)->count(), 3);
    EXPECT_EQ(boxes(), 0);

    // Nothing to follow after an open that fails or is cancelled.
    open(write("bad/Fishlog.txt", "Щука:тяжёлая:Живец:Озеро:Берег:01.05.2024:05-10:3\r\n"));
    EXPECT_NE(lastShown(Dialogs::Kind::ErrorReport), nullptr);
    EXPECT_FALSE(followItem()->isChecked());
    EXPECT_FALSE(lookNow());
    open(other);
    follow();
    open({});
    EXPECT_FALSE(followItem()->isChecked());
    EXPECT_FALSE(lookNow());
    EXPECT_FALSE(window_->windowTitle().contains(QStringLiteral("слежу")));
}

TEST_F(FollowTest, NothingChangesUnderASecondaryWindow) {
    openLog(twentyCatches());
    follow();
    int rowsWhileOpen = -1;
    whenModalShown([&](QWidget*) {
        append(catchLine("Щука", 1, 50));
        EXPECT_FALSE(lookNow());
        rowsWhileOpen = load(Field::Depth)->count();
    });
    trigger("About");
    EXPECT_EQ(rowsWhileOpen, 20);
    ASSERT_TRUE(waitFor([&] { return load(Field::Depth)->count() == 21; }));
    expectShowsWholeFile();
}

TEST_F(FollowTest, AnAppendEndingTheOpenedLogsLastLineKeepsWhatThePlayerChose) {
    // Opened while the game was writing its last line: that line's row shows
    // as it stood, and its end, written later, makes it whole in place.
    openLog(twentyCatches() + "Щука:77:Живец:Озеро:Берег:02.05.2024:07-00:1");
    ASSERT_EQ(load(Field::Depth)->count(), 21);
    Chosen chosen;
    ASSERT_NO_FATAL_FAILURE(choose(chosen));
    ASSERT_FALSE(chosen.selection.empty());
    follow();
    ASSERT_TRUE(lookNow());
    EXPECT_EQ(load(Field::Depth)->count(), 21);

    append("5\r\n" + catchLine("Окунь", 500, 22));
    ASSERT_TRUE(waitFor([&] { return load(Field::Depth)->count() == 22; }));
    expectShowsWholeFile();
    EXPECT_EQ(column(load(Field::Depth))[20], "15");
    expectKept(chosen);
    EXPECT_EQ(boxes(), 0);
}

TEST_F(FollowTest, AReloadOnALastLineStillBeingWrittenWaitsForItsEnd) {
    struct Case {
        const char* name;
        std::string unended;
        std::string rest;
    };
    const Case cases[] = {
        {"a name alone", "Язь", ":300:Живец:Озеро:Берег:02.05.2024:07-00:2\r\n"},
        {"a letter cut in two", "Щ\xD1", "\x83ка:300:Живец:Озеро:Берег:02.05.2024:07-00:2\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetDialogs();
        openLog(twentyCatches());
        follow();
        const QStringList before = column(load(Field::Weight));
        write("Fishlog.new", catchLine("Сом", 7000, 1) + twentyCatches() + c.unended);
        std::filesystem::rename(path("Fishlog.new"), path("Fishlog.txt"));
        ASSERT_TRUE(waitFor([&] { return column(load(Field::Weight)) != before; }));
        EXPECT_EQ(boxes(), 0);
        EXPECT_TRUE(followItem()->isChecked());
        expectShowsWholeFile();
        EXPECT_EQ(load(Field::Depth)->count(), 21);

        append(c.rest);
        ASSERT_TRUE(waitFor([&] { return load(Field::Depth)->count() == 22; }));
        expectShowsWholeFile();
        EXPECT_EQ(boxes(), 0);
    }
}

TEST_F(FollowTest, AnUnendedLastLineThatEndsBadStopsAsALoadStoppedThereWould) {
    // The row of the opened log's last line is chosen by the selection; its
    // end makes the line one that is not UTF-8, so its row goes.
    openLog(twentyCatches() + "Щука:77:Живец:Озеро:Берег:02.05.2024:07-00:1");
    edit("MinWeight")->setText("50");
    edit("MaxWeight")->setText("2000");
    button("Button3")->click();
    ASSERT_EQ(window_->loadedLog().selection().size(), 21u);
    follow();
    append("\xFF\r\n");
    ASSERT_TRUE(waitFor([&] { return lastShown(Dialogs::Kind::ErrorReport) != nullptr; }));
    EXPECT_EQ(lastShown(Dialogs::Kind::ErrorReport)->text, QStringLiteral("'' is not a valid integer value."));
    EXPECT_FALSE(followItem()->isChecked());
    EXPECT_EQ(load(Field::Weight)->count(), 20);
    EXPECT_EQ(load(Field::FishName)->count(), 21);
    EXPECT_EQ(column(load(Field::FishName)).last(), "");
    EXPECT_EQ(window_->loadedLog().selection().size(), 20u);
    EXPECT_EQ(window_->selectColumn(Field::Depth)->count(), 20);
    EXPECT_EQ(column(window_->selectColumn(Field::Depth)), column(load(Field::Depth)));
    EXPECT_EQ(list("ListBox11")->item(0)->text(), QStringLiteral("Всего выловлено рыбы: 20 штук"));
}

// New catches come into sight in a table scrolled to its end, as lines do
// in a terminal; a table scrolled back to read stays where it was put. The
// eight columns move as one either way.
TEST_F(FollowTest, ATableAtItsEndKeepsShowingItsEnd) {
    openLog(twentyCatches());
    follow();
    ColumnView* weight = load(Field::Weight);
    weight->scrollToBottom();
    ASSERT_TRUE(weight->atBottom());

    for (int i = 20; i < 30; ++i) append(catchLine("Лещ", 500 + i, i));
    ASSERT_TRUE(waitFor([&] { return weight->count() == 30; }));
    for (Field field : TForm1::kWalkOrder) {
        EXPECT_TRUE(load(field)->atBottom()) << static_cast<int>(field);
        EXPECT_TRUE(load(field)->rowRect(29).intersects(load(field)->viewport()->rect())) << static_cast<int>(field);
    }

    load(Field::Bait)->setTopRow(2);
    for (int i = 30; i < 35; ++i) append(catchLine("Лещ", 500 + i, i));
    ASSERT_TRUE(waitFor([&] { return weight->count() == 35; }));
    for (Field field : TForm1::kWalkOrder) EXPECT_EQ(load(field)->topRow(), 2) << static_cast<int>(field);
}

// The title tells whose log is open and whether it is being followed.
TEST_F(FollowTest, TheTitleNamesThePlayerAndFollowing) {
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Klevora Statistics 3.0"));
    log_ = write("Рыбак/Fishlog.txt", twentyCatches());
    open(log_);
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Klevora Statistics 3.0 — Рыбак"));
    followItem()->trigger();
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Klevora Statistics 3.0 — Рыбак — слежу за журналом"));
    followItem()->trigger();
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Klevora Statistics 3.0 — Рыбак"));

    // A log that vanishes while followed: the title stops saying so too.
    followItem()->trigger();
    std::filesystem::remove(path("Рыбак/Fishlog.txt"));
    ASSERT_TRUE(waitFor([&] { return lastShown(Dialogs::Kind::Notice) != nullptr; }));
    EXPECT_EQ(window_->windowTitle(), QStringLiteral("Klevora Statistics 3.0 — Рыбак"));
}

// A log read again because the game rewrote it starts both summary lists
// at their top, as every open does.
TEST_F(FollowTest, AReloadStartsTheSummaryListsAtTheirTop) {
    openLog(twentyCatches());
    follow();
    for (const char* name : {"ListBox11", "ListBox12"}) {
        list(name)->scrollToBottom();
        ASSERT_GT(list(name)->verticalScrollBar()->value(), 0) << name;
    }
    write("Fishlog.txt", catchLine("Лещ", 700, 1) + twentyCatches());
    ASSERT_TRUE(waitFor([&] { return column(load(Field::FishName)).value(0) == QStringLiteral("Лещ"); }));
    QApplication::processEvents();
    for (const char* name : {"ListBox11", "ListBox12"}) {
        EXPECT_EQ(list(name)->verticalScrollBar()->value(), 0) << name;
    }
}

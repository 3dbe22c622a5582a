/*
 * Checks which signals a LogDocument emits, and in what order, while its rows are loaded, cleared,
 * queried or extended by a file that changes on disk. A test writes Fishlog.txt, drives the
 * document or waits in the event loop for its follower, then compares the names a recorder
 * collected with the expected list. Row counts and table models are checked beside the signals, so
 * an announcement without its change fails too. The recorder is created after the set-up calls,
 * whose signals would otherwise be mixed into the result.
 */
#include "main_window_fixture.h"

#include "CatchTotals.h"
#include "catch_table.h"
#include "errors.h"
#include "log_document.h"
#include "log_follower.h"

#include <QSignalSpy>

#include <fstream>
#include <functional>
#include <stdexcept>

namespace {

// The weight goes in as given, while the index makes the hour and the depth: catchLine("Щука",
// 500, 1) ends in "01-15:2". The remainder by 10 keeps the hour at two digits. The date is the
// same for every line, which the totals test relies on.
std::string catchLine(const char* species, int weight, int index) {
    return std::string(species) + ":" + std::to_string(weight) + ":Живец:Озеро:Берег:01.05.2024:0" +
           std::to_string(index % 10) + "-15:" + std::to_string(index + 1) + "\r\n";
}

// The longest a wait may last, in milliseconds. qWaitFor returns as soon as its condition holds,
// so a passing test seldom comes near it.
constexpr int kWaitMs = 10000;

// Every announcement of a document, by name, in the order they came.
class Announcements {
public:
    // The lambdas hold this, so they are connected through context_: when the recorder goes, Qt
    // drops the connections and a later signal cannot reach a dead object.
    explicit Announcements(const LogDocument& document) {
        const auto note = [this](const char* name) { return [this, name] { names_ << QString::fromLatin1(name); }; };
        QObject::connect(&document, &LogDocument::reset, &context_, note("reset"));
        QObject::connect(&document, &LogDocument::rowsAboutToBeAppended, &context_, note("aboutToAppend"));
        // This signal carries the index of the first new row, which is kept in the entry: two rows
        // added to two give "appended 2".
        QObject::connect(&document, &LogDocument::rowsAppended, &context_,
                         [this](int first) { names_ << QStringLiteral("appended %1").arg(first); });
        QObject::connect(&document, &LogDocument::selectionChanged, &context_, note("selection"));
        QObject::connect(&document, &LogDocument::countsChanged, &context_, note("counts"));
        QObject::connect(&document, &LogDocument::catchesChanged, &context_, note("catches"));
        QObject::connect(&document, &LogDocument::followingLost, &context_, note("lost"));
        QObject::connect(&document, &LogDocument::fileVanished, &context_, note("vanished"));
    }
    // What came since the last take.
    QStringList take() { return std::exchange(names_, {}); }

private:
    QObject context_;
    QStringList names_;
};

}  // namespace

// GoogleTest builds a new fixture object for each test, so no rows, selection or follower state
// pass from one test to the next.
class LogDocumentTest : public MainWindowTest {
protected:
    // Binary mode keeps CR LF as written on every platform. The temporary stream closes at the end
    // of the statement, so the bytes have been handed to the file before a test starts waiting.
    void append(const std::string& bytes) const {
        std::ofstream(path("Fishlog.txt"), std::ios::binary | std::ios::app) << bytes;
    }
    // Loads the log and follows it, as the main window does after an open.
    void loadAndFollow(const std::string& bytes) {
        file_ = write("Fishlog.txt", bytes);
        // A load that throws leaves here at once, so the follower is started only for a log that
        // was read.
        document_.load(kl::qt::toPath(file_));
        document_.follower().setLoaded(file_);
        document_.follower().start();
    }
    // One look of the follower, as its timer and the change notices ask.
    void lookNow() { document_.follower().checkNow(); }

    LogDocument document_;
    QString file_;
};

TEST_F(LogDocumentTest, EveryWayOfReplacingTheRowsAnnouncesAResetAndWhetherTheyAreCounted) {
    const struct {
        const char* what;
        std::string bytes;
        bool missing;
        std::size_t rows;
        // Tells both whether load() must return normally and whether the document has counts
        // afterwards.
        bool counted;
    } cases[] = {
        {"whole log", catchLine("Щука", 500, 1) + catchLine("Окунь", 60, 2), false, 2, true},
        {"bad weight", catchLine("Щука", 500, 1) + "Щука:12,5:Живец:Озеро:Берег:1:2:3\r\n", false, 1, false},
        {"no file", {}, true, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared before the recorder exists, so these signals stay out of the list.
        document_.clear();
        Announcements heard(document_);
        const QString file = write("Fishlog.txt", c.bytes);
        if (c.missing) std::filesystem::remove(kl::qt::toPath(file));
        try {
            document_.load(kl::qt::toPath(file));
            EXPECT_TRUE(c.counted);
        } catch (const kl::Error&) {
            EXPECT_FALSE(c.counted);
        }
        // A failed load announces the same three as a good one. With the bad weight "12,5" the row
        // before it stays, so listeners must refresh although load() threw.
        EXPECT_EQ(heard.take(), (QStringList{"reset", "selection", "counts"}));
        EXPECT_EQ(document_.log().catches().rowCount(), c.rows);
        EXPECT_EQ(document_.hasCounts(), c.counted);
        document_.clear();
        EXPECT_EQ(heard.take(), (QStringList{"reset", "selection", "counts"}));
        EXPECT_FALSE(document_.hasCounts());
    }
}

TEST_F(LogDocumentTest, AQueryAnnouncesTheNewSelectionAlsoWhenItFails) {
    document_.load(kl::qt::toPath(write("Fishlog.txt", catchLine("Щука", 500, 1) + catchLine("Окунь", 60, 2))));
    // Attached before the queries, so its row count follows the document's announcements and not a
    // fresh read at construction.
    CatchTableModel selected(document_, CatchTableModel::Rows::Selected, nullptr);
    Announcements heard(document_);
    kl::SelectionCriteria criteria;
    criteria.minWeight = "100";
    criteria.maxWeight = "1000";
    EXPECT_EQ(document_.select(criteria).count, 1u);
    EXPECT_EQ(heard.take(), QStringList{"selection"});
    EXPECT_EQ(selected.rowCount(), 1);
    // The text is no number, so select() throws, yet the earlier selection is emptied and
    // announced: a table must not go on showing the old query's row.
    criteria.minWeight = "x";
    EXPECT_THROW(document_.select(criteria), kl::Error);
    EXPECT_EQ(heard.take(), QStringList{"selection"});
    EXPECT_EQ(selected.rowCount(), 0);
    criteria.minWeight = "0";
    EXPECT_EQ(document_.select(criteria).count, 2u);
    document_.clearSelection();
    // One entry comes from the query from 0 to 1000, which takes both rows, and one from
    // clearSelection().
    EXPECT_EQ(heard.take(), (QStringList{"selection", "selection"}));
    EXPECT_EQ(selected.rowCount(), 0);
}

TEST_F(LogDocumentTest, FollowingAnnouncesTheAppendedRowsWhichTheTableInsertsWithoutAReset) {
    loadAndFollow(catchLine("Щука", 500, 1) + catchLine("Окунь", 60, 2));
    CatchTableModel loaded(document_, CatchTableModel::Rows::Loaded, nullptr);
    QSignalSpy inserted(&loaded, &QAbstractItemModel::rowsInserted);
    QSignalSpy resets(&loaded, &QAbstractItemModel::modelReset);
    Announcements heard(document_);
    lookNow();
    // A look at an unchanged file already says "aboutToAppend", before any row is known to follow.
    // How many looks fit into a wait depends on timing, so the tests strip this name before
    // comparing.
    EXPECT_EQ(heard.take(), QStringList{"aboutToAppend"});
    append(catchLine("Лещ", 700, 3) + catchLine("Лещ", 800, 4));
    ASSERT_TRUE(QTest::qWaitFor([&] { return document_.log().catches().rowCount() == 4; }, kWaitMs));
    QStringList said = heard.take();
    said.removeAll(QStringLiteral("aboutToAppend"));
    EXPECT_EQ(said, (QStringList{"appended 2", "counts", "catches"}));
    ASSERT_EQ(inserted.count(), 1);
    // The arguments of rowsInserted are parent, first and last: both new rows arrive as one
    // insertion of rows 2 to 3.
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 2);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 3);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(loaded.text(3, kl::Field::Weight), QStringLiteral("800"));
}

TEST_F(LogDocumentTest, ARewrittenFileIsReadAgainByTheReloadAndAnnouncedEvenWhenTheReloadFails) {
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "reload fails" : "reload works");
        resetDialogs();
        loadAndFollow(catchLine("Щука", 500, 1) + catchLine("Окунь", 60, 2));
        int reloads = 0;
        // The callback refers to locals of this round of the loop, so the follower is told to
        // forget the file at the end of the round, while they still exist.
        document_.setReload([&] {
            ++reloads;
            document_.load(kl::qt::toPath(file_));
            // Thrown after the load has finished, so the new row is in place and "catches" must
            // still follow the load's three announcements.
            if (fails) throw std::runtime_error("reload failed");
        });
        Announcements heard(document_);
        // Shorter, so it cannot be the loaded file grown.
        write("Fishlog.txt", catchLine("Сом", 9000, 7));
        ASSERT_TRUE(QTest::qWaitFor([&] { return reloads > 0; }, kWaitMs));
        QStringList said = heard.take();
        said.removeAll(QStringLiteral("aboutToAppend"));
        EXPECT_EQ(said, (QStringList{"reset", "selection", "counts", "catches"}));
        EXPECT_EQ(document_.log().catches().rowCount(), 1u);
        // The reload's error goes to the error report, as any handler's does.
        EXPECT_EQ(lastShown(Dialogs::Kind::ErrorReport) != nullptr, fails);
        document_.follower().forget();
    }
}

TEST_F(LogDocumentTest, AVanishedFileAndABadLineAreAnnouncedForTheWindowToStopFollowing) {
    loadAndFollow(catchLine("Щука", 500, 1));
    Announcements heard(document_);
    std::filesystem::rename(path("Fishlog.txt"), path("away.txt"));
    // Each poll takes the list and so empties it; names heard before the file vanished do not
    // reach the later comparison.
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard.take().contains(QStringLiteral("vanished")); }, kWaitMs));
    std::filesystem::rename(path("away.txt"), path("Fishlog.txt"));

    resetDialogs();
    append(catchLine("Окунь", 60, 2) + "Щука:12,5:Живец:Озеро:Берег:1:2:3\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return lastShown(Dialogs::Kind::ErrorReport) != nullptr; }, kWaitMs));
    QStringList said = heard.take();
    said.removeAll(QStringLiteral("aboutToAppend"));
    // Further looks may have found the file missing before it was renamed back, so this name may
    // be left over any number of times.
    said.removeAll(QStringLiteral("vanished"));
    // "lost" comes before the rows, and the good line ahead of the bad one is still added, at
    // index 1.
    EXPECT_EQ(said, (QStringList{"lost", "appended 1", "counts", "catches"}));
    EXPECT_EQ(document_.log().catches().rowCount(), 2u);
}

// Any window given the document counts again what following brings, not
// only one whose owner is the main window.
TEST_F(LogDocumentTest, TheTotalsWindowRecountsWhatTheDocumentAnnouncesWhateverItsOwner) {
    loadAndFollow(catchLine("Щука", 500, 1));
    QWidget owner;
    // Set up before exec(), which blocks until the window closes; the file grows and is waited for
    // inside this callback.
    whenModalShown([&](QWidget* shown) {
        auto* totals = qobject_cast<TCatchTotals*>(shown);
        ASSERT_NE(totals, nullptr);
        // Both catches carry the same date, so the second raises row 0 from 1 to 2 and adds no
        // day.
        const auto dayCatches = [totals] { return totals->dayModel()->givenRows().at(0).catches; };
        EXPECT_EQ(dayCatches(), 1u);
        append(catchLine("Окунь", 60, 2));
        EXPECT_TRUE(QTest::qWaitFor([&] { return dayCatches() == 2; }, kWaitMs));
        totals->close();
    });
    TCatchTotals totals(&owner, std::as_const(document_));
    totals.exec();
}

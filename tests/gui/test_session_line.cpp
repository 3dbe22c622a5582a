#include "main_window_fixture.h"

#include "Help_fish.h"
#include "log_follower.h"
#include "session_line.h"

#include <QSignalSpy>
#include <QStatusBar>
#include <QTimer>

#include <chrono>
#include <fstream>
#include <functional>

using namespace std::chrono_literals;

namespace {

std::string catchLine(const char* species, int weight) {
    return std::string(species) + ":" + std::to_string(weight) + ":Живец:Озеро:Берег:01.05.2024:07-15:3\r\n";
}

constexpr int kWaitMs = 10000;

}  // namespace

// The session line of the real main window, following a log the test
// writes to as the game does, on a clock the test moves.
class SessionLineTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        bar_ = window_->findChild<SessionLine*>();
        ASSERT_NE(bar_, nullptr);
        ASSERT_EQ(window_->statusBar(), bar_);
        bar_->setClock([this] { return now_; });
    }
    QAction* followItem() const { return child<QAction>("Follow"); }
    void openLog(const std::string& bytes) { open(write("Fishlog.txt", bytes)); }
    void append(const std::string& bytes) const {
        std::ofstream(path("Fishlog.txt"), std::ios::binary | std::ios::app) << bytes;
    }
    void toggleFollowing() const { followItem()->trigger(); }
    QString line() const { return bar_->line()->text(); }
    // Waits for the line to read text, which only a look at the file makes it.
    bool lineBecomes(const QString& text) const {
        return QTest::qWaitFor([&] { return line() == text; }, kWaitMs);
    }
    int rows() const { return window_->loadColumn(kl::Field::Weight)->count(); }
    static int boxes() {
        int count = 0;
        for (const auto& shown : Dialogs::shown()) {
            count += shown.kind == Dialogs::Kind::Notice || shown.kind == Dialogs::Kind::ErrorReport;
        }
        return count;
    }

    SessionLine* bar_ = nullptr;
    kl::PlaySession::Clock::time_point now_{100h};
};

TEST_F(SessionLineTest, CountsTheCatchesSinceFollowingBeganAndTellsOfARecordInTheLine) {
    EXPECT_TRUE(bar_->isHidden());
    openLog(catchLine("Щука", 500) + catchLine("Окунь", 90));
    // Never followed: the window as it always was.
    EXPECT_TRUE(bar_->isHidden());
    // Caught while following was off: shown in the table, but no catch of
    // the session that turning it on begins.
    append(catchLine("Лещ", 5000));
    toggleFollowing();
    EXPECT_FALSE(bar_->isHidden());
    EXPECT_EQ(rows(), 3);
    EXPECT_EQ(line(), QStringLiteral("С начала слежения поймано: 0"));

    // Half an hour on: a catch, and one as heavy as its species' record,
    // which breaks nothing.
    now_ += 30min;
    append(catchLine("Окунь", 80) + catchLine("Щука", 500));
    ASSERT_TRUE(lineBecomes(QStringLiteral("С начала слежения поймано: 2, в час: 4, самая тяжёлая: Щука — 500 гр")));
    // The rate goes on with the time of play, catch or none.
    now_ += 30min;
    auto* minute = bar_->findChild<QTimer*>(QStringLiteral("SessionMinute"));
    ASSERT_NE(minute, nullptr);
    EXPECT_TRUE(minute->isActive());
    ASSERT_TRUE(QMetaObject::invokeMethod(minute, "timeout"));
    EXPECT_EQ(line(), QStringLiteral("С начала слежения поймано: 2, в час: 2, самая тяжёлая: Щука — 500 гр"));

    append(catchLine("Щука", 501));
    ASSERT_TRUE(lineBecomes(QStringLiteral(
        "Новый рекорд: Щука — 501 гр. С начала слежения поймано: 3, в час: 3, самая тяжёлая: Щука — 501 гр")));
    // The record line says the same as the line.
    EXPECT_EQ(list("ListBox12")->item(kl::speciesIndex("Щука"))->text(), QStringLiteral("Щука - макс. вес = 501 гр"));
    // Said in the line alone: no box stops the game.
    EXPECT_EQ(boxes(), 0);

    // The next catch breaks nothing: the word of the record goes.
    append(catchLine("Окунь", 91));
    ASSERT_TRUE(lineBecomes(QStringLiteral(
        "Новый рекорд: Окунь — 91 гр. С начала слежения поймано: 4, в час: 4, самая тяжёлая: Щука — 501 гр")));
    append(catchLine("Окунь", 91));
    ASSERT_TRUE(lineBecomes(QStringLiteral("С начала слежения поймано: 5, в час: 5, самая тяжёлая: Щука — 501 гр")));

    // Stopped, it says what the session came to, and stays so.
    toggleFollowing();
    const QString stopped =
        QStringLiteral("Слежение остановлено. За время слежения поймано: 5, самая тяжёлая: Щука — 501 гр");
    EXPECT_EQ(line(), stopped);
    EXPECT_FALSE(minute->isActive());
    append(catchLine("Щука", 9000));
    window_->findChild<LogFollower*>()->checkNow();
    EXPECT_EQ(line(), stopped);

    // On again: a new session, which does not count what came meanwhile.
    toggleFollowing();
    EXPECT_EQ(rows(), 9);
    EXPECT_EQ(line(), QStringLiteral("С начала слежения поймано: 0"));
}

TEST_F(SessionLineTest, ARewrittenLogStartsANewSessionAndSaysWhy) {
    openLog(catchLine("Щука", 500) + catchLine("Щука", 900));
    toggleFollowing();
    append(catchLine("Окунь", 10));
    ASSERT_TRUE(lineBecomes(
        QStringLiteral("Новый рекорд: Окунь — 10 гр. С начала слежения поймано: 1, самая тяжёлая: Окунь — 10 гр")));

    // The game starts its log again: put in place whole, as it would.
    write("Fishlog.new", catchLine("Щука", 500));
    std::filesystem::rename(path("Fishlog.new"), path("Fishlog.txt"));
    ASSERT_TRUE(lineBecomes(QStringLiteral("Журнал переписан заново, счёт начат сначала. С начала слежения поймано: 0")));
    EXPECT_TRUE(followItem()->isChecked());
    EXPECT_EQ(boxes(), 0);

    // Against the new log's records: the pike of 900 went with the old one.
    append(catchLine("Щука", 600));
    ASSERT_TRUE(lineBecomes(
        QStringLiteral("Новый рекорд: Щука — 600 гр. С начала слежения поймано: 1, самая тяжёлая: Щука — 600 гр")));

    // Rewritten into one that does not load: following ends, and the line
    // says so as it does when the player turns it off.
    write("Fishlog.new", "Щука:тяжёлая:Живец:Озеро:Берег:01.05.2024:07-15:3\r\n");
    std::filesystem::rename(path("Fishlog.new"), path("Fishlog.txt"));
    ASSERT_TRUE(QTest::qWaitFor([] { return lastShown(Dialogs::Kind::ErrorReport) != nullptr; }, kWaitMs));
    EXPECT_FALSE(followItem()->isChecked());
    EXPECT_EQ(line(), QStringLiteral("Слежение остановлено. За время слежения поймано: 1, самая тяжёлая: Щука — 600 гр"));
}

TEST_F(SessionLineTest, FollowingThatEndsOnABadLineOrAnotherLogSaysSo) {
    openLog(catchLine("Щука", 500));
    toggleFollowing();
    append(catchLine("Окунь", 10) + "Щука:12,5:Живец:Озеро:Берег:1:2:3\r\n" + catchLine("Щука", 9000));
    ASSERT_TRUE(QTest::qWaitFor([] { return lastShown(Dialogs::Kind::ErrorReport) != nullptr; }, kWaitMs));
    EXPECT_FALSE(followItem()->isChecked());
    // The catch before the bad line counts, no catch after it.
    EXPECT_EQ(line(), QStringLiteral("Слежение остановлено. За время слежения поймано: 1, самая тяжёлая: Окунь — 10 гр"));

    // Another log opened while the last is followed is a new session.
    openLog(catchLine("Щука", 500));
    toggleFollowing();
    append(catchLine("Лещ", 70));
    ASSERT_TRUE(lineBecomes(
        QStringLiteral("Новый рекорд: Лещ — 70 гр. С начала слежения поймано: 1, самая тяжёлая: Лещ — 70 гр")));
    open(write("other/Fishlog.txt", catchLine("Сом", 100)));
    ASSERT_TRUE(followItem()->isChecked());
    EXPECT_EQ(line(), QStringLiteral("С начала слежения поймано: 0"));

    // A log that goes stops following with its notice, and the line says so.
    std::filesystem::remove(path("other/Fishlog.txt"));
    ASSERT_TRUE(QTest::qWaitFor([] { return lastShown(Dialogs::Kind::Notice) != nullptr; }, kWaitMs));
    EXPECT_EQ(line(), QStringLiteral("Слежение остановлено. За время слежения поймано: 0"));
}

TEST(SessionLineHelp, TheHelpTellsOfTheLineAndItsRecords) {
    const QString text = THelp::helpText();
    for (const char* topic : {"строка внизу окна", "в час игры", "самая тяжёлая", "Новый рекорд", "счёт начинается"}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(topic))) << topic;
    }
}

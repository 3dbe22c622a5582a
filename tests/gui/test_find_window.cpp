#include "../temp_folder.h"

#include "FindFishlogFile.h"

#include "app_state.h"
#include "gui_helpers.h"
#include "secondary_window.h"
#include "text.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QImage>
#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <vector>

namespace fs = std::filesystem;

namespace {

class FindWindow : public testing::Test {
protected:
    void SetUp() override {
        resetDialogs();
        // The tree has a file deeper down, one in a hidden folder, one in a folder whose name
        // merely begins with "Games", and one alone in "Else" for tests that need a single result.
        for (const char* file : {"Games/Player/Fishlog.txt", "Games/Other/Deep/Fishlog.txt", "Games/.hidden/Fishlog.txt",
                                 "GamesOld/Fishlog.txt", "Else/Fishlog.txt"}) {
            fs::create_directories((root_ / file).parent_path());
            std::ofstream(root_ / file) << "x";
        }
        // A name that differs only in letter case is a second file where the
        // folder tells the two apart (Linux), and the same file where it
        // does not (Windows).
        caseSensitive_ = !fs::exists(root_ / "Games/Player/fishlog.txt");
        if (caseSensitive_) std::ofstream(root_ / "Games/Player/fishlog.txt") << "x";
        // A link back up must not send the search round in circles. Windows
        // lets only some users make links; where it refuses, there is none.
#ifdef _WIN32
        std::error_code refused;
        // The overload with an error code does not throw, so a refusal leaves the tree without the
        // link and the tests go on.
        fs::create_directory_symlink("..", root_ / "Games/Other/up", refused);
#else
        // The target is read from the link's own folder, so up leads to Games. A search that
        // followed it would go through Games/Other/up/Other/up and so on. A failure here throws
        // and fails the test.
        fs::create_directory_symlink("..", root_ / "Games/Other/up");
#endif
    }
    // The path as the system writes it: on Windows with its own separators.
    QString folder(const char* relative) const { return kl::qt::fromPath((root_ / relative).make_preferred()); }
    // An empty memo gives an empty list; split() alone would return one empty string.
    static QStringList lines(const TFindFishlog& window) {
        const QString text = window.Memo1->toPlainText();
        return text.isEmpty() ? QStringList{} : text.split(QLatin1Char('\n'));
    }
    static QColor statusColour(const TFindFishlog& window) {
        return window.Label3->palette().color(QPalette::Window);
    }
    // Leaves out fishlog.txt and GamesOld, which a search of Games for the default name must not
    // list. Returned sorted, so callers sort what they found before comparing.
    QStringList gamesFound() const {
        QStringList expected = {folder("Games/Player/Fishlog.txt"), folder("Games/Other/Deep/Fishlog.txt"),
                                folder("Games/.hidden/Fishlog.txt")};
        expected.sort();
        return expected;
    }

    QWidget owner_;
    const TempFolder temp_{"klevora-find"};
    // Initialised from temp_, so it has to stay declared after it.
    const fs::path root_ = temp_.root();
    bool caseSensitive_ = true;
};

}  // namespace

TEST_F(FindWindow, OpensEmptyWithDefaultName) {
    TFindFishlog window(&owner_);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Поиск файла"));
    EXPECT_EQ(window.Label1->text(), QStringLiteral("Введите путь  для поиска"));
    EXPECT_EQ(window.Label4->text(), QStringLiteral("Введите имя файла"));
    EXPECT_EQ(window.Button1->text(), QStringLiteral("&Искать"));
    EXPECT_EQ(window.Button2->text(), QStringLiteral("&Выход"));
    EXPECT_EQ(window.Button3->text(), QStringLiteral("&Остановить"));
    EXPECT_FALSE(window.Button3->isEnabled());
    EXPECT_EQ(window.Button4->text(), QStringLiteral("О&бзор…"));
    // The designed places of the old controls stay; the new buttons sit in the gaps beside them.
    EXPECT_EQ(window.Button1->geometry(), QRect(120, 304, 169, 25));
    EXPECT_EQ(window.Button2->geometry(), QRect(168, 345, 75, 25));
    EXPECT_EQ(window.Edit1->geometry(), QRect(32, 72, 121, 21));
    EXPECT_EQ(window.Edit2->geometry(), QRect(240, 72, 129, 21));
    for (QPushButton* added : {window.Button3, window.Button4}) {
        for (QWidget* old : std::initializer_list<QWidget*>{window.Button1, window.Button2, window.Edit1, window.Edit2,
                                                             window.Memo1, window.Label1, window.Label2, window.Label4}) {
            EXPECT_FALSE(added->geometry().intersects(old->geometry()))
                << added->objectName().toStdString() << " over " << old->objectName().toStdString();
        }
        EXPECT_TRUE(window.rect().contains(added->geometry())) << added->objectName().toStdString();
    }
    EXPECT_EQ(window.Edit1->text(), QString());
    EXPECT_EQ(window.Edit2->text(), QStringLiteral("Fishlog.txt"));
    EXPECT_TRUE(window.Memo1->isReadOnly());
    EXPECT_TRUE(window.Label3->text().isEmpty());
    EXPECT_EQ(window.findChild<QLineEdit*>(QStringLiteral("Edit1")), window.Edit1);
    EXPECT_EQ(window.findChild<QLabel*>(QStringLiteral("Label3")), window.Label3);
    EXPECT_EQ(window.Label2->font().pixelSize(), 11);
    EXPECT_EQ(window.Label3->font().pixelSize(), 12);
    EXPECT_EQ(window.Button1->font().pixelSize(), 12);
    EXPECT_EQ(window.Label1->font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(window.Memo1->geometry(), QRect(24, 104, 377, 145));
    std::vector<QWidget*> order = tabOrder(window);
    std::rotate(order.begin(), std::find(order.begin(), order.end(), window.Button1), order.end());
    // The stop follows the search it stops; the folder dialog follows the folder edit.
    EXPECT_EQ(order, (std::vector<QWidget*>{window.Button1, window.Button3, window.Button2, window.Memo1, window.Edit1,
                                            window.Button4, window.Edit2}));
#ifdef Q_OS_WIN
    EXPECT_EQ(window.Label2->text(), QStringLiteral("Например, C:\\Program Files\\"));
#else
    EXPECT_TRUE(window.Label2->text().startsWith(QStringLiteral("Например, /"))) << window.Label2->text().toStdString();
    EXPECT_TRUE(window.Label2->text().endsWith(QLatin1Char('/')));
#endif
}

TEST_F(FindWindow, SearchListsEveryFileAndEndsLime) {
    TFindFishlog window(&owner_);
    window.show();
    // Without the trailing separator: the folder Games itself, not GamesOld beside it.
    window.Edit1->setText(folder("Games"));
    window.Button1->click();
    QStringList found = lines(window);
    found.sort();
    EXPECT_EQ(found, gamesFound());
    EXPECT_EQ(window.Label3->text(), QStringLiteral("\tПоиск завершен\t   "));
    EXPECT_EQ(statusColour(window), QColor(0, 255, 0));
    EXPECT_TRUE(window.Label3->autoFillBackground());
    EXPECT_EQ(window.Label3->pos(), QPoint(104, 264));
    {
        // Drawn with the leading tab expanded to a tab stop, not shrunk to one blank.
        const QImage image = window.Label3->grab().toImage();
        int left = image.width();
        for (int x = 0; x < image.width() && left == image.width(); ++x) {
            for (int y = 0; y < image.height(); ++y) {
                if (qGreen(image.pixel(x, y)) < 128) {
                    left = x;
                    break;
                }
            }
        }
        EXPECT_GE(left, 6 * window.Label3->fontMetrics().horizontalAdvance(QLatin1Char('x')));
        EXPECT_LT(left, image.width());
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Letter case counts: the name typed, not Fishlog.txt beside it, nor
    // Fishlog.txt alone where the folder would also open it by that name.
    window.Edit2->setText(QStringLiteral("fishlog.txt"));
    window.Button1->click();
    EXPECT_EQ(lines(window), caseSensitive_ ? QStringList{folder("Games/Player/fishlog.txt")} : QStringList{});

    EXPECT_TRUE(Dialogs::shown().empty());
}

// A search that ends with nothing to show says why: no such folder, or no
// such file in it. A search that found files keeps the finished notice.
TEST_F(FindWindow, MissingFolderAndNothingFoundEachSaySo) {
    fs::create_directories(root_ / "Empty/Sub");
    std::ofstream(root_ / "Empty/Sub/notes.txt") << "x";
    std::ofstream(root_ / "plain.txt") << "x";
    const struct {
        QString folder;
        QString status;
        QColor colour;
    } cases[] = {
        {folder("Nowhere") + QLatin1Char('/'), TFindFishlog::kFolderMissingText, QColor(255, 0, 0)},
        {folder("Nowhere"), TFindFishlog::kFolderMissingText, QColor(255, 0, 0)},
        // A file is no folder to search.
        {folder("plain.txt"), TFindFishlog::kFolderMissingText, QColor(255, 0, 0)},
        {folder("Empty"), TFindFishlog::kNothingFoundText, QColor(0, 255, 0)},
        {folder("Else"), TFindFishlog::kFinishedText, QColor(0, 255, 0)},
    };
    TFindFishlog window(&owner_);
    window.show();
    for (const auto& c : cases) {
        window.Edit1->setText(c.folder);
        window.Button1->click();
        EXPECT_EQ(window.Label3->text(), c.status) << c.folder.toStdString();
        EXPECT_EQ(statusColour(window), c.colour) << c.folder.toStdString();
        EXPECT_EQ(lines(window).isEmpty(), c.status != TFindFishlog::kFinishedText) << c.folder.toStdString();
        EXPECT_FALSE(window.searching());
        EXPECT_FALSE(window.Button3->isEnabled());
    }
    EXPECT_EQ(TFindFishlog::kFolderMissingText.trimmed(), QStringLiteral("Папка не найдена"));
    EXPECT_EQ(TFindFishlog::kNothingFoundText.trimmed(), QStringLiteral("Файлы не найдены"));
    EXPECT_TRUE(Dialogs::shown().empty());
}

TEST_F(FindWindow, MissingInputPromptsAndKeepsTheList) {
    TFindFishlog window(&owner_);
    window.show();
    window.Edit1->setText(folder("Else"));
    window.Button1->click();
    // Puts one known line in the memo, so the loop below can tell a kept list from one that was
    // emptied.
    ASSERT_EQ(lines(window), QStringList{folder("Else/Fishlog.txt")});

    const QString prompt = QStringLiteral("       Введите путь и имя файла!!!      ");
    // First the path is missing, then the name. Both lead to the same red prompt, and neither
    // starts a search that would clear the memo.
    for (auto [path, name] : {std::pair{QString(), QStringLiteral("Fishlog.txt")}, std::pair{folder("Else"), QString()}}) {
        window.Edit1->setText(path);
        window.Edit2->setText(name);
        window.Button1->click();
        EXPECT_EQ(window.Label3->text(), prompt);
        EXPECT_EQ(statusColour(window), QColor(255, 0, 0));
        EXPECT_EQ(lines(window), QStringList{folder("Else/Fishlog.txt")});
    }
    EXPECT_TRUE(Dialogs::shown().empty());
}

TEST_F(FindWindow, EventsDuringASearchNeitherMixResultsNorWaitForItsEnd) {
    TFindFishlog window(&owner_);
    window.show();
    window.Edit1->setText(folder("Games") + QLatin1Char('/'));
    bool sawSearch = false;
    bool visibleAfterClose = true;
    // Runs inside the search, when the window handles its pending events.
    QTimer::singleShot(0, &window, [&] {
        sawSearch = window.searching() && window.Button3->isEnabled() &&
                    window.Label3->text() == QStringLiteral("Идет поиск. Ждите!\nЭто может занять несколько минут!") &&
                    window.Label3->palette().color(QPalette::Window) == QColor(255, 0, 0) &&
                    QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BusyCursor;
        window.Edit1->setText(folder("Else"));
        window.Button1->click();  // refused while the first search runs
        window.Button2->click();  // stops the search; the window closes once its thread has ended
        visibleAfterClose = window.isVisible();
    });
    window.Button1->click();
    EXPECT_TRUE(sawSearch);
    EXPECT_TRUE(visibleAfterClose);
    // Stopped before it could show a second path, and nothing of the refused search.
    const QStringList found = lines(window);
    EXPECT_LE(found.size(), 1);
    for (const QString& path : found) EXPECT_TRUE(gamesFound().contains(path)) << path.toStdString();
    EXPECT_EQ(window.Label3->text(), TFindFishlog::kStoppedText);
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(window.searching());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Every way to stop a search stops it at the path on the screen, keeping
// what was found; Escape, "Выход" and the close box then close the window,
// as they do when no search runs.
TEST_F(FindWindow, StopsAtOnceKeepingWhatWasFound) {
    // Many folders, one log in each: a search that were not stopped would list them all.
    const fs::path many = root_ / "Many";
    for (int i = 0; i < 40; ++i) {
        const fs::path player = many / ("Игрок " + std::to_string(i));
        fs::create_directories(player / "Старое");
        std::ofstream(player / "Fishlog.txt") << "x";
        std::ofstream(player / "Старое" / "Fishlog.txt") << "x";
    }
    const struct {
        const char* how;
        std::function<void(TFindFishlog&)> stop;
        bool closes;
    } cases[] = {
        {"stop button", [](TFindFishlog& w) { QTest::mouseClick(w.Button3, Qt::LeftButton); }, false},
        {"stop by keyboard",
         [](TFindFishlog& w) {
             w.Button3->setFocus();
             QTest::keyClick(w.Button3, Qt::Key_Space);
         },
         false},
        {"Escape", [](TFindFishlog& w) { QTest::keyClick(&w, Qt::Key_Escape); }, true},
        {"Выход", [](TFindFishlog& w) { QTest::mouseClick(w.Button2, Qt::LeftButton); }, true},
        {"close box", [](TFindFishlog& w) { w.close(); }, true},
    };
    for (const auto& c : cases) {
        TFindFishlog window(&owner_);
        window.show();
        window.Edit1->setText(folder("Many"));
        int stops = 0;
        bool stayedWhileStopping = false;
        // Inside the search, the moment the first path is on the screen.
        QObject::connect(window.Memo1, &QPlainTextEdit::textChanged, &window, [&] {
            if (window.Memo1->toPlainText().isEmpty() || stops++ > 0) return;
            c.stop(window);
            stayedWhileStopping = window.isVisible();
        });
        window.Button1->click();
        EXPECT_EQ(stops, 1) << c.how;
        EXPECT_TRUE(stayedWhileStopping) << c.how;
        const QStringList found = lines(window);
        ASSERT_EQ(found.size(), 1) << c.how;
        EXPECT_TRUE(found[0].startsWith(folder("Many"))) << found[0].toStdString();
        EXPECT_TRUE(found[0].endsWith(QStringLiteral("Fishlog.txt"))) << found[0].toStdString();
        EXPECT_EQ(window.Label3->text(), TFindFishlog::kStoppedText) << c.how;
        EXPECT_EQ(window.Label3->text().trimmed(), QStringLiteral("Поиск остановлен"));
        EXPECT_FALSE(window.searching()) << c.how;
        EXPECT_FALSE(window.Button3->isEnabled()) << c.how;
        EXPECT_EQ(window.isVisible(), !c.closes) << c.how;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << c.how;
        if (!c.closes) {
            // Stopped, not broken: the next search runs to its end.
            window.Edit1->setText(folder("Else"));
            window.Button1->click();
            EXPECT_EQ(lines(window), QStringList{folder("Else/Fishlog.txt")}) << c.how;
            EXPECT_EQ(window.Label3->text(), TFindFishlog::kFinishedText) << c.how;
        }
    }
}

// A found log taken during a search stops it and is the window's answer.
TEST_F(FindWindow, TakingAFoundLogDuringASearchStopsItAndClosesWithIt) {
    QString chosen;
    TFindFishlog window(&owner_, &chosen);
    window.show();
    window.Edit1->setText(folder("Games"));
    bool taken = false;
    QObject::connect(window.Memo1, &QPlainTextEdit::textChanged, &window, [&] {
        if (window.Memo1->toPlainText().isEmpty() || taken) return;
        taken = true;
        window.Memo1->setFocus();
        window.Memo1->moveCursor(QTextCursor::Start);
        QTest::keyClick(window.Memo1, Qt::Key_Return);
    });
    window.Button1->click();
    ASSERT_TRUE(taken);
    EXPECT_EQ(lines(window).size(), 1);
    EXPECT_EQ(chosen, lines(window).value(0));
    EXPECT_TRUE(gamesFound().contains(chosen)) << chosen.toStdString();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Accepted);
}

// "Обзор…" picks the folder with the system's dialog and puts it in the
// edit with its trailing separator; a cancel leaves the edit alone.
TEST_F(FindWindow, BrowsePutsTheChosenFolderInTheEdit) {
    appState().workingFolder = kl::qt::fromPath(root_);
    TFindFishlog window(&owner_);
    window.show();
    const QString separator = QDir::separator();
    const QString games = kl::qt::fromPath(root_ / "Games");

    Dialogs::queueFile(QDir::fromNativeSeparators(games));
    QTest::mouseClick(window.Button4, Qt::LeftButton);
    EXPECT_EQ(window.Edit1->text(), QDir::toNativeSeparators(games) + separator);
    const Dialogs::Shown* asked = lastShown(Dialogs::Kind::Folder);
    ASSERT_NE(asked, nullptr);
    // Nothing typed yet: the dialog opens in the working folder.
    EXPECT_EQ(QDir(asked->request.directory), QDir(kl::qt::fromPath(root_)));

    // Opened where the edit points; a folder that ends in its separator keeps just the one.
    Dialogs::clearShown();
    Dialogs::queueFile(QDir::fromNativeSeparators(folder("Games/Other")) + QLatin1Char('/'));
    window.Button4->setFocus();
    QTest::keyClick(window.Button4, Qt::Key_Space);
    EXPECT_EQ(window.Edit1->text(), folder("Games/Other") + separator);
    asked = lastShown(Dialogs::Kind::Folder);
    ASSERT_NE(asked, nullptr);
    EXPECT_EQ(QDir(asked->request.directory), QDir(games));

    // The chosen folder is searched as chosen.
    window.Button1->click();
    EXPECT_EQ(lines(window), QStringList{folder("Games/Other/Deep/Fishlog.txt")});

    QTest::mouseClick(window.Button4, Qt::LeftButton);  // nothing queued: cancelled
    EXPECT_EQ(window.Edit1->text(), folder("Games/Other") + separator);
}

TEST_F(FindWindow, OpensModallyAndClosesWithExit) {
    QStringList found;
    // The handler is set up first, because opening the window below blocks until it closes. The
    // result is copied out here, while the window still exists.
    whenModalShown([&](QWidget* modal) {
        auto* window = qobject_cast<TFindFishlog*>(modal);
        ASSERT_NE(window, nullptr);
        window->Edit1->setText(folder("Else"));
        window->Button1->click();
        found = lines(*window);
        window->Button2->click();
    });
    EXPECT_EQ(openSecondaryWindow<TFindFishlog>(&owner_), QDialog::Rejected);
    EXPECT_EQ(found, QStringList{folder("Else/Fishlog.txt")});
}

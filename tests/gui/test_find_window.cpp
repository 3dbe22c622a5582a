#include "../temp_folder.h"

#include "FindFishlogFile.h"

#include "gui_helpers.h"
#include "secondary_window.h"
#include "text.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

namespace fs = std::filesystem;

namespace {

class FindWindow : public testing::Test {
protected:
    void SetUp() override {
        resetDialogs();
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
        fs::create_directory_symlink("..", root_ / "Games/Other/up", refused);
#else
        fs::create_directory_symlink("..", root_ / "Games/Other/up");
#endif
    }
    // The path as the system writes it: on Windows with its own separators.
    QString folder(const char* relative) const { return kl::qt::fromPath((root_ / relative).make_preferred()); }
    static QStringList lines(const TFindFishlog& window) {
        const QString text = window.Memo1->toPlainText();
        return text.isEmpty() ? QStringList{} : text.split(QLatin1Char('\n'));
    }
    static QColor statusColour(const TFindFishlog& window) {
        return window.Label3->palette().color(QPalette::Window);
    }
    QStringList gamesFound() const {
        QStringList expected = {folder("Games/Player/Fishlog.txt"), folder("Games/Other/Deep/Fishlog.txt"),
                                folder("Games/.hidden/Fishlog.txt")};
        expected.sort();
        return expected;
    }

    QWidget owner_;
    const TempFolder temp_{"klevora-find"};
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
    EXPECT_EQ(order, (std::vector<QWidget*>{window.Button1, window.Button2, window.Memo1, window.Edit1, window.Edit2}));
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

    window.Edit1->setText(folder("Nowhere") + QLatin1Char('/'));
    window.Button1->click();
    EXPECT_TRUE(lines(window).isEmpty());
    EXPECT_EQ(window.Label3->text(), QStringLiteral("\tПоиск завершен\t   "));
    EXPECT_TRUE(Dialogs::shown().empty());
}

TEST_F(FindWindow, MissingInputPromptsAndKeepsTheList) {
    TFindFishlog window(&owner_);
    window.show();
    window.Edit1->setText(folder("Else"));
    window.Button1->click();
    ASSERT_EQ(lines(window), QStringList{folder("Else/Fishlog.txt")});

    const QString prompt = QStringLiteral("       Введите путь и имя файла!!!      ");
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

TEST_F(FindWindow, EventsDuringASearchNeitherMixResultsNorCloseEarly) {
    TFindFishlog window(&owner_);
    window.show();
    window.Edit1->setText(folder("Games") + QLatin1Char('/'));
    bool sawSearch = false;
    bool visibleAfterClose = false;
    // Runs inside the search, when the window handles its pending events.
    QTimer::singleShot(0, &window, [&] {
        sawSearch = window.searching() &&
                    window.Label3->text() == QStringLiteral("Идет поиск. Ждите!\nЭто может занять несколько минут!") &&
                    window.Label3->palette().color(QPalette::Window) == QColor(255, 0, 0) &&
                    QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        window.Edit1->setText(folder("Else"));
        window.Button1->click();  // refused while the first search runs
        window.Button2->click();  // waits for the search's end
        visibleAfterClose = window.isVisible();
    });
    window.Button1->click();
    EXPECT_TRUE(sawSearch);
    EXPECT_TRUE(visibleAfterClose);
    QStringList found = lines(window);
    found.sort();
    EXPECT_EQ(found, gamesFound());
    EXPECT_EQ(window.Label3->text(), QStringLiteral("\tПоиск завершен\t   "));
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(FindWindow, OpensModallyAndClosesWithExit) {
    QStringList found;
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

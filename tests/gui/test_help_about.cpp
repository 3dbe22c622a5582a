/*
 * Checks the help and about dialogs: their fixed texts, whether those texts fit the space given to
 * them, and how the dialogs close. The text tests show a window without running it modally and
 * read its widgets directly. The closing tests register a callback first and then open the dialog
 * modally, so that the callback can click the button which lets the blocking call return. A local
 * flag records that the callback really met the expected window.
 */
#include "About.h"
#include "Help_fish.h"
#include "gui_helpers.h"
#include "secondary_window.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QScreen>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace {

// A fixed text must be readable whole: the label is at least as large as
// what its text needs in the label's own font.
void expectTextFits(const QLabel* label) {
    // With no flags set, line breaks in the text count, so a label of several lines is measured by
    // its widest line and its full height.
    const QSize needed = label->fontMetrics().size(0, label->text());
    EXPECT_LE(needed.width(), label->width()) << label->objectName().toStdString();
    EXPECT_LE(needed.height(), label->height()) << label->objectName().toStdString();
}

}  // namespace

// The text is hard-wrapped: each line is a block of its own, at most 95 characters long, and a new
// paragraph is known only by its indent. Lines starting with three blanks are therefore counted as
// paragraphs, and five blanks fail. Whoever edits the help text must keep the totals of 70 lines
// and 21 paragraphs in step.
TEST(HelpWindow, ShowsTheDescriptionInTwentyOneParagraphs) {
    QWidget owner;
    THelp window(&owner);
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Помощь"));
    EXPECT_EQ(window.Label1->text(), QStringLiteral("Краткое описание программы \"Статистика в \"Klevora\""));
    EXPECT_TRUE(window.Memo1->isReadOnly());

    const QStringList lines = window.Memo1->toPlainText().split(QLatin1Char('\n'));
    EXPECT_EQ(lines.size(), 70);
    int paragraphs = 0;
    for (const QString& line : lines) {
        EXPECT_LE(line.size(), 95) << line.toStdString();
        if (line.startsWith(QStringLiteral("   "))) {
            ++paragraphs;
            // Three or four blanks, never more.
            EXPECT_FALSE(line.startsWith(QStringLiteral("     "))) << line.toStdString();
        }
    }
    EXPECT_EQ(paragraphs, 21);
    EXPECT_TRUE(lines.constFirst().startsWith(QStringLiteral("   ")));

    // The example path is a whole line ending in the log's name.
    const bool hasPath = std::any_of(lines.begin(), lines.end(), [](const QString& line) {
        // Both parts must be on the same line, so a path broken over two lines would not be found.
        return line.endsWith(QStringLiteral("Fishlog.txt")) && line.contains(QStringLiteral("Klevora"));
    });
    EXPECT_TRUE(hasPath);
}

// What a player can do beyond the menu's first items is told too.
TEST(HelpWindow, TellsOfEveryWayToOpenAndWatchALog) {
    // Taken from the static function, so no window is needed. The phrases are matched literally
    // and with their case: one that is reworded, or split by a line break, counts as missing.
    const QString text = THelp::helpText();
    for (const char* topic : {"Следить за журналом", "слежу за журналом", "Графики улова", "\"Итоги\"",
                              "командной строке", "перетащить файл", "Недавние журналы", "Ctrl+C",
                              "Двойной щелчок по найденному журналу", "Enter на ней", "Ctrl+O", "Ctrl+S",
                              "Ctrl+Q", "F1", "Esc закрывает", "Сохранить выборку в CSV", "Личные рекорды",
                              "ещё не пойманы", "\"Сохранить в CSV…\"", "Итоги считаются за тот же",
                              "\"Сохранить дни в CSV…\""}) {
        EXPECT_TRUE(text.contains(QString::fromUtf8(topic))) << topic;
    }
}

TEST(HelpWindow, TextFitsWithoutExtraWrapsAndScrollsToItsEnd) {
    QWidget owner;
    THelp window(&owner);
    window.show();
    // Line counts and scroll ranges depend on the laid-out size, so pending show and layout events
    // are handled before measuring.
    QApplication::processEvents();
    expectTextFits(window.Label1);

    // Every hard-wrapped line stays one line on screen, and the last one is
    // inside the visible area, since the memo has no scroll bars.
    for (QTextBlock block = window.Memo1->document()->begin(); block.isValid(); block = block.next()) {
        // A block's layout counts the lines it takes on screen; more than one means the memo
        // wrapped a line that was already broken by hand.
        ASSERT_NE(block.layout(), nullptr);
        EXPECT_EQ(block.layout()->lineCount(), 1) << block.text().toStdString();
    }
    // The last line is a scroll away; no line is cut on the right.
    window.Memo1->verticalScrollBar()->setValue(window.Memo1->verticalScrollBar()->maximum());
    // cursorRect is given relative to the viewport, so the end of the text is measured only after
    // scrolling to the bottom. Its lower edge must then lie within the visible height.
    QApplication::processEvents();
    QTextCursor end(window.Memo1->document());
    end.movePosition(QTextCursor::End);
    EXPECT_LE(window.Memo1->cursorRect(end).bottom(), window.Memo1->viewport()->height());
    EXPECT_FALSE(window.Memo1->horizontalScrollBar()->isVisible());
}

TEST(HelpWindow, OkClosesItWithOkAtTheTopOfTheScreen) {
    QWidget owner;
    owner.show();
    bool seen = false;
    whenModalShown([&](QWidget* modal) {
        auto* window = qobject_cast<THelp*>(modal);
        ASSERT_NE(window, nullptr);
        seen = true;
        EXPECT_EQ(window->parentWidget(), &owner);
        // The frame includes the title bar, so it is the frame and not the client area that must
        // touch the top of the usable screen.
        EXPECT_EQ(window->frameGeometry().top(), window->screen()->availableGeometry().top());
        QTest::mouseClick(window->Button1, Qt::LeftButton);
    });
    // Blocks until the callback's click closes the dialog, and returns its result. OK accepts,
    // unlike the exit button of the statistics window, which rejects.
    EXPECT_EQ(openSecondaryWindow<THelp>(&owner), QDialog::Accepted);
    EXPECT_TRUE(seen);
}

TEST(AboutWindow, NamesTitleVersionMakersAndLicence) {
    QWidget owner;
    TAboutBox window(&owner);
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("О программе"));
    EXPECT_EQ(window.Label1->text(), QStringLiteral("Статистика в \"Klevora 3.0\""));

    const QStringList about = window.Label2->text().split(QLatin1Char('\n'));
    // Asserted rather than expected, since the lines below index up to about[4].
    ASSERT_EQ(about.size(), 5);
    EXPECT_EQ(about[0], QStringLiteral("Версия 3.0"));
    EXPECT_TRUE(about[1].isEmpty());
    EXPECT_TRUE(about[2].contains(QStringLiteral("Klevora Statistics")));
    EXPECT_TRUE(about[3].isEmpty());
    EXPECT_TRUE(about[4].contains(QStringLiteral("Klevora Statistics")));
    EXPECT_TRUE(about[4].contains(QStringLiteral("2026")));

    const QStringList notice = window.Label5->text().split(QLatin1Char('\n'));
    // No line of the notice is indexed afterwards, so a wrong count need not end the test.
    EXPECT_EQ(notice.size(), 4);
    EXPECT_TRUE(window.Label5->text().contains(QStringLiteral("MIT")));

    for (const QLabel* label : {window.Label1, window.Label2, window.Label5}) expectTextFits(label);
}

TEST(AboutWindow, OkClosesItWithOk) {
    QWidget owner;
    owner.show();
    bool seen = false;
    // Same pattern as for the help window, without a rule on where the dialog stands.
    whenModalShown([&](QWidget* modal) {
        auto* window = qobject_cast<TAboutBox*>(modal);
        ASSERT_NE(window, nullptr);
        seen = true;
        EXPECT_EQ(window->parentWidget(), &owner);
        QTest::mouseClick(window->Button1, Qt::LeftButton);
    });
    EXPECT_EQ(openSecondaryWindow<TAboutBox>(&owner), QDialog::Accepted);
    EXPECT_TRUE(seen);
}

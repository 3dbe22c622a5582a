/*
 * Drives the catch statistics window through its two choosers and its buttons, and reads the
 * outcome back from its list box. The fixture fills a store from a short log; a test builds a
 * window over a store, picks a species in ComboBox1 or a bait in ComboBox2, and clicks Button2 to
 * have the catches counted. Messages are read back from the Dialogs record, so a test can also
 * require that none was shown. The last test opens the window modally and works it from a
 * callback.
 */
#include "Graphic.h"
#include "../log_text.h"

#include "catch_log.h"
#include "gui_helpers.h"
#include "secondary_window.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

// Щука has four catches, three with Мотыль and one with Червь. Атлантический Осетр ends in a
// blank, as its chooser entry does, and Окунь has its bait in lower case, which the count for
// Мотыль is expected to leave out.
const char* const kLog =
    "Щука:1000:Мотыль:Волга:Турбаза:d:05-10:10\n"
    "Щука:1200:Червь:Волга:Турбаза:d:05-10:10\n"
    "Атлантический Осетр :5000:Мотыль:Волга:Турбаза:d:05-10:10\n"
    "Щука:900:Мотыль:Волга:Турбаза:d:05-10:10\n"
    "Щука:800:Мотыль:Волга:Турбаза:d:05-10:10\n"
    "Окунь:100:мотыль:Волга:Турбаза:d:05-10:10\n";

class GraphWindow : public testing::Test {
protected:
    void SetUp() override {
        // The record of dialogs outlives a single test, so it is reset first; otherwise notices()
        // could return messages of an earlier one.
        resetDialogs();
        kl::CatchTally tally;
        loadLogText(kLog, store_, tally);
    }

    QStringList results(const TGraph& window) const {
        QStringList lines;
        for (int i = 0; i < window.ListBox2->count(); ++i) lines << window.ListBox2->item(i)->text();
        return lines;
    }
    // Returns the texts of the dialogs recorded so far, oldest first, so a second call in one test
    // repeats the earlier ones. A dialog that is no notice under the program's title fails the
    // test here, yet its text is still returned.
    static std::vector<QString> notices() {
        std::vector<QString> texts;
        for (const auto& s : Dialogs::shown()) {
            EXPECT_EQ(s.kind, Dialogs::Kind::Notice);
            EXPECT_EQ(s.caption, Dialogs::kAppTitle);
            texts.push_back(s.text);
        }
        return texts;
    }
    static void choose(QComboBox* box, const QString& entry) {
        const int index = box->findText(entry, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // A missing entry gives -1, which setCurrentIndex would take as clearing the choice. The
        // assertion leaves only this helper; the calling test runs on.
        ASSERT_GE(index, 0) << entry.toStdString();
        box->setCurrentIndex(index);
    }

    // Outlives the windows that tests make on the stack: each is destroyed first and so leaves its
    // parent, which would otherwise delete it as a child.
    QWidget owner_;
    kl::CatchStore store_;
};

}  // namespace

TEST_F(GraphWindow, DesignedLayout) {
    TGraph window(&owner_, store_);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Улов рыбы  на разные наживки"));
    EXPECT_EQ(window.parentWidget(), &owner_);
    struct Expected {
        QWidget* widget;
        const char* name;
        QString text;
        QRect geometry;
    };
    const Expected controls[] = {
        {window.Label3, "Label3", QStringLiteral("Выбрать рыбу"), QRect(48, 16, 96, 16)},
        {window.Label4, "Label4", QStringLiteral("Выбрать наживку"), QRect(237, 16, 118, 16)},
        {window.Label1, "Label1", QStringLiteral("Количество выловленной рыбы"), QRect(88, 88, 214, 16)},
        {window.Button1, "Button1", QStringLiteral("&Очистить статистику"), QRect(16, 344, 153, 33)},
        {window.Button2, "Button2", QStringLiteral("&Вывести статистику"), QRect(216, 344, 153, 33)},
        {window.CloseGraph, "CloseGraph", QStringLiteral("Вы&ход"), QRect(152, 392, 81, 25)},
    };
    for (const auto& c : controls) {
        ASSERT_EQ(window.findChild<QWidget*>(QString::fromLatin1(c.name)), c.widget) << c.name;
        // Each entry is a label or a button, so a null label cast means the text is to be read
        // from the button.
        const auto* label = qobject_cast<QLabel*>(c.widget);
        const auto* button = qobject_cast<QPushButton*>(c.widget);
        EXPECT_EQ(label ? label->text() : button->text(), c.text) << c.name;
        EXPECT_EQ(c.widget->geometry(), c.geometry) << c.name;
        EXPECT_EQ(c.widget->font().family(), QStringLiteral("Arial")) << c.name;
        EXPECT_EQ(c.widget->font().pixelSize(), 13) << c.name;
        EXPECT_TRUE(c.widget->font().bold()) << c.name;
    }
    EXPECT_EQ(window.ComboBox1->geometry(), QRect(16, 40, 161, 21));
    EXPECT_EQ(window.ComboBox2->geometry(), QRect(224, 40, 145, 21));
    EXPECT_EQ(window.ListBox2->geometry(), QRect(16, 112, 353, 209));
    ASSERT_EQ(window.ComboBox1->count(), 125);
    ASSERT_EQ(window.ComboBox2->count(), 208);
    EXPECT_EQ(window.ComboBox1->itemText(1), QStringLiteral("Атлантический Осетр "));
    EXPECT_FALSE(window.ComboBox1->isEditable());
    // Tab order: CloseGraph, Button2, ComboBox1, ComboBox2, ListBox2, Button1.
    std::vector<QWidget*> order = tabOrder(window);
    // Tab order is a ring, so it is turned to begin at CloseGraph before comparing. Without
    // CloseGraph in it, find gives end, nothing is turned and the comparison fails.
    std::rotate(order.begin(), std::find(order.begin(), order.end(), window.CloseGraph), order.end());
    EXPECT_EQ(order, (std::vector<QWidget*>{window.CloseGraph, window.Button2, window.ComboBox1, window.ComboBox2,
                                            window.ListBox2, window.Button1}));
}

TEST_F(GraphWindow, OneSpeciesOrOneBait) {
    TGraph window(&owner_, store_);
    window.show();
    choose(window.ComboBox1, QStringLiteral("Щука"));
    window.Button2->click();
    const QStringList pike = {QStringLiteral("Мотыль  --  3 шт"), QStringLiteral("Червь  --  1 шт")};
    EXPECT_EQ(results(window), pike);
    window.Button2->click();  // counted afresh, not doubled
    EXPECT_EQ(results(window), pike);

    // An index of -1 means nothing chosen. The species has to be cleared, since a bait chosen
    // beside it would be refused as a second criterion.
    window.ComboBox1->setCurrentIndex(-1);
    choose(window.ComboBox2, QStringLiteral("Мотыль"));
    window.Button2->click();
    // The name's own blank and the two before the dashes make three. Щука comes first in the log
    // but second here, so the list does not follow log order.
    EXPECT_EQ(results(window),
              (QStringList{QStringLiteral("Атлантический Осетр   --  1 шт"), QStringLiteral("Щука  --  3 шт")}));

    choose(window.ComboBox2, QStringLiteral("Опарыш"));
    window.Button2->click();
    EXPECT_TRUE(results(window).isEmpty());
    EXPECT_TRUE(notices().empty());
}

TEST_F(GraphWindow, BothChosenThenNoneChosen) {
    TGraph window(&owner_, store_);
    window.show();
    choose(window.ComboBox1, QStringLiteral("Щука"));
    window.Button2->click();
    // The list must hold something first, or finding it empty after the refusal would prove
    // nothing.
    ASSERT_EQ(results(window).size(), 2);

    choose(window.ComboBox2, QStringLiteral("Мотыль"));
    window.Button2->click();
    EXPECT_TRUE(results(window).isEmpty());
    EXPECT_EQ(window.ComboBox1->currentIndex(), -1);
    EXPECT_EQ(window.ComboBox2->currentIndex(), -1);
    EXPECT_EQ(notices(), std::vector<QString>{QStringLiteral("Выберите только один критерий!")});

    // The refusal has just reset both choosers, so this click meets the case of no criterion
    // without further setup.
    window.Button2->click();
    EXPECT_EQ(notices(), (std::vector<QString>{QStringLiteral("Выберите только один критерий!"),
                                               QStringLiteral("Выберите хотя бы один критерий!")}));
    EXPECT_TRUE(results(window).isEmpty());
}

TEST_F(GraphWindow, ClearButtonAndOpeningClearListAndChoosers) {
    TGraph window(&owner_, store_);
    // Choices and a list entry are put in before the window is shown, so that the clearing on
    // opening has something to remove.
    choose(window.ComboBox1, QStringLiteral("Щука"));
    choose(window.ComboBox2, QStringLiteral("Мотыль"));
    window.ListBox2->addItem(QStringLiteral("left over"));
    window.show();  // opening activates the window
    EXPECT_EQ(window.ComboBox1->currentIndex(), -1);
    EXPECT_EQ(window.ComboBox2->currentIndex(), -1);
    EXPECT_TRUE(results(window).isEmpty());

    choose(window.ComboBox2, QStringLiteral("Мотыль"));
    window.Button2->click();
    ASSERT_FALSE(results(window).isEmpty());
    window.Button1->click();
    EXPECT_TRUE(results(window).isEmpty());
    EXPECT_EQ(window.ComboBox2->currentIndex(), -1);
    EXPECT_TRUE(notices().empty());
}

TEST_F(GraphWindow, NothingLoadedListsNothingSilently) {
    // The species can still be chosen although this store holds no catches: the choosers' entries
    // do not come from the log.
    const kl::CatchStore empty;
    TGraph window(&owner_, empty);
    window.show();
    choose(window.ComboBox1, QStringLiteral("Щука"));
    window.Button2->click();
    EXPECT_TRUE(results(window).isEmpty());
    EXPECT_TRUE(notices().empty());
}

TEST_F(GraphWindow, OpensModallyAndClosesWithExit) {
    bool listed = false;
    // Registered before the window opens, because openSecondaryWindow returns only once the dialog
    // has closed; the callback has to do the clicking and end it.
    whenModalShown([&](QWidget* modal) {
        auto* window = qobject_cast<TGraph*>(modal);
        ASSERT_NE(window, nullptr);
        window->ComboBox1->setCurrentIndex(window->ComboBox1->findText(QStringLiteral("Щука")));
        window->Button2->click();
        // Two rows are expected, Мотыль and Червь. The result is kept in a local because the
        // window is closed on the next line.
        listed = window->ListBox2->count() == 2;
        window->CloseGraph->click();
    });
    EXPECT_EQ(openSecondaryWindow<TGraph>(&owner_, store_), QDialog::Rejected);
    EXPECT_TRUE(listed);
}

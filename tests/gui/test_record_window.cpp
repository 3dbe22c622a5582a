/*
 * Checks what TForm2 shows for a RecordView: each value after its caption, bare captions where
 * there is no value, and a fixed layout. Texts are read back by object name through labelTexts, as
 * a list that compares directly with kDesigned or with captions spelled out in full. The first
 * test opens the window through openSecondaryWindow and reads it from a callback; the others build
 * and show a TForm2 themselves.
 */
#include "Fish10_MaxFish.h"
#include "gui_helpers.h"
#include "secondary_window.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The name ends in a blank, so a window that trimmed its values would fail the comparison. The
// date is filled in so that a test can prove it stays off the labels.
RecordView sampleView() {
    RecordView view;
    view.name = QStringLiteral("Атлантический Осетр ");
    view.weight = QStringLiteral("1250 гр");
    view.bait = QStringLiteral("Мотыль");
    view.base = QStringLiteral("Волга");
    view.location = QStringLiteral("Островки");
    view.time = QStringLiteral("05-10");
    view.depth = QStringLiteral("350");
    view.date = QStringLiteral("12.05.2021");
    return view;
}

// The entry at index i - 1 belongs to Label i. A label that isn't found gives "<missing>", which
// keeps the list eight long and fails the comparison instead of dereferencing null.
QStringList labelTexts(QWidget* window) {
    QStringList texts;
    for (int i = 1; i <= 8; ++i) {
        auto* label = window->findChild<QLabel*>(QStringLiteral("Label%1").arg(i));
        texts << (label ? label->text() : QStringLiteral("<missing>"));
    }
    return texts;
}

// In the order of Label1 to Label8, so name and weight belong to entries 1 and 2. The blanks after
// each dash count, since a value is appended with nothing between.
const QStringList kDesigned = {
    QStringLiteral("Рекордная рыба"),    QStringLiteral("Вы поймали рыбу  --  "), QStringLiteral("Вес рыбы  --  "),
    QStringLiteral("Наживка  --  "),     QStringLiteral("База  --  "),            QStringLiteral("Локация  --  "),
    QStringLiteral("Время вылова  --  "), QStringLiteral("Глубина  --  "),
};

}  // namespace

TEST(RecordWindow, ShowsTheRecordAfterTheCaptions) {
    resetDialogs();
    QWidget owner;
    const RecordView view = sampleView();
    QStringList shown;
    bool modal = false;
    // Set up before the window opens, because openSecondaryWindow returns only with the result.
    // The texts are copied out here, while the window still exists.
    whenModalShown([&](QWidget* window) {
        modal = window->isModal() && window->parentWidget() == &owner;
        shown = labelTexts(window);
        QTest::mouseClick(window->findChild<QPushButton*>(QStringLiteral("Button1")), Qt::LeftButton);
    });
    const int result = openSecondaryWindow<TForm2>(&owner, &view);
    EXPECT_EQ(result, QDialog::Rejected);
    EXPECT_TRUE(modal);
    const QStringList expected = {
        QStringLiteral("Рекордная рыба"),
        QStringLiteral("Вы поймали рыбу  --  Атлантический Осетр "),  // the trailing blank stays
        QStringLiteral("Вес рыбы  --  1250 гр"),
        QStringLiteral("Наживка  --  Мотыль"),
        QStringLiteral("База  --  Волга"),
        QStringLiteral("Локация  --  Островки"),
        QStringLiteral("Время вылова  --  05-10"),
        QStringLiteral("Глубина  --  350"),
    };
    EXPECT_EQ(shown, expected);
    for (const QString& text : shown) EXPECT_FALSE(text.contains(view.date)) << text.toStdString();
}

TEST(RecordWindow, NoChosenRowKeepsTheDesignedCaptions) {
    QWidget owner;
    TForm2 window(&owner, nullptr);
    window.show();
    EXPECT_EQ(labelTexts(&window), kDesigned);
    window.close();
}

// Showing the window twice catches values appended on each show, which would leave Label2 ending
// in "АрапаимаАрапаима".
TEST(RecordWindow, EmptyFieldsShowBareCaptionsAndShowingAgainAddsNothing) {
    QWidget owner;
    RecordView view;
    view.name = QStringLiteral("Арапаима");
    view.weight = QStringLiteral("0 гр");
    TForm2 window(&owner, &view);
    window.show();
    window.hide();
    window.show();
    QStringList expected = kDesigned;
    expected[1] += view.name;
    expected[2] += view.weight;
    EXPECT_EQ(labelTexts(&window), expected);
    window.close();
}

TEST(RecordWindow, DesignedLayout) {
    QWidget owner;
    const RecordView view = sampleView();
    TForm2 window(&owner, &view);
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Ваша рекордная рыба"));
    EXPECT_EQ(window.size(), QSize(734, 317));
    EXPECT_EQ(window.font().pixelSize(), 11);

    struct Place {
        const char* name;
        int left, top, pixelSize;
    };
    // Label2 to Label8 stand 24 pixels apart: 56 + 6 * 24 = 200 for the last.
    const Place places[] = {
        {"Label1", 288, 16, 16}, {"Label2", 24, 56, 12},  {"Label3", 24, 80, 12},  {"Label4", 24, 104, 12},
        {"Label5", 24, 128, 12}, {"Label6", 24, 152, 12}, {"Label7", 24, 176, 12}, {"Label8", 24, 200, 12},
    };
    for (const auto& place : places) {
        auto* label = window.findChild<QLabel*>(QLatin1String(place.name));
        ASSERT_NE(label, nullptr) << place.name;
        EXPECT_EQ(label->pos(), QPoint(place.left, place.top)) << place.name;
        EXPECT_EQ(label->font().pixelSize(), place.pixelSize) << place.name;
        EXPECT_TRUE(label->font().bold()) << place.name;
        // These are the families asked for, not the font found, so the check holds on a machine
        // without Arial.
        EXPECT_TRUE(label->font().families().contains(QStringLiteral("Arial"))) << place.name;
        // Labels grow with their text, so no value is cut off.
        EXPECT_GE(label->width(), label->sizeHint().width()) << place.name;
    }
    auto* button = window.findChild<QPushButton*>(QStringLiteral("Button1"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("&Выход"));
    EXPECT_EQ(button->geometry(), QRect(312, 256, 81, 25));
    EXPECT_EQ(button->font().pixelSize(), 13);
    EXPECT_TRUE(button->font().bold());
    // focusWidget names the child that would get the focus, so the window needn't be active.
    EXPECT_EQ(window.focusWidget(), button);  // first in tab order
    window.close();
}

// The eight columns of each table scroll as one: whatever moves one column's
// rows moves the other seven to the same top row, so that every row reads
// across as one catch.

#include "main_window_fixture.h"

#include <QScrollBar>
#include <QWheelEvent>

#include <functional>
#include <string>

namespace {

using kl::Field;

// Forty catches whose weight is their line number, so that a row read across
// tells whether its fields belong together.
std::string fortyCatches() {
    std::string log;
    for (int i = 0; i < 40; ++i) {
        log += std::string(i % 2 == 0 ? "Щука" : "Окунь") + ":" + std::to_string(i + 1) +
               ":Живец:Озеро:Берег:01.01.2024:05-10:" + std::to_string(i) + "\n";
    }
    return log;
}

void wheel(ColumnView* list, int notches) {
    const QPointF at = QPointF(list->viewport()->rect().center());
    QWheelEvent event(at, list->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(list->viewport(), &event);
}

class TableScrollingTest : public MainWindowTest {
protected:
    using Columns = std::function<ColumnView*(Field)>;
    Columns loaded() const {
        return [this](Field f) { return window_->loadColumn(f); };
    }
    Columns selected() const {
        return [this](Field f) { return window_->selectColumn(f); };
    }
    // Every column of the table stands at the top row of the weight column.
    static void expectOneTopRow(const Columns& table, const char* what) {
        const int top = table(Field::Weight)->topRow();
        for (Field field : TForm1::kWalkOrder) {
            EXPECT_EQ(table(field)->topRow(), top) << what << ", column " << static_cast<int>(field);
        }
    }
};

TEST_F(TableScrollingTest, WhateverMovesOneColumnMovesAllEight) {
    open(write("Fishlog.txt", fortyCatches()));
    edit("MaxWeight")->setText(QStringLiteral("9999999"));
    button("Button3")->click();  // every catch, into the selection table too
    ASSERT_EQ(window_->selectColumn(Field::Weight)->count(), 40);

    struct Case {
        const char* what;
        Field field;
        std::function<void(ColumnView*)> act;
    };
    const Case cases[] = {
        {"the wheel over the weights", Field::Weight, [](ColumnView* list) { wheel(list, 2); }},
        {"the wheel over the names", Field::FishName, [](ColumnView* list) { wheel(list, 1); }},
        {"the scroll bar of the dates", Field::Date,
         [](ColumnView* list) { list->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd); }},
        {"the scroll bar dragged in the depths", Field::Depth,
         [](ColumnView* list) { list->verticalScrollBar()->setValue(17); }},
        {"Page Down in the baits", Field::Bait,
         [](ColumnView* list) {
             list->setFocus();
             QTest::keyClick(list, Qt::Key_PageDown);
             QTest::keyClick(list, Qt::Key_PageDown);
         }},
        {"End in the times", Field::Time,
         [](ColumnView* list) {
             list->setFocus();
             QTest::keyClick(list, Qt::Key_End);
         }},
        {"a click in the locations", Field::Location, [](ColumnView* list) { clickRow(list, 30); }},
    };
    for (const Columns& table : {loaded(), selected()}) {
        for (const Case& c : cases) {
            for (Field field : TForm1::kWalkOrder) table(field)->setTopRow(0);
            c.act(table(c.field));
            EXPECT_GT(table(c.field)->topRow(), 0) << c.what << ": nothing scrolled";
            expectOneTopRow(table, c.what);
        }
    }
    // The other table stays where it was.
    for (Field field : TForm1::kWalkOrder) window_->loadColumn(field)->setTopRow(5);
    wheel(window_->selectColumn(Field::Weight), 1);
    EXPECT_EQ(window_->loadColumn(Field::Weight)->topRow(), 5);
}

// A load stopped by a bad weight leaves the name column a row longer; the
// columns still scroll as one down to the last name.
TEST_F(TableScrollingTest, ALongerNameColumnKeepsTheRowsTogether) {
    open(write("Fishlog.txt", fortyCatches() + "Лещ:12 :Червь:Озеро:Берег:01.01.2024:07-10:4\n"));
    ColumnView* name = window_->loadColumn(Field::FishName);
    ColumnView* weight = window_->loadColumn(Field::Weight);
    ASSERT_EQ(name->count(), 41);
    ASSERT_EQ(weight->count(), 40);

    // One turn of the wheel scrolls a page at most.
    for (int turn = 0; turn < 20; ++turn) wheel(name, 1);
    ASSERT_TRUE(name->atBottom());
    ASSERT_TRUE(name->rowRect(40).intersects(name->viewport()->rect()));
    expectOneTopRow(loaded(), "the name column at its end");
    // The row that shows the 40th name shows the 40th weight.
    EXPECT_EQ(weight->rowRect(39).top(), name->rowRect(39).top());
    EXPECT_EQ(weight->text(39), "40");

    for (int turn = 0; turn < 20; ++turn) wheel(weight, -1);
    EXPECT_EQ(name->topRow(), 0);
    expectOneTopRow(loaded(), "back at the top");
}

}  // namespace

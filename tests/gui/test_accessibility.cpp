// What a screen reader is told about the main window, and where the focus
// frame stands.

#include "main_window_fixture.h"

#include "Fish10_MaxFish.h"

#include <QAccessible>
#include <QImage>

using kl::Field;

namespace {

// The three records differ in every field, so a row that lands in the wrong column or the wrong
// order cannot match by chance. A line holds name, weight, bait, base, location, date, time and
// depth, in that order.
const std::string kLog =
    "Щука:1250:Живец:Озеро:Северный берег:01.05.2024:05-10:3\n"
    "Окунь:300:Червь:Волга:Островки:02.05.2024:06-20:12\n"
    "Лещ:900:Муха:Ахтуба:Яма:03.05.2024:07-00:1\n";

// What one column should announce: the caption is UTF-8 and the rows are the column's values in
// log order.
struct ColumnCase {
    Field field;
    const char* caption;
    QStringList rows;
};

// The table order is not the field order of a log line: time and depth come before date here. The
// date column is announced as "Индекс", although its rows are dates.
const ColumnCase kColumnCases[] = {
    {Field::FishName, "Название рыбы", {"Щука", "Окунь", "Лещ"}},
    {Field::Weight, "Вес рыбы", {"1250", "300", "900"}},
    {Field::Bait, "Наживка", {"Живец", "Червь", "Муха"}},
    {Field::Base, "База", {"Озеро", "Волга", "Ахтуба"}},
    {Field::Location, "Локация", {"Северный берег", "Островки", "Яма"}},
    {Field::Time, "Время вылова", {"05-10", "06-20", "07-00"}},
    {Field::Depth, "Глубина", {"3", "12", "1"}},
    {Field::Date, "Индекс", {"01.05.2024", "02.05.2024", "03.05.2024"}},
};

// Asks for each child in turn, so every row becomes an item; call it only on short lists.
QStringList rowNames(QAccessibleInterface* list) {
    QStringList names;
    for (int i = 0; i < list->childCount(); ++i) names << list->child(i)->text(QAccessible::Name);
    return names;
}

// Reads the selection from the state of the row items, as a screen reader would, not from the
// widget's selection model.
std::vector<int> selectedRows(QAccessibleInterface* list) {
    std::vector<int> rows;
    for (int i = 0; i < list->childCount(); ++i) {
        if (list->child(i)->state().selected) rows.push_back(i);
    }
    return rows;
}

// Pixels of one colour on a vertical line of the image: a dotted frame
// leaves every other pixel of its edge in its own colour.
int pixelsOnLine(const QImage& image, int x, int top, int bottom, const QColor& colour) {
    int count = 0;
    // The range is half open and clamped to the image, so a row outside the picture counts as 0
    // pixels. QRect::bottom() is the last line inside the rectangle, so callers add 1 to it.
    for (int y = std::max(0, top); y < std::min(image.height(), bottom); ++y) {
        if (image.pixelColor(x, y) == colour) ++count;
    }
    return count;
}

// What the screen shows of a widget, once the pending paints are done: a
// widget grabbed anew would repaint and hide a paint never asked for.
QImage onScreen(QWidget* widget) {
    QApplication::processEvents();
    QWidget* top = widget->window();
    const QPoint at = widget->mapTo(top, QPoint(0, 0));
    // The grab is made through the top-level window, so the widget's corner is first mapped into
    // that window's coordinates.
    return top->screen()->grabWindow(top->winId(), at.x(), at.y(), widget->width(), widget->height()).toImage();
}

}  // namespace

class AccessibilityTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // A widget has keyboard focus only while its window is active; without this the hasFocus()
        // checks could fail. The base SetUp must run first because it creates window_.
        QApplication::setActiveWindow(window_.get());
    }
    // Qt keeps the returned interface in its own cache and owns it, so the tests never delete it.
    static QAccessibleInterface* accessible(QObject* object) { return QAccessible::queryAccessibleInterface(object); }
};

TEST_F(AccessibilityTest, ColumnListsAreNamedListsOfTheirRows) {
    open(write("Fishlog.txt", kLog));
    for (const ColumnCase& c : kColumnCases) {
        // Each field has two lists, one for the loaded log and one for the chosen parameters, so
        // the loops cover sixteen lists.
        for (ColumnView* column : {window_->loadColumn(c.field), window_->selectColumn(c.field)}) {
            const std::string which = column->objectName().toStdString();
            QAccessibleInterface* list = accessible(column);
            ASSERT_NE(list, nullptr) << which;
            EXPECT_EQ(list->role(), QAccessible::List) << which;
            EXPECT_EQ(list->text(QAccessible::Name), QString::fromUtf8(c.caption)) << which;
            const bool loaded = column == window_->loadColumn(c.field);
            EXPECT_EQ(list->text(QAccessible::Description), loaded
                                                                ? QStringLiteral("Статистика для выловленных рыб")
                                                                : QStringLiteral("Статистика для выбранных параметров"))
                << which;
            // Opening a log fills only the loaded lists. An empty list must answer a request for
            // its first child with null, not with an item for a missing row.
            if (!loaded) {
                EXPECT_EQ(list->childCount(), 0) << which;
                EXPECT_EQ(list->child(0), nullptr) << which;
                continue;
            }
            EXPECT_EQ(rowNames(list), c.rows) << which;
            for (int i = 0; i < list->childCount(); ++i) {
                QAccessibleInterface* row = list->child(i);
                EXPECT_EQ(row->role(), QAccessible::ListItem) << which;
                // Index to item and item to index must agree, and asking twice must give the same
                // pointer.
                EXPECT_EQ(list->indexOfChild(row), i) << which;
                EXPECT_EQ(row->parent(), list) << which;
                EXPECT_EQ(list->child(i), row) << which << ": the same item when asked again";
                // Rows on screen point at themselves.
                EXPECT_EQ(list->childAt(row->rect().center().x(), row->rect().center().y()), row) << which;
            }
            // With three rows the last index is 2, so 3 is the first one past the end.
            EXPECT_EQ(list->child(3), nullptr) << which;
            // Opening a log selects its first record, and the list's value is that row's text.
            EXPECT_EQ(selectedRows(list), std::vector<int>{0}) << which;
            EXPECT_EQ(list->text(QAccessible::Value), c.rows.at(0)) << which;
        }
    }
    // The column lists stand in the window's tree, beside the summary lists.
    QAccessibleInterface* weight = accessible(window_->loadColumn(Field::Weight));
    QAccessibleInterface* up = weight->parent();
    ASSERT_NE(up, nullptr);
    EXPECT_GE(up->indexOfChild(weight), 0);
    // The summary list keeps its 125 entries although the log holds three records.
    EXPECT_EQ(accessible(list("ListBox12"))->childCount(), 125);
    EXPECT_EQ(accessible(list("ListBox12"))->role(), QAccessible::List);
}

TEST_F(AccessibilityTest, SelectionAndFocusReachTheRowItems) {
    open(write("Fishlog.txt", kLog));
    ColumnView* depth = window_->loadColumn(Field::Depth);
    // A click in one column selects the same record in all eight, but only the clicked list takes
    // the focus. Selected and focused are therefore checked separately below.
    clickRow(depth, 2);
    for (const ColumnCase& c : kColumnCases) {
        EXPECT_EQ(selectedRows(accessible(window_->loadColumn(c.field))), std::vector<int>{2}) << c.caption;
    }
    QAccessibleInterface* list = accessible(depth);
    ASSERT_TRUE(depth->hasFocus());
    EXPECT_TRUE(list->state().focused);
    EXPECT_EQ(list->focusChild(), list->child(2));
    EXPECT_TRUE(list->child(2)->state().focused);
    EXPECT_FALSE(list->child(1)->state().focused);
    EXPECT_FALSE(accessible(window_->loadColumn(Field::Weight))->child(2)->state().focused)
        << "selected, but the focus is elsewhere";

    // An item of the old log is gone once another log fills the column.
    QAccessibleInterface* old = list->child(1);
    open(write("Other/Fishlog.txt", "Карп:5000:Кукуруза:Озеро:Яма:01.06.2024:04-00:2\n"));
    EXPECT_FALSE(old->isValid());
    // The second log replaces the first: one record of depth 2 leaves the single row "2", reached
    // through the same list interface.
    EXPECT_EQ(rowNames(list), QStringList{"2"});
    EXPECT_TRUE(list->child(0)->isValid());
}

// The light list widget turns only the rows asked for into items: a large
// column is a count until a screen reader walks it.
TEST_F(AccessibilityTest, RowItemsAreMadeOnDemand) {
    std::string log;
    // Weights run from 1 to 20000, so row 19999 must be named "20000".
    for (int i = 0; i < 20000; ++i) log += "Щука:" + std::to_string(i + 1) + ":Живец:Озеро:Яма:01.05.2024:05-10:3\n";
    open(write("Fishlog.txt", log));
    QAccessibleInterface* list = accessible(window_->loadColumn(Field::Weight));
    EXPECT_EQ(list->childCount(), 20000);
    QAccessibleInterface* last = list->child(19999);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->text(QAccessible::Name), QStringLiteral("20000"));
    // Out of sight: no place on screen, and said so.
    EXPECT_TRUE(last->state().offscreen);
    EXPECT_TRUE(last->rect().isEmpty());
    EXPECT_FALSE(list->child(0)->state().offscreen);
}

TEST_F(AccessibilityTest, FocusFrameFollowsTheFocus) {
    open(write("Fishlog.txt", kLog));
    ColumnView* weight = window_->loadColumn(Field::Weight);
    ColumnView* bait = window_->loadColumn(Field::Bait);
    ColumnView* emptySelect = window_->selectColumn(Field::FishName);
    const QColor frameOnRow = weight->palette().color(QPalette::Active, QPalette::HighlightedText);
    const QColor frameOnList = weight->palette().color(QPalette::Active, QPalette::Text);

    // The dotted frame on a row's left edge, in the viewport's pixels.
    auto rowFrame = [&](ColumnView* list, int row) {
        const QRect rect = list->rowRect(row);
        return pixelsOnLine(onScreen(list->viewport()), 0, rect.top(), rect.bottom() + 1, frameOnRow);
    };
    auto listFrame = [&](ColumnView* list) {
        const QImage image = onScreen(list->viewport());
        return pixelsOnLine(image, 0, 0, image.height(), frameOnList);
    };

    clickRow(weight, 1);
    ASSERT_TRUE(weight->hasFocus());
    EXPECT_GT(rowFrame(weight, 1), 0);
    EXPECT_EQ(rowFrame(bait, 1), 0);

    QTest::keyClick(weight, Qt::Key_Right);  // the column beside it
    ASSERT_TRUE(bait->hasFocus());
    EXPECT_EQ(rowFrame(weight, 1), 0) << "the list that lost the focus shows none";
    EXPECT_GT(rowFrame(bait, 1), 0);

    EXPECT_EQ(listFrame(emptySelect), 0);
    emptySelect->setFocus();
    EXPECT_GT(listFrame(emptySelect), 0) << "an empty list frames itself";
    EXPECT_EQ(rowFrame(bait, 1), 0);
}

// Ctrl+click takes the selection from the chosen record: the window that
// opens shows its designed captions, as the first opening does.
TEST_F(AccessibilityTest, DeselectedRecordRowOpensNoRecord) {
    open(write("Fishlog.txt", kLog));
    QListWidget* records = list("ListBox12");
    // The index found in the combo box is used as a row of ListBox12, which works only while both
    // hold the fish in the same order.
    const int pike = combo("ComboBox1")->findText(QStringLiteral("Щука"));
    auto click = [&](Qt::KeyboardModifiers modifiers) {
        QStringList lines;
        // Armed before the click, because the click returns only after the modal window has
        // closed; by then lines is filled.
        whenModalShown([&](QWidget* w) {
            for (const char* name : {"Label2", "Label3"}) lines << w->findChild<QLabel*>(QLatin1String(name))->text();
        });
        // The row must be scrolled into view first, or its rectangle lies outside the viewport and
        // the click misses it.
        records->scrollToItem(records->item(pike));
        QTest::mouseClick(records->viewport(), Qt::LeftButton, modifiers,
                          records->visualItemRect(records->item(pike)).center());
        return lines;
    };
    EXPECT_EQ(click({}), (QStringList{"Вы поймали рыбу  --  Щука", "Вес рыбы  --  1250 гр"}));
    // The first click left the row selected, so Ctrl toggles it off. The window still opens, with
    // the captions' fixed part but no name, weight or unit.
    const QStringList deselected = click(Qt::ControlModifier);
    ASSERT_TRUE(records->selectedItems().isEmpty());
    EXPECT_EQ(deselected, (QStringList{"Вы поймали рыбу  --  ", "Вес рыбы  --  "}));
}

// A criterion's list, as assistive technology selects in it, chooses the
// entry while it is folded; while it is dropped down, moving through it
// chooses nothing, as with the keys.
TEST_F(AccessibilityTest, ChooserListChoosesOnlyWhileFolded) {
    QComboBox* species = combo("ComboBox1");
    QAccessibleInterface* chooser = accessible(species);
    ASSERT_NE(chooser, nullptr);
    QAccessibleTextInterface* text = chooser->textInterface();
    ASSERT_NE(text, nullptr);
    auto entryRead = [text] { return text->text(0, text->characterCount()); };
    QAbstractItemView* entries = species->view();
    QItemSelectionModel* selection = entries->selectionModel();
    EXPECT_EQ(entryRead(), QString());

    selection->select(species->model()->index(4, 0), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(species->currentIndex(), 4);
    EXPECT_EQ(entryRead(), species->itemText(4));
    EXPECT_EQ(chooser->text(QAccessible::Name), QStringLiteral("Вид рыбы"));

    // Chosen elsewhere, the entry is the one the list shows selected.
    species->setCurrentIndex(7);
    ASSERT_EQ(selection->selectedIndexes().size(), 1);
    EXPECT_EQ(selection->selectedIndexes().constFirst().row(), 7);

    species->showPopup();
    ASSERT_TRUE(entries->isVisible());
    selection->select(species->model()->index(9, 0), QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(species->currentIndex(), 7);
    species->hidePopup();
    ASSERT_EQ(selection->selectedIndexes().size(), 1);
    EXPECT_EQ(selection->selectedIndexes().constFirst().row(), 7);
    // Emptied, the list chooses nothing: a new selection empties it first.
    selection->clearSelection();
    EXPECT_EQ(species->currentIndex(), 7);
}

// The windows of our own are made from tables of their controls: what a row
// says is what the control is, wherever it stands in the table.

#include "declared_controls.h"

#include "gui_helpers.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using declared::Kind;

// A table of a window's own kind.
class OwnTable : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;
};

// A control of a window's own, made of parts that take the focus.
class TwoEdits : public QWidget {
    Q_OBJECT
public:
    // Both buttons are children of this widget, so Qt deletes them with it. The widget itself
    // keeps QWidget's default of taking no focus; only its buttons do, and being created in this
    // order puts first ahead of second in the focus chain.
    explicit TwoEdits(QWidget* parent) : QWidget(parent) {
        first = new QPushButton(QStringLiteral("1"), this);
        second = new QPushButton(QStringLiteral("2"), this);
        // There is no layout here, so both buttons would otherwise sit at (0, 0), one on top of
        // the other.
        second->move(0, 20);
    }
    // Public so that a test can set the focus on one part directly and press Tab from there.
    QPushButton* first;
    QPushButton* second;
};

// Makes a two-column model with a letter in column 0 and the given number in column 1, and returns
// a sorting proxy over it. For {2, 30, 4} the rows are a/2, b/30 and c/4, so the letters tell
// afterwards where each row went. Source model and proxy both belong to parent, which has to
// outlive any use of the returned pointer.
QSortFilterProxyModel* numbers(QObject* parent, const std::vector<int>& values) {
    auto* model = new QStandardItemModel(static_cast<int>(values.size()), 2, parent);
    for (int row = 0; row < model->rowCount(); ++row) {
        model->setData(model->index(row, 0), QString(QChar(u'a' + row)));
        // Stored as an int, so the proxy compares numbers. As text, "4" would sort above "30" and
        // the descending order expected further down would come out differently.
        model->setData(model->index(row, 1), values[static_cast<std::size_t>(row)]);
    }
    // Sorting happens in the proxy alone; the source model keeps its row order, which is what the
    // proxy shows until something sorts it.
    auto* sorted = new QSortFilterProxyModel(parent);
    sorted->setSourceModel(model);
    return sorted;
}

// Reads the rows through the model it is given, so passing the proxy yields the order a view
// shows, not the order of the source.
QStringList firstColumn(const QAbstractItemModel* model) {
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row) texts << model->index(row, 0).data().toString();
    return texts;
}

// Each case gives the plain text, the access letter (0 for none), the expected marked text and,
// where needed, the word to mark in. In "Отбор по отбору" the letter is a small "о": the capital
// at index 0 does not match, so the mark goes before index 3, giving "Отб&ор". An ampersand of the
// text itself is doubled, because Qt would otherwise read it as a mark.
TEST(DeclaredControls, TheAccessLetterIsMarkedWhereItFirstStandsAndAnAmpersandShowsAsTyped) {
    const struct {
        const char* text;
        char16_t letter;
        const char* shown;
        const char* in = nullptr;
    } cases[] = {
        {"Весь журнал", u'ж', "Весь &журнал"},
        {"Выборка", u'б', "Вы&борка"},
        {"Сохранить картинку", u'С', "&Сохранить картинку"},
        {"Отбор по отбору", u'о', "Отб&ор по отбору"},  // the first of its case, not the first of the letter
        {"Рыба & наживка", u'н', "Рыба && &наживка"},
        {"Рыба & наживка", 0, "Рыба && наживка"},
        {"", 0, ""},
        // Marked in the word named, though an earlier one has the letter too.
        {"Сохранить виды в CSV", u'и', "Сохранить в&иды в CSV", "виды"},
        {"Десять самых тяжёлых", u'т', "Десять самых &тяжёлых", "тяжёлых"},
        {"Рыба & наживка", u'а', "Рыба && н&аживка", "наживка"},
    };
    for (const auto& c : cases) {
        // The row is never built into a window; shownText works from the row alone. Where a case
        // names no word, letterIn is null and the whole text is searched.
        const declared::Control row{.kind = Kind::Button, .role = "button", .place = declared::at(0, 0, 10, 10),
                                    .text = c.text, .letter = c.letter, .letterIn = c.in};
        // The text is added to the failure message because all the cases share this one line.
        EXPECT_EQ(declared::shownText(row), QString::fromUtf8(c.shown)) << c.text;
    }

    // The control shows that text, and a screen reader hears it unmarked.
    QWidget window;
    const declared::Control rows[] = {{.kind = Kind::Choice, .role = "choice", .place = declared::at(0, 0, 90, 20),
                                       .text = "Рыба & наживка", .letter = u'н'}};
    const declared::Built built = declared::build(&window, rows);
    EXPECT_EQ(built.get<QRadioButton>("choice")->text(), QStringLiteral("Рыба && &наживка"));
    // The shortcut must come from the single "&" before "н". The doubled one earlier in the text
    // is a literal ampersand and must not become a shortcut.
    EXPECT_EQ(built.get<QRadioButton>("choice")->shortcut(), QKeySequence::mnemonic(QStringLiteral("&наживка")));
}

TEST(DeclaredControls, ControlsStandWhereTheTableSaysUnderTheirRoles) {
    QWidget window;
    window.resize(300, 200);
    const declared::Control rows[] = {
        {.kind = Kind::Label, .role = "caption", .place = declared::at(10, 5, 120, 16), .text = "Что считать"},
        {.kind = Kind::Line, .role = "line", .place = declared::at(10, 150, 280, 32)},
        {.kind = Kind::Notice, .role = "notice", .place = declared::at(10, 30, 280, 100), .text = "Пусто"},
        {.kind = Kind::Button, .role = "button", .place = declared::at(200, 160, 90, 25), .text = "Выход",
         .letter = u'В', .accessibleName = "Закрыть окно", .description = "Закрывает окно"},
    };
    const declared::Built built = declared::build(&window, rows);
    // The positions can be read without showing the window: these rows give absolute rectangles,
    // and no layout has to run first.
    for (const declared::Control& row : rows) {
        QWidget* made = built.widget(row.role);
        // An assertion that stops the test, since the checks after it dereference the pointer.
        ASSERT_NE(made, nullptr) << row.role;
        EXPECT_EQ(made->objectName(), QString::fromLatin1(row.role));
        // Being a direct child of the window is also what makes the rectangle below count in the
        // window's own coordinates.
        EXPECT_EQ(made->parentWidget(), &window) << row.role;
        EXPECT_EQ(made->geometry(), row.place.rect) << row.role;
    }
    // Asking for a role that is not in the table gives null, so a caller unsure of a role has to
    // check.
    EXPECT_EQ(built.widget("nothing"), nullptr);
    // Texts from a log are data: no label turns them into markup.
    for (const char* role : {"caption", "line", "notice"}) {
        // A QLabel left at its default guesses from the content whether a text is rich text, so
        // plain text has to be set explicitly.
        EXPECT_EQ(built.get<QLabel>(role)->textFormat(), Qt::PlainText) << role;
    }
    EXPECT_TRUE(built.get<QLabel>("line")->wordWrap());
    // The window is never shown, so isVisible() would be false for all its controls. isHidden() is
    // true here only if the notice itself was hidden, even though its row has a text.
    EXPECT_TRUE(built.get<QLabel>("notice")->isHidden());
    EXPECT_EQ(built.get<QPushButton>("button")->accessibleName(), QStringLiteral("Закрыть окно"));
    EXPECT_EQ(built.get<QPushButton>("button")->accessibleDescription(), QStringLiteral("Закрывает окно"));
}

// The rows stand in the order 3, 1, none, 2, so neither table order nor creation order can give
// the expected result by chance.
TEST(DeclaredControls, TabFollowsItsColumnAndPassesByTheRowsWithout) {
    QWidget window;
    const declared::Control rows[] = {
        {.kind = Kind::Button, .role = "third", .place = declared::at(0, 0, 50, 20), .text = "В", .tab = 3},
        {.kind = Kind::Chooser, .role = "first", .place = declared::at(0, 30, 50, 20), .tab = 1},
        {.kind = Kind::Button, .role = "untabbed", .place = declared::at(0, 60, 50, 20), .text = "Н"},
        {.kind = Kind::Choice, .role = "second", .place = declared::at(0, 90, 50, 20), .text = "Б", .tab = 2},
    };
    const declared::Built built = declared::build(&window, rows);
    // A push button normally accepts focus from Tab; with click focus, Tab does not stop at it.
    built.get<QPushButton>("untabbed")->setFocusPolicy(Qt::ClickFocus);
    EXPECT_EQ(tabOrder(window), (std::vector<QWidget*>{built.widget("first"), built.widget("second"),
                                                       built.widget("third")}));
    // The first control is the one with the lowest tab number, here the second row of the table,
    // not the row at the top.
    EXPECT_EQ(built.first(), built.widget("first"));

    QWidget untabbed;
    const declared::Control none[] = {{.kind = Kind::Label, .role = "caption", .place = declared::at(0, 0, 9, 9)}};
    // With no tab number in the table there is no first control, and the result is null.
    EXPECT_EQ(declared::build(&untabbed, none).first(), nullptr);
}

// All four radio buttons share one parent, and Qt by default makes such siblings exclude each
// other. Only separate button groups let one choice per group stay checked, so each click below is
// followed by a look at the other group too.
TEST(DeclaredControls, ChoicesExcludeEachOtherOnlyWithinTheirGroup) {
    QWidget window;
    const declared::Control rows[] = {
        {.kind = Kind::Choice, .role = "wholeLog", .place = declared::at(0, 0, 90, 20), .text = "Весь журнал",
         .group = 1},
        {.kind = Kind::Choice, .role = "selection", .place = declared::at(100, 0, 90, 20), .text = "Выборка",
         .group = 1},
        {.kind = Kind::Choice, .role = "byCount", .place = declared::at(0, 30, 90, 20), .text = "По числу",
         .group = 2},
        {.kind = Kind::Choice, .role = "byList", .place = declared::at(100, 30, 90, 20), .text = "По списку",
         .group = 2},
    };
    const declared::Built built = declared::build(&window, rows);
    const auto choice = [&](const char* role) { return built.get<QRadioButton>(role); };
    // The first of each group is chosen.
    EXPECT_TRUE(choice("wholeLog")->isChecked());
    EXPECT_FALSE(choice("selection")->isChecked());
    EXPECT_TRUE(choice("byCount")->isChecked());
    EXPECT_FALSE(choice("byList")->isChecked());

    choice("byList")->click();
    EXPECT_TRUE(choice("byList")->isChecked());
    EXPECT_FALSE(choice("byCount")->isChecked());
    // Choosing in group 2 leaves the choice of group 1 as it was.
    EXPECT_TRUE(choice("wholeLog")->isChecked());
    choice("selection")->click();
    EXPECT_FALSE(choice("wholeLog")->isChecked());
    EXPECT_TRUE(choice("byList")->isChecked());

    // The buttons of a group come back in the order of their rows.
    EXPECT_EQ(built.group(1)->buttons(), (QList<QAbstractButton*>{choice("wholeLog"), choice("selection")}));
    EXPECT_EQ(built.group(2)->buttons(), (QList<QAbstractButton*>{choice("byCount"), choice("byList")}));
}

TEST(DeclaredControls, ACaptionNamesTheControlItStandsOver) {
    QWidget window;
    const declared::Control rows[] = {
        {.kind = Kind::Label, .role = "kindCaption", .place = declared::at(0, 0, 90, 16), .text = "Что считать",
         .names = "kind"},
        {.kind = Kind::Chooser, .role = "kind", .place = declared::at(0, 20, 90, 20)},
        // A caption may stand after what it names, and a name of the control's own stays.
        {.kind = Kind::Chooser, .role = "named", .place = declared::at(0, 50, 90, 20), .accessibleName = "Свой"},
        {.kind = Kind::Label, .role = "namedCaption", .place = declared::at(0, 80, 90, 16), .text = "Подпись",
         .names = "named"},
        {.kind = Kind::Label, .role = "shareCaption", .place = declared::at(0, 100, 90, 16), .text = "Прочитано",
         .letter = u'П', .names = "share"},
        {.kind = Kind::Progress, .role = "share", .place = declared::at(0, 120, 90, 20)},
    };
    const declared::Built built = declared::build(&window, rows);
    auto* kind = built.get<QComboBox>("kind");
    // The buddy link is what lets a label's access letter move the focus to the control it names.
    EXPECT_EQ(built.get<QLabel>("kindCaption")->buddy(), kind);
    EXPECT_EQ(kind->accessibleName(), QStringLiteral("Что считать"));
    // The drop-down list of a combo box is a widget of its own with its own accessible name, so it
    // has to be given the caption as well.
    EXPECT_EQ(kind->view()->accessibleName(), QStringLiteral("Что считать"));
    // The caption becomes the buddy even when the control keeps its own accessible name; the two
    // are settled separately.
    EXPECT_EQ(built.get<QLabel>("namedCaption")->buddy(), built.widget("named"));
    EXPECT_EQ(built.widget("named")->accessibleName(), QStringLiteral("Свой"));
    // The caption's access letter is not said as part of the name.
    EXPECT_EQ(built.get<QLabel>("shareCaption")->text(), QStringLiteral("&Прочитано"));
    // The label shows "&Прочитано", but the name is taken from the unmarked text. The caption also
    // stands before the control it names in this table, while "namedCaption" stands after its own,
    // so names are resolved in either order.
    EXPECT_EQ(built.widget("share")->accessibleName(), QStringLiteral("Прочитано"));
}

TEST(DeclaredControls, RowsStackTopToBottomAndAControlGivenASideKeepsToIt) {
    QDialog window;
    const declared::Control rows[] = {
        {.kind = Kind::Label, .role = "text", .place = declared::inRow(0), .text = "Чтение журнала…"},
        {.kind = Kind::Progress, .role = "bar", .place = declared::inRow(1), .accessibleName = "Прочитано"},
        {.kind = Kind::SpaceButton, .role = "cancel", .place = declared::inRow(2, Qt::AlignRight), .text = "Отмена",
         .letter = u'О'},
    };
    const declared::Built built = declared::build(&window, rows);
    window.resize(400, 150);
    window.show();
    // The rows are placed by a layout, so their geometry means something only once the window has
    // been shown and the pending events have been handled.
    QApplication::processEvents();
    QWidget* text = built.widget("text");
    auto* bar = built.get<QProgressBar>("bar");
    auto* cancel = built.get<QPushButton>("cancel");
    EXPECT_LT(text->geometry().bottom(), bar->geometry().top());
    EXPECT_LT(bar->geometry().bottom(), cancel->geometry().top());
    // The rows without a side span the window; the one given the right keeps to it.
    EXPECT_EQ(bar->geometry().left(), text->geometry().left());
    // The bar fills the width and the button is aligned right, so both end at the same right edge.
    // The next check shows that the button did not stretch: in a window 400 wide it has to begin
    // beyond 200.
    EXPECT_EQ(bar->geometry().right(), cancel->geometry().right());
    EXPECT_GT(cancel->geometry().left(), window.width() / 2);
    EXPECT_EQ(bar->accessibleName(), QStringLiteral("Прочитано"));
    // Enter, which may still be held from opening the window, does not press it.
    EXPECT_FALSE(cancel->autoDefault());
    int pressed = 0;
    QObject::connect(cancel, &QPushButton::clicked, [&pressed] { ++pressed; });
    cancel->setFocus();
    QTest::keyClick(cancel, Qt::Key_Return);
    EXPECT_EQ(pressed, 0);
    // The same button still answers Space, so it stays usable from the keyboard.
    QTest::keyClick(cancel, Qt::Key_Space);
    EXPECT_EQ(pressed, 1);
}

TEST(DeclaredControls, TablesShowTheWindowsModelsSortedAsTheirLookStarts) {
    QWidget window;
    // Two separate models with the same numbers, so that sorting one table cannot change what the
    // other shows.
    QSortFilterProxyModel* most = numbers(&window, {2, 30, 4});
    QSortFilterProxyModel* own = numbers(&window, {2, 30, 4});
    const declared::Control rows[] = {
        {.kind = Kind::Table, .role = "most", .place = declared::at(0, 0, 300, 100), .accessibleName = "Больше всех",
         .tab = 1,
         .table = {.manyRows = true, .stretchColumns = true, .sortColumn = 1, .order = Qt::DescendingOrder},
         .make = declared::made<OwnTable>},
        {.kind = Kind::Table, .role = "own", .place = declared::at(0, 110, 300, 100), .tab = 2},
        {.kind = Kind::List, .role = "list", .place = declared::at(0, 220, 300, 60), .accessibleName = "Список",
         .tab = 3},
    };
    // The models are matched to tables by role. They are listed here in the opposite order to the
    // rows, so matching by position would swap them.
    const declared::Built built = declared::build(&window, rows, {{"own", own}, {"most", most}});
    auto* mostTable = built.get<OwnTable>("most");
    auto* ownTable = built.get<QTableView>("own");
    EXPECT_EQ(mostTable->model(), most);
    EXPECT_EQ(ownTable->model(), own);
    // Column 1 descending is 30, 4, 2, which are the rows b, c, a.
    EXPECT_EQ(firstColumn(most), (QStringList{"b", "c", "a"}));
    EXPECT_EQ(firstColumn(own), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(mostTable->horizontalHeader()->sortIndicatorSection(), 1);
    EXPECT_EQ(mostTable->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    // Switching sorting on makes a QTableView sort at once by the section its header marks.
    // Section -1 marks none, and so the rows of the table without a sort column stay in source
    // order: a, b, c.
    EXPECT_EQ(ownTable->horizontalHeader()->sortIndicatorSection(), -1);
    EXPECT_EQ(mostTable->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(ownTable->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(mostTable->horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
    // Without stretchColumns the user can resize the columns, and the last one takes up the width
    // that is left. With it, the columns share the width between them.
    EXPECT_EQ(ownTable->horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    EXPECT_TRUE(ownTable->horizontalHeader()->stretchLastSection());
    // The cast gives both list elements the same type, which the braced list needs; OwnTable* and
    // QTableView* would not deduce to one.
    for (QTableView* table : {static_cast<QTableView*>(mostTable), ownTable}) {
        EXPECT_EQ(table->selectionBehavior(), QAbstractItemView::SelectRows);
        EXPECT_EQ(table->editTriggers(), QAbstractItemView::NoEditTriggers);
        EXPECT_TRUE(table->isSortingEnabled());
        EXPECT_TRUE(table->verticalHeader()->isHidden());
    }
    EXPECT_EQ(mostTable->accessibleName(), QStringLiteral("Больше всех"));
    EXPECT_EQ(built.get<QListWidget>("list")->accessibleName(), QStringLiteral("Список"));

    // Tab leaves a table for the next control; the arrows move within it.
    window.show();
    // The focus checks below rely on the window being shown and its events handled, since
    // focusWidget() reports the focus of the active window.
    QApplication::processEvents();
    mostTable->setFocus();
    // The index has to come from the proxy, because that is the model the view holds; an index of
    // the source model would not belong to it.
    mostTable->setCurrentIndex(most->index(0, 0));
    QTest::keyClick(mostTable, Qt::Key_Down);
    EXPECT_EQ(mostTable->currentIndex().row(), 1);
    // By default Tab in a QTableView moves to the next cell, which would keep a keyboard user
    // inside the table. That navigation has to be off for the focus to reach the next control.
    QTest::keyClick(mostTable, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), ownTable);
    QTest::keyClick(ownTable, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), built.widget("list"));
}

TEST(DeclaredControls, GridCellsHoldTheirControlsAndAControlGivenASideKeepsToIt) {
    QDialog window;
    const declared::Control rows[] = {
        {.kind = Kind::Label, .role = "caption", .place = declared::inGrid(0, 0), .text = "Какие уловы"},
        {.kind = Kind::Custom, .role = "own", .place = declared::inGrid(1, 0, 1, 2), .tab = 1,
         .make = declared::made<TwoEdits>},
        {.kind = Kind::DialogButton, .role = "close", .place = declared::inGrid(2, 1, 1, 1, Qt::AlignRight),
         .text = "Выход", .letter = u'В', .tab = 2},
    };
    const declared::Built built = declared::build(&window, rows);
    // The cast gives null if the dialog has no layout or one of another type, and the cell lookups
    // below could not go on.
    auto* grid = qobject_cast<QGridLayout*>(window.layout());
    ASSERT_NE(grid, nullptr);
    // Reads back where the layout holds a control, as row, column, row span and column span. The
    // result comes from the layout's items, not from pixels, so it is valid before the window is
    // shown.
    const auto cell = [&](const char* role) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(grid->indexOf(built.widget(role)), &row, &column, &rowSpan, &columnSpan);
        return std::vector<int>{row, column, rowSpan, columnSpan};
    };
    EXPECT_EQ(cell("caption"), (std::vector<int>{0, 0, 1, 1}));
    // The custom control spans both columns: row 1, column 0, one row high and two columns wide.
    EXPECT_EQ(cell("own"), (std::vector<int>{1, 0, 1, 2}));
    EXPECT_EQ(cell("close"), (std::vector<int>{2, 1, 1, 1}));
    EXPECT_EQ(grid->itemAt(grid->indexOf(built.widget("close")))->alignment(), Qt::AlignRight);
    auto* own = built.get<TwoEdits>("own");
    auto* close = built.get<QPushButton>("close");
    EXPECT_EQ(close->text(), QStringLiteral("&Выход"));

    window.resize(400, 200);
    window.show();
    QApplication::processEvents();
    EXPECT_GT(close->geometry().left(), window.width() / 2);
    // Tab goes from a custom control's last part on to the control after it.
    own->second->setFocus();
    // The custom control takes no focus itself, so its tab number 1 stands for its two buttons.
    // Leaving the second one has to lead to the control with tab number 2.
    QTest::keyClick(own->second, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), close);
    // A dialog's own button: Enter presses it while it has the focus.
    int pressed = 0;
    QObject::connect(close, &QPushButton::clicked, [&pressed] { ++pressed; });
    // This is the counterpart of the SpaceButton: a DialogButton does answer Enter while it has
    // the focus, so the kind chosen in the row decides what the key does.
    QTest::keyClick(close, Qt::Key_Return);
    EXPECT_EQ(pressed, 1);
}

}  // namespace

#include "test_declared_controls.moc"

#pragma once

#include <QFont>
#include <QRect>
#include <QString>
#include <QWidget>

#include <initializer_list>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

class GrowingLayout;
class QAbstractItemModel;
class QButtonGroup;

// The windows of our own, which the player's old program did not have, are
// declared rather than placed by hand: a table with a row for each control
// says what it is, what the window calls it, where it stands, its text and
// access letter, what a screen reader hears and where Tab takes it. build()
// makes the controls from the table, so a control added to a window is a
// row added to its table.
namespace declared {

enum class Kind {
    Label,      // a plain-text label; naming a control, it is that control's caption
    Line,       // a word-wrapped plain-text line telling a result, heard when it changes
    Notice,     // a framed, centred text said in place of the control it covers; hidden at first
    Chooser,    // a drop-down list to choose from, filled by the window
    Choice,     // a radio button; the first of its group is chosen
    Button,     // pressed by Space, and by Enter while it has the focus
    // Pressed by Space only: an Enter still held from the step that opened
    // the window passes it by instead of pressing it.
    SpaceButton,
    Scroller,   // scrolls the control placed within it up and down; takes no focus itself
    Chart,      // a bar chart, taking the focus
    Progress,   // a progress bar
    Period,     // a period chooser (PeriodChooser), its own edits following it on Tab
    // A push button as a dialog's own: Enter presses the one with the
    // focus, as it does any dialog's.
    DialogButton,
    // A read-only table of rows, chosen whole; Tab leaves it and the arrows
    // move within it. The window gives it its model (see build).
    Table,
    List,    // a list of plain items
    Custom,  // a control of the window's own kind, made by the row's make
};

// How a table looks and sorts.
struct TableLook {
    bool manyRows = false;        // Shift and Ctrl choose several rows; else one
    bool stretchColumns = false;  // the columns share the width; else the last takes what is left
    int sortColumn = -1;          // where the sort indicator starts; -1: the model's own order
    Qt::SortOrder order = Qt::AscendingOrder;
};

// Where a control stands: at a place on a page laid out by hand, where it
// may grow with the page (see growWith), within a scroller, in a row of a
// window laid out top to bottom, where a control given a side keeps to it,
// or in cells of a window's grid, keeping to its side of them.
struct Place {
    QRect rect;
    Qt::Orientations grows = {};
    int row = -1;
    Qt::Alignment side = {};
    const char* within = nullptr;
    int column = -1;  // in a grid
    int rows = 1;
    int columns = 1;
};
constexpr Place at(int x, int y, int width, int height, Qt::Orientations grows = {}) {
    return {QRect(x, y, width, height), grows};
}
constexpr Place inRow(int row, Qt::Alignment side = {}) { return {QRect(), {}, row, side}; }
constexpr Place within(const char* scroller) { return {QRect(), {}, -1, {}, scroller}; }
constexpr Place inGrid(int row, int column, int rows = 1, int columns = 1, Qt::Alignment side = {}) {
    return {QRect(), {}, row, side, nullptr, column, rows, columns};
}

struct Control {
    Kind kind;
    const char* role;  // its object name, and the window's name for it
    Place place;
    const char* text = "";  // UTF-8, as shown: an "&" in it is shown as it is
    char16_t letter = 0;    // the access letter, marked where it first stands in text
    const char* accessibleName = nullptr;  // none: the text, or a caption's
    const char* description = nullptr;
    int tab = 0;  // where Tab visits it, counted from 1; 0: Tab passes it by
    const char* names = nullptr;  // a caption's: the role of the control it names
    int group = 0;                // a choice's: only choices of one group exclude each other
    QFont (*font)() = nullptr;    // none: the window's
    // Where an earlier word has the access letter too: the part of text the
    // letter is marked in.
    const char* letterIn = nullptr;
    TableLook table = {};  // a table's
    // A custom control's maker, or that of a table of the window's own kind.
    QWidget* (*make)(QWidget* parent) = nullptr;
};

// A make for a row: a control of type W on parent.
template <class W>
QWidget* made(QWidget* parent) {
    return new W(parent);
}

// The model a table shows, given by the window that owns it.
struct Shown {
    const char* role;
    QAbstractItemModel* model;
};

// Stops the program: a window and its table disagree, which no user can
// bring about and no test can miss.
[[noreturn]] void noControl(std::string_view role);

// The text a control shows: text with the access letter marked.
QString shownText(const Control& control);

// What build() made, found by role.
class Built {
public:
    QWidget* widget(std::string_view role) const;
    template <class W>
    W* get(std::string_view role) const {
        return checked<W>(qobject_cast<W*>(widget(role)), role);
    }
    QButtonGroup* group(int number) const;
    // The control that Tab visits first, or none.
    QWidget* first() const { return first_; }

private:
    friend Built build(QWidget* parent, std::span<const Control> table, std::initializer_list<Shown> models);

    template <class W>
    static W* checked(W* widget, std::string_view role) {
        if (!widget) noControl(role);
        return widget;
    }

    std::vector<std::pair<std::string_view, QWidget*>> made_;
    std::vector<std::pair<int, QButtonGroup*>> groups_;
    QWidget* first_ = nullptr;
};

// Makes the table's controls on parent, in the table's order, and sets the
// Tab order. A table of rows or of grid cells gets parent's layout; one of
// places leaves the controls where the table puts them. Each table shows
// the model models give for its role.
Built build(QWidget* parent, std::span<const Control> table, std::initializer_list<Shown> models = {});

// Lets the controls the table says grow take the room of a page made larger,
// and starts the page's growing layout.
void growWith(GrowingLayout& layout, const Built& built, std::span<const Control> table);

}  // namespace declared

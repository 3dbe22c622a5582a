/*
 * Presents a column list to assistive technology as a list whose children are its rows. Qt asks
 * the factory for an interface to the widget; that interface makes a row item the first time
 * child() is asked for it and keeps its id in rows_ for later calls. Row items and the list
 * interface each remember the list's generation: a row from an older one reports itself invalid,
 * and the next child() call deletes the whole outdated set. Texts, positions and states are read
 * from the live widget at each query.
 */
#include "column_list_accessible.h"

#include "column_list.h"

#include <QAccessible>
#include <QPointer>
#include <QScrollBar>

namespace {

// One row of a column list. Holds no text of its own: it reads the row when
// asked, so it never shows a stale value.
class ColumnRowAccessible : public QAccessibleInterface {
public:
    ColumnRowAccessible(ColumnList* list, int row) : list_(list), row_(row), generation_(list->generation()) {}

    bool isValid() const override { return live() != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        const QAccessibleInterface* up = parent();
        return up ? up->window() : nullptr;
    }
    // Goes through list_ rather than live(), so an outdated row still finds its parent as long as
    // the widget exists.
    QAccessibleInterface* parent() const override {
        ColumnList* list = list_.data();
        return list ? QAccessible::queryAccessibleInterface(list) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        const ColumnList* list = live();
        if (!list || t != QAccessible::Name) return {};
        return list->model()->text(row_);
    }
    void setText(QAccessible::Text, const QString&) override {}

    // rowRect is in viewport coordinates, while accessibility clients expect screen coordinates. A
    // row out of sight gets an empty rectangle.
    QRect rect() const override {
        const ColumnList* list = live();
        if (!list || !shownIn(*list)) return {};
        const QRect local = list->rowRect(row_);
        return {list->viewport()->mapToGlobal(local.topLeft()), local.size()};
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State s;
        const ColumnList* list = live();
        if (!list) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.focusable = true;
        s.selected = row_ == list->selectedRow();
        // Keyboard focus belongs to the list widget, so the selected row stands in for it while
        // the list has focus.
        s.focused = s.selected && list->hasFocus();
        if (!shownIn(*list)) {
            s.invisible = true;
            s.offscreen = true;
        }
        return s;
    }

    int row() const { return row_; }
    const ColumnList* list() const { return list_.data(); }

private:
    // The list while it still holds this row as it was when the item was
    // made; a row gone, or refilled since, has no list any more.
    const ColumnList* live() const {
        // The QPointer turns null when the widget is destroyed. The count check also catches a row
        // beyond the end when the generation has not moved.
        const ColumnList* list = list_.data();
        if (!list || !list->model() || list->generation() != generation_ || row_ >= list->count()) return nullptr;
        return list;
    }
    // Counts whole rows only: with top row 20 and a viewport 100 pixels high, 100 / 13 gives 7, so
    // rows 20 to 26 are shown and a partly drawn row 27 is not.
    bool shownIn(const ColumnList& list) const {
        const int top = list.topRow();
        return list.isVisible() && row_ >= top && row_ < top + list.viewport()->height() / ColumnList::kRowHeight;
    }

    QPointer<ColumnList> list_;
    int row_;
    int generation_;
};

// Qt tries the class names up the inheritance chain, so a subclass of ColumnList is served here
// too. Null leaves the object to other factories.
QAccessibleInterface* columnListFactory(const QString& className, QObject* object) {
    if (className == QLatin1String("ColumnList") && object && object->isWidgetType()) {
        return new ColumnListAccessible(static_cast<ColumnList*>(object));
    }
    return nullptr;
}

}  // namespace

ColumnListAccessible::ColumnListAccessible(ColumnList* list)
    : QAccessibleWidget(list, QAccessible::List), generation_(list->generation()) {}

ColumnListAccessible::~ColumnListAccessible() { dropRows(); }

ColumnList* ColumnListAccessible::list() const { return static_cast<ColumnList*>(widget()); }

// Deleting by id removes each row from Qt's registry and frees it, so pointers child() returned
// earlier must not be used afterwards. It is const because child() calls it.
void ColumnListAccessible::dropRows() const {
    for (QAccessible::Id id : std::as_const(rows_)) QAccessible::deleteAccessibleInterface(id);
    rows_.clear();
}

int ColumnListAccessible::childCount() const { return list()->count(); }

// The generation is compared before the lookup, since an index kept from before a refill would
// otherwise yield an item that is no longer valid.
QAccessibleInterface* ColumnListAccessible::child(int index) const {
    if (generation_ != list()->generation()) {
        dropRows();
        generation_ = list()->generation();
    }
    if (index < 0 || index >= childCount()) return nullptr;
    if (const auto found = rows_.constFind(index); found != rows_.cend()) {
        return QAccessible::accessibleInterface(*found);
    }
    auto* row = new ColumnRowAccessible(list(), index);
    // Registration hands the item to Qt's registry, which owns it from then on; the id is what
    // dropRows needs to delete it.
    rows_.insert(index, QAccessible::registerAccessibleInterface(row));
    return row;
}

// Foreign interfaces, rows of another list and outdated rows all give -1.
int ColumnListAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto* row = dynamic_cast<const ColumnRowAccessible*>(child);
    return row && row->list() == list() && row->isValid() ? row->row() : -1;
}

QAccessibleInterface* ColumnListAccessible::childAt(int x, int y) const {
    const QPoint local = list()->viewport()->mapFromGlobal(QPoint(x, y));
    if (!list()->viewport()->rect().contains(local)) return nullptr;
    // With top row 20, a point 30 pixels down gives 20 + 30 / 13 = row 22. Below the last row,
    // child() rejects the index and returns null.
    return child(list()->topRow() + local.y() / ColumnList::kRowHeight);
}

QAccessibleInterface* ColumnListAccessible::focusChild() const {
    if (!list()->hasFocus() || list()->selectedRow() < 0) return nullptr;
    return child(list()->selectedRow());
}

QString ColumnListAccessible::text(QAccessible::Text t) const {
    // The list's value is the row it shows selected, as a list box's is.
    if (t == QAccessible::Value) {
        const int row = list()->selectedRow();
        return row < 0 ? QString() : list()->model()->text(row);
    }
    return QAccessibleWidget::text(t);
}

void installColumnListAccessibility() {
    // The static initialiser runs once, so repeated calls do not install the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(columnListFactory);
        return true;
    }();
    (void)installed;
}

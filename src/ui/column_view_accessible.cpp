/*
 * Presents a ColumnView to assistive technology as a list whose row items are made on request. Qt
 * reaches the list interface through the factory. Its child() makes a row item, registers it with
 * QAccessible and keeps the id in rows_, and childAt and focusChild go through child() too. The
 * view's generation number ties both levels together: the list drops its items once the number has
 * moved, and a row item made under an older number turns invalid instead of reading whatever now
 * stands at its index.
 */
#include "column_view_accessible.h"

#include "column_view.h"

#include <QAccessible>
#include <QPointer>
#include <QScrollBar>

namespace {

// One row of a column view. Holds no text of its own: it reads the row when
// asked, so it never shows a stale value.
class ColumnRowAccessible : public QAccessibleInterface {
public:
    ColumnRowAccessible(ColumnView* list, int row) : list_(list), row_(row), generation_(list->generation()) {}

    bool isValid() const override { return live() != nullptr; }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override {
        const QAccessibleInterface* up = parent();
        return up ? up->window() : nullptr;
    }
    // Goes by list_ and not live(), so an item whose row is gone still leads back to its list
    // while the view exists.
    QAccessibleInterface* parent() const override {
        ColumnView* list = list_.data();
        return list ? QAccessible::queryAccessibleInterface(list) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }

    QString text(QAccessible::Text t) const override {
        const ColumnView* list = live();
        if (!list || t != QAccessible::Name) return {};
        return list->text(row_);
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override {
        const ColumnView* list = live();
        // A row scrolled out of view has an empty rectangle, in step with the offscreen state
        // below.
        if (!list || !shownIn(*list)) return {};
        const QRect local = list->rowRect(row_);
        return {list->viewport()->mapToGlobal(local.topLeft()), local.size()};
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State s;
        const ColumnView* list = live();
        if (!list) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.focusable = true;
        s.selected = row_ == list->selectedRow();
        s.focused = s.selected && list->hasFocus();
        if (!shownIn(*list)) {
            s.invisible = true;
            s.offscreen = true;
        }
        return s;
    }

    int row() const { return row_; }
    const ColumnView* list() const { return list_.data(); }

private:
    // The list while it still holds this row as it was when the item was
    // made; a row gone, or refilled since, has no list any more.
    const ColumnView* live() const {
        const ColumnView* list = list_.data();
        // The table is checked before the row is compared with the count. A negative row needs no
        // test here, since child() refuses one before making an item.
        if (!list || !list->table() || list->generation() != generation_ || row_ >= list->count()) return nullptr;
        return list;
    }
    bool shownIn(const ColumnView& list) const {
        const int top = list.topRow();
        // The division drops a row cut off at the bottom: with rows 20 pixels high, a viewport of
        // 105 and top row 10, 105 / 20 is 5, so rows 10 to 14 count as shown and row 15 does not.
        return list.isVisible() && row_ >= top && row_ < top + list.viewport()->height() / ColumnView::kRowHeight;
    }

    // Becomes null when the view is destroyed, so an item that outlives it turns invalid instead
    // of reading freed memory.
    QPointer<ColumnView> list_;
    int row_;
    int generation_;
};

QAccessibleInterface* columnViewFactory(const QString& className, QObject* object) {
    // The class name is what makes the cast below valid. Null tells Qt to go on looking for
    // another interface.
    if (className == QLatin1String("ColumnView") && object && object->isWidgetType()) {
        return new ColumnViewAccessible(static_cast<ColumnView*>(object));
    }
    return nullptr;
}

}  // namespace

ColumnViewAccessible::ColumnViewAccessible(ColumnView* list)
    : QAccessibleWidget(list, QAccessible::List), generation_(list->generation()) {}

ColumnViewAccessible::~ColumnViewAccessible() { dropRows(); }

ColumnView* ColumnViewAccessible::list() const { return static_cast<ColumnView*>(widget()); }

void ColumnViewAccessible::dropRows() const {
    // Registered items belong to Qt's cache, so they are deleted by id there; clearing the hash
    // alone would leave them behind.
    for (QAccessible::Id id : std::as_const(rows_)) QAccessible::deleteAccessibleInterface(id);
    rows_.clear();
}

int ColumnViewAccessible::childCount() const { return list()->count(); }

QAccessibleInterface* ColumnViewAccessible::child(int index) const {
    // Comes before the lookup: if row 3 was cached at generation 7 and the view is now at 8, the
    // old item must go, or child(3) would hand out one that is already invalid.
    if (generation_ != list()->generation()) {
        dropRows();
        generation_ = list()->generation();
    }
    if (index < 0 || index >= childCount()) return nullptr;
    // Asking again for a row gives the same item, so a client sees one object per row until the
    // next refill.
    if (const auto found = rows_.constFind(index); found != rows_.cend()) {
        return QAccessible::accessibleInterface(*found);
    }
    auto* row = new ColumnRowAccessible(list(), index);
    rows_.insert(index, QAccessible::registerAccessibleInterface(row));
    return row;
}

int ColumnViewAccessible::indexOfChild(const QAccessibleInterface* child) const {
    // Null or an interface of another kind fails the cast and gives -1, as does a row of another
    // list or of an earlier generation.
    const auto* row = dynamic_cast<const ColumnRowAccessible*>(child);
    return row && row->list() == list() && row->isValid() ? row->row() : -1;
}

QAccessibleInterface* ColumnViewAccessible::childAt(int x, int y) const {
    const QPoint local = list()->viewport()->mapFromGlobal(QPoint(x, y));
    // Also keeps y from being negative below. With top row 10 and rows 20 pixels high, y = 45
    // gives 10 + 2, row 12; a point under the last row gives an index that child() refuses.
    if (!list()->viewport()->rect().contains(local)) return nullptr;
    return child(list()->topRow() + local.y() / ColumnView::kRowHeight);
}

QAccessibleInterface* ColumnViewAccessible::focusChild() const {
    if (!list()->hasFocus() || list()->selectedRow() < 0) return nullptr;
    return child(list()->selectedRow());
}

QString ColumnViewAccessible::text(QAccessible::Text t) const {
    // The list's value is the row it shows selected, as a list box's is.
    if (t == QAccessible::Value) {
        const int row = list()->selectedRow();
        return row < 0 ? QString() : list()->text(row);
    }
    return QAccessibleWidget::text(t);
}

void installColumnViewAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(columnViewFactory);
        return true;
    }();
    (void)installed;
}

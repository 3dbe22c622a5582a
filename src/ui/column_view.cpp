#include "column_view.h"

#include "column_view_accessible.h"

#include <QAbstractItemDelegate>
#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace {

// A row as a list box draws it. The narrow columns (a date in 73 pixels
// beside a scroll bar) need every pixel, so the text stands two pixels from
// the edge; the focus frame is the view's, drawn over the rows.
class RowDelegate : public QAbstractItemDelegate {
public:
    using QAbstractItemDelegate::QAbstractItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QWidget* view = option.widget;
        const bool selected = option.state.testFlag(QStyle::State_Selected);
        const QPalette::ColorGroup group = view && view->hasFocus() ? QPalette::Active : QPalette::Inactive;
        if (selected) painter->fillRect(option.rect, option.palette.brush(QPalette::Active, QPalette::Highlight));
        painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        const QRect textRect = option.rect.adjusted(2, 0, -1, 0);
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, textRect.width()));
    }

    // The width is the view's: a list box's rows span it.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override {
        return {1, ColumnView::kRowHeight};
    }
};

}  // namespace

ColumnView::ColumnView(QWidget* parent) : QListView(parent) {
    installColumnViewAccessibility();
    setItemDelegate(new RowDelegate(this));
    // Every row is as high as the first, so a column of a million rows is
    // laid out without asking for each row's size.
    setUniformItemSizes(true);
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectItems);
    setEditTriggers(NoEditTriggers);
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    setTabKeyNavigation(false);
    setAutoScroll(false);
}

void ColumnView::setTable(CatchTableModel* table, ColumnSelection* selection, kl::Field field) {
    table_ = table;
    setModel(table);
    setModelColumn(static_cast<int>(field));
    QItemSelectionModel* own = selectionModel();
    setSelectionModel(selection);
    if (own != selection) delete own;
    connect(table, &QAbstractItemModel::modelReset, this, [this] {
        ++generation_;
        hiddenFrom_ = table_->rowCount();
        hideRowsPastEnd();
    });
    connect(table, &QAbstractItemModel::rowsInserted, this, [this] { hideRowsPastEnd(); });
    connect(table, &QAbstractItemModel::dataChanged, this, [this] { hideRowsPastEnd(); });
    hiddenFrom_ = table->rowCount();
    hideRowsPastEnd();
}

void ColumnView::hideRowsPastEnd() {
    const int end = count();
    const int rows = table_->rowCount();
    for (int row = std::min(hiddenFrom_, end); row < rows; ++row) setRowHidden(row, row >= end);
    hiddenFrom_ = end;
}

int ColumnView::count() const { return table_ ? table_->columnRows(field()) : 0; }

int ColumnView::selectedRow() const {
    const auto* selection = qobject_cast<const ColumnSelection*>(selectionModel());
    return selection ? selection->selectedRow(modelColumn()) : -1;
}

QString ColumnView::text(int row) const { return table_ ? table_->text(row, field()) : QString(); }

int ColumnView::visibleRows() const { return std::max(1, viewport()->height() / kRowHeight); }

// The scroll range is only right once the rows are laid out.
int ColumnView::topRow() const {
    const_cast<ColumnView*>(this)->executeDelayedItemsLayout();
    return verticalScrollBar()->value();
}

void ColumnView::setTopRow(int row) {
    executeDelayedItemsLayout();
    verticalScrollBar()->setValue(row);
}

QRect ColumnView::rowRect(int row) const { return visualRect(model()->index(row, modelColumn())); }

void ColumnView::scrollToRow(int row) {
    if (row >= 0 && row < count()) scrollTo(model()->index(row, modelColumn()), EnsureVisible);
}

bool ColumnView::atBottom() const {
    const_cast<ColumnView*>(this)->executeDelayedItemsLayout();
    return verticalScrollBar()->value() >= verticalScrollBar()->maximum();
}

// Typing does not jump to a row: a column of a million rows would be
// searched at each key, and the list box it stands for never did.
void ColumnView::keyboardSearch(const QString&) {}

QModelIndex ColumnView::moveCursor(CursorAction action, Qt::KeyboardModifiers) {
    const int rows = count();
    if (rows == 0) return {};
    const int selected = selectedRow();
    const int top = topRow();
    const int from = selected < 0 ? top - 1 : selected;
    int row = from;
    switch (action) {
        case MoveUp:
            row = selected < 0 ? top : from - 1;
            break;
        case MoveDown:
            row = from + 1;
            break;
        case MovePageUp:
            row = from - visibleRows() + 1;
            break;
        case MovePageDown:
            row = from + visibleRows() - 1;
            break;
        case MoveHome:
            row = 0;
            break;
        case MoveEnd:
            row = rows - 1;
            break;
        default:
            return {};
    }
    return model()->index(std::clamp(row, 0, rows - 1), modelColumn());
}

// A click on the selected row keeps it selected, with the control key too.
QItemSelectionModel::SelectionFlags ColumnView::selectionCommand(const QModelIndex& index, const QEvent* event) const {
    const QItemSelectionModel::SelectionFlags command = QListView::selectionCommand(index, event);
    return command.testFlag(QItemSelectionModel::Deselect) ? QItemSelectionModel::ClearAndSelect : command;
}

void ColumnView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        // The whole catch, as the log holds it, so that it can be pasted
        // into a message or back into a log.
        const QString line = table_ ? table_->catchLine(selectedRow()) : QString();
        if (!line.isEmpty()) QGuiApplication::clipboard()->setText(line);
        event->accept();
        return;
    }
    switch (event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
                QListView::keyPressEvent(event);
                return;
            }
            break;
        default:
            break;
    }
    // Any other key is the window's: a list box selects nothing by it.
    event->ignore();
}

void ColumnView::paintEvent(QPaintEvent* event) {
    QListView::paintEvent(event);
    if (!hasFocus()) return;
    // The focus frame stands on the current row: the selected one, else the
    // row the arrow keys would start from; an empty list frames itself.
    QPainter painter(viewport());
    const int selected = selectedRow();
    const int current = count() == 0 ? -1 : selected >= 0 ? selected : verticalScrollBar()->value();
    const QRect frame = current < 0 ? viewport()->rect() : rowRect(current);
    const bool onSelected = current >= 0 && current == selected;
    painter.setPen(QPen(palette().color(QPalette::Active, onSelected ? QPalette::HighlightedText : QPalette::Text), 1,
                        Qt::DotLine));
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
}

void ColumnView::focusInEvent(QFocusEvent* event) {
    QListView::focusInEvent(event);
    viewport()->update();
    // A screen reader reads the row the focus stands on.
    const int selected = selectedRow();
    if (selected < 0 || !QAccessible::isActive()) return;
    QAccessibleEvent focus(this, QAccessible::Focus);
    focus.setChild(selected);
    QAccessible::updateAccessibility(&focus);
}

void ColumnView::focusOutEvent(QFocusEvent* event) {
    QListView::focusOutEvent(event);
    viewport()->update();
}

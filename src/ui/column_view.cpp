#include "column_view.h"

#include "column_view_accessible.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

ColumnView::ColumnView(QWidget* parent) : QAbstractItemView(parent) {
    installColumnViewAccessibility();
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectItems);
    setEditTriggers(NoEditTriggers);
    setVerticalScrollMode(ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus);
    setTabKeyNavigation(false);
    // The view keeps its own current row in sight (currentChanged); a drag
    // past the edge does not scroll, as a list box's does not.
    setAutoScroll(false);
    viewport()->setBackgroundRole(QPalette::Base);
}

void ColumnView::setTable(CatchTableModel* table, ColumnSelection* selection, kl::Field field) {
    table_ = table;
    field_ = field;
    setModel(table);
    QItemSelectionModel* own = selectionModel();
    setSelectionModel(selection);
    if (own != selection) delete own;
    updateGeometries();
}

int ColumnView::count() const { return table_ ? table_->columnRows(field_) : 0; }

int ColumnView::selectedRow() const {
    const auto* selection = qobject_cast<const ColumnSelection*>(selectionModel());
    return selection ? selection->selectedRow(modelColumn()) : -1;
}

QString ColumnView::text(int row) const { return table_ ? table_->text(row, field_) : QString(); }

int ColumnView::visibleRows() const { return std::max(1, viewport()->height() / kRowHeight); }

int ColumnView::topRow() const { return verticalScrollBar()->value(); }

void ColumnView::setTopRow(int row) { verticalScrollBar()->setValue(row); }

int ColumnView::verticalOffset() const { return topRow() * kRowHeight; }

QRect ColumnView::rowRect(int row) const {
    return {0, (row - topRow()) * kRowHeight, viewport()->width(), kRowHeight};
}

QRect ColumnView::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.column() != modelColumn() || index.row() >= count()) return {};
    return rowRect(index.row());
}

void ColumnView::scrollToRow(int row) {
    if (row < topRow()) {
        setTopRow(row);
    } else if (row >= topRow() + visibleRows()) {
        setTopRow(row - visibleRows() + 1);
    }
}

void ColumnView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid() || index.column() != modelColumn()) return;
    const int row = index.row();
    switch (hint) {
        case PositionAtTop:
            return setTopRow(row);
        case PositionAtBottom:
            return setTopRow(row - visibleRows() + 1);
        case PositionAtCenter:
            return setTopRow(row - visibleRows() / 2);
        case EnsureVisible:
            return scrollToRow(row);
    }
}

QModelIndex ColumnView::indexAt(const QPoint& point) const {
    if (!table_ || point.y() < 0) return {};
    const int row = topRow() + point.y() / kRowHeight;
    return row < count() ? table_->index(row, modelColumn()) : QModelIndex();
}

bool ColumnView::atBottom() const { return topRow() >= verticalScrollBar()->maximum(); }

// Every column of a table scrolls over the table's rows, not its own: after
// a load stopped by a bad weight the name column is a row longer, and the
// shorter columns must be able to stand at the same top row beside it.
void ColumnView::updateGeometries() {
    QScrollBar* bar = verticalScrollBar();
    bar->setSingleStep(1);
    bar->setPageStep(visibleRows());
    const int rows = table_ ? table_->rowCount() : 0;
    bar->setRange(0, std::max(0, rows - visibleRows()));
    QAbstractItemView::updateGeometries();
}

void ColumnView::scrollContentsBy(int, int) { viewport()->update(); }

void ColumnView::reset() {
    QAbstractItemView::reset();
    ++generation_;
    announced_ = -1;
    verticalScrollBar()->setValue(0);
    updateGeometries();
    viewport()->update();
}

void ColumnView::rowsInserted(const QModelIndex& parent, int start, int end) {
    QAbstractItemView::rowsInserted(parent, start, end);
    updateGeometries();
    viewport()->update();
}

// Also a column that grew without the table growing.
void ColumnView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
    updateGeometries();
    viewport()->update();
}

void ColumnView::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    const QModelIndex index = indexAt(rect.center());
    if (index.isValid()) selectionModel()->select(index, command);
}

// The whole list: a column's changed rows are few and its viewport small.
QRegion ColumnView::visualRegionForSelection(const QItemSelection&) const { return viewport()->rect(); }

void ColumnView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QAbstractItemView::selectionChanged(selected, deselected);
    const int row = selectedRow();
    // A list box keeps its selected row in sight.
    if (row >= 0) scrollToRow(row);
    if (row == announced_) return;
    announced_ = row;
    announceSelection();
}

void ColumnView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QAbstractItemView::currentChanged(current, previous);
    viewport()->update();
}

void ColumnView::announceSelection() {
    if (!QAccessible::isActive()) return;
    QAccessibleEvent selection(this, QAccessible::Selection);
    if (announced_ >= 0) selection.setChild(announced_);
    QAccessible::updateAccessibility(&selection);
    if (hasFocus()) announceFocus();
}

// A screen reader reads the row the focus stands on.
void ColumnView::announceFocus() {
    const int row = selectedRow();
    if (row < 0 || !QAccessible::isActive()) return;
    QAccessibleEvent focus(this, QAccessible::Focus);
    focus.setChild(row);
    QAccessible::updateAccessibility(&focus);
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
    return table_->index(std::clamp(row, 0, rows - 1), modelColumn());
}

// A row is chosen where the button goes down: letting it go, or moving
// with it held, chooses nothing. A click on the selected row keeps it
// selected, with the control key too.
QItemSelectionModel::SelectionFlags ColumnView::selectionCommand(const QModelIndex& index, const QEvent* event) const {
    if (event && (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseMove)) {
        return QItemSelectionModel::NoUpdate;
    }
    const QItemSelectionModel::SelectionFlags command = QAbstractItemView::selectionCommand(index, event);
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
                // The keys move from this column's selected row (moveCursor);
                // the table's one current cell may stand elsewhere, even
                // where the key leads, and then the move would choose nothing.
                const QModelIndex current = currentIndex();
                if (current.isValid() && (current.column() != modelColumn() || current.row() != selectedRow())) {
                    selectionModel()->setCurrentIndex({}, QItemSelectionModel::NoUpdate);
                }
                QAbstractItemView::keyPressEvent(event);
                return;
            }
            break;
        case Qt::Key_Left:
        case Qt::Key_Right:
            if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
                ColumnView* next = event->key() == Qt::Key_Left ? left_ : right_;
                if (next) next->setFocus(Qt::OtherFocusReason);
                event->accept();
                return;
            }
            break;
        default:
            break;
    }
    // Any other key is the window's: a list box selects nothing by it.
    event->ignore();
}

// A row is chosen with the left button, where it is pressed; dragging over
// the rows chooses none of them.
void ColumnView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    QAbstractItemView::mousePressEvent(event);
}

void ColumnView::mouseMoveEvent(QMouseEvent* event) { event->ignore(); }

// The narrow columns (a date in 73 pixels beside a scroll bar) need every
// pixel, so the text stands two pixels from the edge.
void ColumnView::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const int first = topRow();
    const int last = std::min(count(), first + visibleRows() + 1);
    const int selected = selectedRow();
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    const QFontMetrics metrics(font());
    for (int row = first; row < last; ++row) {
        const QRect rect = rowRect(row);
        const bool isSelected = row == selected;
        if (isSelected) painter.fillRect(rect, palette().brush(QPalette::Active, QPalette::Highlight));
        painter.setPen(palette().color(group, isSelected ? QPalette::HighlightedText : QPalette::Text));
        const QRect textRect = rect.adjusted(2, 0, -1, 0);
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         metrics.elidedText(text(row), Qt::ElideRight, textRect.width()));
    }
    if (!hasFocus()) return;
    // The focus frame stands on the current row: the selected one, else the
    // row the arrow keys would start from; an empty list frames itself.
    const int current = count() == 0 ? -1 : selected >= 0 ? selected : first;
    const QRect frame = current < 0 ? viewport()->rect() : rowRect(current);
    const bool onSelected = current >= 0 && current == selected;
    painter.setPen(QPen(palette().color(QPalette::Active, onSelected ? QPalette::HighlightedText : QPalette::Text), 1,
                        Qt::DotLine));
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
}

void ColumnView::focusInEvent(QFocusEvent* event) {
    QAbstractItemView::focusInEvent(event);
    viewport()->update();
    announceFocus();
}

void ColumnView::focusOutEvent(QFocusEvent* event) {
    QAbstractItemView::focusOutEvent(event);
    viewport()->update();
}

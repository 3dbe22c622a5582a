/*
 * A list box for one field of the log, drawn by hand, with its model. The model maps list rows to
 * store rows and reads text on demand, so only rows being painted are converted. The list scrolls
 * in whole rows and keeps a single selected row, or -1. Mouse and keys go through userSelects,
 * which raises userChangedRow on a real change; the program goes through selectRow, which changes
 * the same state silently, so linked lists cannot call each other in a circle.
 */
#include "column_list.h"

#include "catch_log.h"
#include "column_list_accessible.h"
#include "text.h"

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

// Without rows the model shows the whole column; with it, only the store rows listed there. Store
// and list are kept by reference and pointer, so both must outlive the model, and a change in
// either shows only after refresh or showAddedRows.
ColumnModel::ColumnModel(const kl::CatchStore& store, kl::Field field, const std::vector<std::uint32_t>* rows,
                         QObject* parent)
    : QAbstractListModel(parent),
      store_(store),
      field_(field),
      rows_(rows),
      count_(static_cast<int>(rows ? rows->size() : store.columnSize(field))) {}

int ColumnModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : count_; }

QString ColumnModel::text(int row) const {
    if (row < 0 || row >= count_) return {};
    // With rows {4, 9}, list row 1 reads store row 9.
    const std::size_t storeRow = rows_ ? (*rows_)[static_cast<std::size_t>(row)] : static_cast<std::size_t>(row);
    return kl::qt::shownText(store_.field(storeRow, field_));
}

QString ColumnModel::catchLine(int row) const {
    if (row < 0 || row >= count_) return {};
    const std::size_t storeRow = rows_ ? (*rows_)[static_cast<std::size_t>(row)] : static_cast<std::size_t>(row);
    // The name of a line cut short by a bad weight has no catch behind it.
    if (storeRow >= store_.rowCount()) return {};
    return kl::qt::toQ(kl::formatCatchLine(store_, storeRow));
}

QVariant ColumnModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid()) return {};
    return text(index.row());
}

void ColumnModel::refresh() {
    beginResetModel();
    count_ = static_cast<int>(rows_ ? rows_->size() : store_.columnSize(field_));
    endResetModel();
}

void ColumnModel::showAddedRows() {
    const int count = static_cast<int>(rows_ ? rows_->size() : store_.columnSize(field_));
    // Handles growth only; a list that became shorter or was replaced needs refresh.
    if (count <= count_) return;
    // The last row is inclusive: from 10 rows to 13, rows 10 to 12 are announced, and count_
    // changes before the end call.
    beginInsertRows({}, count_, count - 1);
    count_ = count;
    endInsertRows();
}

ColumnList::ColumnList(QWidget* parent) : QAbstractScrollArea(parent) {
    installColumnListAccessibility();
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    viewport()->setBackgroundRole(QPalette::Base);
    // The scroll bar counts rows, not pixels, so a step of 1 moves by one row.
    verticalScrollBar()->setSingleStep(1);
    // Nothing moves the drawn rows when the bar's value changes, so the viewport has to be
    // repainted.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(), qOverload<>(&QWidget::update));
}

void ColumnList::setColumnModel(ColumnModel* model) {
    model_ = model;
    // A reset may put other catches in the same rows, so the old selection means nothing and is
    // dropped without userChangedRow. generation_ goes up with each reset, which lets contents
    // from before it be told apart from those after.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        selected_ = -1;
        ++generation_;
        verticalScrollBar()->setValue(0);
        updateScrollRange();
        viewport()->update();
        if (QAccessible::isActive()) {
            QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::ModelReset);
            QAccessible::updateAccessibility(&event);
        }
    });
    // Rows come in at the end, so the selection and the scroll place stay valid and only the range
    // grows.
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] {
        updateScrollRange();
        viewport()->update();
    });
    // The model may already hold rows, for which no signal will come.
    updateScrollRange();
}

int ColumnList::count() const { return model_ ? model_->rowCount() : 0; }

// Counts whole rows only, and at least one, so that page steps and scrolling still work when the
// list is lower than a row.
int ColumnList::visibleRows() const { return std::max(1, viewport()->height() / kRowHeight); }

void ColumnList::updateScrollRange() {
    QScrollBar* bar = verticalScrollBar();
    bar->setPageStep(visibleRows());
    // With 100 rows and 20 visible the last top row is 80, which shows rows 80 to 99. A list that
    // fits gets the range 0 to 0.
    bar->setRange(0, std::max(0, count() - visibleRows()));
}

void ColumnList::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollRange();
}

int ColumnList::topRow() const { return verticalScrollBar()->value(); }

void ColumnList::setTopRow(int row) { verticalScrollBar()->setValue(row); }

// Rows above the top one get a negative y, so the result can lie outside the viewport.
QRect ColumnList::rowRect(int row) const {
    return {0, (row - topRow()) * kRowHeight, viewport()->width(), kRowHeight};
}

// Scrolls as little as possible: with top row 10 and 20 visible, row 35 makes 16 the top row, and
// a row already in sight moves nothing.
void ColumnList::scrollToRow(int row) {
    if (row < topRow()) {
        setTopRow(row);
    } else if (row >= topRow() + visibleRows()) {
        setTopRow(row - visibleRows() + 1);
    }
}

// Tells whether the row changed, which decides if the user's choice is signalled. Choosing the
// same row again still scrolls it back into sight.
bool ColumnList::setSelected(int row) {
    const int before = selected_;
    selected_ = row;
    // A list box keeps its selected row in sight.
    if (selected_ >= 0) scrollToRow(selected_);
    viewport()->update();
    if (selected_ == before) return false;
    announceSelection();
    return true;
}

// A row the list does not have clears the selection, so a shorter column can be given any row.
void ColumnList::selectRow(int row) { setSelected(row >= 0 && row < count() ? row : -1); }

void ColumnList::announceSelection() {
    if (!QAccessible::isActive()) return;
    // With nothing selected the event names the list itself, as there is no child to point at.
    if (selected_ < 0) {
        QAccessibleEvent event(this, QAccessible::Selection);
        QAccessible::updateAccessibility(&event);
        return;
    }
    QAccessibleEvent selection(this, QAccessible::Selection);
    selection.setChild(selected_);
    QAccessible::updateAccessibility(&selection);
    if (hasFocus()) announceFocus();
}

// A screen reader reads the row the focus stands on.
void ColumnList::announceFocus() {
    if (selected_ < 0 || !QAccessible::isActive()) return;
    QAccessibleEvent focus(this, QAccessible::Focus);
    focus.setChild(selected_);
    QAccessible::updateAccessibility(&focus);
}

void ColumnList::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
    announceFocus();
}

void ColumnList::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void ColumnList::userSelects(int row) {
    // The list must not be empty, as clamping to a range that ends at -1 is undefined; both
    // callers make sure of it. Clamping lets the keys pass a row beyond either end.
    if (setSelected(std::clamp(row, 0, count() - 1))) emit userChangedRow();
}

void ColumnList::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // The division gives the row within the viewport. A click below the last row fails the next
    // test and leaves the selection alone.
    const int row = topRow() + event->position().toPoint().y() / kRowHeight;
    if (row >= 0 && row < count()) userSelects(row);
}

// Ask this before rows are added, since the maximum grows with them. A list that fits entirely
// counts as at the bottom.
bool ColumnList::atBottom() const { return topRow() >= verticalScrollBar()->maximum(); }

void ColumnList::scrollToBottom() { setTopRow(verticalScrollBar()->maximum()); }

void ColumnList::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        // The whole catch, as the log holds it, so that it can be pasted
        // into a message or back into a log.
        const QString line = model_ ? model_->catchLine(selected_) : QString();
        // With no row selected, or no whole catch behind it, the line is empty and the clipboard
        // keeps what it had.
        if (!line.isEmpty()) QGuiApplication::clipboard()->setText(line);
        event->accept();
        return;
    }
    // From here on the list has at least one row, which userSelects relies on.
    if (count() == 0) return QAbstractScrollArea::keyPressEvent(event);
    // With nothing selected the start is one above the top row, so Down picks the first row in
    // sight. Up would leave the view from there, so it takes the top row itself.
    const int from = selected_ < 0 ? topRow() - 1 : selected_;
    switch (event->key()) {
        case Qt::Key_Up:
            return userSelects(selected_ < 0 ? topRow() : from - 1);
        case Qt::Key_Down:
            return userSelects(from + 1);
        case Qt::Key_PageUp:
            // A page moves one row less than fits, so one row stays as a link: with 20 visible,
            // row 50 goes up to 31 or down to 69.
            return userSelects(from - visibleRows() + 1);
        case Qt::Key_PageDown:
            return userSelects(from + visibleRows() - 1);
        case Qt::Key_Home:
            return userSelects(0);
        case Qt::Key_End:
            return userSelects(count() - 1);
        default:
            return QAbstractScrollArea::keyPressEvent(event);
    }
}

// The narrow columns (a date in 73 pixels beside a scroll bar) need every
// pixel, so the text stands two pixels from the edge.
void ColumnList::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    const int first = topRow();
    // One row more than fits whole is drawn, for the part of a row at the lower edge. The loop
    // runs only when count() is above 0, which also means that model_ is set.
    const int last = std::min(count(), first + visibleRows() + 1);
    const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
    const QFontMetrics metrics(font());
    for (int row = first; row < last; ++row) {
        const QRect rect = rowRect(row);
        const bool selected = row == selected_;
        // The highlight keeps the active colour without focus, so the linked row stands out
        // equally in each list; only the text colour follows the focus.
        if (selected) painter.fillRect(rect, palette().brush(QPalette::Active, QPalette::Highlight));
        painter.setPen(palette().color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        const QRect textRect = rect.adjusted(2, 0, -1, 0);
        painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         metrics.elidedText(model_->text(row), Qt::ElideRight, textRect.width()));
    }
    if (!hasFocus()) return;
    // The focus frame stands on the current row: the selected one, else the
    // row the arrow keys would start from; an empty list frames itself.
    const int current = count() == 0 ? -1 : selected_ >= 0 ? selected_ : first;
    const QRect frame = current < 0 ? viewport()->rect() : rowRect(current);
    const bool onSelected = current >= 0 && current == selected_;
    painter.setPen(QPen(palette().color(QPalette::Active, onSelected ? QPalette::HighlightedText : QPalette::Text),
                        1, Qt::DotLine));
    // A one-pixel outline is drawn one pixel past the rectangle's width and height, so both are
    // reduced to keep the frame inside the row.
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
}

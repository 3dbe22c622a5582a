#include "column_list.h"

#include "text.h"

#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

namespace {

// Rows are 13 pixels high, so a 97-pixel list shows seven whole rows. The
// narrow columns (a date in 73 pixels beside a scroll bar) need every pixel,
// so the text stands two pixels from the edge instead of the style's margin.
class FixedRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        return {QStyledItemDelegate::sizeHint(option, index).width(), 13};
    }
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette::ColorGroup group = option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
        if (selected) painter->fillRect(option.rect, option.palette.brush(group, QPalette::Highlight));
        painter->save();
        painter->setFont(option.font);
        painter->setPen(option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text));
        const QRect text = option.rect.adjusted(2, 0, -1, 0);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          option.fontMetrics.elidedText(index.data().toString(), Qt::ElideRight, text.width()));
        painter->restore();
    }
};

}  // namespace

ColumnModel::ColumnModel(const kl::CatchStore& store, kl::Field field, const std::vector<std::uint32_t>* rows,
                         QObject* parent)
    : QAbstractListModel(parent), store_(store), field_(field), rows_(rows) {}

int ColumnModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    const std::size_t count = rows_ ? rows_->size() : store_.columnSize(field_);
    return static_cast<int>(count);
}

QVariant ColumnModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount()) return {};
    const std::size_t row = rows_ ? (*rows_)[static_cast<std::size_t>(index.row())] : static_cast<std::size_t>(index.row());
    return kl::qt::toQ(store_.field(row, field_));
}

void ColumnModel::refresh() {
    beginResetModel();
    endResetModel();
}

ColumnList::ColumnList(QWidget* parent) : QListView(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setItemDelegate(new FixedRowDelegate(this));
}

void ColumnList::setColumnModel(ColumnModel* model) {
    setModel(model);
    // A mouse press moves the current row before it selects; only the
    // change of selection tells that the user's choice is complete.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (!programmatic_) emit userChangedRow();
    });
}

int ColumnList::count() const { return model() ? model()->rowCount() : 0; }

int ColumnList::selectedRow() const {
    if (!selectionModel()) return -1;
    const auto rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

void ColumnList::selectRow(int row) {
    programmatic_ = true;
    if (row >= 0 && row < count()) {
        selectionModel()->setCurrentIndex(model()->index(row, 0), QItemSelectionModel::ClearAndSelect);
    } else {
        selectionModel()->clear();
    }
    programmatic_ = false;
}

void ColumnList::clearSelectedRow() { selectRow(-1); }

int ColumnList::topRow() const { return verticalScrollBar()->value(); }

void ColumnList::setTopRow(int row) { verticalScrollBar()->setValue(row); }

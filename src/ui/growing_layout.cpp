/*
 * Remembers where each direct child of a page stood at start(), and on every resize works out its
 * place afresh from that record, so rounding never builds up over successive resizes. Spans and
 * stretches are gathered first; place() then passes edges or middles through mapped(), once for
 * each axis.
 */
#include "growing_layout.h"

#include <QEvent>
#include <QWidget>

#include <algorithm>
#include <cstdint>

GrowingLayout::GrowingLayout(QWidget* page, std::function<QSize()> designedSize)
    : QObject(page), page_(page), designedSize_(std::move(designedSize)) {}

void GrowingLayout::growColumns(int from, int to) { columns_.emplace_back(from, to); }
void GrowingLayout::growRows(int from, int to) { rows_.emplace_back(from, to); }

void GrowingLayout::stretch(QWidget* control, Qt::Orientations directions) {
    stretching_.emplace_back(control, directions);
}

// Stretches are read here, so stretch() must come before it. Calling it again takes the present
// places as the designed ones.
void GrowingLayout::start() {
    controls_.clear();
    for (QObject* object : page_->children()) {
        auto* widget = qobject_cast<QWidget*>(object);
        if (!widget || widget->isWindow()) continue;
        Qt::Orientations stretches;
        for (const auto& [control, directions] : stretching_) {
            // Given twice, a control keeps its last directions.
            if (control == widget) stretches = directions;
        }
        controls_.push_back({widget, widget->geometry(), stretches});
    }
    page_->installEventFilter(this);
    place();
}

// With spans [100, 200) and [300, 400) and 50 extra, 350 has 150 of 200 covered and goes to 388;
// 400 goes to 450.
int GrowingLayout::mapped(const std::vector<std::pair<int, int>>& spans, int extra, int at) {
    std::int64_t total = 0;
    std::int64_t covered = 0;
    for (const auto& [from, to] : spans) {
        const int length = std::max(0, to - from);
        total += length;
        covered += std::clamp(at - from, 0, length);
    }
    if (total == 0 || extra <= 0) return at;
    // Rounded to the nearest pixel, so that the last span ends exactly extra further.
    return at + static_cast<int>((extra * covered + total / 2) / total);
}

bool GrowingLayout::eventFilter(QObject* watched, QEvent* event) {
    if (watched == page_ && event->type() == QEvent::Resize) place();
    return QObject::eventFilter(watched, event);
}

void GrowingLayout::place() {
    const QSize designed = designedSize_();
    const int wider = std::max(0, page_->width() - designed.width());
    const int taller = std::max(0, page_->height() - designed.height());
    // Checked for all controls before any is moved, so the page is never half placed.
    for (const Control& c : controls_) {
        // A window shrunk below its designed size may have moved its
        // controls onto a scrolled page of their own; there they stay.
        if (c.widget->parentWidget() != page_) return;
    }
    const auto x = [&](int at) { return mapped(columns_, wider, at); };
    const auto y = [&](int at) { return mapped(rows_, taller, at); };
    for (const Control& c : controls_) {
        const QRect& d = c.designed;
        QRect now = c.widget->geometry();
        if (c.stretches & Qt::Horizontal) {
            now.setLeft(x(d.left()));
            // The edge just past the control is mapped, not QRect's right(), so controls that
            // touched still touch.
            now.setWidth(x(d.left() + d.width()) - now.left());
        } else {
            // With the span [0, 200) and 40 wider, a control at 50, 100 wide, has its middle go
            // from 100 to 120, so its left goes to 70.
            now.moveLeft(d.left() + x(d.left() + d.width() / 2) - (d.left() + d.width() / 2));
        }
        if (c.stretches & Qt::Vertical) {
            now.setTop(y(d.top()));
            now.setHeight(y(d.top() + d.height()) - now.top());
        } else {
            now.moveTop(d.top() + y(d.top() + d.height() / 2) - (d.top() + d.height() / 2));
        }
        if (now != c.widget->geometry()) c.widget->setGeometry(now);
    }
}

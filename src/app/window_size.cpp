#include "window_size.h"

#include <QEvent>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

// A plain scroll area around page: no frame of its own, and no stop for Tab.
QScrollArea* scrollAreaAround(QWidget* page, QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setObjectName(QStringLiteral("scrollArea"));
    area->setFrameShape(QFrame::NoFrame);
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidget(page);
    return area;
}

}  // namespace

OuterSize* OuterSize::keep(QWidget* window, QSize outer) { return new OuterSize(window, outer); }

OuterSize::OuterSize(QWidget* window, QSize outer)
    : QObject(window),
      window_(window),
      outer_(outer),
      designedClient_(window->size()),
      fixed_(window->minimumSize() == window->maximumSize()) {
    window->installEventFilter(this);
}

QSize OuterSize::clientSize(QSize outer, QMargins frame, QSize available) {
    const QSize fitted = outer.boundedTo(available.isValid() ? available : outer);
    return {std::max(1, fitted.width() - frame.left() - frame.right()),
            std::max(1, fitted.height() - frame.top() - frame.bottom())};
}

QMargins OuterSize::frameOf(const QWidget* window) {
    const QRect outer = window->frameGeometry();
    const QRect inner = window->geometry();
    return {inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
            outer.bottom() - inner.bottom()};
}

void OuterSize::frameKnown(QMargins frame, QRect available) {
    if (applied_ && applied_->first == frame && applied_->second == available) return;
    applied_ = std::make_pair(frame, available);
    const QSize client = clientSize(outer_, frame, available.size());
    if (!scrolls_ && !qobject_cast<QMainWindow*>(window_)) {
        // What the controls need, frame or no frame; less cuts them off.
        const QRect used = window_->childrenRect();
        if (client.width() <= used.right() || client.height() <= used.bottom()) scrollContent();
    }
    if (fixed_) {
        window_->setFixedSize(client);
    } else {
        window_->resize(client);
    }
    // A window larger than the screen starts at the corner of its free area.
    if (available.isValid() && (outer_.width() > available.width() || outer_.height() > available.height())) {
        window_->move(available.topLeft());
    }
}

bool OuterSize::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        // The window manager may frame the window without moving or resizing
        // it: its activation and the next paint are the first to follow.
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
        case QEvent::WindowActivate:
        case QEvent::UpdateRequest:
            if (window_->isVisible() && !(window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
                const QScreen* screen = window_->screen();
                frameKnown(frameOf(window_), screen ? screen->availableGeometry() : QRect());
            }
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

QScrollArea* OuterSize::scrollingPage(QWidget* page) {
    const QRect used = page->childrenRect();
    page->setMinimumSize(used.right() + 1, used.bottom() + 1);
    QScrollArea* area = scrollAreaAround(page, nullptr);
    area->setWidgetResizable(true);
    return area;
}

// Moves the window's hand-placed controls, in the order Tab visits them,
// onto a page of the designed size inside a scroll area.
void OuterSize::scrollContent() {
    if (scrolls_ || window_->layout()) return;
    scrolls_ = true;
    std::vector<QWidget*> children;
    for (QWidget* w = window_->nextInFocusChain(); w != window_; w = w->nextInFocusChain()) {
        if (w->parentWidget() == window_) children.push_back(w);
    }
    for (QObject* object : window_->children()) {
        auto* widget = qobject_cast<QWidget*>(object);
        if (widget && !widget->isWindow() && std::find(children.begin(), children.end(), widget) == children.end()) {
            children.push_back(widget);
        }
    }
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("scrolledPage"));
    page->setFixedSize(designedClient_);
    QWidget* focused = window_->focusWidget();
    for (QWidget* child : children) {
        const QRect place = child->geometry();
        const bool hidden = child->isHidden();
        child->setParent(page);
        child->setGeometry(place);
        child->setVisible(!hidden);
    }
    QScrollArea* area = scrollAreaAround(page, window_);
    auto* layout = new QVBoxLayout(window_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(area);
    if (focused) focused->setFocus();
}

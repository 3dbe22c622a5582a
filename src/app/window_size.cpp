#include "window_size.h"

#include "window_frame.h"

#include <QEvent>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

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
    // A place given before the window was shown is its frame's place; the
    // frame is not known yet, so the window system takes it for the client's.
    if (window->testAttribute(Qt::WA_Moved)) designedPlace_ = window->pos();
    window->installEventFilter(this);
}

QSize OuterSize::clientSize(QSize outer, QMargins frame, QSize available) {
    const QSize fitted = outer.boundedTo(available.isValid() ? available : outer);
    return {std::max(1, fitted.width() - frame.left() - frame.right()),
            std::max(1, fitted.height() - frame.top() - frame.bottom())};
}

QMargins OuterSize::frameOf(const QWidget* window) {
    const WindowFrame::Frame told = WindowFrame::of(const_cast<QWidget*>(window));
    if (told.answer == WindowFrame::Answer::Known) return told.margins;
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
    placedClient_ = client;
    if (fixed_) {
        window_->setFixedSize(client);
    } else {
        window_->resize(client);
    }
    // A window larger than the screen starts at the corner of its free area.
    if (available.isValid() && (outer_.width() > available.width() || outer_.height() > available.height())) {
        window_->move(available.topLeft());
        designedPlace_ = available.topLeft();
        placeAttempts_ = 0;
    }
}

bool OuterSize::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == WindowFrame::changedEvent()) {
        fitToFrame();
        return true;
    }
    switch (event->type()) {
        // The window manager may frame the window without moving or resizing
        // it: its activation and the next paint are the first to follow.
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::WindowStateChange:
        case QEvent::WindowActivate:
        case QEvent::UpdateRequest:
            fitToFrame();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

void OuterSize::fitToFrame() {
    if (!window_->isVisible() || (window_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) return;
    const WindowFrame::Frame told = WindowFrame::of(window_);
    // Until the window manager has framed the window, any frame is a guess
    // (from a window not yet placed, at worst from a 1x1 one); its
    // announcement comes as an event of its own.
    if (told.answer == WindowFrame::Answer::Pending) return;
    const QMargins frame = told.answer == WindowFrame::Answer::Known ? told.margins : frameOf(window_);
    const QScreen* screen = window_->screen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    frameKnown(frame, available);
    if (settled_) return;
    if (!designedPlace_ && available.isValid()) {
        // Placed by the window manager while it was larger, a window may
        // hang off the screen once it has shrunk to fit.
        const QRect outer(window_->geometry().topLeft() - QPoint(frame.left(), frame.top()),
                          window_->size().grownBy(frame));
        if (!available.contains(outer)) {
            const int lastLeft = std::max(available.left(), available.right() - outer.width() + 1);
            const int lastTop = std::max(available.top(), available.bottom() - outer.height() + 1);
            designedPlace_ = QPoint(std::clamp(outer.left(), available.left(), lastLeft),
                                    std::clamp(outer.top(), available.top(), lastTop));
            placeAttempts_ = 0;
        }
    }
    placeOnce(frame);
}

// The designed place is the frame's, so it can be taken only once the frame
// is known; the window manager may still move the window while framing it,
// so the place is checked again on the next events until it holds with the
// window active, then left to the user.
void OuterSize::placeOnce(QMargins frame) {
    if (!designedPlace_) {
        if (window_->isActiveWindow()) settled_ = true;
        return;
    }
    if (!window_->windowHandle()) return;
    const QPoint client = *designedPlace_ + QPoint(frame.left(), frame.top());
    if (window_->geometry().topLeft() == client) {
        // Once active, the window is the user's to move.
        if (window_->isActiveWindow()) {
            designedPlace_.reset();
            settled_ = true;
        }
        return;
    }
    if (placeAttempts_ >= kPlaceAttempts) {
        designedPlace_.reset();
        settled_ = true;
        return;
    }
    ++placeAttempts_;
    // With the size just asked for: the widget's may still be the one before,
    // and a place given alone would ask for that again.
    window_->windowHandle()->setGeometry(QRect(client, placedClient_.isValid() ? placedClient_ : window_->size()));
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

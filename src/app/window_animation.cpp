/*
 * Plays the caption animation on Windows when a window opens or closes, and draws nothing
 * elsewhere. Both entry points get the window's frame and its centre point from one helper and
 * pass them on, in opposite order for opening and closing.
 */
#include "window_animation.h"

#include <QRect>
#include <QWidget>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

struct AnimationRects {
    QRect centre;
    QRect bounds;
};

AnimationRects rectsOf(const QWidget* window) {
    const QRect frame = window->frameGeometry();
    const int cx = frame.left() + frame.width() / 2;
    const int cy = frame.top() + frame.height() / 2;
    return {QRect(cx, cy, 0, 0), frame};
}

void animate([[maybe_unused]] QWidget* window, [[maybe_unused]] const QRect& from,
             [[maybe_unused]] const QRect& to) {
#ifdef _WIN32
    // A RECT's right edge is exclusive while QRect::right() is left + width - 1, so left 10 and
    // width 100 must give 110.
    const RECT a{from.left(), from.top(), from.left() + from.width(), from.top() + from.height()};
    const RECT b{to.left(), to.top(), to.left() + to.width(), to.top() + to.height()};
    DrawAnimatedRects(reinterpret_cast<HWND>(window->winId()), IDANI_CAPTION, &a, &b);
#endif
    // Other desktops draw their own open and close effects; adding one here
    // would only double them.
}

}  // namespace

void animateWindowOpening(QWidget* window) {
    const auto rects = rectsOf(window);
    animate(window, rects.centre, rects.bounds);
}

void animateWindowClosing(QWidget* window) {
    const auto rects = rectsOf(window);
    animate(window, rects.bounds, rects.centre);
}

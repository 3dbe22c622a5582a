/*
 * Plays the Windows caption animation between a window's centre and its frame; one helper builds
 * both rectangles, and its flag picks which is the start.
 */
#include "window_animation.h"

#include <QRect>
#include <QWidget>

#include <windows.h>

namespace {

// The caption animation runs between the window's centre point and its frame.
void animate(QWidget* window, bool opening) {
    const QRect frame = window->frameGeometry();
    const int cx = frame.left() + frame.width() / 2;
    const int cy = frame.top() + frame.height() / 2;
    // Left plus width, since QRect::right() is one less than the exclusive edge a RECT holds.
    const RECT bounds{frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
    const RECT point{cx, cy, cx, cy};
    DrawAnimatedRects(reinterpret_cast<HWND>(window->winId()), IDANI_CAPTION, opening ? &point : &bounds,
                      opening ? &bounds : &point);
}

}  // namespace

void animateWindowOpening(QWidget* window) { animate(window, true); }
void animateWindowClosing(QWidget* window) { animate(window, false); }

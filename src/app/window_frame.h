#pragma once

#include <QEvent>
#include <QMargins>

class QWidget;

// The frame a window manager puts around a top-level window, asked of the
// window manager itself. Qt learns the frame only when the window is next
// configured, so a frame that arrives later, or a guess made from a window
// not yet framed, can stay in Qt's figures; a window sized from them opens
// at the wrong outer size.
namespace WindowFrame {

enum class Answer {
    Unknown,  // the platform cannot say: Qt's own frame is the best there is
    Pending,  // the window manager will announce the frame once it has framed the window
    Known,
};

struct Frame {
    Answer answer = Answer::Unknown;
    QMargins margins;
};

Frame of(QWidget* window);

// Posted to a top-level window whenever its window manager announces its
// frame anew. Watching starts with the first call to of().
QEvent::Type changedEvent();

}  // namespace WindowFrame

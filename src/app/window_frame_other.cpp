#include "window_frame.h"

// Where the window system frames a window as it is created (Windows), Qt's
// frame is exact from the start.
namespace WindowFrame {

Frame of(QWidget*) { return {}; }

QEvent::Type changedEvent() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

}  // namespace WindowFrame

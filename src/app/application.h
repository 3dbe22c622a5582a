#pragma once

#include <QApplication>

#include <utility>

// The event loop's last resort: an error that escapes an event handler is
// shown in the general error report. Handlers of signals do not get this
// far: an exception must not unwind through the toolkit's own code, so each
// runs inside guarded() below.
class KlevoraApplication : public QApplication {
public:
    KlevoraApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // Every text a user sees is Russian, the toolkit's own buttons too.
    static void installRussianTranslations();
};

// Shows the message of the exception in flight as the general error report.
void reportCurrentException();

// The one error boundary of every window's handlers: an error that handler
// throws ends just that handler and is shown as the general error report;
// the window and the program go on.
template <typename Handler>
void guarded(Handler&& handler) {
    try {
        std::forward<Handler>(handler)();
    } catch (...) {
        reportCurrentException();
    }
}

// A slot that runs window's handler through guarded(), for connecting a
// signal to a member handler that takes no arguments.
template <typename Window>
auto guardedSlot(Window* window, void (Window::*handler)()) {
    return [window, handler] { guarded([window, handler] { (window->*handler)(); }); };
}

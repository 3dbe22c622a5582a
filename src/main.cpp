// The composition root: the one place that knows every layer. It sits above
// the windows (src/ui), which sit above start-up and the dialog layer
// (src/app), which sit above the core; nothing below includes what is above.

#include "Fish10.h"
#include "app_state.h"
#include "application.h"
#include "command_line_open.h"
#include "start_report.h"

#include <memory>

int main(int argc, char** argv) {
    KlevoraApplication app(argc, argv);
    appState();
    // Without its main window the program has nothing to offer: an error
    // while building it is reported and ends the run.
    std::unique_ptr<TForm1> window;
    try {
        window = std::make_unique<TForm1>();
    } catch (...) {
        reportCurrentException();
        return 1;
    }
    window->show();
    openLogAtStart(*window, QCoreApplication::arguments());
    reportStartWhenAsked(*window, [shown = window.get()] { return shown->isLoading(); });
    return app.exec();
}

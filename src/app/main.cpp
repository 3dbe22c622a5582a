/*
 * Builds application, shared state and window in order, then runs events.
 */
#include "Fish10.h"
#include "app_state.h"
#include "application.h"
#include "dialogs.h"

int main(int argc, char** argv) {
    KlevoraApplication app(argc, argv);
    appState();
    TForm1 window;
    window.show();
    return app.exec();
}

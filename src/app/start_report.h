#pragma once

#include <functional>

class QWidget;

// For the smoke run of a finished build, where no test can reach into the
// process (the Windows program under Wine): when the environment names a
// file in KLEVORA_START_REPORT, the program, once its window is on the
// screen and what it was asked to open at start is open, writes there what
// assistive technology sees of the window, a screenshot beside it (the same
// name with ".png" added), and closes the window. Without the variable it
// does nothing. busy tells whether the window is still opening something:
// a load lets timers run while it paints its progress, and the report must
// wait for its end.
void reportStartWhenAsked(QWidget& window, std::function<bool()> busy);

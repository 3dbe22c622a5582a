#include "window_animation.h"

// Other desktops draw their own open and close effects; adding one here
// would only double them.
void animateWindowOpening(QWidget*) {}
void animateWindowClosing(QWidget*) {}

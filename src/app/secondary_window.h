#pragma once

#include "remembered.h"
#include "window_size.h"

#include <QDialog>
#include <QWidget>

#include <utility>

// Opens a secondary window: a new instance owned by the main window, shown
// modally, destroyed when it closes. Nothing of it survives but what it
// wrote itself, and where it stood: it opens there the next time.
template <typename Window, typename... Args>
int openSecondaryWindow(QWidget* owner, Args&&... args) {
    Window window(owner, std::forward<Args>(args)...);
    // Before the outer size is kept, which takes a place given as the frame's.
    remembered::restoreWindowPlace(window);
    // Designed sizes are outer sizes, frame included.
    OuterSize::keep(&window, window.size());
    const int result = window.exec();
    remembered::saveWindowPlace(window);
    return result;
}

#pragma once

#include "window_size.h"

#include <QDialog>
#include <QWidget>

#include <utility>

// Opens a secondary window: a new instance owned by the main window, shown
// modally, destroyed when it closes. Nothing of it survives but what it
// wrote itself.
template <typename Window, typename... Args>
int openSecondaryWindow(QWidget* owner, Args&&... args) {
    Window window(owner, std::forward<Args>(args)...);
    // Designed sizes are outer sizes, frame included.
    OuterSize::keep(&window, window.size());
    return window.exec();
}

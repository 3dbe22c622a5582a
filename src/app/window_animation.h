#pragma once

class QWidget;

// The caption-style rectangle animation between the window's centre point
// and its bounds, where the platform has one; elsewhere nothing happens.
void animateWindowOpening(QWidget* window);
void animateWindowClosing(QWidget* window);

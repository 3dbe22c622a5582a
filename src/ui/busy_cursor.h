#pragma once

#include <QApplication>
#include <QCursor>

// The busy cursor for as long as the object lives, so a load that ends in an
// error or a notice never leaves it behind. A window that still takes clicks
// while it works (a search that can be stopped) shows the arrow beside it.
class BusyCursor {
public:
    explicit BusyCursor(Qt::CursorShape shape = Qt::WaitCursor) { QApplication::setOverrideCursor(QCursor(shape)); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

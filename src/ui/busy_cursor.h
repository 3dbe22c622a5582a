#pragma once

#include <QApplication>
#include <QCursor>

// The busy cursor for as long as the object lives, so a load that ends in an
// error or a notice never leaves it behind.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(QCursor(Qt::WaitCursor)); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

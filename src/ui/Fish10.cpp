#include "Fish10.h"

TForm1::TForm1(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Klevora Statistics 3.0"));
    resize(1033, 730);
}

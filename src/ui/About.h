#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// The program's title, version, makers and licence terms.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* owner);

    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label5;
    QPushButton* Button1;
};

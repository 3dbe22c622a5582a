#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QPushButton;

// A short description of the program, shown from the menu "Помощь".
class THelp : public QDialog {
    Q_OBJECT
public:
    explicit THelp(QWidget* owner);

    QLabel* Label1;
    QPlainTextEdit* Memo1;
    QPushButton* Button1;

    // The description shown in the window, lines separated by LF.
    static QString helpText();
};

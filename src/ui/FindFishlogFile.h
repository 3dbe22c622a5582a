#pragma once

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// "Поиск файла": finds files of one name in a folder and all its subfolders,
// so the user can locate the catch log when the open dialog does not.
class TFindFishlog : public QDialog {
    Q_OBJECT
public:
    // A found log double-clicked, or taken with Enter, closes the window
    // and is put in *chosenLog for the owner to open.
    explicit TFindFishlog(QWidget* owner, QString* chosenLog = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;  // status line
    QLabel* Label4 = nullptr;
    QLineEdit* Edit1 = nullptr;  // folder
    QLineEdit* Edit2 = nullptr;  // file name
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

    bool searching() const { return searching_; }

    // The status line's texts.
    static const QString kPromptText;
    static const QString kSearchingText;
    static const QString kFinishedText;
    // The hint under the folder text, with an example in this platform's form.
    static QString hintText();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    // A close asked for while a search runs waits for the search's end.
    void done(int result) override;

private:
    void Button1Click();
    void Button2Click();
    void takeFoundLog(const QString& line);
    void setStatus(const QString& text, const QColor& background);

    QString WantedName;
    QString* chosenLog_ = nullptr;
    bool searching_ = false;
    bool closeRequested_ = false;
    int closeResult_ = Rejected;
};

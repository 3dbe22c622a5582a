#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QEventLoop;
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
    ~TFindFishlog() override;

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;  // status line
    QLabel* Label4 = nullptr;
    QLineEdit* Edit1 = nullptr;  // folder
    QLineEdit* Edit2 = nullptr;  // file name
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;  // stops a running search
    QPushButton* Button4 = nullptr;  // picks the folder with the system's folder dialog

    bool searching() const { return search_ != nullptr; }

    // The status line's texts.
    static const QString kPromptText;
    static const QString kSearchingText;
    static const QString kFinishedText;
    static const QString kFolderMissingText;
    static const QString kNothingFoundText;
    static const QString kStoppedText;
    // The hint under the folder text, with an example in this platform's form.
    static QString hintText();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    // A close asked for while a search runs stops the search, and the window
    // closes as soon as the search's thread has ended.
    void done(int result) override;

private:
    struct Search;

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void showFound();
    void takeFoundLog(const QString& line);
    void setStatus(const QString& text, const QColor& background);

    QString WantedName;
    QString* chosenLog_ = nullptr;
    // Exists while a search runs.
    std::unique_ptr<Search> search_;
    QEventLoop* searchLoop_ = nullptr;
    int foundCount_ = 0;   // paths the list shows
    bool cutShort_ = false;  // found paths left unshown by a stop
    bool showingFound_ = false;
    bool closeRequested_ = false;
    int closeResult_ = Rejected;
};

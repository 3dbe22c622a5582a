#pragma once

#include <QDialog>

#include <filesystem>

class QEvent;
class QKeyEvent;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

// Free-text notes per species, one file each in the notes folder under the
// folder the program was started in.
class TFishNote : public QDialog {
    Q_OBJECT
public:
    TFishNote(QWidget* owner, const std::filesystem::path& startFolder);

    QLabel* Label1;
    QLabel* Label2;
    QListWidget* ListBox1;
    QPlainTextEdit* Memo1;
    QPushButton* SaveNote;
    QPushButton* FishNoteClose;

    // The note file of the species chosen last; empty until one is chosen.
    const std::filesystem::path& notePath() const { return NotePath; }

    void ListBox1Click();
    void SaveNoteClick();
    void FishNoteCloseClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int chosenRow() const;

    std::filesystem::path startFolder_;
    std::filesystem::path NotePath;
    int chosenAtPress_ = -1;
};

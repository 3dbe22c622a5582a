#pragma once

#include "note_editor.h"

#include <QDialog>

#include <filesystem>

class QCloseEvent;
class QEvent;
class QKeyEvent;
class QLabel;
class QListWidget;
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
    NoteEditor* Memo1;
    QPushButton* SaveNote;
    QPushButton* FishNoteClose;

    // The note file of the species chosen last; empty until one is chosen.
    const std::filesystem::path& notePath() const { return NotePath; }

    void ListBox1Click();
    void SaveNoteClick();
    void FishNoteCloseClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int chosenRow() const;
    void showChosenRow(int row);
    // Saves the editor's text as the shown species' note, asking first when
    // some characters cannot be stored; true when the note was written.
    bool saveShownNote();
    // Before the editor's note is left (another species, closing): asks
    // whether to save unsaved changes; false when the user stays.
    bool mayLeaveNote();

    std::filesystem::path startFolder_;
    std::filesystem::path NotePath;
    int shownRow_ = -1;   // the species whose note the editor holds
    QString savedText_;   // the editor's text as last loaded or saved
    int chosenAtPress_ = -1;
};

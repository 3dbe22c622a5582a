#pragma once

#include <QString>

#include <filesystem>

class QWidget;

// What a window's «… в CSV…» asks of the save dialog.
struct CsvSaveChoice {
    QString suggestedName;  // offered in the working folder until a file was chosen
    QString lastSaved;      // the file this window saved last, offered again; may be empty
    std::filesystem::path openLog;  // the log shown, never a target; empty when none
    QString notSaved;       // the refusal's first line, naming what was not saved
    QString notSavedWhy;    // what replacing the log would cost
};

// The save dialog for a table as CSV, asking before it replaces a file. The
// open log is refused by the file, not its name (a link to the log is the
// log), with a notice. Returns the file chosen, the working folder moved to
// its folder, or an empty text when the player cancelled or was refused.
QString chooseCsvTarget(QWidget* parent, const CsvSaveChoice& choice);

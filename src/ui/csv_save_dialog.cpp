/*
 * Sets up the save dialog for a CSV file, checks the answer against the open log and moves the
 * shared working folder only once a file is accepted.
 */
#include "csv_save_dialog.h"

#include "app_state.h"
#include "dialogs.h"
#include "file_io.h"
#include "text.h"

#include <QDir>
#include <QFileInfo>

QString chooseCsvTarget(QWidget* parent, const CsvSaveChoice& choice) {
    Dialogs::FileRequest request;
    request.filter = QStringLiteral("CSV (*.csv);;All files (*)");
    request.directory = choice.lastSaved.isEmpty() ? appState().workingFolder : QFileInfo(choice.lastSaved).path();
    // A last file /logs/may.csv gives folder /logs and is offered itself; with none, the suggested
    // name is joined to the working folder.
    request.selectedFile =
        choice.lastSaved.isEmpty() ? QDir(request.directory).filePath(choice.suggestedName) : choice.lastSaved;
    request.defaultSuffix = QStringLiteral("csv");
    request.confirmOverwrite = true;
    const QString chosen = Dialogs::getSaveFileName(parent, request);
    if (chosen.isEmpty()) return {};
    if (!choice.openLog.empty() && kl::sameFile(kl::qt::toPath(chosen), choice.openLog)) {
        Dialogs::notice(parent, choice.notSaved + u'\n' + QDir::toNativeSeparators(chosen) + u'\n' + choice.notSavedWhy);
        return {};
    }
    appState().workingFolder = folderText(QFileInfo(chosen).absolutePath());
    return chosen;
}

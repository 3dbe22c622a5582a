// The main window's «Сохранить выборку в CSV…»: the rows of the last query
// as a table a spreadsheet opens, saved the way «Сохранить как» saves them
// as a log.

#include "Fish10.h"

#include "app_state.h"
#include "catch_csv.h"
#include "dialogs.h"
#include "file_io.h"
#include "text.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kCsvFilter = QStringLiteral("CSV (*.csv);;All files (*)");
const QString kSuggestedName = QStringLiteral("Выборка.csv");
// As «Сохранить как» refuses it: the same file, the same words.
const QString kOpenLogNotSaved = QStringLiteral("Выборка не сохранена: это открытый журнал.");
const QString kOpenLogNotSavedWhy =
    QStringLiteral("Журнал заменился бы выборкой, и всё, что игра запишет в него потом, пропало бы. "
                   "Выберите другой файл.");

}  // namespace

void TForm1::SaveCsvClick() {
    Dialogs::FileRequest request;
    request.filter = kCsvFilter;
    request.directory = lastSavedCsv_.isEmpty() ? appState().workingFolder : QFileInfo(lastSavedCsv_).path();
    request.selectedFile = lastSavedCsv_.isEmpty() ? QDir(request.directory).filePath(kSuggestedName) : lastSavedCsv_;
    request.defaultSuffix = QStringLiteral("csv");
    request.confirmOverwrite = true;
    const QString chosen = Dialogs::getSaveFileName(this, request);
    if (chosen.isEmpty()) return;
    // Told by the file, not its name, as «Сохранить как» tells it: a link to
    // the log is the log.
    if (!shownLog_.isEmpty() && kl::sameFile(kl::qt::toPath(chosen), kl::qt::toPath(shownLog_))) {
        fileNotice(kOpenLogNotSaved, chosen, kOpenLogNotSavedWhy);
        return;
    }
    lastSavedCsv_ = chosen;
    appState().workingFolder = folderText(QFileInfo(chosen).absolutePath());
    // An empty selection is still a table: its header tells what it is.
    kl::saveSelectionCsv(kl::qt::toPath(chosen), document_.log().catches(), document_.log().selection());
}

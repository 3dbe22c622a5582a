// The main window's «Сохранить выборку в CSV…»: the rows of the last query
// as a table a spreadsheet opens, saved the way «Сохранить как» saves them
// as a log.

#include "Fish10.h"

#include "catch_csv.h"
#include "csv_save_dialog.h"
#include "text.h"

namespace {

// As «Сохранить как» refuses it: the same file, the same words.
const QString kOpenLogNotSaved = QStringLiteral("Выборка не сохранена: это открытый журнал.");
const QString kOpenLogNotSavedWhy =
    QStringLiteral("Журнал заменился бы выборкой, и всё, что игра запишет в него потом, пропало бы. "
                   "Выберите другой файл.");

}  // namespace

void TForm1::SaveCsvClick() {
    const QString chosen =
        chooseCsvTarget(this, {QStringLiteral("Выборка.csv"), lastSavedCsv_,
                               shownLog_.isEmpty() ? std::filesystem::path() : kl::qt::toPath(shownLog_),
                               kOpenLogNotSaved, kOpenLogNotSavedWhy});
    if (chosen.isEmpty()) return;
    lastSavedCsv_ = chosen;
    // An empty selection is still a table: its header tells what it is.
    kl::saveSelectionCsv(kl::qt::toPath(chosen), document_.log().catches(), document_.log().selection());
}

/*
 * Drives the main window's SaveCsv action and checks the bytes it writes, then writes a plain item
 * model as CSV without any window. The window tests mostly load kLog and narrow it to one base
 * with openAndSelect, then let saveCsv queue the file dialog's answer and trigger the action. The
 * result is compared with kTable, with the output of the fishlog command, or with the file's
 * earlier content where nothing may be written.
 */
#include "../as_nobody.h"
#include "../cli/cli_runner.h"

#include "main_window_fixture.h"
#include "model_csv.h"

#include "errors.h"

#include <QMenu>
#include <QMenuBar>
#include <QStandardItemModel>

#include <string>

namespace {

const std::string kBom = "\xEF\xBB\xBF";
// The comma in "Вес, гр" needs no quotes, because the separator is a semicolon.
const std::string kHeader = "Вид;Вес, гр;Наживка;База;Локация;Дата;Время;Глубина\r\n";

// Each catch on «Волга» carries something the table must handle: leading zeros, a semicolon,
// quotes, a lone carriage return inside a location, a name ending in a blank. The catch on «Озеро»
// must be left out.
const char* const kLog =
    "Щука:0042:Жив;ец:Волга:Островки:03.05.2024:22-05:7\r\n"
    "Лещ:900:Червь:Озеро:Берег:04.05.2024:23-40:4\r\n"
    "Атлантический Осетр :2500:\"Блесна\" №3:Волга:Остр\rовки:05.05.2024:05-10:012\r\n";

// The weight 0042 comes out as the number 42, while the depth 012 stays as typed. A field is
// quoted when it holds a semicolon, a quote or a carriage return, and inner quotes are doubled.
// Must stay below kBom and kHeader, since these objects are initialized in the order they are
// written.
const std::string kTable = kBom + kHeader + "Щука;42;\"Жив;ец\";Волга;Островки;03.05.2024;22-05;7\r\n" +
                           "Атлантический Осетр ;2500;\"\"\"Блесна\"\" №3\";Волга;\"Остр\rовки\";05.05.2024;05-10;012\r\n";

class SelectionCsvWindowTest : public MainWindowTest {
protected:
    // Opens the log and selects its catches on the base «Волга».
    QString openAndSelect() {
        const QString log = write("Игрок/Fishlog.txt", kLog);
        open(log);
        combo("ComboBox4")->setCurrentIndex(combo("ComboBox4")->findText(QStringLiteral("Волга")));
        button("Button3")->click();
        // Confirms the selection before a save, so that a wrong table later points to the writing
        // and not to the filter.
        EXPECT_EQ(window_->selectColumn(kl::Field::FishName)->count(), 2);
        return log;
    }
    // The answer has to be queued before the action asks for it. An empty name stands for a
    // cancelled dialog.
    void saveCsv(const QString& file) {
        Dialogs::queueFile(file);
        trigger("SaveCsv");
    }
};

}  // namespace

TEST_F(SelectionCsvWindowTest, AnItemOfTheFileMenuAfterSaveAs) {
    QMenu* file = child<QMenu>("N1");
    ASSERT_NE(file, nullptr);
    QStringList items;
    for (QAction* action : file->actions()) items << action->objectName();
    const qsizetype save = items.indexOf(QStringLiteral("Save"));
    // A missing Save gives -1, and the check below would then look at the first item of the menu.
    ASSERT_GE(save, 0);
    EXPECT_EQ(items.value(save + 1), QStringLiteral("SaveCsv"));
    EXPECT_EQ(child<QAction>("SaveCsv")->text(), QStringLiteral("Сохранить вы&борку в CSV…"));
    EXPECT_TRUE(child<QAction>("SaveCsv")->isEnabled());
}

// The window's table and fishlog's are one table, byte for byte.
TEST_F(SelectionCsvWindowTest, SavesWhatFishlogPrintsForTheSameSelection) {
    const QString log = openAndSelect();
    const auto saved = path("Таблицы/Выборка.csv");
    std::filesystem::create_directories(saved.parent_path());
    saveCsv(kl::qt::fromPath(saved));

    const auto* dialog = lastShown(Dialogs::Kind::SaveFile);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->request.filter, QStringLiteral("CSV (*.csv);;All files (*)"));
    EXPECT_EQ(dialog->request.defaultSuffix, QStringLiteral("csv"));
    EXPECT_TRUE(dialog->request.selectedFile.endsWith(QStringLiteral(".csv"))) << dialog->request.selectedFile.toStdString();
    EXPECT_EQ(lastShown(Dialogs::Kind::ErrorReport), nullptr);
    EXPECT_EQ(read(saved), kTable);
    // Saving moves the working folder to the folder of the file written.
    EXPECT_EQ(appState().workingFolder, kl::qt::fromPath(saved.parent_path()));

    const CliResult printed = runFishlog({"select", kl::qt::toUtf8(log), "--base", "Волга", "--csv"});
    EXPECT_EQ(printed.exitCode, 0) << printed.err;
    EXPECT_EQ(printed.out, read(saved));

    // The next save offers the file chosen last.
    saveCsv({});
    EXPECT_EQ(lastShown(Dialogs::Kind::SaveFile)->request.selectedFile, kl::qt::fromPath(saved));
}

// No log is opened here, and the save still succeeds without an error report.
TEST_F(SelectionCsvWindowTest, AnEmptySelectionSavesTheHeaderAlone) {
    const QString file = kl::qt::fromPath(path("empty.csv"));
    saveCsv(file);
    EXPECT_EQ(read(kl::qt::toPath(file)), kBom + kHeader);
    EXPECT_EQ(lastShown(Dialogs::Kind::ErrorReport), nullptr);
}

// The dialog asks before it replaces a file; once the player agrees the
// file is replaced whole. A cancelled dialog touches nothing.
TEST_F(SelectionCsvWindowTest, ReplacingAFileIsAskedAndCancellingKeepsIt) {
    openAndSelect();
    const QString earlier = write("earlier.csv", "earlier\r\n");
    saveCsv({});
    EXPECT_EQ(read(kl::qt::toPath(earlier)), "earlier\r\n");
    saveCsv(earlier);
    const auto* dialog = lastShown(Dialogs::Kind::SaveFile);
    ASSERT_NE(dialog, nullptr);
    // The test dialog doesn't ask by itself, so the flag in the request is what shows that the
    // player would be asked.
    EXPECT_TRUE(dialog->request.confirmOverwrite);
    EXPECT_EQ(read(kl::qt::toPath(earlier)), kTable);
}

TEST_F(SelectionCsvWindowTest, TheOpenLogIsNoTarget) {
    const QString log = openAndSelect();
    Dialogs::clearShown();
    // The detour through ".." spells the log's path differently, so comparing the names as text
    // would not recognize the open log.
    saveCsv(kl::qt::fromPath(path("Игрок/../Игрок/Fishlog.txt")));
    const auto* shown = lastShown(Dialogs::Kind::Notice);
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(shown->text.startsWith(QStringLiteral("Выборка не сохранена: это открытый журнал.\n"))) << shown->text.toStdString();
    EXPECT_EQ(read(kl::qt::toPath(log)), kLog);
}

#ifndef _WIN32
// A file its owner made read-only is refused through the general error
// report and stays as it was. Run as a user who can be refused: the window
// does it in a child process that dropped root's rights.
TEST_F(SelectionCsvWindowTest, AReadOnlyTargetIsRefusedAsNobody) {
    openAndSelect();
    const auto folder = path("nobody");
    std::filesystem::create_directory(folder);
    const auto target = folder / "Выборка.csv";
    // The stream is a temporary that closes at the end of this statement, so the content is
    // written before the permissions change.
    std::ofstream(target) << "earlier";
    std::filesystem::permissions(target, std::filesystem::perms::owner_read);
    giveToNobody(folder);
    giveToNobody(target);
    const QString chosen = kl::qt::fromPath(target);
    // The save runs in a child process, whose record of shown dialogs doesn't reach this one. The
    // report therefore comes back as a string and is checked here.
    const std::string report = asUnprivileged([&]() -> std::string {
        Dialogs::clearShown();
        saveCsv(chosen);
        const auto* shown = lastShown(Dialogs::Kind::ErrorReport);
        return shown ? kl::qt::toUtf8(shown->text) : "no report";
    });
    // Only the start is compared; the reason after the colon is left open.
    EXPECT_EQ(report.rfind("Не удается записать файл " + target.string() + ": ", 0), 0u) << report;
    EXPECT_EQ(read(target), "earlier");
}
#endif

// Any table a window shows: its header, then its rows, quoted where needed.
TEST(ModelCsv, WritesTheHeaderAndEveryRowOfAModel) {
    QStandardItemModel model(2, 3);
    model.setHorizontalHeaderLabels({QStringLiteral("Дата"), QStringLiteral("Уловов"), QStringLiteral("Самая; тяжёлая")});
    const QStringList cells = {QStringLiteral("03.05.2024"), QStringLiteral("12"), QStringLiteral("Щука \"большая\""),
                               QStringLiteral("без даты"), QStringLiteral("0"), QStringLiteral("две\nстроки")};
    // Fills row by row: cell 4 goes to row 1, column 1. The model takes ownership of the items.
    for (int i = 0; i < cells.size(); ++i) model.setItem(i / 3, i % 3, new QStandardItem(cells[i]));
    // A cell's other role holds what the screen does not show.
    model.item(1, 0)->setData(QStringLiteral("весь текст"), Qt::UserRole);

    std::string text;
    // The bytes are appended, so the table may arrive in several pieces.
    writeModelCsv(model, [&text](std::string_view bytes) { text += bytes; });
    EXPECT_EQ(text, kBom + "Дата;Уловов;\"Самая; тяжёлая\"\r\n03.05.2024;12;\"Щука \"\"большая\"\"\"\r\n"
                           "без даты;0;\"две\nстроки\"\r\n");

    const TempFolder folder;
    const auto file = folder / "Итоги.csv";
    saveModelCsv(model, file, Qt::UserRole);
    // With Qt::UserRole only the cell at row 1, column 0 has data. The others come out empty,
    // leaving ";;" for the first row, while the header keeps its visible texts.
    EXPECT_EQ(readBytes(file), kBom + "Дата;Уловов;\"Самая; тяжёлая\"\r\n;;\r\nвесь текст;;\r\n");
    // A missing folder is not created; the save throws.
    EXPECT_THROW(saveModelCsv(model, folder / "нет папки/Итоги.csv"), kl::FileError);
}

// The finder takes a relative folder under the program's working folder,
// which the open dialog moves, never under the process's own folder.

#include "main_window_fixture.h"

#include "FindFishlogFile.h"

#include <QDir>
#include <QPlainTextEdit>

TEST_F(MainWindowTest, FinderResolvesARelativeFolderInTheWorkingFolder) {
    const std::string log = "Щука:700:Мотыль:Озеро:Берег:01.01.2024:05-10:3\r\n";
    // Opening this log makes its folder the working folder. "Другой" lies beside it, so it can be
    // reached from there only through "..".
    open(write("Игрок/Fishlog.txt", log));
    write("Игрок/Старые/Fishlog.txt", log);
    write("Другой/Fishlog.txt", log);
    const QString player = kl::qt::fromPath(path("Игрок"));
    ASSERT_EQ(appState().workingFolder, player);
    // If the two folders were the same, the cases below would pass even when the finder used the
    // process's own one.
    ASSERT_NE(QDir::currentPath(), player);

    // Results are expected as full paths with the "." and ".." steps resolved: "./" must list this
    // path with no "./" left inside it.
    const QString inPlayer = QDir::toNativeSeparators(player + "/Fishlog.txt");
    const QString inOld = QDir::toNativeSeparators(player + "/Старые/Fishlog.txt");
    struct Case {
        QString folder;
        QStringList found;
    };
    const Case cases[] = {
        {QStringLiteral("./"), {inOld, inPlayer}},
        {QStringLiteral("."), {inOld, inPlayer}},
        {QStringLiteral("Старые"), {inOld}},
        {QStringLiteral("Старые/"), {inOld}},
        {QStringLiteral("../Другой"), {QDir::toNativeSeparators(kl::qt::fromPath(path("Другой/Fishlog.txt")))}},
        // An absolute folder stays as typed.
        {kl::qt::fromPath(path("Игрок/Старые")), {inOld}},
    };
    for (const Case& c : cases) {
        QStringList found;
        whenModalShown([&](QWidget* window) {
            auto* finder = qobject_cast<TFindFishlog*>(window);
            ASSERT_NE(finder, nullptr);
            finder->Edit1->setText(c.folder);
            QTest::mouseClick(finder->Button1, Qt::LeftButton);
            const QString text = finder->Memo1->toPlainText();
            // Splitting an empty text would give one empty string, not an empty list.
            found = text.isEmpty() ? QStringList{} : text.split(u'\n');
        });
        trigger("FindFishlogFile");
        // Both sides are sorted, because the order in which the search meets the files is not part
        // of the check.
        found.sort();
        QStringList expected = c.found;
        expected.sort();
        EXPECT_EQ(found, expected) << c.folder.toStdString();
    }
}

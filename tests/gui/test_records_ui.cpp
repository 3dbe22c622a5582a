#include "main_window_fixture.h"

#include "Fish10_MaxFish.h"

#include <QMessageBox>
#include <QTimer>

#include <utility>

namespace {

// The first species occurs twice, 1250 before 700, so a record that simply took the last catch
// would be caught out. The second species has a name ending in a blank.
const std::string kLog =
    "Щука:1250:Живец:Озеро:Северный берег:01.05.2024:05-10:3\r\n"
    "Атлантический Осетр :9000:Червь:Волга:Островки:02.05.2024:06-20:12\r\n"
    "Щука:700:Муха:Озеро:Яма:03.05.2024:07-00:1\r\n";

// The value texts of the record window's seven lines, as shown.
QStringList recordLines(QWidget* window) {
    QStringList lines;
    // Label1 is left out: it is the heading and carries no value.
    for (const char* name : {"Label2", "Label3", "Label4", "Label5", "Label6", "Label7", "Label8"}) {
        auto* label = window->findChild<QLabel*>(QString::fromLatin1(name));
        lines << (label ? label->text() : QStringLiteral("<missing>"));
    }
    return lines;
}

}  // namespace

class RecordsUiTest : public MainWindowTest {
protected:
    // Chooses a row of the heaviest-catch list with the mouse and returns the
    // lines of the record window that opens.
    QStringList chooseRecord(int row) {
        QStringList lines;
        bool opened = false;
        whenModalShown([&](QWidget* w) {
            opened = dynamic_cast<TForm2*>(w) && w->parentWidget() == window_.get();
            lines = recordLines(w);
        });
        QListWidget* records = list("ListBox12");
        // visualItemRect gives the row's place in the viewport as it is scrolled now, so a row out
        // of view must be brought in first or the click would miss it.
        records->scrollToItem(records->item(row));
        QTest::mouseClick(records->viewport(), Qt::LeftButton, {}, records->visualItemRect(records->item(row)).center());
        EXPECT_TRUE(opened) << "row " << row;
        return lines;
    }
    // The species combo and the record list are in the same order, so an index found in one is
    // used as a row of the other. A name that is not found gives -1.
    int speciesRow(const char* name) const { return combo("ComboBox1")->findText(QString::fromUtf8(name)); }
};

TEST_F(RecordsUiTest, ChoosingARecordShowsItsCatch) {
    open(write("Fishlog.txt", kLog));
    EXPECT_EQ(chooseRecord(speciesRow("Щука")),
              (QStringList{"Вы поймали рыбу  --  Щука", "Вес рыбы  --  1250 гр", "Наживка  --  Живец",
                           "База  --  Озеро", "Локация  --  Северный берег", "Время вылова  --  05-10",
                           "Глубина  --  3"}));

    // A second choice shows only its own values, each once.
    const QStringList sturgeon = chooseRecord(1);
    EXPECT_EQ(sturgeon.at(0), QStringLiteral("Вы поймали рыбу  --  Атлантический Осетр "));
    EXPECT_EQ(sturgeon.at(1), QStringLiteral("Вес рыбы  --  9000 гр"));
    EXPECT_EQ(sturgeon.join('|').count(QStringLiteral("02.05.2024")), 0) << "the date is shown nowhere";

    // Never caught: the weight 0 and bare captions.
    EXPECT_EQ(chooseRecord(speciesRow("Лещ")),
              (QStringList{"Вы поймали рыбу  --  Лещ", "Вес рыбы  --  0 гр", "Наживка  --  ", "База  --  ",
                           "Локация  --  ", "Время вылова  --  ", "Глубина  --  "}));
}

// The arrow keys only move through the records; Enter opens the record
// the keys came to.
TEST_F(RecordsUiTest, ArrowKeysMoveAndEnterOpensTheRecordWindow) {
    open(write("Fishlog.txt", kLog));
    QListWidget* records = list("ListBox12");
    records->setCurrentRow(0);
    records->setFocus();
    int opened = 0;
    for (int step = 0; step < 2; ++step) {
        // A window opened by the key is closed by this, from within its own loop.
        QTimer::singleShot(0, [&opened] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                ++opened;
                modal->close();
            }
        });
        QTest::keyClick(records, Qt::Key_Down);
        QApplication::processEvents();
    }
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(records->currentRow(), 2);

    QStringList names;
    const std::pair<Qt::Key, Qt::KeyboardModifiers> enters[] = {{Qt::Key_Return, Qt::NoModifier},
                                                                 {Qt::Key_Enter, Qt::KeypadModifier}};
    for (const auto& [key, modifiers] : enters) {
        whenModalShown([&](QWidget* w) { names << recordLines(w).at(0); });
        QTest::keyClick(records, key, modifiers);
    }
    EXPECT_EQ(names, (QStringList{"Вы поймали рыбу  --  Белоглазка", "Вы поймали рыбу  --  Белоглазка"}));
}

TEST_F(RecordsUiTest, RecordsWorkbookIsNamedAfterThePlayer) {
    open(write("Player1/Fishlog.txt", kLog));
    button("But_SaveMaxWeight")->click();
    const auto workbook = path("Player1.xls");
    ASSERT_TRUE(std::filesystem::exists(workbook));
    // An OLE2 compound file, as Excel 97-2003 writes it.
    EXPECT_EQ(read(workbook).substr(0, 8), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
    EXPECT_EQ(appState().playerName, QStringLiteral("Player1"));
    // The open dialog, then the notice that names the workbook written.
    ASSERT_EQ(Dialogs::shown().size(), 2u);
    EXPECT_EQ(Dialogs::shown().back().kind, Dialogs::Kind::Notice);
    EXPECT_EQ(Dialogs::shown().back().text,
              QStringLiteral("Рекорды сохранены в файл:\n") + kl::qt::fromPath(std::filesystem::path(workbook).make_preferred()));
}

// A cancelled first open leaves the working folder where the program started.
TEST_F(RecordsUiTest, CancelledFirstOpenNamesThePlayerAfterTheStartFolder) {
    open({});
    Dialogs::queueButton(QMessageBox::Yes);  // a sheet with no catches, as asked
    button("But_SaveMaxWeight")->click();
    EXPECT_EQ(appState().playerName, kl::qt::fromPath(folder_.filename()));
    EXPECT_TRUE(std::filesystem::exists(folder_ / (folder_.filename().string() + ".xls")));
}

TEST_F(RecordsUiTest, WorkbookThatCannotBeSavedAsksToSaveTheChanges) {
    open(write("Player1/Fishlog.txt", kLog));
    // The folder is given a child so that it is not empty and a plain removal could not clear the
    // way for the workbook.
    std::filesystem::create_directories(path("Player1.xls/inside"));  // a folder where the workbook should go
    button("But_SaveMaxWeight")->click();
    const auto* shown = lastShown(Dialogs::Kind::Notice);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text, QStringLiteral("Не забудьте сохранить сделанные изменения !"));
    EXPECT_EQ(lastShown(Dialogs::Kind::ErrorReport), nullptr);
    // The failed save must leave what stood at the workbook's path as it was.
    EXPECT_TRUE(std::filesystem::exists(path("Player1.xls/inside")));
}

// As a spreadsheet program's save asks: the file named, and No keeps it.
TEST_F(RecordsUiTest, AnExistingWorkbookIsReplacedOnlyWhenThePlayerAgrees) {
    open(write("Player1/Fishlog.txt", kLog));
    const QString workbook = write("Player1.xls", "хорошая книга");
    const QString question =
        QStringLiteral("Файл «%1» уже существует.\nЗаменить его?").arg(QDir::toNativeSeparators(workbook));
    for (auto answer : {QMessageBox::No, QMessageBox::Yes}) {
        Dialogs::clearShown();
        Dialogs::queueButton(answer);
        button("But_SaveMaxWeight")->click();
        ASSERT_EQ(Dialogs::shown().size(), answer == QMessageBox::Yes ? 2u : 1u) << answer;
        EXPECT_EQ(Dialogs::shown().front().kind, Dialogs::Kind::Question);
        EXPECT_EQ(Dialogs::shown().front().text, question);
        const std::string bytes = read(kl::qt::toPath(workbook));
        if (answer == QMessageBox::No) {
            EXPECT_EQ(bytes, "хорошая книга");
        } else {
            EXPECT_EQ(bytes.substr(0, 8), std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
            EXPECT_EQ(Dialogs::shown().back().text,
                      QStringLiteral("Рекорды сохранены в файл:\n") + QDir::toNativeSeparators(workbook));
        }
    }
    // Escape, or an answer not given, is No.
    const std::string replaced = read(kl::qt::toPath(workbook));
    write("Player1/Fishlog.txt", "Щука:1:Живец:Озеро:Яма:03.05.2024:07-00:1\r\n");
    open(kl::qt::fromPath(path("Player1/Fishlog.txt")));
    button("But_SaveMaxWeight")->click();
    EXPECT_EQ(read(kl::qt::toPath(workbook)), replaced);
}

// After a cancelled open the sheet would hold only zero weights: it is
// written over nothing and no workbook unless the player says so.
TEST_F(RecordsUiTest, ASheetWithNoCatchesIsWrittenOnlyWhenThePlayerConfirms) {
    const std::string player = kl::qt::toUtf8(kl::qt::fromPath(folder_.filename()));
    const auto workbook = path(player + ".xls");
    const QString noLog = QStringLiteral(
        "Журнал не открыт: в книге рекордов не будет ни одного улова, у всех рыб будет вес 0.\n"
        "Всё равно сохранить книгу?");
    open({});
    button("But_SaveMaxWeight")->click();  // no answer: No
    ASSERT_NE(lastShown(Dialogs::Kind::Question), nullptr);
    EXPECT_EQ(lastShown(Dialogs::Kind::Question)->text, noLog);
    EXPECT_FALSE(std::filesystem::exists(workbook));
    EXPECT_EQ(lastShown(Dialogs::Kind::Notice), nullptr);

    // Over a good workbook, confirmed, then asked whether to replace it.
    write(player + ".xls", "хорошая книга");
    Dialogs::clearShown();
    Dialogs::queueButton(QMessageBox::Yes);
    Dialogs::queueButton(QMessageBox::No);
    button("But_SaveMaxWeight")->click();
    ASSERT_EQ(Dialogs::shown().size(), 2u);
    EXPECT_EQ(Dialogs::shown().at(1).kind, Dialogs::Kind::Question);
    EXPECT_TRUE(Dialogs::shown().at(1).text.startsWith(QStringLiteral("Файл «")));
    EXPECT_EQ(read(workbook), "хорошая книга");

    // A log that holds no catch says so in its own words.
    open(write(player + "/Fishlog.txt", ""));
    Dialogs::clearShown();
    button("But_SaveMaxWeight")->click();
    ASSERT_NE(lastShown(Dialogs::Kind::Question), nullptr);
    EXPECT_TRUE(lastShown(Dialogs::Kind::Question)->text.startsWith(
        QStringLiteral("В открытом журнале нет ни одной рыбы из списка:")));
    EXPECT_EQ(read(workbook), "хорошая книга");
}

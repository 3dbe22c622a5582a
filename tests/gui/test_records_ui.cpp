#include "main_window_fixture.h"

#include "Fish10_MaxFish.h"

#include <QTimer>

#include <utility>

namespace {

const std::string kLog =
    "Щука:1250:Живец:Озеро:Северный берег:01.05.2024:05-10:3\r\n"
    "Атлантический Осетр :9000:Червь:Волга:Островки:02.05.2024:06-20:12\r\n"
    "Щука:700:Муха:Озеро:Яма:03.05.2024:07-00:1\r\n";

// The value texts of the record window's seven lines, as shown.
QStringList recordLines(QWidget* window) {
    QStringList lines;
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
        records->scrollToItem(records->item(row));
        QTest::mouseClick(records->viewport(), Qt::LeftButton, {}, records->visualItemRect(records->item(row)).center());
        EXPECT_TRUE(opened) << "row " << row;
        return lines;
    }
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
    EXPECT_TRUE(Dialogs::shown().size() == 1);  // the open dialog only
}

// A cancelled first open leaves the working folder where the program started.
TEST_F(RecordsUiTest, CancelledFirstOpenNamesThePlayerAfterTheStartFolder) {
    open({});
    button("But_SaveMaxWeight")->click();
    EXPECT_EQ(appState().playerName, kl::qt::fromPath(folder_.filename()));
    EXPECT_TRUE(std::filesystem::exists(folder_ / (folder_.filename().string() + ".xls")));
}

TEST_F(RecordsUiTest, WorkbookThatCannotBeSavedAsksToSaveTheChanges) {
    open(write("Player1/Fishlog.txt", kLog));
    std::filesystem::create_directories(path("Player1.xls/inside"));  // a folder where the workbook should go
    button("But_SaveMaxWeight")->click();
    const auto* shown = lastShown(Dialogs::Kind::Notice);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text, QStringLiteral("Не забудьте сохранить сделанные изменения !"));
    EXPECT_EQ(lastShown(Dialogs::Kind::ErrorReport), nullptr);
    EXPECT_TRUE(std::filesystem::exists(path("Player1.xls/inside")));
}

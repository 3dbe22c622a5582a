// The habits of a program used every day: controls a screen reader can
// name, the logs and places remembered between runs, the menu from the
// keyboard, copying, opening a found log, notices that name their file.

#include "main_window_fixture.h"

#include "FindFishlogFile.h"
#include "FishNoteForm.h"
#include "Graphic.h"
#include "catch_log.h"
#include "command_line_open.h"
#include "reference_lists.h"

#include <QAccessible>
#include <QClipboard>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

#include <filesystem>
#include <fstream>
#include <functional>

#ifndef _WIN32
#include <sys/stat.h>
#endif

using kl::Field;

namespace {

// Three catches of three different fish, so a row count of 3 tells this log from the one-line logs
// some tests write, and a search for one fish leaves a single row. The colon separates fields,
// which is why times are written with a dash, as in 05-10.
const std::string kLog =
    "Щука:1250:Живец:Озеро:Северный берег:01.05.2024:05-10:3\r\n"
    "Окунь:300:Червь:Волга:Островки:02.05.2024:06-20:12\r\n"
    "Лещ:900:Муха:Ахтуба:Яма:03.05.2024:07-00:1\r\n";

// A widget with no accessible interface gives an empty string, so unnamedInputs counts it as
// unnamed rather than failing on a null pointer.
QString spokenName(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible ? accessible->text(QAccessible::Name) : QString();
}

// A control the user types into, chooses in or moves through.
bool takesInput(const QWidget* widget) {
    // Tests the Tab bit alone, which Qt's StrongFocus and WheelFocus also contain; a widget that
    // takes focus only by click is left out. isVisibleTo asks whether the widget would show along
    // with its window, so a control inside a hidden panel does not count.
    return (widget->focusPolicy() & Qt::TabFocus) && widget->isVisibleTo(widget->window());
}

QStringList unnamedInputs(QWidget& window) {
    QStringList unnamed;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        // A drop-down's list is a window of its own, shown only while open.
        if (widget->window() != &window) continue;
        if (takesInput(widget) && spokenName(widget).isEmpty()) {
            // Object name and class go into the entry so that a failed comparison with the empty
            // list prints which control lacks a name.
            unnamed << QStringLiteral("%1 (%2)").arg(widget->objectName(), widget->metaObject()->className());
        }
    }
    return unnamed;
}

// One row of the tables given to expectNames. control and caption are object names, read as
// Latin-1, while name is the spoken text, read as UTF-8.
struct NameCase {
    const char* control;
    const char* name;
    const char* caption;  // the label on screen tied to it, or nullptr
};

}  // namespace

class DailyUseTest : public MainWindowTest {
protected:
    void openLog(const std::string& name, const std::string& bytes = kLog) { open(write(name, bytes)); }
    QMenu* recentMenu() const { return child<QMenu>("RecentLogs"); }
    // Reads the path from each action's data, not its text, because the text also carries the
    // access digit. The order is that of the menu, so the first element is the log opened last.
    QStringList recentFiles() const {
        QStringList files;
        for (QAction* entry : recentMenu()->actions()) files << entry->data().toString();
        return files;
    }
    // A file of one line of zeros past the longest line a log may hold,
    // which takes no room on disk.
    QString sparseFile(const std::string& name) const {
        // The folder must exist before the stream can create the file, and the file must exist
        // before resize_file can stretch it. Growing an empty file fills it with zeros, and with
        // no line break among them the whole file is one line, 1 MiB past the limit.
        const auto file = path(name);
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary).close();
        std::filesystem::resize_file(file, kl::kLongestLine + (std::uintmax_t{1} << 20));
        return kl::qt::fromPath(file);
    }
    // The path as the system writes it: on Windows with its own separators.
    QString logPath(const std::string& name) const { return kl::qt::fromPath(path(name).make_preferred()); }

    // Checks the accessible name of each control of window and the caption
    // a screen reader finds tied to it, then that no input is unnamed.
    static void expectNames(QWidget& window, std::initializer_list<NameCase> cases) {
        // Showing the window and running its pending events lets its show and layout handlers
        // finish before names are read.
        window.show();
        QApplication::processEvents();
        for (const NameCase& c : cases) {
            auto* control = window.findChild<QWidget*>(QString::fromLatin1(c.control));
            ASSERT_NE(control, nullptr) << c.control;
            EXPECT_EQ(spokenName(control), QString::fromUtf8(c.name)) << c.control;
            if (!c.caption) continue;
            // The caption on screen says whose caption it is.
            auto* caption = window.findChild<QWidget*>(QString::fromLatin1(c.caption));
            ASSERT_NE(caption, nullptr) << c.caption;
            QList<QObject*> labelled;
            // Asked of the caption, the Labelled relation returns the objects which that caption
            // labels, so the tie is followed from label to control.
            for (const auto& [other, relation] :
                 QAccessible::queryAccessibleInterface(caption)->relations(QAccessible::Labelled)) {
                labelled << other->object();
            }
            // The whole list is compared, so a caption tied to no control, to another one, or to a
            // second one besides the right one fails.
            EXPECT_EQ(labelled, QList<QObject*>{control}) << c.control;
        }
        // This sweep covers inputs the table does not list: a newly added control without a name
        // fails here even if nobody adds a row for it.
        EXPECT_EQ(unnamedInputs(window), QStringList{}) << window.objectName().toStdString();
    }
};

// ---- What a screen reader calls each control ----------------------------------

TEST_F(DailyUseTest, EveryInputOfEveryWindowHasTheNameAScreenReaderSpeaks) {
    // The four drop-downs have no caption to check, so nullptr limits them to the spoken name.
    expectNames(*window_, {
                              {"MinWeight", "Вес от", "Label29"},
                              {"MaxWeight", "Вес до", "Label30"},
                              {"MinTime", "Время от", "Label24"},
                              {"MaxTime", "Время до", "Label25"},
                              {"MinDepth", "Глубина от", "Label27"},
                              {"MaxDepth", "Глубина до", "Label28"},
                              {"ComboBox1", "Вид рыбы", nullptr},
                              {"ComboBox3", "Наживка", nullptr},
                              {"ComboBox4", "База", nullptr},
                              {"ComboBox5", "Локация", nullptr},
                              {"ListBox11", "Количество пойманной рыбы каждого вида", "Label21"},
                              {"ListBox12", "Максимальный вес рыбы", "Label26"},
                          });
    {
        // The finder lives on the stack but has window_ as its parent. The block ends its life
        // first, and its destructor takes it off the parent's list of children, so it is not
        // deleted twice. The two windows below follow the same pattern.
        TFindFishlog finder(window_.get());
        expectNames(finder, {{"Edit1", "Путь для поиска", "Label1"},
                             {"Edit2", "Имя файла", "Label4"},
                             {"Memo1", "Найденные файлы", nullptr}});
    }
    {
        TGraph bait(window_.get(), window_->loadedLog().catches());
        expectNames(bait, {{"ComboBox1", "Выбрать рыбу", "Label3"},
                           {"ComboBox2", "Выбрать наживку", "Label4"},
                           {"ListBox2", "Количество выловленной рыбы", "Label1"}});
    }
    {
        TFishNote notes(window_.get(), folder_);
        expectNames(notes, {{"ListBox1", "Выбрать рыбу", "Label1"}, {"Memo1", "Заметка", "Label2"}});
        // The editor says whose note it holds, and follows the choice.
        for (int row : {0, 3}) {
            // Two different rows are chosen in turn, since a name set once and never updated could
            // match one of them but not both. The list needs at least four fish, or item(3) would
            // be null.
            notes.ListBox1->setCurrentRow(row);
            EXPECT_EQ(spokenName(notes.Memo1), QStringLiteral("Заметка: ") + notes.ListBox1->item(row)->text());
        }
    }
}

TEST_F(DailyUseTest, AChosenEntryIsTheValueOfADropDownNotItsName) {
    combo("ComboBox3")->setCurrentIndex(1);
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(combo("ComboBox3"));
    // Name and value must stay apart: the name says what the drop-down is for and stays the same,
    // while the value is the entry chosen above. If the entry became the name, a listener would no
    // longer hear which criterion it belongs to.
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Наживка"));
    EXPECT_EQ(accessible->text(QAccessible::Value), combo("ComboBox3")->itemText(1));
    EXPECT_EQ(accessible->role(), QAccessible::ComboBox);
    // The list it drops down, its child to a screen reader, is named alike.
    ASSERT_EQ(accessible->childCount(), 1);
    EXPECT_EQ(accessible->child(0)->text(QAccessible::Name), QStringLiteral("Наживка"));
}

TEST_F(DailyUseTest, TabVisitsTheCriteriaBoundsInPairsAsOnScreen) {
    // The last three pairs link into one chain: MinTime, MaxTime, MinDepth, MaxDepth. What follows
    // MaxWeight is not fixed here. nextInFocusChain also returns widgets that Tab would skip, so
    // even a label created between two bounds breaks a pair.
    const std::pair<const char*, const char*> pairs[] = {
        {"MinWeight", "MaxWeight"}, {"MinTime", "MaxTime"}, {"MaxTime", "MinDepth"}, {"MinDepth", "MaxDepth"}};
    for (const auto& [from, to] : pairs) EXPECT_EQ(edit(from)->nextInFocusChain(), edit(to)) << from;
}

// ---- Remembered between runs -------------------------------------------------------

TEST_F(DailyUseTest, RecentLogsAreNewestFirstAndAtMostEight) {
    EXPECT_FALSE(recentMenu()->isEnabled());
    // Ten folders hold a file of the same name, so entries differ only by folder. After p0 to p9
    // are opened in turn the list runs from p9 down to p2; p0 and p1 have dropped off the end.
    for (int i = 0; i < 10; ++i) openLog("p" + std::to_string(i) + "/Fishlog.txt");
    QStringList expected;
    for (int i = 9; i >= 2; --i) expected << logPath("p" + std::to_string(i) + "/Fishlog.txt");
    EXPECT_EQ(recentFiles(), expected);
    EXPECT_TRUE(recentMenu()->isEnabled());

    // Opened again, a log moves to the head and is not listed twice.
    openLog("p5/Fishlog.txt");
    // The log is moved, not added: the list becomes p5, p9, p8, p7, p6, p4, p3, p2, still eight
    // long, and p2 is not pushed out.
    expected.removeAll(logPath("p5/Fishlog.txt"));
    expected.prepend(logPath("p5/Fishlog.txt"));
    EXPECT_EQ(recentFiles(), expected);

    // Each entry has its access digit and shows the path.
    const QList<QAction*> entries = recentMenu()->actions();
    // The ampersand makes the digit 1 the access key of the first entry.
    EXPECT_EQ(entries[0]->text(), QStringLiteral("&1 ") + QDir::toNativeSeparators(logPath("p5/Fishlog.txt")));

    // A new run of the program lists the same logs.
    startFresh();
    EXPECT_EQ(recentFiles(), expected);
}

TEST_F(DailyUseTest, ChoosingARecentLogOpensItAndAVanishedOneLeavesTheList) {
    openLog("a/Fishlog.txt");
    openLog("b/Fishlog.txt", "Окунь:300:Червь:Волга:Островки:02.05.2024:06-20:12\r\n");
    // b was opened last and stands at index 0, so index 1 is a. Three rows prove that a was
    // loaded, as b has only one.
    recentMenu()->actions()[1]->trigger();  // a
    EXPECT_EQ(window_->loadColumn(Field::FishName)->count(), 3);
    EXPECT_EQ(recentFiles(), (QStringList{logPath("a/Fishlog.txt"), logPath("b/Fishlog.txt")}));

    // Opening a moved it to the head and b down to index 1, so the same index now means the other
    // log.
    std::filesystem::remove(path("b/Fishlog.txt"));
    Dialogs::clearShown();
    recentMenu()->actions()[1]->trigger();  // b, gone
    const auto* shown = lastShown(Dialogs::Kind::Notice);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text, QStringLiteral("Файл не открывается.\n") + QDir::toNativeSeparators(logPath("b/Fishlog.txt")));
    EXPECT_EQ(recentFiles(), QStringList{logPath("a/Fishlog.txt")});
}

TEST_F(DailyUseTest, TheLastLogOpensAtStartUnlessTheCommandLineNamesOne) {
    openLog("first/Fishlog.txt", "Окунь:300:Червь:Волга:Островки:02.05.2024:06-20:12\r\n");
    openLog("last/Fishlog.txt");

    startFresh();
    openLogAtStart(*window_, {QStringLiteral("klevora-stats")});
    // The log need not be open when openLogAtStart returns, so the wait runs the event loop until
    // its rows appear. The two logs have 3 rows and 1 row, which tells them apart.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_->loadColumn(Field::FishName)->count() == 3; }));
    EXPECT_EQ(appState().loadFolder, logPath("last"));

    startFresh();
    // A path on the command line wins over the remembered log. Opening it also puts first at the
    // head of the recent list, which the next step relies on.
    openLogAtStart(*window_, {QStringLiteral("klevora-stats"), logPath("first/Fishlog.txt")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_->loadColumn(Field::FishName)->count() == 1; }));
    EXPECT_EQ(appState().loadFolder, logPath("first"));

    // The log opened last is gone: the program starts empty, and says nothing.
    std::filesystem::remove(path("first/Fishlog.txt"));
    startFresh();
    window_->OpenLastLog();
    // The log in last still exists and is next on the list, yet it is not opened in place of the
    // missing one.
    EXPECT_EQ(window_->loadColumn(Field::FishName)->count(), 0);
    EXPECT_TRUE(Dialogs::shown().empty());
}

TEST_F(DailyUseTest, DamagedOrStraySettingsAreIgnoredWithoutABox) {
    // Taken before any damage, as the place the window must fall back to when the stored position
    // cannot be used.
    const QPoint designed = window_->pos();
    const QString file = QSettings().fileName();
    // The window goes before the file is written, so nothing it might store while closing can
    // replace the damaged contents.
    window_.reset();
    std::filesystem::create_directories(kl::qt::toPath(QFileInfo(file).absolutePath()));
    {
        std::ofstream out(kl::qt::toPath(file), std::ios::binary);
        // Three kinds of damage: a value of the wrong type (a rectangle where a list of paths
        // belongs), a position that cannot be parsed, and a line of stray bytes.
        out << "[General]\nrecentLogs=@Rect(1 2 3 4)\n"
               "[windows]\nForm1\\position=@Point(nonsense\n"
               "\x01\xff garbage ===\n";
    }
    // The file was changed behind QSettings' back; sync makes it read the contents again instead
    // of answering from what it already holds.
    QSettings().sync();
    startFresh();
    window_->OpenLastLog();
    EXPECT_TRUE(Dialogs::shown().empty());
    EXPECT_EQ(recentFiles(), QStringList{});
    EXPECT_EQ(window_->pos(), designed);

    // Relative names and a place on no screen are passed over as well.
    QSettings().setValue(QStringLiteral("recentLogs"),
                         QStringList{QStringLiteral("relative/Fishlog.txt"), logPath("gone/Fishlog.txt")});
    QSettings().setValue(QStringLiteral("windows/Form1/position"), QPoint(30000, 30000));
    // The setting written just above is the one the damaged file spelled Form1\position under
    // [windows]: in its INI files Qt writes the slash inside a group as a backslash.
    startFresh();
    window_->OpenLastLog();
    EXPECT_TRUE(Dialogs::shown().empty());
    // The log that is gone was the last one: the start forgets it.
    EXPECT_EQ(recentFiles(), QStringList{});
    EXPECT_EQ(window_->pos(), designed);
}

TEST_F(DailyUseTest, OnlyALogThatLoadedWholeIsRemembered) {
    openLog("good/Fishlog.txt");
    const QStringList remembered{logPath("good/Fishlog.txt")};
    // The first case begins with the three good lines of kLog, so a log that fails only at its
    // last line must not be remembered either. The picture's length is given explicitly because
    // its zero bytes would otherwise end the string early.
    const struct {
        const char* what;
        QString file;
    } failing[] = {
        {"a weight that does not convert", write("bad/Fishlog.txt", kLog + "Окунь:3,5:Червь:Волга:Яма:1:2:3\r\n")},
        {"a picture", write("picture.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16))},
        {"a folder", kl::qt::fromPath(path("good"))},
        {"a missing file", kl::qt::fromPath(path("missing/Fishlog.txt"))},
    };
    for (const auto& c : failing) {
        // Cleared for each case, so a box left from the case before cannot pass for this one's
        // report.
        Dialogs::clearShown();
        window_->OpenFile(c.file);
        EXPECT_FALSE(Dialogs::shown().empty()) << c.what << ": the failure is told";
        EXPECT_EQ(recentFiles(), remembered) << c.what;
    }
    // A log that loaded once and fails now is no longer offered.
    openLog("later/Fishlog.txt");
    // Overwrites the remembered log with a line whose weight is empty, so the same path that
    // loaded a moment ago now fails.
    write("later/Fishlog.txt", "Окунь::Червь\r\n");
    window_->OpenRecentLog(logPath("later/Fishlog.txt"));
    EXPECT_NE(lastShown(Dialogs::Kind::ErrorReport), nullptr);
    EXPECT_EQ(recentFiles(), remembered);
    // A new start shows that the removal was stored and not merely taken out of the open menu.
    startFresh();
    EXPECT_EQ(recentFiles(), remembered);
}

// Every start would otherwise open with the same report.
TEST_F(DailyUseTest, AStartWhoseLastLogFailsShowsNothingAndForgetsIt) {
    openLog("good/Fishlog.txt");
    struct Case {
        const char* what;
        QString file;
    };
    // A vector, not an array, because the FIFO and the device are added only on systems that have
    // them.
    std::vector<Case> cases = {
        {"a weight that does not convert", write("bad/Fishlog.txt", kLog + "Окунь:3,5:Червь:Волга:Яма:1:2:3\r\n")},
        {"no log at all", write("picture.png", std::string("\x89PNG\r\n\x1a\n", 8))},
        {"a folder", kl::qt::fromPath(path("good"))},
        {"a file that is gone", kl::qt::fromPath(path("gone/Fishlog.txt"))},
        {"a line longer than a log may hold", sparseFile("sparse/Fishlog.txt")},
    };
#ifndef _WIN32
    // A FIFO would hold the start until something wrote to it.
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    cases.push_back({"a FIFO", kl::qt::fromPath(path("fifo"))});
    // This device delivers zeros without end, so a start that read it to the end of the file would
    // never finish.
    cases.push_back({"a device", QStringLiteral("/dev/zero")});
#endif
    for (const Case& c : cases) {
        // The list is written straight into the settings because opening a failing file would not
        // put it there. The failing one goes to the head, where the start looks for the last log,
        // with a good one behind it.
        QSettings().setValue(QStringLiteral("recentLogs"), QStringList{c.file, logPath("good/Fishlog.txt")});
        startFresh();
        window_->OpenLastLog();
        EXPECT_TRUE(Dialogs::shown().empty()) << c.what;
        // No rows also shows that the good log is not opened instead; it only moves up to the
        // head. The save button and the working folder must likewise be as they were without a
        // log.
        EXPECT_EQ(window_->loadColumn(Field::FishName)->count(), 0) << c.what;
        EXPECT_FALSE(button("But_SaveMaxWeight")->isEnabled()) << c.what;
        EXPECT_EQ(appState().workingFolder, kl::qt::fromPath(folder_)) << c.what;
        EXPECT_EQ(recentFiles(), QStringList{logPath("good/Fishlog.txt")}) << c.what;
    }
    // The log left at the head opens at the next start.
    startFresh();
    window_->OpenLastLog();
    EXPECT_EQ(window_->loadColumn(Field::FishName)->count(), 3);
}

// A log remembered with Qt's "/" (as a Windows run once kept it) is the
// same log as with the system's own separators: listed once, written the
// system's way, and taken off the list whole once it is gone.
TEST_F(DailyUseTest, ARecentLogIsListedOnceAsTheSystemWritesItsPath) {
    const QString gone = logPath("gone/Fishlog.txt");
    // On Windows these are two spellings of one path. Elsewhere fromNativeSeparators changes
    // nothing, so the list holds the same string twice, and one entry must still remain.
    QSettings().setValue(QStringLiteral("recentLogs"), QStringList{QDir::fromNativeSeparators(gone), gone});
    startFresh();
    EXPECT_EQ(recentFiles(), QStringList{gone});
    EXPECT_EQ(recentMenu()->actions().value(0)->text(), QStringLiteral("&1 ") + gone);

    openLog("here/Fishlog.txt");
    ASSERT_EQ(recentFiles(), (QStringList{logPath("here/Fishlog.txt"), gone}));
    // The missing log is at index 1 behind the one just opened. One failed choice must remove it
    // in both spellings, or it would come back as a second entry.
    recentMenu()->actions()[1]->trigger();
    EXPECT_EQ(recentFiles(), QStringList{logPath("here/Fishlog.txt")});
}

TEST_F(DailyUseTest, TheMainWindowOpensWhereItWasClosed) {
    const QPoint place = window_->pos() + QPoint(37, 21);
    window_->move(place);
    // Lets the move take effect before the window closes, so that the new place is the one
    // remembered.
    QApplication::processEvents();
    window_->close();
    startFresh();
    EXPECT_EQ(window_->pos(), place);
}

// ---- Every open starts the summary lists at their top ----------------------------

TEST_F(DailyUseTest, EveryWayOfOpeningStartsTheSummaryListsAtTheirTop) {
    // The third way ignores its argument and takes entry 1. The test opens first and then second
    // just before, so that entry is first, the same file the other two ways receive.
    const std::vector<std::pair<const char*, std::function<void(const QString&)>>> ways = {
        {"menu", [this](const QString& file) { open(file); }},
        {"command line or drop", [this](const QString& file) { window_->OpenFile(file); }},
        {"recent logs", [this](const QString&) { recentMenu()->actions()[1]->trigger(); }},
    };
    // Both logs hold the same lines, so the return to the top cannot come from a list that grew
    // shorter.
    const QString first = write("a/Fishlog.txt", kLog);
    const QString second = write("b/Fishlog.txt", kLog);
    for (const auto& [way, openIt] : ways) {
        open(first);
        open(second);
        for (const char* name : {"ListBox11", "ListBox12"}) {
            list(name)->scrollToBottom();
            QApplication::processEvents();
            // Guards the check below: if a list fitted without scrolling, its bar would stand at 0
            // anyway and the test would prove nothing.
            ASSERT_GT(list(name)->verticalScrollBar()->value(), 0) << name;
        }
        openIt(first);
        QApplication::processEvents();
        for (const char* name : {"ListBox11", "ListBox12"}) {
            EXPECT_EQ(list(name)->verticalScrollBar()->value(), 0) << way << " " << name;
        }
    }
}

// ---- Notices that name their file ----------------------------------------------------

TEST_F(DailyUseTest, ANoticeAboutAFileNamesItOnALineOfItsOwn) {
    const QString missing = logPath("nowhere/Fishlog.txt");
    window_->OpenFile(missing);
    const auto* shown = lastShown(Dialogs::Kind::Notice);
    ASSERT_NE(shown, nullptr);
    // Comparing the split text fixes the number of lines as well: exactly the message and the
    // path, with nothing after them.
    EXPECT_EQ(shown->text.split(u'\n'),
              (QStringList{QStringLiteral("Файл не открывается."), QDir::toNativeSeparators(missing)}));
}

TEST(NoticeBox, IsWideEnoughForItsTitle) {
    for (const QString& caption : {Dialogs::kAppTitle, QStringLiteral("Очень длинный заголовок окна сообщения программы")}) {
        // The text is kept very short so that it cannot widen the box by itself. QMessageBox sizes
        // itself by its contents and not by its title, hence the call to keepTitleWhole.
        QMessageBox box(QMessageBox::NoIcon, caption, QStringLiteral("Да."), QMessageBox::Ok);
        Dialogs::keepTitleWhole(box);
        box.show();
        QApplication::processEvents();
        EXPECT_GE(box.width(), Dialogs::kMinimumBoxWidth) << caption.toStdString();
        EXPECT_GE(box.width(), box.fontMetrics().horizontalAdvance(caption) + Dialogs::kTitleBarExtra)
            << caption.toStdString();
        box.close();
    }
}

// ---- The menu from the keyboard ------------------------------------------------------

TEST_F(DailyUseTest, F10OpensTheFirstMenu) {
    // Menu shortcuts go to the active window, so it is made active before the key is sent.
    QApplication::setActiveWindow(window_.get());
    window_->activateWindow();
    QTest::keyClick(window_.get(), Qt::Key_F10);
    EXPECT_EQ(window_->menuBar()->activeAction(), child<QMenu>("N1")->menuAction());
}

TEST_F(DailyUseTest, EveryMenuAndItemHasItsOwnAccessLetter) {
    openLog("Fishlog.txt");  // so that the recent logs have an entry
    // Returns the character after the ampersand in lower case, so that two items differing only in
    // case count as a clash. With no ampersand, or one at the very end, it returns a null
    // character, which is neither a Cyrillic letter nor a digit and so fails the checks below.
    const auto accessKey = [](const QString& text) -> QChar {
        const qsizetype at = text.indexOf(u'&');
        return at >= 0 && at + 1 < text.size() ? text[at + 1].toLower() : QChar();
    };
    // The range runs from а to я; ё lies outside it and would be refused as an access letter.
    const auto cyrillic = [](QChar c) { return c >= QChar(0x0430) && c <= QChar(0x044F); };
    QList<QMenu*> menus;
    QStringList titles;
    QList<QChar> barKeys;
    for (QAction* entry : window_->menuBar()->actions()) {
        const QChar key = accessKey(entry->text());
        EXPECT_TRUE(cyrillic(key)) << entry->text().toStdString();
        EXPECT_FALSE(barKeys.contains(key)) << entry->text().toStdString();
        barKeys << key;
        menus << entry->menu();
    }
    // The loop above gathers only the menus on the bar itself. The recent logs form a submenu, so
    // they are added by hand; another submenu would need the same.
    menus << recentMenu();
    for (QMenu* menu : menus) {
        ASSERT_NE(menu, nullptr);
        QList<QChar> keys;
        for (QAction* item : menu->actions()) {
            if (item->isSeparator()) continue;
            const QChar key = accessKey(item->text());
            // Recent entries are numbered, so they need a digit where the other items need a
            // Cyrillic letter. Keys must be unique only within one menu, which is why keys starts
            // empty for each.
            const bool recentEntry = menu == recentMenu();
            EXPECT_TRUE(recentEntry ? key.isDigit() : cyrillic(key)) << item->text().toStdString();
            EXPECT_FALSE(keys.contains(key)) << item->text().toStdString();
            keys << key;
        }
    }
}

// ---- Copying -------------------------------------------------------------------------

TEST_F(DailyUseTest, CtrlCCopiesTheSelectedCatchAsALogLine) {
    openLog("Fishlog.txt");
    for (Field field : {Field::FishName, Field::Weight, Field::Date}) {
        // Without this, the text copied from the previous column would satisfy the check even if
        // the key did nothing in this one.
        QGuiApplication::clipboard()->clear();
        ColumnView* column = window_->loadColumn(field);
        clickRow(column, 1);
        QTest::keyClick(column, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(),
                  QStringLiteral("Окунь:300:Червь:Волга:Островки:02.05.2024:06-20:12"))
            << static_cast<int>(field);
    }
    // In the selection, the catch its row stands for.
    combo("ComboBox1")->setCurrentIndex(combo("ComboBox1")->findText(QStringLiteral("Лещ")));
    // The search leaves only Лещ, at row 0 of the selection but row 2 of the log. Copying by the
    // row number alone would give the line of Щука instead.
    button("Button3")->click();
    ColumnView* selected = window_->selectColumn(Field::Bait);
    ASSERT_EQ(selected->count(), 1);
    clickRow(selected, 0);
    QTest::keyClick(selected, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Лещ:900:Муха:Ахтуба:Яма:03.05.2024:07-00:1"));

    for (const char* name : {"ListBox11", "ListBox12"}) {
        list(name)->setCurrentRow(2);
        QTest::keyClick(list(name), Qt::Key_C, Qt::ControlModifier);
        // The summary lists hold totals and not single catches, so here the copy is the row's text
        // just as it is shown.
        EXPECT_EQ(QGuiApplication::clipboard()->text(), list(name)->item(2)->text()) << name;
    }
}

// ---- Opening a log the finder found ---------------------------------------------------

TEST_F(DailyUseTest, AFoundLogOpensOnDoubleClickOrEnterAsOpenWould) {
    const std::vector<std::pair<const char*, std::function<void(QPlainTextEdit*, int)>>> ways = {
        {"double-click",
         [](QPlainTextEdit* memo, int line) {
             // Line numbers count from 0. cursorRect answers in the viewport's coordinates, so the
             // click must go to the viewport and not to the editor around it.
             QTextCursor cursor(memo->document()->findBlockByNumber(line));
             const QPoint at = memo->cursorRect(cursor).center();
             QTest::mouseDClick(memo->viewport(), Qt::LeftButton, {}, at);
         }},
        {"Enter",
         [](QPlainTextEdit* memo, int line) {
             memo->setFocus();
             memo->setTextCursor(QTextCursor(memo->document()->findBlockByNumber(line)));
             QTest::keyClick(memo, Qt::Key_Return);
         }},
    };
    // One row against three: the count after opening shows which of the two logs was taken.
    write("one/Fishlog.txt", "Окунь:300:Червь:Волга:Островки:02.05.2024:06-20:12\r\n");
    write("two/Fishlog.txt", kLog);
    for (const auto& [way, take] : ways) {
        startFresh();
        QString secondFound;
        bool closed = false;
        // The handler is set before trigger, which returns only once the modal finder has closed.
        // take is copied under its own name because a structured binding cannot be captured
        // directly by every compiler.
        whenModalShown([&, take = take](QWidget* modal) {
            auto* finder = qobject_cast<TFindFishlog*>(modal);
            ASSERT_NE(finder, nullptr);
            finder->Edit1->setText(kl::qt::fromPath(folder_));
            finder->Button1->click();
            const QStringList found = finder->Memo1->toPlainText().split(u'\n');
            ASSERT_EQ(found.size(), 2);
            // The search may list the folders in either order, so the test remembers which path
            // stood on the second line and works out the expected row count from it.
            secondFound = found[1];
            take(finder->Memo1, 1);
            closed = !finder->isVisible();
        });
        trigger("FindFishlogFile");
        EXPECT_TRUE(closed) << way;
        // An ASSERT inside the handler leaves only the handler. The empty path shows out here that
        // it stopped early or never ran.
        ASSERT_FALSE(secondFound.isEmpty()) << way;
        EXPECT_EQ(window_->loadColumn(Field::FishName)->count(),
                  secondFound.contains(QStringLiteral("two")) ? 3 : 1) << way;
        EXPECT_EQ(appState().loadFolder, QDir::toNativeSeparators(QFileInfo(secondFound).absolutePath())) << way;
        EXPECT_EQ(recentFiles().value(0), secondFound) << way;
    }
}

// ---- The window class --------------------------------------------------------------------

TEST(WindowClass, IsAsciiAndTheDesktopEntrysOwn) {
    const QString name = QCoreApplication::applicationName();
    // The desktop entry's StartupWMClass (checked in the install check).
    EXPECT_EQ(name, QStringLiteral("KlevoraStatistics"));
    // Window managers match this name byte for byte against the desktop entry, so a letter outside
    // ASCII could break the match.
    EXPECT_TRUE(std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 128; }));
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("ru.klevora.Statistics"));
}

// A secondary window opens where it was last closed, as the main window does.
TEST_F(DailyUseTest, ASecondaryWindowOpensWhereItWasClosed) {
    QPoint movedTo;
    whenModalShown([&](QWidget* modal) {
        // The system places a new window once it is on screen; a move made
        // before that may be undone by it (seen under Wine).
        ASSERT_TRUE(QTest::qWaitForWindowExposed(modal));
        movedTo = modal->pos() + QPoint(45, 33);
        modal->move(movedTo);
        QApplication::processEvents();
    });
    trigger("FindFishlogFile");
    // A null point means the handler stopped before moving the window, and there would be no place
    // to compare with.
    ASSERT_FALSE(movedTo.isNull());
    QPoint openedAt;
    whenModalShown([&](QWidget* modal) { openedAt = modal->pos(); });
    trigger("FindFishlogFile");
    // If the finder did not show a second time, openedAt would still be null and differ from
    // movedTo, so the check fails then too.
    EXPECT_EQ(openedAt, movedTo);
}

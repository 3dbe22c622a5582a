// A log named on the command line or dropped on the main window opens as if
// it had been chosen in the open dialog.

#include "main_window_fixture.h"

#include "busy_cursor.h"
#include "command_line.h"
#include "command_line_open.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

using kl::Field;

namespace {

// Dialog is the reference the other two routes are measured against.
enum class Route { Dialog, CommandLine, Drop };

const char* routeName(Route route) {
    switch (route) {
        case Route::Dialog: return "dialog";
        case Route::CommandLine: return "command line";
        case Route::Drop: return "drop";
    }
    return "?";
}

// Each line has eight fields separated by colons. The first line ends in CR LF and the second in
// LF alone, so both endings must be read.
const std::string kGoodLog =
    "Щука:1250:Живец:Озеро:Северный берег:01.05.2024:05-10:3\r\n"
    "Окунь:300:Червь:Волга:Островки:02.05.2024:06-20:12\n";
// The second line's weight does not convert: the first row and the second
// name stay, and the error report follows.
const std::string kBadWeightLog =
    "Щука:1250:Живец:Озеро:Северный берег:01.05.2024:05-10:3\n"
    "Окунь:3,5:Червь:Волга:Островки:02.05.2024:06-20:12\n";

// Plays a whole drop: the enter event, then the drop itself only if the enter was accepted, as a
// real drag would go. Returns whether the target took it. The events only point at the data, so
// the caller keeps it alive for the whole call.
bool sendDrop(QWidget* target, const QMimeData& data) {
    QDragEnterEvent enter(QPoint(500, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(500, 300), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    // Lets work the handler may have queued finish before the caller looks at the window.
    QApplication::processEvents();
    return drop.isAccepted();
}

}  // namespace

class OpenPathsTest : public MainWindowTest {
protected:
    // Something for the open command to reset: criteria, a selection.
    void prepare() {
        // Each value differs from what the reset leaves: 5 and 20 become 0, the two combo boxes go
        // to -1 and the load row from 3 to 0. A route that skipped the reset would therefore show
        // in the snapshot.
        edit("MinWeight")->setText("5");
        edit("MaxTime")->setText("20");
        combo("ComboBox3")->setCurrentIndex(4);
        combo("ComboBox1")->setCurrentIndex(7);
        appState().loadRow = 3;
    }

    void openBy(Route route, const QString& file) {
        switch (route) {
            case Route::Dialog:
                open(file);
                break;
            case Route::CommandLine:
                // The first argument is the program's own name, as in a real argument list; the
                // file comes second.
                openLogFromCommandLine(*window_, {QStringLiteral("klevora-stats"), file});
                QApplication::processEvents();
                break;
            case Route::Drop: {
                QMimeData data;
                data.setUrls({QUrl::fromLocalFile(file)});
                // Expected even for a file that does not exist: a drop is accepted for being a
                // local file, and a failure to open it is reported afterwards.
                EXPECT_TRUE(sendDrop(window_.get(), data));
                break;
            }
        }
    }

    // Everything the open command touches, as text, so two routes compare at once.
    QStringList snapshot() {
        QStringList s;
        for (Field field : TForm1::kWalkOrder) {
            // One entry per column, for example "Щука|Окунь sel=0" for two names with the first
            // selected; -1 means no selection.
            s << column(window_->loadColumn(field)).join('|') +
                     QStringLiteral(" sel=%1").arg(window_->loadColumn(field)->selectedRow());
            s << QStringLiteral("select rows=%1").arg(window_->selectColumn(field)->count());
        }
        for (const char* name : {"ListBox11", "ListBox12"}) {
            QStringList items;
            for (int i = 0; i < list(name)->count(); ++i) items << list(name)->item(i)->text();
            s << items.join('|');
        }
        for (const char* name : {"ComboBox1", "ComboBox3", "ComboBox4", "ComboBox5"}) {
            s << QStringLiteral("%1=%2").arg(QLatin1String(name)).arg(combo(name)->currentIndex());
        }
        for (const char* name : {"MinWeight", "MaxWeight", "MinTime", "MaxTime", "MinDepth", "MaxDepth"}) {
            s << QStringLiteral("%1=%2").arg(QLatin1String(name), edit(name)->text());
        }
        s << label("Label12") << label("Label13");
        for (const char* name : {"Button1", "Button2", "Button3", "But_SaveMaxWeight", "But_FishNote"}) {
            s << QStringLiteral("%1 %2").arg(QLatin1String(name)).arg(button(name)->isEnabled());
        }
        s << QStringLiteral("load row %1").arg(appState().loadRow);
        s << QStringLiteral("working %1").arg(appState().workingFolder);
        s << QStringLiteral("load folder %1").arg(appState().loadFolder);
        // Prints 1 when the record table equals an empty one and 0 when the log brought in
        // records.
        s << QStringLiteral("records %1").arg(window_->loadedLog().records() == kl::SpeciesRecordTable{});
        for (const Dialogs::Shown& shown : Dialogs::shown()) {
            // The open dialog itself is left out, since only one of the routes shows it and the
            // snapshots could never match.
            if (shown.kind != Dialogs::Kind::OpenFile) s << shown.caption + QStringLiteral(": ") + shown.text;
        }
        s << (QApplication::overrideCursor() ? QStringLiteral("cursor left behind") : QStringLiteral("cursor ok"));
        // The next open dialog offers the file opened, however it came.
        Dialogs::clearShown();
        // Has to come last, because the open command resets the window before its dialog appears
        // and would wipe the values recorded above. The record was just cleared, so this dialog is
        // entry 0.
        open({});
        s << QStringLiteral("offered %1 in %2")
                 .arg(Dialogs::shown().at(0).request.selectedFile, Dialogs::shown().at(0).request.directory);
        return s;
    }

    // Runs one route from start to snapshot. The preparation must follow the fresh start, which
    // would otherwise undo it.
    QStringList openedBy(Route route, const QString& file) {
        // A fresh run for every route.
        startFresh();
        prepare();
        openBy(route, file);
        return snapshot();
    }
};

TEST_F(OpenPathsTest, CommandLineAndDropOpenAsTheDialogDoes) {
    const struct {
        const char* what;
        QString file;
    } cases[] = {
        {"a whole log", write("Игрок/Fishlog.txt", kGoodLog)},
        {"a weight that does not convert", write("Другой/Fishlog.txt", kBadWeightLog)},
        {"an empty log", write("Пустой/Fishlog.txt", "")},
    };
    for (const auto& c : cases) {
        // The dialog's result is taken once per file and serves as the expected value for both
        // other routes.
        const QStringList byDialog = openedBy(Route::Dialog, c.file);
        for (Route route : {Route::CommandLine, Route::Drop}) {
            EXPECT_EQ(openedBy(route, c.file), byDialog) << c.what << " by " << routeName(route);
        }
    }
    // The cases do what the open command does at all, not merely alike.
    const QStringList good = openedBy(Route::Drop, cases[0].file);
    EXPECT_TRUE(good.contains(QStringLiteral("load folder ") + kl::qt::fromPath(path("Игрок"))));
    EXPECT_TRUE(good.contains(QStringLiteral("Щука|Окунь sel=0")));
    const QStringList bad = openedBy(Route::CommandLine, cases[1].file);
    // The snapshot writes a dialog as caption, colon and text, which is the form matched here.
    EXPECT_TRUE(bad.contains(QStringLiteral("Статистика 3.0: '3,5' is not a valid integer value.")));
    // Both names were loaded before the weight failed, but no row got selected.
    EXPECT_TRUE(bad.contains(QStringLiteral("Щука|Окунь sel=-1")));
    // contains() compares whole entries, so this matches only when nothing follows the blank,
    // meaning the load folder is still empty.
    EXPECT_TRUE(bad.contains(QStringLiteral("load folder ")));
}

TEST_F(OpenPathsTest, MissingFileIsNotOpenedAndMovesNoFolder) {
    const QString missing = kl::qt::fromPath(folder_ / "Нет такого" / "Fishlog.txt");
    for (Route route : {Route::CommandLine, Route::Drop}) {
        const QStringList s = openedBy(route, missing);
        EXPECT_TRUE(s.contains(QStringLiteral("Статистика 3.0: Файл не открывается.\n") +
                               QDir::toNativeSeparators(missing)))
            << routeName(route);
        // The reset happened; the buttons and the folders stay as they were.
        for (const char* reset : {"MinWeight=0", "MaxTime=0", "ComboBox1=-1", "ComboBox3=-1", "load row 0"}) {
            // These are the values prepare() had changed, back at their reset state although the
            // file could not be opened.
            EXPECT_TRUE(s.contains(QString::fromLatin1(reset))) << routeName(route) << " " << reset;
        }
        EXPECT_TRUE(s.contains(QStringLiteral("Button2 0"))) << routeName(route);
        EXPECT_TRUE(s.contains(QStringLiteral("working ") + kl::qt::fromPath(folder_))) << routeName(route);
        EXPECT_TRUE(s.contains(QStringLiteral("load folder "))) << routeName(route);
    }
}

TEST_F(OpenPathsTest, DropOfAnythingButALocalFileIsRefused) {
    QMimeData text;
    // A valid log line, so the refusal is due to the kind of data and not to its content.
    text.setText(QStringLiteral("Щука:1250:Живец:Озеро:Северный берег:01.05.2024:05-10:3"));
    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("https://example.org/Fishlog.txt"))});
    for (const QMimeData* data : {&text, &remote}) {
        EXPECT_FALSE(sendDrop(window_.get(), *data));
    }
    EXPECT_TRUE(Dialogs::shown().empty());
    EXPECT_FALSE(button("Button2")->isEnabled()) << "no open attempt was made";
}

TEST_F(OpenPathsTest, TheLogNamedOnTheCommandLine) {
    const QString here = kl::qt::fromPath(folder_);
    // A path from the root alone is on the working folder's drive on Windows.
#ifdef _WIN32
    const QString drive = here.left(2);
#else
    const QString drive;
#endif
    // The expected paths are written with "/" and compared as the system writes them.
    const struct {
        QStringList arguments;
        QString expected;
    } cases[] = {
        {{"klevora-stats"}, {}},
        {{"klevora-stats", ""}, {}},
        {{"klevora-stats", "Fishlog.txt"}, here + "/Fishlog.txt"},
        {{"klevora-stats", "Рыбак/../Рыбак/Fishlog.txt"}, here + "/Рыбак/Fishlog.txt"},
        {{"klevora-stats", "/logs/Fishlog.txt"}, drive + "/logs/Fishlog.txt"},
        {{"klevora-stats", "--", "-Fishlog.txt"}, here + "/-Fishlog.txt"},
        {{"klevora-stats", "--documents", "Fishlog.txt"}, here + "/Fishlog.txt"},
        {{"klevora-stats", "--", "--documents"}, here + "/--documents"},
        // Refused: no log is taken from a line the program will not run with.
        {{"klevora-stats", "/logs/Fishlog.txt", "extra"}, {}},
        {{"klevora-stats", "--bogus", "Fishlog.txt"}, {}},
        {{"klevora-stats", "--help", "Fishlog.txt"}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(logFileFromArguments(c.arguments, here), QDir::toNativeSeparators(c.expected))
            << c.arguments.join(' ').toStdString();
    }
}

// The cursor is busy while the log is read, and ordinary again for what follows.
TEST_F(OpenPathsTest, BusyCursorWhileALogLoads) {
    std::vector<int> shapes;
    // The name column's model resets whenever the list is cleared or filled, which gives a moment
    // to sample the cursor inside the load. A sample of -1 means no override cursor was set.
    QObject::connect(window_->loadColumn(Field::FishName)->model(), &QAbstractItemModel::modelReset, window_.get(),
                     [&] { shapes.push_back(QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : -1); });
    open(write("a/Fishlog.txt", kGoodLog));
    open(write("b/Fishlog.txt", kBadWeightLog));
    // The reset before the dialog, then the rows read.
    EXPECT_EQ(shapes, (std::vector<int>{-1, Qt::WaitCursor, -1, Qt::WaitCursor}));
    // The second log ended in an error report, so the cursor has to be restored on that path too.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    {
        // The wait cursor lasts as long as this object, so the inner block ends it before the
        // final check.
        const BusyCursor busy;
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// `klevora-stats --documents`: the program works in a folder of its own among
// the player's documents, wherever it was started from.
TEST_F(OpenPathsTest, TheDocumentsFolderKeepsTheWorkbooksAndNotes) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows names the documents folder in the registry, not in a file a test may write";
#else
    const std::filesystem::path documents = folder_ / "Мои документы";
    write("config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"" + kl::pathToUtf8(documents) + "\"\n");
    const QByteArray configBefore = qgetenv("XDG_CONFIG_HOME");
    const bool hadConfig = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(kl::qt::fromPath(folder_ / "config")));
    const QString made = documentsFolder();
    if (hadConfig) {
        qputenv("XDG_CONFIG_HOME", configBefore);
    } else {
        qunsetenv("XDG_CONFIG_HOME");
    }
    const auto expected = documents / "Klevora Statistics";
    EXPECT_EQ(made, kl::qt::fromPath(expected));
    ASSERT_TRUE(std::filesystem::is_directory(expected));

    // As the program starts with it: the folder is where it works and keeps.
    window_.reset();
    appState() = AppState{};
    appState().workingFolder = made;
    window_ = std::make_unique<TForm1>();
    window_->show();
    open(write("Игрок/Fishlog.txt", kGoodLog));
    button("But_SaveMaxWeight")->click();
    EXPECT_TRUE(std::filesystem::exists(expected / "Игрок.xls"));
    EXPECT_FALSE(std::filesystem::exists(folder_ / "Игрок.xls"));
    EXPECT_EQ(appState().startFolder, made);
#endif
}

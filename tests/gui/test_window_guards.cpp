// What a player does by hand never ends a window it should not: a paste of
// nothing, Enter outside a button, an error inside a handler.

#include "main_window_fixture.h"
#include "../log_text.h"

#include "About.h"
#include "CatchCharts.h"
#include "FindFishlogFile.h"
#include "Fish10_MaxFish.h"
#include "FishNoteForm.h"
#include "Graphic.h"
#include "Help_fish.h"
#include "catch_log.h"

#include <QClipboard>
#include <QMimeData>
#include <QPlainTextEdit>

#include <functional>
#include <memory>
#include <utility>

namespace {

// Two catches, so that the rows 0 and 1 that the fixture selects both exist.
const char* const kLog =
    "Щука:1000:Мотыль:Волга:Турбаза:d:05-10:10\n"
    "Окунь:150:Опарыш:Сара:Турбаза:d:07-30:10\n";

// Every window of the program, made afresh, with an owner and a log.
class EveryWindow : public testing::Test {
protected:
    // Starts each test from a clean state. The working folder is set after appState() is replaced,
    // as the replacement would wipe it. The tally is there only because loadLogText asks for one;
    // nothing reads it.
    void SetUp() override {
        resetDialogs();
        appState() = AppState{};
        appState().workingFolder = kl::qt::fromPath(folder_.root());
        kl::CatchTally tally;
        loadLogText(kLog, store_, tally);
        selection_ = {0, 1};
    }
    // The clipboard belongs to the whole process, so whatever a test leaves on it would still be
    // there for the next one.
    void TearDown() override {
        resetDialogs();
        QGuiApplication::clipboard()->clear();
    }

    using Maker = std::function<std::unique_ptr<QWidget>()>;
    // Each call of a maker builds a new window, so nothing typed into one reaches the next. The
    // windows take the fixture's owner, store and selection, and so must be gone before the
    // fixture is.
    std::vector<std::pair<const char*, Maker>> windows() {
        return {
            {"main", [] { return std::make_unique<TForm1>(); }},
            {"record", [this] { return std::make_unique<TForm2>(&owner_, &view_); }},
            {"catch by bait", [this] { return std::make_unique<TGraph>(&owner_, store_); }},
            {"charts", [this] { return std::make_unique<TCatchCharts>(&owner_, store_, selection_); }},
            {"finder", [this] { return std::make_unique<TFindFishlog>(&owner_); }},
            {"notes", [this] { return std::make_unique<TFishNote>(&owner_, folder_.root()); }},
            {"help", [this] { return std::make_unique<THelp>(&owner_); }},
            {"about", [this] { return std::make_unique<TAboutBox>(&owner_); }},
        };
    }

    // Members are destroyed in reverse order, so the folder, declared first, outlasts the owner
    // and the store.
    const TempFolder folder_{"klevora-guards"};
    QWidget owner_;
    const RecordView view_;
    kl::CatchStore store_;
    std::vector<std::uint32_t> selection_;
};

// Takes a QLineEdit or a QPlainTextEdit only, the two sorts writableEdits returns; the second cast
// is not checked, and setTextOf has the same limit.
QString textOf(QWidget* edit) {
    if (auto* line = qobject_cast<QLineEdit*>(edit)) return line->text();
    return qobject_cast<QPlainTextEdit*>(edit)->toPlainText();
}

void setTextOf(QWidget* edit, const QString& text) {
    if (auto* line = qobject_cast<QLineEdit*>(edit)) {
        line->setText(text);
        // The text is left selected because a paste replaces the selection: one that inserted an
        // empty string would turn "12" into "", which without a selection would go unnoticed.
        line->selectAll();
        return;
    }
    auto* memo = qobject_cast<QPlainTextEdit*>(edit);
    memo->setPlainText(text);
    memo->selectAll();
}

// The edits a user can type into, in any window.
std::vector<QWidget*> writableEdits(QWidget& window) {
    // Read-only edits are left out, as a paste could not change them anyway. The pointers belong
    // to the window and are good only while it lives.
    std::vector<QWidget*> edits;
    for (QLineEdit* line : window.findChildren<QLineEdit*>()) {
        if (!line->isReadOnly()) edits.push_back(line);
    }
    for (QPlainTextEdit* memo : window.findChildren<QPlainTextEdit*>()) {
        if (!memo->isReadOnly()) edits.push_back(memo);
    }
    return edits;
}

// What a clipboard can hold that is no text to paste.
std::vector<std::pair<const char*, std::function<void()>>> clipboardsWithoutText() {
    // Each entry fills the clipboard when called, not when the list is built, since every filling
    // replaces the one before. The last differs from the others in that it does offer text, of
    // length zero.
    return {
        {"cleared", [] { QGuiApplication::clipboard()->clear(); }},
        {"no formats", [] { QGuiApplication::clipboard()->setMimeData(new QMimeData); }},
        {"a picture only",
         [] {
             // The clipboard takes ownership of the data, so each call makes a new object and
             // nothing here deletes it. The bytes need not form a whole picture: what counts is a
             // format that is not text.
             auto* data = new QMimeData;
             data->setData(QStringLiteral("image/png"), QByteArray("\x89PNG", 4));
             QGuiApplication::clipboard()->setMimeData(data);
         }},
        {"empty text", [] { QGuiApplication::clipboard()->setText(QString()); }},
    };
}

}  // namespace

// The paste keys with nothing to paste leave every edit of every window as
// it was, a selection too, and the window open.
TEST_F(EveryWindow, PastingNothingChangesNoEdit) {
    // Counts the combinations tried, so that a search which found no edits cannot pass as a
    // success.
    int checked = 0;
    for (const auto& [name, make] : windows()) {
        const auto window = make();
        window->show();
        QApplication::processEvents();
        for (QWidget* edit : writableEdits(*window)) {
            const std::string where = std::string(name) + " " + edit->objectName().toStdString();
            for (const auto& [clipboard, fill] : clipboardsWithoutText()) {
                // Both keys are spelled out because QKeySequence::Paste would give only the
                // platform's primary one.
                for (const QKeySequence& paste : {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)}) {
                    // Text and selection are set anew for every combination, so a failure in one
                    // does not spill into the next.
                    setTextOf(edit, QStringLiteral("12"));
                    fill();
                    edit->setFocus();
                    QTest::keySequence(edit, paste);
                    EXPECT_EQ(textOf(edit), QStringLiteral("12")) << where << ", clipboard " << clipboard << ", "
                                                                  << paste.toString().toStdString();
                    EXPECT_TRUE(window->isVisible()) << where;
                    ++checked;
                }
            }
        }
    }
    // Eight edits by four clipboards by two keys is 64. The nine edits listed give 72, so the
    // floor leaves room for one fewer.
    EXPECT_GE(checked, 8 * 4 * 2);  // six criteria edits, two finder edits, the note editor
}

// With text on the clipboard, pasting works, and as plain text only.
TEST_F(EveryWindow, PastingTextInsertsItPlain) {
    TFindFishlog finder(&owner_);
    finder.show();
    QGuiApplication::clipboard()->setText(QStringLiteral("/home/игрок/"));
    finder.Edit1->setFocus();
    QTest::keySequence(finder.Edit1, QKeySequence::Paste);
    EXPECT_EQ(finder.Edit1->text(), QStringLiteral("/home/игрок/"));

    TFishNote notes(&owner_, folder_.root());
    notes.show();
    auto* data = new QMimeData;
    // Markup and plain text carry the same characters, so the result tells which was used: taken
    // as HTML the tags would vanish and leave "Жирный лещ", while as plain text they stay in
    // sight.
    data->setHtml(QStringLiteral("<b>Жирный</b> лещ"));
    data->setText(QStringLiteral("<b>Жирный</b> лещ"));
    QGuiApplication::clipboard()->setMimeData(data);
    notes.Memo1->setFocus();
    QTest::keySequence(notes.Memo1, QKeySequence::Paste);
    EXPECT_EQ(notes.Memo1->toPlainText(), QStringLiteral("<b>Жирный</b> лещ"));
    // Markup with no plain text beside it is nothing to paste.
    auto* htmlOnly = new QMimeData;
    // The memo still holds the text of the paste before, so anything inserted now would show up as
    // extra letters.
    htmlOnly->setHtml(QStringLiteral("<i>курсив</i>"));
    QGuiApplication::clipboard()->setMimeData(htmlOnly);
    QTest::keySequence(notes.Memo1, QKeySequence::Paste);
    EXPECT_EQ(notes.Memo1->toPlainText(), QStringLiteral("<b>Жирный</b> лещ"));
}

// Enter on any control but a button neither closes the window nor opens a
// file dialog: no button is a dialog's default.
TEST_F(EveryWindow, EnterOutsideAButtonClosesNothing) {
    for (const auto& [name, make] : windows()) {
        const auto window = make();
        window->show();
        QApplication::processEvents();
        for (QWidget* control : tabOrder(*window)) {
            // Buttons are passed over because Enter on a focused button may rightly press it.
            if (qobject_cast<QPushButton*>(control)) continue;
            const std::string where = std::string(name) + " " + control->objectName().toStdString();
            // Cleared for each control, so a file dialog found below was opened from this control
            // and not from an earlier one.
            resetDialogs();
            control->setFocus();
            // Return is the main key and Enter the one on the keypad; Qt tells them apart, and a
            // handler might know only one of them.
            for (int key : {Qt::Key_Return, Qt::Key_Enter}) {
                QTest::keyClick(control, static_cast<Qt::Key>(key),
                                key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
                EXPECT_TRUE(window->isVisible()) << where;
                EXPECT_EQ(lastShown(Dialogs::Kind::SaveFile), nullptr) << where;
                EXPECT_EQ(lastShown(Dialogs::Kind::OpenFile), nullptr) << where;
            }
        }
        // In a QDialog push buttons are auto-default unless told otherwise, and Enter in another
        // control presses the default one. Both flags must be off, as an auto-default button
        // becomes the default when it gets the focus.
        for (QPushButton* button : window->findChildren<QPushButton*>()) {
            EXPECT_FALSE(button->isDefault()) << name << " " << button->objectName().toStdString();
            EXPECT_FALSE(button->autoDefault()) << name << " " << button->objectName().toStdString();
        }
    }
}

// Enter in the finder's edits searches, as "Искать" does, and the results
// stay in the open window.
TEST_F(EveryWindow, EnterInTheFindersEditsSearches) {
    const std::string wanted = "Fishlog.txt";
    // The log lies one folder below the one typed into Edit1, so the search has to go down into
    // subfolders to find it.
    std::filesystem::create_directories(folder_.root() / "игра");
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the search starts.
    std::ofstream(folder_.root() / "игра" / wanted) << kLog;
    TFindFishlog finder(&owner_);
    finder.show();
    QApplication::processEvents();
    for (QLineEdit* edit : {finder.Edit1, finder.Edit2}) {
        // Emptied first, so that the second edit cannot pass on the results of the first one's
        // search.
        finder.Memo1->clear();
        finder.Edit1->setText(kl::qt::fromPath(folder_.root()));
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_TRUE(finder.isVisible()) << edit->objectName().toStdString();
        EXPECT_EQ(finder.Label3->text(), TFindFishlog::kFinishedText) << edit->objectName().toStdString();
        // Only the end is compared, which leaves the path of the temporary folder out of the
        // check.
        EXPECT_TRUE(finder.Memo1->toPlainText().endsWith(QStringLiteral("Fishlog.txt")))
            << finder.Memo1->toPlainText().toStdString();
    }
}

// An error thrown inside a handler of a secondary window ends that handler
// only: it is shown as the general error report, and the window stays.
TEST_F(EveryWindow, AnErrorInASecondaryWindowsHandlerIsReportedThere) {
    struct Case {
        const char* window;
        std::function<std::unique_ptr<QWidget>()> make;
        const char* button;
    };
    const Case cases[] = {
        {"catch by bait, no criteria chosen", [this] { return std::make_unique<TGraph>(&owner_, store_); }, "Button2"},
        {"charts, save picture",
         [this] { return std::make_unique<TCatchCharts>(&owner_, store_, selection_); }, "saveButton"},
        {"notes, save with no species", [this] { return std::make_unique<TFishNote>(&owner_, folder_.root()); },
         "SaveNote"},
    };
    // The report's text depends on how the message ends: one that ends in a letter gets a full
    // stop, while one that ends in ')' is shown as it is.
    const struct {
        QString message;
        QString report;
    } messages[] = {
        {QStringLiteral("Сбой в обработчике"), QStringLiteral("Сбой в обработчике.")},
        {QStringLiteral("Сбой (в скобках)"), QStringLiteral("Сбой (в скобках)")},
    };
    // Three buttons by two messages make six runs, each with a window of its own, so no run
    // inherits what an earlier error left behind.
    for (const Case& c : cases) {
        for (const auto& m : messages) {
            const auto window = c.make();
            window->show();
            QApplication::processEvents();
            resetDialogs();
            auto* button = window->findChild<QPushButton*>(QString::fromLatin1(c.button));
            ASSERT_NE(button, nullptr) << c.window;
            // click() does nothing on a disabled button; without this check that would look like a
            // missing report.
            ASSERT_TRUE(button->isEnabled()) << c.window;
            // Set last, after the window is shown and the dialogs are reset, so that the failure
            // is met by the button's handler and not by anything earlier.
            Dialogs::failNext(m.message);
            // click() runs the handler before it returns, so an error that nobody caught on the
            // way would come out here.
            EXPECT_NO_THROW(button->click()) << c.window;
            const auto* report = lastShown(Dialogs::Kind::ErrorReport);
            ASSERT_NE(report, nullptr) << c.window;
            EXPECT_EQ(report->caption, QStringLiteral("Статистика 3.0")) << c.window;
            EXPECT_EQ(report->text, m.report) << c.window;
            EXPECT_TRUE(window->isVisible()) << c.window;
        }
    }
}

/*
 * Drives the main window's query half through its real widgets: the number edits, the species,
 * bait and place boxes, the query and clear buttons, and saving the result. Most tests write a log
 * into the fixture's folder, open it, set criteria, click Button3, then read the selection
 * columns, the two summary labels and appState(). Dialogs stands in for message boxes and file
 * dialogs: a test queues a file name before triggering Save, and afterwards looks up what was
 * shown. That record grows through a test, so checks either compare counts before and after or
 * clear it first.
 */
#include "main_window_fixture.h"
#ifndef _WIN32
#include "../file_size_limit.h"
#endif

#include "catch_log.h"

#include <QClipboard>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMimeData>

#include <filesystem>
#include <functional>

using kl::Field;

namespace {

// The expected results below lean on these rows: three pike of 1200, 2500 and 800, one perch, and
// two catches on the Волга that are also the only ones at Островки and the only ones after 22
// o'clock. Changing a row or adding one shifts counts in several tests.
const std::string kLog =
    "Щука:1200:Живец:Озеро:Северный берег:01.05.2024:05-10:3\r\n"
    "Окунь:300:Червь:Озеро:Северный берег:02.05.2024:06-20:2\r\n"
    "Щука:2500:Живец:Волга:Островки:03.05.2024:22-05:7\r\n"
    "Лещ:900:Червь:Волга:Островки:04.05.2024:23-40:4\r\n"
    "Щука:800:Живец:Ахтуба:Яма:05.05.2024:07-00:1\r\n";

// The same with a last catch of empty depth, which stops every query that reaches it.
const std::string kLogWithBadDepth = kLog + "Щука:700:Живец:Ахтуба:Яма:06.05.2024:08-00:\r\n";

// Types one key into the edit as the user would.
void type(QLineEdit* edit, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
    edit->setFocus();
    QTest::keyClick(edit, key, modifiers);
}

}  // namespace

// Adds shorthand for the query half to the shared window fixture; the window and the record of
// dialogs come from there.
class SelectionUiTest : public MainWindowTest {
protected:
    // Counts over the whole record of shown dialogs, so a single result means little: callers take
    // the count before an action and compare it with the count after.
    int beeps() const {
        return static_cast<int>(std::count_if(Dialogs::shown().begin(), Dialogs::shown().end(),
                                              [](const Dialogs::Shown& s) { return s.kind == Dialogs::Kind::Beep; }));
    }
    void chooseSpecies(const char* name) {
        // The name has to match an item exactly. findText gives -1 for an unknown one, and setting
        // index -1 leaves nothing chosen, so a misspelt name would quietly drop the criterion
        // instead of failing here.
        combo("ComboBox1")->setCurrentIndex(combo("ComboBox1")->findText(QString::fromUtf8(name)));
    }
    QStringList selected(Field field) const { return column(window_->selectColumn(field)); }
};

TEST_F(SelectionUiTest, EditsTakeDigitsOnly) {
    struct Refused {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    };
    // The list goes beyond letters: Alt+5 is a digit key but is refused for its modifier, and both
    // Enter keys are refused although they would insert nothing visible.
    const Refused refused[] = {{Qt::Key_A, {}},         {Qt::Key_Minus, {}},  {Qt::Key_Space, {}},
                               {Qt::Key_Return, {}}, {Qt::Key_V, Qt::ControlModifier},
                               {Qt::Key_A, Qt::AltModifier}, {Qt::Key_Z, Qt::AltModifier | Qt::ShiftModifier},
                               {Qt::Key_5, Qt::AltModifier}, {Qt::Key_Enter, Qt::KeypadModifier}};
    // Gives Ctrl+V something made of digits to paste. If the shortcut got through, the edit would
    // read 177 instead of 1, so the refusal is seen to concern the key and not the content.
    QApplication::clipboard()->setText("77");
    for (const char* name : {"MinWeight", "MaxWeight", "MinTime", "MaxTime", "MinDepth", "MaxDepth"}) {
        QLineEdit* field = edit(name);
        field->setText("1");
        // Puts the cursor after the 1 with nothing selected, so an accepted key appends. With the
        // text selected, a typed 2 would replace it and give 2 instead of 12.
        field->end(false);
        for (const Refused& key : refused) {
            // Taken anew for each key, since a refusal must beep exactly once and not just at some
            // point in the loop.
            const int before = beeps();
            type(field, key.key, key.modifiers);
            EXPECT_EQ(field->text(), "1") << name << " key " << key.key;
            EXPECT_EQ(beeps(), before + 1) << name << " key " << key.key;
        }
        // From here to the end of the loop body each key is acceptable, so this count must still
        // hold at the last check.
        const int before = beeps();
        type(field, Qt::Key_2);
        EXPECT_EQ(field->text(), "12") << name;
        // Keys that type no character still move and delete.
        type(field, Qt::Key_Home);
        // Home put the cursor before the 1 of 12, so the first Delete leaves 2 and the second
        // empties the edit, which then fills itself with 0.
        type(field, Qt::Key_Delete);
        EXPECT_EQ(field->text(), "2") << name;
        type(field, Qt::Key_Delete);
        EXPECT_EQ(field->text(), "0") << name << ": an emptied edit reads 0";
        // Backspace deletes as in any edit, and an edit it empties reads 0 too.
        type(field, Qt::Key_End);
        // The 0 that filled the empty edit is ordinary text: a digit typed after it gives 03, not
        // 3.
        type(field, Qt::Key_3);
        EXPECT_EQ(field->text(), "03") << name;
        type(field, Qt::Key_Backspace);
        EXPECT_EQ(field->text(), "0") << name;
        // Deletes the lone 0 itself. The edit is empty for a moment and gets its 0 back, so the
        // text looks unchanged.
        type(field, Qt::Key_Backspace);
        EXPECT_EQ(field->text(), "0") << name << ": emptied by Backspace";
        EXPECT_EQ(beeps(), before) << name;
    }
}

TEST_F(SelectionUiTest, DroppedOrComposedTextPassesOnlyAsDigits) {
    // A drop or an input method's text goes around the key presses.
    const auto drop = [](QLineEdit* field, const QString& text) {
        // The three events only point to this object, so it has to outlive the last sendEvent.
        QMimeData data;
        data.setText(text);
        // As a drag arrives: it enters, moves over the edit, and is let go.
        const QPoint at = field->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(field, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(field, &move);
        QDropEvent event(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(field, &event);
    };
    const auto compose = [](QLineEdit* field, const QString& text) {
        QInputMethodEvent event;
        // The commit string is the finished text of an input method; it reaches the edit in one
        // event with no key press, so a filter on keys alone would miss it.
        event.setCommitString(text);
        QApplication::sendEvent(field, &event);
    };
    struct Case {
        const char* how;
        std::function<void(QLineEdit*, const QString&)> send;
        QString text;
        // Text is taken whole or not at all: 12a leaves the edit at 1 and does not slip its 12
        // through.
        bool taken;
    };
    const Case cases[] = {
        {"drop", drop, QStringLiteral("abc"), false},
        {"drop", drop, QStringLiteral("12a"), false},
        {"drop", drop, QStringLiteral(" 5"), false},
        {"drop", drop, QStringLiteral("-3"), false},
        {"drop", drop, QStringLiteral("<b>7</b>"), false},
        {"drop", drop, QStringLiteral("3"), true},
        {"input method", compose, QStringLiteral("щ"), false},
        {"input method", compose, QStringLiteral("1x"), false},
        {"input method", compose, QStringLiteral("4"), true},
    };
    for (const char* name : {"MinWeight", "MaxTime", "MaxDepth"}) {
        QLineEdit* field = edit(name);
        for (const Case& c : cases) {
            // Each case starts again from 1, because a taken one leaves 13 or 14 behind.
            field->setText("1");
            field->setFocus();
            field->end(false);
            const int before = beeps();
            c.send(field, c.text);
            // The taken cases give 13 and 14. Both are under 24, so the hour edit MaxTime accepts
            // them as the other edits do and its upper limit plays no part.
            const QString expected = c.taken ? QStringLiteral("1") + c.text : QStringLiteral("1");
            EXPECT_EQ(field->text(), expected) << name << " " << c.how << " " << c.text.toStdString();
            // A refused drop or composition beeps once however many characters it holds.
            EXPECT_EQ(beeps(), before + (c.taken ? 0 : 1)) << name << " " << c.how << " " << c.text.toStdString();
        }
    }
}

TEST_F(SelectionUiTest, HourEditsStayWithinADay) {
    QLineEdit* hour = edit("MinTime");
    hour->selectAll();
    type(hour, Qt::Key_3);
    EXPECT_EQ(hour->text(), "3");
    type(hour, Qt::Key_0);
    // The second key makes 30, which is over the limit, so the edit rewrites itself to 24. The 3
    // alone was within range and stayed as typed.
    EXPECT_EQ(hour->text(), "24");
    hour->selectAll();
    type(hour, Qt::Key_2);
    type(hour, Qt::Key_4);
    EXPECT_EQ(hour->text(), "24");
    hour->selectAll();
    type(hour, Qt::Key_0);
    type(hour, Qt::Key_5);
    // A value within range is not rewritten, so the leading zero stays.
    EXPECT_EQ(hour->text(), "05");

    QLineEdit* upper = edit("MaxTime");
    // paste() is called directly because Ctrl+V is refused in these edits. The text -5 is a valid
    // integer below the range and is raised to 0.
    QApplication::clipboard()->setText("-5");
    upper->selectAll();
    upper->paste();
    EXPECT_EQ(upper->text(), "0");
    // Text that is no integer cannot be brought into range: it stays in the edit as pasted and an
    // error report quotes it.
    QApplication::clipboard()->setText("x7");
    upper->selectAll();
    upper->paste();
    EXPECT_EQ(upper->text(), "x7");
    const auto* report = lastShown(Dialogs::Kind::ErrorReport);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->text, QStringLiteral("'x7' is not a valid integer value."));
}

TEST_F(SelectionUiTest, QueryFillsTheSelectionAndItsLines) {
    open(write("Fishlog.txt", kLog));
    chooseSpecies("Щука");
    // Drops the pike of 2500 and keeps those of 1200 and 800, which is why the heaviest reported
    // below is 1200 and not the log's heaviest.
    edit("MaxWeight")->setText("2000");
    button("Button3")->click();

    EXPECT_EQ(selected(Field::Weight), (QStringList{"1200", "800"}));
    EXPECT_EQ(selected(Field::Date), (QStringList{"01.05.2024", "05.05.2024"}));
    // A query that runs to its end highlights its first row in every column.
    for (Field field : TForm1::kWalkOrder) EXPECT_EQ(window_->selectColumn(field)->selectedRow(), 0);
    EXPECT_EQ(label("Label13"), QStringLiteral("Кол-во выловленной рыбы с заданными параметрами:  2 штук"));
    EXPECT_EQ(label("Label12"), QStringLiteral("Макс. вес рыбы по заданным параметрам:  1200 гр"));

    // A click links the selection group from there, and leaves the load group alone.
    clickRow(window_->selectColumn(Field::Bait), 1);
    for (Field field : TForm1::kWalkOrder) EXPECT_EQ(window_->selectColumn(field)->selectedRow(), 1);
    EXPECT_EQ(appState().selectionRow, 1);
    EXPECT_EQ(window_->loadColumn(Field::Bait)->selectedRow(), 0);

    // Across midnight: 22 to 3 takes the two late catches at "Островки".
    button("Button1")->click();
    // The box lists the place with a number in front, while the log holds the bare name; the query
    // still has to match the two.
    combo("ComboBox5")->setCurrentIndex(combo("ComboBox5")->findText(QStringLiteral("6.Островки")));
    edit("MinTime")->setText("22");
    // A lower hour above the upper one is no mistake: the range wraps, so 22-05 and 23-40 both
    // fall between 22 and 3.
    edit("MaxTime")->setText("3");
    button("Button3")->click();
    EXPECT_EQ(selected(Field::FishName), (QStringList{"Щука", "Лещ"}));
    // The click above had moved this to 1; a new query brings it back to the first row.
    EXPECT_EQ(appState().selectionRow, 0);
}

TEST_F(SelectionUiTest, NothingMatchingAndReversedBounds) {
    open(write("Fishlog.txt", kLog));
    chooseSpecies("Щука");
    button("Button3")->click();
    // Makes sure the lines hold text first, or finding them empty after the next query would prove
    // nothing.
    ASSERT_FALSE(label("Label13").isEmpty());

    // The heaviest pike weighs 2500, so the query runs to its end and finds nothing. That empties
    // both lines, unlike the refused query further down.
    edit("MinWeight")->setText("5000");
    edit("MaxWeight")->setText("9000");
    button("Button3")->click();
    EXPECT_EQ(window_->selectColumn(Field::FishName)->count(), 0);
    EXPECT_TRUE(label("Label12").isEmpty());
    EXPECT_TRUE(label("Label13").isEmpty());

    // Zero in both bounds takes the weight limit out of force, so the pike are found again and the
    // count line has text to compare.
    edit("MinWeight")->setText("0");
    edit("MaxWeight")->setText("0");
    button("Button3")->click();
    const QString countLine = label("Label13");
    // Depth does not wrap as hours do: 10 to 5 is refused with a notice. The rows are already gone
    // by then, but the summary lines are left alone.
    edit("MinDepth")->setText("10");
    edit("MaxDepth")->setText("5");
    button("Button3")->click();
    const auto* shown = lastShown(Dialogs::Kind::Notice);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text, QStringLiteral("Введите правильные параметры!!!"));
    EXPECT_EQ(window_->selectColumn(Field::FishName)->count(), 0);
    EXPECT_EQ(label("Label13"), countLine) << "the lines keep what the last query showed";
}

TEST_F(SelectionUiTest, BadRowStopsTheQueryKeepingEarlierRows) {
    open(write("Fishlog.txt", kLogWithBadDepth));
    chooseSpecies("Щука");
    button("Button3")->click();  // stops at the last row
    const auto* report = lastShown(Dialogs::Kind::ErrorReport);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->text, QStringLiteral("'' is not a valid integer value."));
    // The three pike before the bad row stay listed, but the highlight and the summary lines,
    // which a finished query sets, are missing.
    EXPECT_EQ(selected(Field::Weight), (QStringList{"1200", "2500", "800"}));
    for (Field field : TForm1::kWalkOrder) EXPECT_EQ(window_->selectColumn(field)->selectedRow(), -1);
    EXPECT_TRUE(label("Label13").isEmpty());

    // With no row highlighted only a click in the name column links the group.
    clickRow(window_->selectColumn(Field::Weight), 1);
    EXPECT_EQ(window_->selectColumn(Field::Bait)->selectedRow(), -1);
    clickRow(window_->selectColumn(Field::FishName), 1);
    EXPECT_EQ(window_->selectColumn(Field::Depth)->selectedRow(), 1);
}

TEST_F(SelectionUiTest, ClearingResetsTheSelectionHalfOnly) {
    open(write("Fishlog.txt", kLog));
    chooseSpecies("Окунь");
    combo("ComboBox3")->setCurrentIndex(combo("ComboBox3")->findText(QStringLiteral("Червь")));
    edit("MaxWeight")->setText("999");
    button("Button3")->click();
    ASSERT_EQ(window_->selectColumn(Field::FishName)->count(), 1);
    // Kept to show that the load half's totals read the same after clearing.
    const QString total = list("ListBox11")->item(0)->text();

    button("Button1")->click();
    for (const char* name : {"ComboBox1", "ComboBox3", "ComboBox4", "ComboBox5"}) {
        EXPECT_EQ(combo(name)->currentIndex(), -1) << name;
    }
    for (const char* name : {"MinWeight", "MaxWeight", "MinTime", "MaxTime", "MinDepth", "MaxDepth"}) {
        EXPECT_EQ(edit(name)->text(), "0") << name;
    }
    EXPECT_EQ(window_->selectColumn(Field::FishName)->count(), 0);
    EXPECT_TRUE(label("Label12").isEmpty());
    EXPECT_TRUE(label("Label13").isEmpty());
    // Clearing leaves the row at 0, not -1, although the columns are empty.
    EXPECT_EQ(appState().selectionRow, 0);
    EXPECT_EQ(window_->loadColumn(Field::FishName)->count(), 5);  // untouched
    EXPECT_EQ(list("ListBox11")->item(0)->text(), total);
    EXPECT_EQ(list("ListBox12")->count(), 125);

    button("Button3")->click();  // nothing in force: nothing selected, no message
    EXPECT_EQ(window_->selectColumn(Field::FishName)->count(), 0);
    EXPECT_EQ(lastShown(Dialogs::Kind::Notice), nullptr);
}

TEST_F(SelectionUiTest, SavedSelectionLoadsBackAsTheSameRows) {
    open(write("Fishlog.txt", kLog));
    combo("ComboBox4")->setCurrentIndex(combo("ComboBox4")->findText(QStringLiteral("Волга")));
    button("Button3")->click();
    ASSERT_EQ(window_->selectColumn(Field::FishName)->count(), 2);

    const auto saved = path("out/selection.txt");
    // The folder must exist before saving: a save into a missing one fails with a report.
    std::filesystem::create_directories(saved.parent_path());
    // Queued before the trigger, since Save asks for its file name while the trigger runs.
    Dialogs::queueFile(kl::qt::fromPath(saved));
    trigger("Save");
    const auto* dialog = lastShown(Dialogs::Kind::SaveFile);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->request.filter, QStringLiteral("Text files (*.txt);;All files (*)"));
    EXPECT_EQ(dialog->request.defaultSuffix, QStringLiteral("txt"));
    EXPECT_TRUE(dialog->request.confirmOverwrite);
    // Compared byte for byte with the log's own lines, field order and CRLF included, which is
    // what lets the file be opened as a log below.
    EXPECT_EQ(read(saved),
              "Щука:2500:Живец:Волга:Островки:03.05.2024:22-05:7\r\n"
              "Лещ:900:Червь:Волга:Островки:04.05.2024:23-40:4\r\n");
    EXPECT_EQ(appState().workingFolder, kl::qt::fromPath(saved.parent_path()));

    open(kl::qt::fromPath(saved));
    EXPECT_EQ(column(window_->loadColumn(Field::FishName)), (QStringList{"Щука", "Лещ"}));
    EXPECT_EQ(column(window_->loadColumn(Field::Time)), (QStringList{"22-05", "23-40"}));
}

TEST_F(SelectionUiTest, EmptySelectionWritesNoFile) {
    // No log is open here, so the selection is empty. Choosing an existing file must not truncate
    // it, and choosing a new one must not create it.
    const QString earlier = write("keep.txt", "earlier\r\n");
    Dialogs::queueFile(earlier);
    trigger("Save");
    EXPECT_EQ(read(path("keep.txt")), "earlier\r\n");
    Dialogs::queueFile(kl::qt::fromPath(path("new.txt")));
    trigger("Save");
    EXPECT_FALSE(std::filesystem::exists(path("new.txt")));
    EXPECT_EQ(lastShown(Dialogs::Kind::ErrorReport), nullptr);
}

// The save dialog hands out "/" on every system; the report names the file
// the way the player's system writes it.
TEST_F(SelectionUiTest, AFailedSaveNamesTheFileAsTheSystemWritesIt) {
    open(write("Fishlog.txt", kLog));
    combo("ComboBox4")->setCurrentIndex(combo("ComboBox4")->findText(QStringLiteral("Волга")));
    button("Button3")->click();

    // The folder in this path is never created, which is what makes the save fail. The slashes are
    // forced to "/" to match what a file dialog returns.
    const QString chosen = QDir::fromNativeSeparators(kl::qt::fromPath(path("Нет такой папки/Выборка.txt")));
    Dialogs::queueFile(chosen);
    trigger("Save");

    const auto* report = lastShown(Dialogs::Kind::ErrorReport);
    ASSERT_NE(report, nullptr);
    // Only the beginning is compared, as the reason after the colon depends on the system.
    EXPECT_TRUE(report->text.startsWith(QStringLiteral("Не удается записать файл ") + QDir::toNativeSeparators(chosen) +
                                        QStringLiteral(": ")))
        << report->text.toStdString();
}

// A write that fails half-way (the file size limit, which stops root too)
// is reported and leaves the earlier file whole, with nothing left beside it.
// Refusals by permission are met as an unprivileged user in the core and
// command-line tests; this window cannot drop root's rights in-process.
TEST_F(SelectionUiTest, FailedSaveLeavesTheEarlierFileWhole) {
#ifdef _WIN32
    GTEST_SKIP() << "Windows has no limit on a process's file sizes to make a write fail half-way";
#else
    open(write("Fishlog.txt", kLog));
    combo("ComboBox4")->setCurrentIndex(combo("ComboBox4")->findText(QStringLiteral("Волга")));
    button("Button3")->click();

    const QString earlier = write("earlier.txt", "e\r\n");
    Dialogs::queueFile(earlier);
    // Three bytes are enough for the earlier file, e with CRLF, but not for the two selected
    // lines, so the write starts and then fails.
    FileSizeLimit limit(3);
    // Without a working limit the save would succeed and overwrite the earlier file.
    ASSERT_TRUE(limit.active());
    trigger("Save");
    // Lifted before anything else is checked, because the save further down must write more than
    // three bytes.
    limit.lift();

    const auto* report = lastShown(Dialogs::Kind::ErrorReport);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->caption, QStringLiteral("Статистика 3.0"));
    EXPECT_TRUE(report->text.startsWith(QStringLiteral("Не удается записать файл ") + earlier)) << report->text.toStdString();
    EXPECT_EQ(read(kl::qt::toPath(earlier)), "e\r\n");
    // The two entries are the log and the earlier file; a leftover temporary file would make
    // three.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(kl::qt::toPath(earlier).parent_path()), {}), 2);

    // A name of 250 bytes saves.
    const QString longName = kl::qt::fromPath(path(std::string(246, 'a') + ".txt"));
    Dialogs::queueFile(longName);
    trigger("Save");
    // Searching backwards from position 0 can only match at the very start, so this checks how the
    // file begins.
    EXPECT_EQ(read(kl::qt::toPath(longName)).rfind("Щука:", 0), 0u);
#endif
}

// Saving over the open log would put the selection in place of the whole
// history, and the game would go on writing to the file that was replaced.
TEST_F(SelectionUiTest, TheOpenLogIsNoTargetHoweverItIsNamed) {
    const QString log = write("Игрок/Fishlog.txt", kLog);
    open(log);
    combo("ComboBox4")->setCurrentIndex(combo("ComboBox4")->findText(QStringLiteral("Волга")));
    button("Button3")->click();
    ASSERT_EQ(window_->selectColumn(Field::FishName)->count(), 2);
    std::filesystem::create_directories(path("other"));
    // A hard link is a full second name of the same file. Comparing paths, even resolved ones,
    // would not find it out; the files themselves have to be compared.
    std::filesystem::create_hard_link(path("Игрок/Fishlog.txt"), path("other/hard.txt"));
    struct Case {
        const char* what;
        QString name;
    };
    std::vector<Case> refused = {
        {"the log itself", log},
        {"another spelling", kl::qt::fromPath(path("Игрок/../Игрок/./Fishlog.txt"))},
        {"a hard link", kl::qt::fromPath(path("other/hard.txt"))},
    };
    // Windows lets only some users make symbolic links.
    std::error_code noLink;
    // The overload with an error code reports a refusal instead of throwing, so the other cases
    // still run where links cannot be made.
    std::filesystem::create_symlink(path("Игрок/Fishlog.txt"), path("other/link.txt"), noLink);
#ifndef _WIN32
    ASSERT_FALSE(noLink);
#endif
    if (!noLink) refused.push_back({"a symbolic link", kl::qt::fromPath(path("other/link.txt"))});
    for (const Case& c : refused) {
        // Cleared for each case, or the notice of the one before would satisfy the check.
        Dialogs::clearShown();
        Dialogs::queueFile(c.name);
        trigger("Save");
        const auto* shown = lastShown(Dialogs::Kind::Notice);
        ASSERT_NE(shown, nullptr) << c.what;
        EXPECT_EQ(shown->text, QStringLiteral("Выборка не сохранена: это открытый журнал.\n") +
                                   QDir::toNativeSeparators(c.name) +
                                   QStringLiteral("\nЖурнал заменился бы выборкой, и всё, что игра запишет в него "
                                                  "потом, пропало бы. Выберите другой файл."))
            << c.what;
        EXPECT_EQ(read(path("Игрок/Fishlog.txt")), kLog) << c.what;
        // A refused save must not move the working folder either; for the two links it would have
        // become the folder other.
        EXPECT_EQ(appState().workingFolder, kl::qt::fromPath(path("Игрок"))) << c.what;
    }
    if (!noLink) {
        // A save that put a new file in place of the chosen name would have left a plain file here
        // while the log stayed whole, so the log's content alone would not show it.
        EXPECT_TRUE(std::filesystem::is_symlink(path("other/link.txt")));
    }

    // A file of the same name elsewhere is another file.
    const QString namesake = write("Другой/Fishlog.txt", "чужой\r\n");
    // Drops the refusals above, so that finding no notice speaks for this save alone.
    Dialogs::clearShown();
    Dialogs::queueFile(namesake);
    trigger("Save");
    EXPECT_EQ(lastShown(Dialogs::Kind::Notice), nullptr);
    EXPECT_EQ(read(kl::qt::toPath(namesake)),
              "Щука:2500:Живец:Волга:Островки:03.05.2024:22-05:7\r\n"
              "Лещ:900:Червь:Волга:Островки:04.05.2024:23-40:4\r\n");
    EXPECT_EQ(read(path("Игрок/Fishlog.txt")), kLog);
}

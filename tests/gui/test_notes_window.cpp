/*
 * Tests that drive the notes window with real Qt mouse and key events over a temporary start
 * folder, then compare the editor, the list, the bytes on disk and the dialogs recorded by
 * Dialogs. A typical test puts a note file in place, opens a TFishNote on the folder, clicks a
 * species to load its note, edits Memo1, presses SaveNote and reads the file back. The dialog
 * records are shared state outside the fixture, so they are cleared before each test, and again
 * inside a test where old entries would blur a check. An answer to a question has to be queued
 * before the action that asks it.
 */
#include "../as_nobody.h"
#include "../temp_folder.h"
#ifndef _WIN32
#include "../small_file_system.h"
#endif

#include "FishNoteForm.h"
#include "file_io.h"
#include "gui_helpers.h"
#include "notes_store.h"
#include "reference_lists.h"
#include "secondary_window.h"
#include "text.h"

#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

namespace fs = std::filesystem;
using kl::qt::toQ;

namespace {

// Holds the start folder and the parent widget but no window: tests make their own, often after
// putting files in place for it to find. Those windows are locals, so they are destroyed before
// owner_ and its destructor never finds a child on the stack to delete.
class NotesWindowTest : public testing::Test {
protected:
    void SetUp() override { resetDialogs(); }

    // Rows of ListBox1 follow the order of kl::speciesList(), which the first test checks, so a
    // species index serves as a row number. clickSpecies takes a negative result as a name not in
    // the list.
    static int rowOf(std::string_view species) { return kl::speciesIndex(species); }

    // Chooses a species the way the user does: a mouse click on its row.
    static void clickSpecies(TFishNote& window, std::string_view species) {
        const int row = rowOf(species);
        // A failed ASSERT returns from this helper alone; the test that called it carries on, with
        // no species clicked.
        ASSERT_GE(row, 0) << species;
        QListWidgetItem* item = window.ListBox1->item(row);
        // visualItemRect gives viewport coordinates, so a row scrolled out of sight would put the
        // click outside the viewport. Scroll first, then ask for the rectangle.
        window.ListBox1->scrollToItem(item);
        QTest::mouseClick(window.ListBox1->viewport(), Qt::LeftButton, {},
                          window.ListBox1->visualItemRect(item).center());
    }

    // Covers notes under start_ only; tests that open the window on another folder call
    // kl::notePath with that folder themselves.
    fs::path noteFile(std::string_view species) const { return kl::notePath(start_, species); }

    // Returns the stored bytes unconverted, so a test can check the Windows-1251 codes and the CR
    // LF pairs. kl::loadNote, by contrast, gives the text back as UTF-8.
    static std::string bytesOf(const fs::path& path) { return kl::readWholeFile(path); }

    // Creates the folder above the file if needed and replaces earlier content. Binary mode keeps
    // "\n" a single byte on Windows too, which the line break test relies on.
    static void writeBytes(const fs::path& path, const std::string& bytes) {
        fs::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    const TempFolder folder_{"klevora-notes-window"};
    // Initialised from folder_, so it must stay declared after it: members are built in the order
    // of declaration.
    const fs::path start_ = folder_.root();
    QWidget owner_;
};

}  // namespace

TEST_F(NotesWindowTest, OpensWithEveryListedSpeciesAndNothingChosen) {
    TFishNote window(&owner_, start_);
    window.show();
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Заметки по ловле рыб"));
    ASSERT_EQ(static_cast<std::size_t>(window.ListBox1->count()), kl::kSpeciesCount);
    for (int row = 0; row < window.ListBox1->count(); ++row) {
        EXPECT_EQ(window.ListBox1->item(row)->text(), toQ(kl::speciesList()[static_cast<std::size_t>(row)]));
    }
    EXPECT_TRUE(window.ListBox1->selectedItems().isEmpty());
    EXPECT_TRUE(window.Memo1->toPlainText().isEmpty());
    // Both captions are readable whole, the first still centred over the list.
    for (const QLabel* label : {window.Label1, window.Label2}) {
        // The width the caption needs in the label's own font must not exceed the width the label
        // has, or the text would be cut off.
        EXPECT_LE(label->fontMetrics().size(0, label->text()).width(), label->width())
            << label->text().toStdString();
    }
    // QRect takes its centre from its first and last pixel columns: (40 + 135) / 2 = 87 in whole
    // numbers. With the tolerance of 1, a centre from 86 to 88 passes.
    EXPECT_NEAR(window.Label1->geometry().center().x(), QRect(40, 8, 96, 16).center().x(), 1);
    // Nothing is created by merely opening the window.
    EXPECT_FALSE(fs::exists(kl::notesFolder(start_)));

    // Tab goes from the species to the note, then to the buttons.
    std::vector<QWidget*> order;
    // The focus chain is a ring that also holds widgets Tab does not stop at, such as labels,
    // hence the filter on the focus policy. Testing the condition after the body lets the list
    // itself be recorded before the walk comes round to it again.
    QWidget* w = window.ListBox1;
    do {
        if (w->focusPolicy() & Qt::TabFocus) order.push_back(w);
        w = w->nextInFocusChain();
    } while (w != window.ListBox1);
    const std::vector<QWidget*> expected = {window.ListBox1, window.Memo1, window.SaveNote, window.FishNoteClose};
    EXPECT_EQ(order, expected);
}

// The window opens ready for the arrow keys: the focus on the species list,
// framed on its first row, which is not chosen by it.
TEST_F(NotesWindowTest, OpensWithTheFocusFramedOnTheSpeciesList) {
    TFishNote window(&owner_, start_);
    window.show();
    // Qt gives keyboard focus only within the active window, and the focus mark depends on it.
    // Processing the events lets the activation take effect before the checks.
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    EXPECT_EQ(window.focusWidget(), window.ListBox1);
    EXPECT_TRUE(window.ListBox1->selectedItems().isEmpty());
    ASSERT_EQ(window.ListBox1->currentRow(), 0);
    // Measured once, so both pictures show the same pixels. Between them only the focus moves, to
    // the editor, and a difference can then be put down to the focus mark.
    const QRect firstRow = window.ListBox1->visualItemRect(window.ListBox1->item(0));
    const QImage framed = window.ListBox1->viewport()->grab(firstRow).toImage();
    window.Memo1->setFocus();
    QApplication::processEvents();
    const QImage unframed = window.ListBox1->viewport()->grab(firstRow).toImage();
    EXPECT_NE(framed, unframed) << "no focus mark on the first row";

    window.ListBox1->setFocus();
    // Down moves from the current row, 0, to 1. Had the list no current row, the first key press
    // would not show that the arrows are ready to use.
    QTest::keyClick(window.ListBox1, Qt::Key_Down);
    EXPECT_EQ(window.ListBox1->currentRow(), 1);
}

TEST_F(NotesWindowTest, SavingWithNoSpeciesChosenOnlyShowsTheNotice) {
    TFishNote window(&owner_, start_);
    window.show();
    QTest::keyClicks(window.Memo1, QStringLiteral("orphan note"));
    QTest::mouseClick(window.SaveNote, Qt::LeftButton);

    // lastShown gives null when no dialog of that kind was recorded, so the pointer is checked
    // before it is read.
    const Dialogs::Shown* notice = lastShown(Dialogs::Kind::Notice);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->caption, QStringLiteral("Статистика 3.0"));
    EXPECT_EQ(notice->text, QStringLiteral("Выберите рыбу из списка."));
    EXPECT_EQ(window.Memo1->toPlainText(), QStringLiteral("orphan note"));
    EXPECT_FALSE(fs::exists(kl::notesFolder(start_)));

    // Choosing a species then discards the text typed before.
    clickSpecies(window, "Щука");
    EXPECT_TRUE(window.Memo1->toPlainText().isEmpty());
}

TEST_F(NotesWindowTest, NotesAreSavedPerSpeciesAndReadBack) {
    TFishNote window(&owner_, start_);
    window.show();

    clickSpecies(window, "Щука");
    EXPECT_EQ(window.notePath(), noteFile("Щука"));
    window.Memo1->setPlainText(QStringLiteral("Берёт на живца\nу коряг\nутром"));
    QTest::mouseClick(window.SaveNote, Qt::LeftButton);
    EXPECT_TRUE(Dialogs::shown().empty());
    // Б=C1 ё=B8; three lines joined by CR LF, nothing after the last.
    EXPECT_EQ(bytesOf(noteFile("Щука")),
              "\xC1\xE5\xF0\xB8\xF2 \xED\xE0 \xE6\xE8\xE2\xF6\xE0\r\n\xF3 \xEA\xEE\xF0\xFF\xE3\r\n\xF3\xF2\xF0\xEE\xEC");

    clickSpecies(window, "Лещ");
    // A species without a note file shows an empty editor and no error, and looking at it does not
    // create the file.
    EXPECT_TRUE(window.Memo1->toPlainText().isEmpty());
    EXPECT_FALSE(fs::exists(noteFile("Лещ")));

    clickSpecies(window, "Щука");
    EXPECT_EQ(window.Memo1->toPlainText(), QStringLiteral("Берёт на живца\nу коряг\nутром"));

    // A second save replaces the note.
    window.Memo1->setPlainText(QStringLiteral("только вечером"));
    QTest::mouseClick(window.SaveNote, Qt::LeftButton);
    // The new text is shorter than the old one, so a save that wrote over the start of the file
    // without cutting it would leave a tail visible here.
    EXPECT_EQ(kl::loadNote(noteFile("Щука")), "только вечером");
}

// Leaving a note with unsaved changes (another species, the same one again,
// closing) asks first; each answer does what it says.
TEST_F(NotesWindowTest, LeavingUnsavedChangesAsksFirst) {
    // One way of leaving the note, the answer given, and the state expected afterwards. closes
    // defaults to false, so only the rows that really close the window need to set it.
    struct Case {
        const char* name;
        QMessageBox::StandardButton answer;
        std::function<void(TFishNote&)> leave;
        QString editorAfter;
        std::string perchOnDisk;  // "сохранено" in Windows-1251, or the new text
        bool stillOnPerch;
        bool closes = false;
    };
    const std::string saved = "\xF1\xEE\xF5\xF0\xE0\xED\xE5\xED\xEE";    // "сохранено"
    const std::string changed = "\xED\xEE\xE2\xEE\xE5";                       // "новое"
    auto another = [](TFishNote& w) { clickSpecies(w, "Лещ"); };
    auto same = [](TFishNote& w) { clickSpecies(w, "Окунь"); };
    // Closing hides the window but the object lives on in the test, so its editor and list can
    // still be read; they are expected to stay on the perch whatever the answer.
    auto close = [](TFishNote& w) { QTest::mouseClick(w.FishNoteClose, Qt::LeftButton); };
    // For example, "another species, cancel" expects the editor to keep "новое", the file to keep
    // "сохранено" and the list to return to "Окунь". With "yes" the file gets "новое", and the
    // editor is empty because "Лещ" has no note.
    const Case cases[] = {
        {"another species, yes", QMessageBox::Yes, another, QString(), changed, false},
        {"another species, no", QMessageBox::No, another, QString(), saved, false},
        {"another species, cancel", QMessageBox::Cancel, another, QStringLiteral("новое"), saved, true},
        {"same species, yes", QMessageBox::Yes, same, QStringLiteral("новое"), changed, true},
        {"same species, no", QMessageBox::No, same, QStringLiteral("сохранено"), saved, true},
        {"same species, cancel", QMessageBox::Cancel, same, QStringLiteral("новое"), saved, true},
        {"closing, yes", QMessageBox::Yes, close, QStringLiteral("новое"), changed, true, true},
        {"closing, no", QMessageBox::No, close, QStringLiteral("новое"), saved, true, true},
        {"closing, cancel", QMessageBox::Cancel, close, QStringLiteral("новое"), saved, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetDialogs();
        // Each case rewrites the file and opens a new window, since a "yes" case before it has
        // left the changed text on disk.
        writeBytes(noteFile("Окунь"), saved);
        TFishNote window(&owner_, start_);
        window.show();
        clickSpecies(window, "Окунь");
        ASSERT_EQ(window.Memo1->toPlainText(), QStringLiteral("сохранено"));
        // Inserting over the full selection replaces the text as an edit of the loaded note, the
        // way typing over it would.
        window.Memo1->selectAll();
        window.Memo1->insertPlainText(QStringLiteral("новое"));

        // The question is asked and answered inside leave(), so the answer must already be
        // waiting.
        Dialogs::queueButton(c.answer);
        c.leave(window);
        const Dialogs::Shown* question = lastShown(Dialogs::Kind::Question);
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->text, QStringLiteral("Заметка о рыбе «Окунь» изменена. Сохранить изменения?"));
        EXPECT_EQ(window.Memo1->toPlainText(), c.editorAfter);
        EXPECT_EQ(bytesOf(noteFile("Окунь")), c.perchOnDisk);
        EXPECT_EQ(window.isVisible(), !c.closes);
        // Comparing two truth values checks both directions: the perch is still the current row
        // when it should be, and is not when the move went through.
        EXPECT_EQ(window.ListBox1->currentRow() == rowOf("Окунь"), c.stillOnPerch);
        // A cancelled move must not leave the list with no species selected, or with both the old
        // and the new one.
        EXPECT_EQ(window.ListBox1->selectedItems().size(), 1);
        EXPECT_EQ(window.notePath(), c.stillOnPerch ? noteFile("Окунь") : noteFile("Лещ"));
        // No answer may create a note for "Лещ"; with "yes" in particular, the changed text
        // belongs to the species being left, not the one clicked.
        EXPECT_FALSE(fs::exists(noteFile("Лещ")));
    }
}

TEST_F(NotesWindowTest, NothingIsAskedWhenNothingChanged) {
    writeBytes(noteFile("Окунь"), "note");
    TFishNote window(&owner_, start_);
    window.show();
    clickSpecies(window, "Окунь");
    // Typed and typed back: the note is as it was.
    QTest::keyClicks(window.Memo1, QStringLiteral("x"));
    QTest::keyClick(window.Memo1, Qt::Key_Backspace);
    clickSpecies(window, "Лещ");
    clickSpecies(window, "Окунь");
    window.Memo1->setPlainText(QStringLiteral("changed"));
    QTest::mouseClick(window.SaveNote, Qt::LeftButton);
    QTest::mouseClick(window.FishNoteClose, Qt::LeftButton);
    // The records are not cleared during this test, so this one check covers both changes of
    // species, the save and the closing.
    EXPECT_EQ(lastShown(Dialogs::Kind::Question), nullptr);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(bytesOf(noteFile("Окунь")), "changed");
}

// Characters Windows-1251 lacks are named before anything is written: "Да"
// stores them as "?", "Нет" writes nothing and keeps the text.
TEST_F(NotesWindowTest, CharactersTheCodePageLacksAreNamedBeforeSaving) {
    TFishNote window(&owner_, start_);
    window.show();
    clickSpecies(window, "Сом");
    window.Memo1->setPlainText(QStringLiteral("café ✓ €日本"));

    Dialogs::queueButton(QMessageBox::No);
    QTest::mouseClick(window.SaveNote, Qt::LeftButton);
    const Dialogs::Shown* question = lastShown(Dialogs::Kind::Question);
    ASSERT_NE(question, nullptr);
    // The characters are named in the order they appear. "€" is not among them, because
    // Windows-1251 has it, at 0x88.
    EXPECT_EQ(question->text, QStringLiteral("В заметке есть знаки, которых нет в кодировке Windows-1251: "
                                             "«é», «✓», «日», «本».\nСохранить заметку, заменив эти знаки на «?»?"));
    EXPECT_FALSE(fs::exists(noteFile("Сом")));
    EXPECT_EQ(window.Memo1->toPlainText(), QStringLiteral("café ✓ €日本"));

    // The note stays unsaved: leaving it asks, and saving asks again.
    Dialogs::clearShown();
    // Queued answers are used in order: the first goes to the question about unsaved changes, the
    // second to the one about the code page that the save then raises.
    Dialogs::queueButton(QMessageBox::Yes);  // save the changes
    Dialogs::queueButton(QMessageBox::No);   // but not with question marks
    clickSpecies(window, "Лещ");
    ASSERT_EQ(Dialogs::shown().size(), 2u);
    // Refusing the question marks means the note was not saved, so the change of species is called
    // off as a whole: path, row and text stay with "Сом".
    EXPECT_EQ(window.notePath(), noteFile("Сом"));
    EXPECT_EQ(window.ListBox1->currentRow(), rowOf("Сом"));
    EXPECT_EQ(window.Memo1->toPlainText(), QStringLiteral("café ✓ €日本"));
    EXPECT_FALSE(fs::exists(noteFile("Сом")));

    Dialogs::queueButton(QMessageBox::Yes);
    QTest::mouseClick(window.SaveNote, Qt::LeftButton);
    // Ten characters give ten bytes: "é", "✓", "日" and "本" become "?" each, while "€" is kept as
    // 88.
    EXPECT_EQ(bytesOf(noteFile("Сом")), "caf? ? \x88??");
    // What the user agreed to lose is not asked about again on leaving.
    Dialogs::clearShown();
    clickSpecies(window, "Лещ");
    EXPECT_TRUE(Dialogs::shown().empty());
}

// A Ctrl+click on the chosen species would leave the editor's note with no
// species to save it to; the choice stays.
TEST_F(NotesWindowTest, CtrlClickKeepsTheSpeciesOfTheNote) {
    TFishNote window(&owner_, start_);
    window.show();
    clickSpecies(window, "Щука");
    window.Memo1->setPlainText(QStringLiteral("у коряг"));
    QListWidgetItem* item = window.ListBox1->item(rowOf("Щука"));
    QTest::mouseClick(window.ListBox1->viewport(), Qt::LeftButton, Qt::ControlModifier,
                      window.ListBox1->visualItemRect(item).center());
    EXPECT_EQ(window.ListBox1->selectedItems(), QList<QListWidgetItem*>{item});
    EXPECT_EQ(window.Memo1->toPlainText(), QStringLiteral("у коряг"));
    QTest::mouseClick(window.SaveNote, Qt::LeftButton);
    // The notice asking to choose a species is what a save would show if the click had cleared the
    // selection.
    EXPECT_EQ(lastShown(Dialogs::Kind::Notice), nullptr);
    EXPECT_EQ(kl::loadNote(noteFile("Щука")), "у коряг");
}

TEST_F(NotesWindowTest, KeyboardChoiceLoadsTheNote) {
    const std::string next(kl::speciesList()[1]);
    writeBytes(noteFile(next), "note");
    TFishNote window(&owner_, start_);
    window.show();
    // No mouse is involved: changing the current row is enough to load a note, which is why the
    // arrow keys work as well.
    window.ListBox1->setCurrentRow(0);
    EXPECT_EQ(window.notePath(), noteFile(kl::speciesList()[0]));
    QTest::keyClick(window.ListBox1, Qt::Key_Down);
    EXPECT_EQ(window.notePath(), noteFile(next));
    EXPECT_EQ(window.Memo1->toPlainText(), QStringLiteral("note"));
}

TEST_F(NotesWindowTest, NoteWithForeignLineBreaksLoadsIntactAndSavesAsCrLf) {
    // A lone LF and a lone CR each count as one break, so the editor gets three blocks. Saving
    // without any edit still writes the file, with both breaks turned into CR LF.
    writeBytes(noteFile("Карп"), "one\ntwo\rthree");
    TFishNote window(&owner_, start_);
    window.show();
    clickSpecies(window, "Карп");
    EXPECT_EQ(window.Memo1->blockCount(), 3);
    EXPECT_EQ(window.Memo1->toPlainText(), QStringLiteral("one\ntwo\nthree"));
    QTest::mouseClick(window.SaveNote, Qt::LeftButton);
    EXPECT_EQ(bytesOf(noteFile("Карп")), "one\r\ntwo\r\nthree");
}

TEST_F(NotesWindowTest, TextIsStoredVerbatim) {
    struct Case {
        QString typed;
        std::string onDisk;
    };
    // QPlainTextEdit::toPlainText turns a non-breaking space into an ordinary one, so the third
    // case would yield 20 instead of A0 if the text to save were taken from there. The last case
    // guards against trimming at either end.
    const Case cases[] = {
        {QStringLiteral(""), ""},                              // an empty note is an empty file
        {QStringLiteral("a\n"), "a\r\n"},                      // a break typed after the last line
        {QStringLiteral("10\u00A0кг"), "10\xA0\xEA\xE3"},      // non-breaking space kept
        {QStringLiteral("  отступ  "), "  \xEE\xF2\xF1\xF2\xF3\xEF  "},
    };
    TFishNote window(&owner_, start_);
    window.show();
    clickSpecies(window, "Сом");
    for (const auto& c : cases) {
        window.Memo1->setPlainText(c.typed);
        QTest::mouseClick(window.SaveNote, Qt::LeftButton);
        EXPECT_EQ(bytesOf(noteFile("Сом")), c.onDisk) << c.typed.toStdString();
    }
}

TEST_F(NotesWindowTest, SpeciesWithTrailingBlankUsesItsExactFileName) {
    TFishNote window(&owner_, start_);
    window.show();
    clickSpecies(window, "Атлантический Осетр ");
    window.Memo1->setPlainText(QStringLiteral("на дне"));
    QTest::mouseClick(window.SaveNote, Qt::LeftButton);
    // The blank at the end of the species name stays in front of the extension. The second check
    // catches a name that was trimmed on its way to the path.
    EXPECT_TRUE(fs::is_regular_file(kl::notesFolder(start_) / kl::utf8ToPath("Атлантический Осетр .txt")));
    EXPECT_FALSE(fs::exists(kl::notesFolder(start_) / kl::utf8ToPath("Атлантический Осетр.txt")));
}

TEST_F(NotesWindowTest, FailedSaveIsReportedAndTheWindowStaysUsable) {
    writeBytes(kl::notesFolder(start_), "");  // a file where the folder belongs
    TFishNote window(&owner_, start_);
    window.show();
    clickSpecies(window, "Щука");
    window.Memo1->setPlainText(QStringLiteral("важное"));
    QTest::mouseClick(window.SaveNote, Qt::LeftButton);

    const Dialogs::Shown* report = lastShown(Dialogs::Kind::ErrorReport);
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(report->caption, QStringLiteral("Статистика 3.0"));
    EXPECT_FALSE(report->text.isEmpty());
    EXPECT_EQ(window.Memo1->toPlainText(), QStringLiteral("важное"));
    EXPECT_TRUE(window.isVisible());

    // Once the way is clear the same text saves.
    fs::remove(kl::notesFolder(start_));
    QTest::mouseClick(window.SaveNote, Qt::LeftButton);
    EXPECT_EQ(kl::loadNote(noteFile("Щука")), "важное");
}

TEST_F(NotesWindowTest, UnreadableNoteIsReportedAndLeavesTheEditorEmpty) {
    // Reading a folder as a file fails for root too, which taking away read permission would not.
    fs::create_directories(noteFile("Лещ"));  // a folder where the note belongs
    TFishNote window(&owner_, start_);
    window.show();
    // Text typed with no species chosen, so that an empty editor afterwards shows the failed load
    // cleared it. Otherwise this text could pass for the note of "Лещ".
    window.Memo1->setPlainText(QStringLiteral("typed before"));
    clickSpecies(window, "Лещ");
    const Dialogs::Shown* report = lastShown(Dialogs::Kind::ErrorReport);
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->text.contains(QStringLiteral("Лещ.txt"))) << report->text.toStdString();
    EXPECT_TRUE(window.Memo1->toPlainText().isEmpty());
}

#ifndef _WIN32
// Started in a folder like /tmp, where another user made the notes folder a
// link to root's private notes: root's note is neither shown nor replaced,
// and the window says why.
TEST_F(NotesWindowTest, NotesFolderLinkedByAnotherUserIsNeitherShownNorSaved) {
    if (!runningAsRoot()) GTEST_SKIP() << "a link owned by another user can only be made by root";
    const fs::path shared = start_ / "st";
    // Has the same file name as the note the window will look for, so following the link would
    // lead straight to it.
    const fs::path privateNote = start_ / "private" / "Щука.txt";
    writeBytes(privateNote, "private note");
    fs::permissions(privateNote.parent_path(), fs::perms::owner_all);
    fs::permissions(privateNote, fs::perms::owner_read | fs::perms::owner_write);
    fs::create_directory(shared);
    // The mode of /tmp: everyone may create entries (777), and the sticky bit (1000) lets users
    // remove only their own.
    fs::permissions(shared, static_cast<fs::perms>(01777));
    // A relative target is resolved from the folder that holds the link, so "../private" leads
    // from "st" back to the private folder next to it. The link is made first and then given to
    // the other user.
    fs::create_directory_symlink("../private", kl::notesFolder(shared));
    giveToNobody(kl::notesFolder(shared));

    TFishNote window(&owner_, shared);
    window.show();
    clickSpecies(window, "Щука");
    const QString reason = QStringLiteral("ссылку в общей папке оставил другой пользователь");
    const Dialogs::Shown* report = lastShown(Dialogs::Kind::ErrorReport);
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->text.contains(reason)) << report->text.toStdString();
    EXPECT_TRUE(window.Memo1->toPlainText().isEmpty());

    // Clears the report of the failed load, so the one looked up next can only come from the save.
    resetDialogs();
    window.Memo1->setPlainText(QStringLiteral("overwritten"));
    QTest::mouseClick(window.SaveNote, Qt::LeftButton);
    report = lastShown(Dialogs::Kind::ErrorReport);
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->text.contains(reason)) << report->text.toStdString();
    EXPECT_EQ(bytesOf(privateNote), "private note");
    // The folder still holds just the one note, so the refused save left no extra file behind the
    // link either.
    EXPECT_EQ(std::distance(fs::directory_iterator(privateNote.parent_path()), {}), 1);
}
#endif

#ifndef _WIN32
// Started on a full disk a shorter note still saves; once the disk is
// read-only the window says so, and the note stays as it was.
TEST_F(NotesWindowTest, FullAndReadOnlyDisksAreToldApart) {
    // Mounted inside the temporary folder. Being a local, it is destroyed before folder_, which
    // holds the mount point.
    SmallFileSystem disk(start_ / "disk", 1024 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << "no small file system can be mounted here: " << disk.error();
    const fs::path start = start_ / "disk";
    std::string longNote;
    // The lines add up to 53,890 bytes: 7 for the fixed part of each of the 5000, plus 18,890
    // digits. The text saved later, "короче", needs 6 bytes in Windows-1251.
    for (int i = 0; i < 5000; ++i) longNote += "line " + std::to_string(i) + "\r\n";
    writeBytes(kl::notePath(start, "Щука"), longNote);

    TFishNote window(&owner_, start);
    window.show();
    clickSpecies(window, "Щука");
    // The disk is filled only after the window has loaded the long note, so just the save meets
    // the lack of space.
    disk.fillLeaving(0);
    window.Memo1->setPlainText(QStringLiteral("короче"));
    QTest::mouseClick(window.SaveNote, Qt::LeftButton);
    disk.empty();
    EXPECT_EQ(lastShown(Dialogs::Kind::ErrorReport), nullptr);
    EXPECT_EQ(kl::loadNote(kl::notePath(start, "Щука")), "короче");

    // Skipping here drops only the read-only half; the checks for the full disk have already run.
    if (!disk.makeReadOnly()) GTEST_SKIP() << "the file system cannot be made read-only: " << std::strerror(errno);
    window.Memo1->setPlainText(QStringLiteral("ещё"));
    QTest::mouseClick(window.SaveNote, Qt::LeftButton);
    const Dialogs::Shown* report = lastShown(Dialogs::Kind::ErrorReport);
    ASSERT_NE(report, nullptr);
    EXPECT_TRUE(report->text.contains(QStringLiteral("диск доступен только для чтения"))) << report->text.toStdString();
    // The refused save must leave the earlier note whole on disk and the new text in the editor,
    // where the user can still copy it.
    EXPECT_EQ(kl::loadNote(kl::notePath(start, "Щука")), "короче");
    EXPECT_EQ(window.Memo1->toPlainText(), QStringLiteral("ещё"));
}
#endif

TEST_F(NotesWindowTest, EachStartFolderHasItsOwnNotes) {
    const fs::path other = start_ / "other";
    fs::create_directories(other);
    writeBytes(noteFile("Щука"), "first");
    writeBytes(kl::notePath(other, "Щука"), "second");
    // The same species has a note in both folders, so a window that looked in the wrong one would
    // show the wrong text. std::pair drops the const of start_, which gives both entries the same
    // type, as a braced list needs.
    for (const auto& [folder, text] : {std::pair{start_, QStringLiteral("first")},
                                       std::pair{other, QStringLiteral("second")}}) {
        TFishNote window(&owner_, folder);
        window.show();
        clickSpecies(window, "Щука");
        EXPECT_EQ(window.Memo1->toPlainText(), text);
    }
}

TEST_F(NotesWindowTest, OpensModallyOverItsOwnerAndEscapeAsksBeforeClosing) {
    owner_.show();
    // Set only once the callback has found a TFishNote. If no modal window appears, or one of
    // another type, the callback's checks never run, and this flag is what makes the test fail.
    bool seen = false;
    // Must be registered before the window is opened, because openSecondaryWindow runs the modal
    // window and the test goes on only after it has closed.
    whenModalShown([&](QWidget* modal) {
        auto* window = qobject_cast<TFishNote*>(modal);
        ASSERT_NE(window, nullptr);
        seen = true;
        EXPECT_EQ(window->parentWidget(), &owner_);
        EXPECT_TRUE(window->isModal());
        clickSpecies(*window, "Щука");
        window->Memo1->setPlainText(QStringLiteral("не сохранено"));
        // Escape asks about the unsaved note; cancelling stays in the window.
        Dialogs::queueButton(QMessageBox::Cancel);
        QTest::keyClick(window->Memo1, Qt::Key_Escape);
        const Dialogs::Shown* asked = lastShown(Dialogs::Kind::Question);
        ASSERT_NE(asked, nullptr);
        EXPECT_EQ(asked->text, QStringLiteral("Заметка о рыбе «Щука» изменена. Сохранить изменения?"));
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->Memo1->toPlainText(), QStringLiteral("не сохранено"));
        Dialogs::queueButton(QMessageBox::No);
        // The first Escape went to the editor and this one goes to the list: from either, the key
        // has to reach the window and ask the same question.
        QTest::keyClick(window->ListBox1, Qt::Key_Escape);
        EXPECT_FALSE(window->isVisible());
    });
    openSecondaryWindow<TFishNote>(&owner_, start_);
    EXPECT_TRUE(seen);
    // Closing without saving saved nothing.
    EXPECT_FALSE(fs::exists(noteFile("Щука")));

    // A second opening starts afresh.
    whenModalShown([&](QWidget* modal) {
        auto* window = qobject_cast<TFishNote*>(modal);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->ListBox1->selectedItems().isEmpty());
        EXPECT_TRUE(window->Memo1->toPlainText().isEmpty());
        // The callback must close the window itself, or the modal call below would not return.
        // Nothing was edited, so no answer is queued.
        window->FishNoteCloseClick();
    });
    openSecondaryWindow<TFishNote>(&owner_, start_);
}

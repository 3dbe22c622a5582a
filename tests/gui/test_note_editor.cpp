#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <filesystem>
#include <fstream>

#include "../temp_folder.h"
#include "FishNoteForm.h"
#include "gui_helpers.h"
#include "notes_store.h"
#include "reference_lists.h"
#include "text.h"

namespace fs = std::filesystem;

namespace {

// The notes window with one species' note on disk, chosen as the player
// chooses it, so the editor is the one the window really makes.
class NoteEditorTest : public testing::Test {
protected:
    void SetUp() override {
        resetDialogs();
        QGuiApplication::clipboard()->clear();
    }

    // Writes the note (UTF-8 here, stored as the window stores it) and
    // opens it in the window.
    void openNote(const QString& text) {
        kl::saveNote(kl::notePath(start_, kSpecies), kl::qt::toUtf8(text));
        window_.show();
        const int row = kl::speciesIndex(kSpecies);
        QListWidgetItem* item = window_.ListBox1->item(row);
        window_.ListBox1->scrollToItem(item);
        QTest::mouseClick(window_.ListBox1->viewport(), Qt::LeftButton, {},
                          window_.ListBox1->visualItemRect(item).center());
        ASSERT_EQ(window_.notePath(), kl::notePath(start_, kSpecies));
    }

    // The longest paragraph the editor has to lay out at once.
    int longestPiece() const {
        int longest = 0;
        for (QTextBlock b = window_.Memo1->document()->begin(); b.isValid(); b = b.next()) {
            longest = std::max(longest, b.length() - 1);
        }
        return longest;
    }

    void placeCursor(int position) {
        QTextCursor cursor(window_.Memo1->document());
        cursor.setPosition(position);
        window_.Memo1->setTextCursor(cursor);
    }

    QString saved() { return kl::qt::toQ(kl::loadNote(kl::notePath(start_, kSpecies))).replace("\r\n", "\n"); }

    static constexpr std::string_view kSpecies = "Щука";
    const TempFolder folder_{"klevora-note-editor"};
    const fs::path start_ = folder_.root();
    QWidget owner_;
    TFishNote window_{&owner_, start_};
};

QString repeated(const QString& unit, int times) { return unit.repeated(times); }

// Texts of megabytes are compared without printing them whole.
testing::AssertionResult sameText(const QString& actual, const QString& expected) {
    if (actual == expected) return testing::AssertionSuccess();
    qsizetype at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    return testing::AssertionFailure() << "lengths " << actual.size() << " and " << expected.size()
                                       << ", first difference at " << at << ": \"" << actual.mid(at, 20).toStdString()
                                       << "\" against \"" << expected.mid(at, 20).toStdString() << '"';
}

}  // namespace

// Whatever the note's shape, the editor lays out pieces of bounded size, and
// what it saves is what it loaded, letter for letter.
TEST_F(NoteEditorTest, AnyNoteIsShownInBoundedPiecesAndSavedAsLoaded) {
    const QString nbsp(QChar(0x00A0));
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"empty", QString()},
        {"short lines", QStringLiteral("Берёт на живца\nу коряг\n\nутром\n")},
        {"one line of three megabytes without a blank", repeated(QStringLiteral("щ"), 3'000'000)},
        {"one long line of words", repeated(QStringLiteral("клюёт у коряг") + nbsp, 300'000)},
        {"long lines between short ones",
         QStringLiteral("начало\n") + repeated(QStringLiteral("ж"), 10'000) + QStringLiteral("\n\nконец")},
        {"a million short lines", repeated(QStringLiteral("утром\n"), 1'000'000) + QStringLiteral("вечером")},
        {"a long line in a large note",
         repeated(QStringLiteral("строка\n"), 200'000) + repeated(QStringLiteral("й"), 50'000) + QStringLiteral("\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openNote(c.text);
        EXPECT_LE(longestPiece(), NoteEditor::kPieceCharacters);
        EXPECT_TRUE(sameText(window_.Memo1->noteText(), c.text));
        QTest::mouseClick(window_.SaveNote, Qt::LeftButton);
        EXPECT_TRUE(Dialogs::shown().empty());
        EXPECT_TRUE(sameText(saved(), c.text));
    }
}

// Where one piece of a long line goes on into the next, the keys and the
// clipboard treat the line as one.
TEST_F(NoteEditorTest, EditingAcrossThePiecesOfALongLineEditsTheLine) {
    const QString line = repeated(QStringLiteral("абвгдежзий"), 1'000);  // 10,000 letters, no blank
    openNote(line);
    const QTextBlock second = window_.Memo1->document()->begin().next();
    ASSERT_TRUE(second.isValid());
    const int boundary = second.position();  // one past the separator
    const int letters = boundary - 1;        // letters in the first piece

    // Backspace at the start of the second piece deletes the letter before it.
    placeCursor(boundary);
    QTest::keyClick(window_.Memo1, Qt::Key_Backspace);
    QString expected = line;
    expected.remove(letters - 1, 1);
    EXPECT_TRUE(sameText(window_.Memo1->noteText(), expected));

    // Delete at the end of a piece deletes the letter after it.
    const int end = window_.Memo1->document()->begin().length() - 1;
    placeCursor(end);
    QTest::keyClick(window_.Memo1, Qt::Key_Delete);
    expected.remove(end, 1);
    EXPECT_TRUE(sameText(window_.Memo1->noteText(), expected));

    // Enter in the middle of a piece that goes on a line breaks the line
    // there, and only there; undo puts the line back.
    const int middle = window_.Memo1->document()->begin().next().position() + 100;
    placeCursor(middle);
    QTest::keyClick(window_.Memo1, Qt::Key_Return);
    const int lettersBefore = middle - 1;  // one separator before the cursor
    QString broken = expected;
    broken.insert(lettersBefore, u'\n');
    EXPECT_TRUE(sameText(window_.Memo1->noteText(), broken));
    window_.Memo1->undo();
    EXPECT_TRUE(sameText(window_.Memo1->noteText(), expected));

    // A selection over a piece's end is copied without a line break.
    QTextCursor selection(window_.Memo1->document());
    selection.setPosition(10);
    selection.setPosition(window_.Memo1->document()->begin().next().position() + 10, QTextCursor::KeepAnchor);
    window_.Memo1->setTextCursor(selection);
    window_.Memo1->copy();
    const int from = 10;
    const int count = window_.Memo1->document()->begin().next().position() + 10 - 1 - from;
    EXPECT_TRUE(sameText(QGuiApplication::clipboard()->text(), expected.mid(from, count)));
}

// A paste no note needs is refused with a word why, the typed note kept; a
// large one that is allowed comes in whole, at the cursor, in pieces.
TEST_F(NoteEditorTest, APasteBeyondTheBoundIsRefusedAndOneWithinItComesInWhole) {
    openNote(QStringLiteral("до после"));
    placeCursor(3);

    QGuiApplication::clipboard()->setText(repeated(QStringLiteral("ы"), NoteEditor::kPasteCharacters + 1));
    QTest::keyClick(window_.Memo1, Qt::Key_V, Qt::ControlModifier);
    const Dialogs::Shown* notice = lastShown(Dialogs::Kind::Notice);
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->text.contains(QString::number(NoteEditor::kPasteCharacters))) << notice->text.toStdString();
    EXPECT_TRUE(sameText(window_.Memo1->noteText(), QStringLiteral("до после")));

    resetDialogs();
    const QString pasted = repeated(QStringLiteral("ы"), 700'000) + QStringLiteral("\r\nи ещё\rстрока");
    QGuiApplication::clipboard()->setText(pasted);
    QTest::keyClick(window_.Memo1, Qt::Key_V, Qt::ControlModifier);
    EXPECT_TRUE(Dialogs::shown().empty());
    EXPECT_LE(longestPiece(), NoteEditor::kPieceCharacters + 8);
    EXPECT_TRUE(sameText(window_.Memo1->noteText(), QStringLiteral("до ") + repeated(QStringLiteral("ы"), 700'000) +
                                                        QStringLiteral("\nи ещё\nстрокапосле")));
}

#include "note_editor.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "dialogs.h"

namespace {

// Set on a piece that goes on the line of the piece before it.
constexpr int kContinuesLine = QTextFormat::UserProperty + 1;

bool continuesLine(const QTextBlock& block) { return block.blockFormat().boolProperty(kContinuesLine); }

QTextBlockFormat pieceFormat(bool continues) {
    QTextBlockFormat format;
    if (continues) format.setProperty(kContinuesLine, true);
    return format;
}

// The editor's own paragraph and line marks as the note's line breaks.
void toLineBreaks(QString& text) {
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

// Where a cut of at most room characters of line from pos goes: after a blank
// in its second half when there is one, so a long line wraps at a word there
// as it would unbroken.
qsizetype cutLength(QStringView line, qsizetype pos, qsizetype room) {
    const qsizetype left = line.size() - pos;
    if (left <= room) return left;
    for (qsizetype at = pos + room - 1; at > pos + room / 2; --at) {
        if (line[at] == u' ') return at - pos + 1;
    }
    return room;
}

// Hands the text to put(piece, continues) as pieces of at most
// kPieceCharacters, the first of which goes on after `head` characters
// already in its paragraph; continues tells a piece that goes on the line of
// the one before it from one that starts a line. One piece is made at a
// time, so a large note is not held twice over.
template <typename Put>
void cutIntoPieces(QStringView text, qsizetype head, bool shareLines, Put&& put) {
    constexpr qsizetype kPiece = NoteEditor::kPieceCharacters;
    QString current;
    current.reserve(kPiece);
    bool continues = false;
    qsizetype used = head;
    const auto startPiece = [&](bool next) {
        put(current, continues);
        current.resize(0);
        continues = next;
        used = 0;
    };
    qsizetype lineStart = 0;
    bool firstLine = true;
    while (lineStart <= text.size()) {
        qsizetype lineEnd = text.indexOf(u'\n', lineStart);
        if (lineEnd < 0) lineEnd = text.size();
        const QStringView line = text.mid(lineStart, lineEnd - lineStart);
        if (!firstLine) {
            if (shareLines && used + 1 + std::min(line.size(), kPiece / 2) <= kPiece) {
                current += QChar::LineSeparator;
                ++used;
            } else {
                startPiece(false);
            }
        }
        firstLine = false;
        for (qsizetype pos = 0; pos < line.size();) {
            if (used >= kPiece) startPiece(true);
            const qsizetype take = cutLength(line, pos, kPiece - used);
            current += line.mid(pos, take);
            used += take;
            pos += take;
        }
        lineStart = lineEnd + 1;
    }
    put(current, continues);
}

}  // namespace

NoteEditor::NoteEditor(QWidget* parent) : controls::PlainTextEdit(parent) {}

void NoteEditor::insertPieces(const QString& text, bool shareLines) {
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    // What stood after the cursor moves on with each new paragraph and ends
    // after the last piece, on the line it was on.
    bool first = true;
    cutIntoPieces(text, cursor.positionInBlock(), shareLines, [&](const QString& piece, bool continues) {
        if (!first) cursor.insertBlock(pieceFormat(continues), cursor.charFormat());
        first = false;
        if (!piece.isEmpty()) cursor.insertText(piece);
    });
    cursor.endEditBlock();
    setTextCursor(cursor);
}

void NoteEditor::setNoteText(const QString& text) {
    QTextDocument* doc = document();
    doc->setUndoRedoEnabled(false);
    clear();
    insertPieces(text, text.size() > kSharedLinesAbove);
    doc->setUndoRedoEnabled(true);
    QTextCursor start(doc);
    setTextCursor(start);
}

QString NoteEditor::noteText() const {
    const QTextDocument* doc = document();
    QString text;
    text.reserve(doc->characterCount());
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        if (block != doc->begin() && !continuesLine(block)) text += QLatin1Char('\n');
        // A block's own text keeps non-breaking spaces, which the
        // document's plain text would turn into blanks; a note is verbatim.
        text += block.text();
    }
    toLineBreaks(text);
    return text;
}

QMimeData* NoteEditor::createMimeDataFromSelection() const {
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) return controls::PlainTextEdit::createMimeDataFromSelection();
    const int from = cursor.selectionStart();
    const int to = cursor.selectionEnd();
    const QTextDocument* doc = document();
    QString text;
    for (QTextBlock block = doc->findBlock(from); block.isValid() && block.position() <= to; block = block.next()) {
        if (block.position() > from && !continuesLine(block)) text += QLatin1Char('\n');
        const int start = std::max(from - block.position(), 0);
        const int end = std::min(to - block.position(), block.length() - 1);
        if (end > start) text += block.text().mid(start, end - start);
    }
    toLineBreaks(text);
    auto* copied = new QMimeData;
    copied->setText(text);
    return copied;
}

void NoteEditor::insertFromMimeData(const QMimeData* source) {
    if (!canInsertFromMimeData(source)) return;
    QString text = source->text();
    if (text.size() > kPasteCharacters) {
        Dialogs::notice(this, QStringLiteral("Вставляемый текст слишком велик: %1 знаков, а в заметку можно вставить "
                                             "за один раз не больше %2. Заметка не изменена.")
                                  .arg(text.size())
                                  .arg(kPasteCharacters));
        return;
    }
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    insertPieces(text, document()->characterCount() + text.size() > kSharedLinesAbove);
    ensureCursorVisible();
}

void NoteEditor::keyPressEvent(QKeyEvent* event) {
    if (isReadOnly()) return controls::PlainTextEdit::keyPressEvent(event);
    QTextCursor cursor = textCursor();
    // A new line starts a line of its own, never a piece that goes on the
    // line before, as the toolkit's own Enter would make it.
    if (event->matches(QKeySequence::InsertParagraphSeparator)) {
        cursor.beginEditBlock();
        cursor.removeSelectedText();
        cursor.insertBlock(pieceFormat(false), cursor.charFormat());
        cursor.endEditBlock();
        setTextCursor(cursor);
        ensureCursorVisible();
        event->accept();
        return;
    }
    // Where one piece goes on into the next there is no line break to
    // delete: the keys delete the letter the player sees beside the cursor,
    // and the pieces stay as they are, so none grows past its bound. An
    // empty piece is merged away instead.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && !cursor.hasSelection()) {
        if (event->key() == Qt::Key_Backspace && cursor.atBlockStart() && continuesLine(cursor.block())) {
            QTextCursor letter = cursor;
            letter.movePosition(QTextCursor::PreviousBlock);
            if (letter.block().length() > 1) {
                letter.movePosition(QTextCursor::EndOfBlock);
                letter.deletePreviousChar();
            } else {
                cursor.deletePreviousChar();
            }
            setTextCursor(cursor);
            event->accept();
            return;
        }
        if (event->key() == Qt::Key_Delete && cursor.atBlockEnd() && continuesLine(cursor.block().next())) {
            QTextCursor letter = cursor;
            letter.movePosition(QTextCursor::NextBlock);
            if (letter.block().length() > 1) {
                letter.deleteChar();
            } else {
                cursor.deleteChar();
            }
            setTextCursor(cursor);
            event->accept();
            return;
        }
    }
    controls::PlainTextEdit::keyPressEvent(event);
}

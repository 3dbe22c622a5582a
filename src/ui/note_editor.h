#pragma once

#include <QString>

#include "controls.h"

// The species-note editor. The toolkit lays a paragraph out whole, at a cost
// that grows with the square of its length, and keeps a record per
// paragraph: one long line froze the window for minutes, and a note of a
// million short lines took seconds to open. So the editor's paragraphs are
// display pieces of bounded size, not the note's lines:
// - a line longer than kPieceCharacters is cut into pieces, each after the
//   first marked as continuing the one before it, which the note's text
//   joins without a line break;
// - in a large note, short lines share a piece, parted by the line
//   separator, which the note's text turns back into a line break.
// The pieces are invisible to the player apart from where a very long line
// wraps; the text saved is the text loaded, letter for letter.
class NoteEditor : public controls::PlainTextEdit {
    Q_OBJECT
public:
    // Longest piece the editor lays out at once.
    static constexpr qsizetype kPieceCharacters = 4096;
    // Above this size short lines share pieces.
    static constexpr qsizetype kSharedLinesAbove = 1 << 20;
    // Largest paste or drop taken in: no note needs more at once, and one
    // much larger would take the program minutes to take in.
    static constexpr qsizetype kPasteCharacters = 1 << 20;

    explicit NoteEditor(QWidget* parent = nullptr);

    // Replaces the whole text (lines parted by LF) with undo history cleared.
    void setNoteText(const QString& text);
    // The note as its lines parted by LF, whatever pieces show it.
    QString noteText() const;

protected:
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Puts text in at the cursor in pieces, as one undo step.
    void insertPieces(const QString& text, bool shareLines);
};

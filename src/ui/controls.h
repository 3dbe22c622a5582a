#pragma once

#include <QFont>
#include <QPoint>
#include <QPlainTextEdit>
#include <QRect>
#include <QString>

#include <initializer_list>
#include <span>
#include <string_view>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QMimeData;
class QPushButton;
class QWidget;

// The windows are laid out by hand at designed places; these make their
// controls under the names the windows give them.
namespace controls {

// Every label of the windows: its text is shown as typed, never as markup,
// since some of it comes from the log. Either at a fixed place, or with its
// top left corner at a point and sized to its text.
QLabel* label(QWidget* parent, const char* name, const QString& text, const QFont& font, const QRect& place);
QLabel* label(QWidget* parent, const char* name, const QString& text, const QFont& font, const QPoint& at);
// A button that Enter presses only while it has the focus: none is a
// dialog's default, so Enter in an edit or a list closes and saves nothing.
QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QFont& font,
                    const QRect& place);
// A one-line edit whose paste is checked first (see pasteGuard).
QLineEdit* lineEdit(QWidget* parent, const char* name, const QString& text, const QRect& place);

// A multi-line editor that takes plain text only, and only when there is
// some: pasting, dropping or the middle button with nothing usable on the
// clipboard leaves the text as it was. The toolkit's own paste of an empty
// clipboard can crash the program.
class PlainTextEdit : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};
QPlainTextEdit* textEditor(QWidget* parent, const char* name, const QRect& place);

// Whether the clipboard holds text to paste.
bool clipboardHasText();
// Makes the paste key do nothing in edit while the clipboard holds no text,
// before the edit or its window's own filters see the key: a selection
// would otherwise be deleted by a paste of nothing. Install it first.
void pasteGuard(QWidget* edit);
// A drop-down list of the entries that allows choosing only, with no entry chosen.
QComboBox* chooser(QWidget* parent, const char* name, std::span<const std::string_view> entries,
                   const QRect& place);

// Drop-downs that have an accessible name are called by it, not by their
// current entry, on every platform. chooser installs it; a window making
// its own QComboBox calls it.
void installChooserAccessibility();

// Names a drop-down for assistive technology, and the list it drops down
// with it, which a screen reader shows as its child.
void nameChooser(QComboBox* combo, const QString& name);

// Plain-text labels read their text to assistive technology, as text, and
// can tell it when that changes. controls::label installs it.
void installLineAccessibility();

// Sets a line that tells a result or a state, so that a screen reader hears
// the new text.
void setLineText(QLabel* line, const QString& text);

// Offers the catches of the selection table as what a window counts only
// while the table holds some, and tells a screen reader why not otherwise.
// False when they were chosen and there are none: the whole log is chosen
// instead, and its toggle counts again.
bool offerSelection(QAbstractButton* selection, QAbstractButton* wholeLog, bool selectionEmpty);

// Names each drop-down menu under a menu bar by its title, without the
// access letter's mark: a screen reader otherwise meets them nameless.
void nameMenus(QWidget* bar);

// Tab visits the controls in the order given.
void setTabOrder(std::initializer_list<QWidget*> order);

}  // namespace controls

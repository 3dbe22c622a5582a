#pragma once

#include <QAccessible>
#include <QPoint>
#include <QRect>
#include <QString>

// What assistive technology reads as the text of a control the player does
// not edit there (a result line, a drop-down's chosen entry): no selection,
// the caret at its start, and the text itself from readText().
class ReadOnlyAccessibleText : public QAccessibleTextInterface {
public:
    virtual QString readText() const = 0;

    void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override {
        const QString whole = readText();
        if (startOffset < 0 || endOffset < startOffset || startOffset > whole.size()) return {};
        return whole.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(readText().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }
};

#pragma once

#include <QAccessibleWidget>
#include <QHash>

class ColumnView;

// A column list as assistive technology sees it: a list named by the list's
// accessible name, its rows list items named by their text. A row's item is
// made when it is first asked for, so a column of a million rows costs
// nothing until a screen reader walks it; the items go when the column is
// refilled or destroyed.
class ColumnViewAccessible : public QAccessibleWidget {
public:
    explicit ColumnViewAccessible(ColumnView* list);
    ~ColumnViewAccessible() override;

    QAccessibleInterface* child(int index) const override;
    int childCount() const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    QString text(QAccessible::Text t) const override;

    ColumnView* list() const;
    // Forgets every row item made so far.
    void dropRows() const;

private:
    mutable QHash<int, QAccessible::Id> rows_;
    mutable int generation_;
};

// Teaches the accessibility layer about ColumnView; once per run is enough,
// more calls do nothing.
void installColumnViewAccessibility();

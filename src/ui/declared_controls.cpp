/*
 * Builds a window's controls from a table of Control records. The build walks the table in order:
 * it makes each control, records it under its role, places it by rectangle or layout, and notes
 * its choice group and tab number. Only then are captions tied to the controls they name and the
 * tab stops chained, since both may refer to controls anywhere in the table. Table and window code
 * meet through the roles, and a table that contradicts itself ends the program in noControl rather
 * than giving a half-working window.
 */
#include "declared_controls.h"

#include "bar_chart.h"
#include "controls.h"
#include "growing_layout.h"
#include "period_chooser.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <map>
#include <string>

namespace declared {

namespace {

QString utf8(const char* text) { return text ? QString::fromUtf8(text) : QString(); }

template <class W>
W* named(W* made, const Control& c, const QFont& font) {
    made->setObjectName(QString::fromLatin1(c.role));
    made->setFont(font);
    return made;
}

QLabel* plainLabel(QWidget* parent, const Control& c, const QString& text, const QFont& font) {
    controls::installLineAccessibility();
    auto* made = named(new QLabel(text, parent), c, font);
    made->setTextFormat(Qt::PlainText);  // a label never turns text into markup
    return made;
}

// The view comes from the record's own maker when it has one, and the model from the entry of
// models whose role has the same text. A maker that returns something other than a QTableView, or
// a role with no model, ends in noControl.
QTableView* table(const Control& c, QWidget* parent, const QFont& font, std::initializer_list<Shown> models) {
    QTableView* made = c.make ? qobject_cast<QTableView*>(c.make(parent)) : new QTableView(parent);
    const auto shown = std::find_if(models.begin(), models.end(),
                                    [&c](const Shown& s) { return std::string_view(s.role) == c.role; });
    if (!made || shown == models.end()) noControl(c.role);
    named(made, c, font);
    made->setModel(shown->model);
    made->setSelectionBehavior(QAbstractItemView::SelectRows);
    made->setSelectionMode(c.table.manyRows ? QAbstractItemView::ExtendedSelection
                                            : QAbstractItemView::SingleSelection);
    made->setEditTriggers(QAbstractItemView::NoEditTriggers);
    made->setTabKeyNavigation(false);
    made->setWordWrap(false);
    made->verticalHeader()->hide();
    made->verticalHeader()->setDefaultSectionSize(20);
    if (c.table.stretchColumns) {
        made->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    } else {
        made->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
        made->horizontalHeader()->setStretchLastSection(true);
    }
    // The indicator is set before sorting is enabled, because enabling it sorts at once by
    // whatever column and order the header then shows.
    made->horizontalHeader()->setSortIndicator(c.table.sortColumn, c.table.order);
    made->setSortingEnabled(true);
    return made;
}

// Makes one control without laying it out; before holds the controls of the earlier records, which
// a chart needs to find its scroller.
QWidget* make(const Control& c, QWidget* parent, const Built& before, std::initializer_list<Shown> models) {
    const QString text = shownText(c);
    // A default font set is no font set: the control takes the window's.
    const QFont font = c.font ? c.font() : QFont();
    switch (c.kind) {
        case Kind::Label: return plainLabel(parent, c, text, font);
        case Kind::Line: {
            QLabel* made = plainLabel(parent, c, text, font);
            made->setWordWrap(true);
            return made;
        }
        case Kind::Notice: {
            QLabel* made = plainLabel(parent, c, text, font);
            made->setAlignment(Qt::AlignCenter);
            made->setWordWrap(true);
            made->setFrameShape(QFrame::StyledPanel);
            // Hidden explicitly, so showing the window does not bring it up; it stays out of sight
            // until something shows it.
            made->hide();
            return made;
        }
        case Kind::Chooser:
            controls::installChooserAccessibility();
            return named(new QComboBox(parent), c, font);
        case Kind::Choice: return named(new QRadioButton(text, parent), c, font);
        case Kind::Button: return controls::button(parent, c.role, text, font, c.place.rect);
        // Unlike Button, this one gets no filter for Enter, so Space presses it and Enter is left
        // to the window.
        case Kind::SpaceButton: {
            auto* made = named(new QPushButton(text, parent), c, font);
            made->setAutoDefault(false);
            return made;
        }
        case Kind::Scroller: {
            auto* made = named(new QScrollArea(parent), c, font);
            made->setWidgetResizable(true);
            made->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            // What it shows takes the focus and passes the scrolling keys on.
            made->setFocusPolicy(Qt::NoFocus);
            return made;
        }
        case Kind::Chart: {
            // Made without a parent because setWidget hands it to the scroll area, which then owns
            // it. The scroller's record must therefore stand before the chart's in the table.
            auto* made = named(new BarChart, c, font);
            made->setFocusPolicy(Qt::StrongFocus);
            before.get<QScrollArea>(c.place.within)->setWidget(made);
            return made;
        }
        case Kind::Progress: return named(new QProgressBar(parent), c, font);
        case Kind::Period: return named(new PeriodChooser(parent), c, font);
        // Keeps the toolkit's auto-default setting, so inside a dialog Enter can press it.
        case Kind::DialogButton: return named(new QPushButton(text, parent), c, font);
        case Kind::Table: return table(c, parent, font, models);
        case Kind::List: return named(new QListWidget(parent), c, font);
        case Kind::Custom:
            if (!c.make) noControl(c.role);
            return named(c.make(parent), c, font);
    }
    noControl(c.role);
}

}  // namespace

QString shownText(const Control& control) {
    QString text = utf8(control.text);
    // Doubling comes before the access mark is inserted, or the mark itself would be doubled and
    // shown as a character. "Save & quit" with the letter q becomes "Save && quit", then "Save &&
    // &quit".
    text.replace(QChar(u'&'), QStringLiteral("&&"));
    if (control.letter != 0) {
        // letterIn moves the start of the search to a later part of the text. For "Total of tons"
        // with the letter t, the mark lands in "To&tal"; with letterIn "tons" the search starts at
        // 9 and gives "Total of &tons". Case matters in both searches.
        const qsizetype in = control.letterIn ? text.indexOf(utf8(control.letterIn)) : 0;
        // A part the text lacks is as much a fault of the table.
        if (in < 0) noControl(control.role);
        const qsizetype at = text.indexOf(QChar(control.letter), in);
        // A letter the text lacks would give the control none: a fault of the table.
        if (at < 0) noControl(control.role);
        text.insert(at, QChar(u'&'));
    }
    return text;
}

// An unknown role gives null here, not the end of the program; if a role occurs twice, the first
// record wins.
QWidget* Built::widget(std::string_view role) const {
    for (const auto& [name, made] : made_) {
        if (name == role) return made;
    }
    return nullptr;
}

QButtonGroup* Built::group(int number) const {
    for (const auto& [n, made] : groups_) {
        if (n == number) return made;
    }
    noControl("a group of choices");
}

// Does not return, and callers count on that: they go on without a check of their own. The length
// is passed along because a string_view need not end in a zero.
void noControl(std::string_view role) {
    // A table and the window reading it disagree: no user can bring it about.
    qFatal("A declared window has no usable control \"%.*s\"", static_cast<int>(role.size()), role.data());
}

Built build(QWidget* parent, std::span<const Control> table, std::initializer_list<Shown> models) {
    Built built;
    std::map<int, QBoxLayout*> rows;
    QVBoxLayout* layout = nullptr;
    QGridLayout* grid = nullptr;
    std::vector<std::pair<int, QWidget*>> tabs;
    for (const Control& c : table) {
        QWidget* made = make(c, parent, built, models);
        // Recorded before the next record is made, so that later controls can look this one up.
        built.made_.emplace_back(c.role, made);
        if (!c.place.rect.isNull() && c.place.within == nullptr) made->setGeometry(c.place.rect);
        // A column of zero or more puts the control in a grid, otherwise a row of zero or more
        // puts it in a vertical layout, and with neither it keeps its rectangle. A widget holds
        // one layout, so a table should use either the grid or the rows, not both.
        if (c.place.column >= 0) {
            if (!grid) grid = new QGridLayout(parent);
            grid->addWidget(made, c.place.row, c.place.column, c.place.rows, c.place.columns, c.place.side);
        } else if (c.place.row >= 0) {
            if (!layout) layout = new QVBoxLayout(parent);
            // Without a side the control takes a line of its own, in table order, and its row
            // number is not used further.
            if (c.place.side == Qt::Alignment()) {
                layout->addWidget(made);
            } else {
                // Controls with a side share a line when their row numbers match. The line stands
                // where its first control occurs in the table, whatever the number is.
                QBoxLayout*& row = rows[c.place.row];
                if (!row) {
                    row = new QHBoxLayout;
                    layout->addLayout(row);
                }
                // The stretch pushes this control, and those added after it, to the right edge: a
                // left and a right control in row 2 end up at opposite ends.
                if (c.place.side & Qt::AlignRight) row->addStretch();
                row->addWidget(made);
            }
        }
        if (c.accessibleName) made->setAccessibleName(utf8(c.accessibleName));
        if (c.description) made->setAccessibleDescription(utf8(c.description));
        if (c.tab > 0) tabs.emplace_back(c.tab, made);
        if (c.kind == Kind::Choice) {
            // Yields a reference into groups_ itself, so filling an empty slot below stores the
            // new group there. Nothing may be added to groups_ while the reference is in use.
            QButtonGroup*& group = [&]() -> QButtonGroup*& {
                for (auto& [n, existing] : built.groups_) {
                    if (n == c.group) return existing;
                }
                return built.groups_.emplace_back(c.group, nullptr).second;
            }();
            auto* choice = static_cast<QRadioButton*>(made);
            if (!group) {
                group = new QButtonGroup(parent);
                // The first choice of a group in table order starts out chosen, so no group begins
                // without one.
                choice->setChecked(true);
            }
            group->addButton(choice);
        }
    }
    // A caption names its control, which may stand before or after it.
    for (const Control& c : table) {
        if (!c.names) continue;
        auto* caption = built.get<QLabel>(c.role);
        QWidget* named = built.get<QWidget>(c.names);
        caption->setBuddy(named);
        // A name given by the control's own record, set in the first pass, wins over the caption.
        if (!named->accessibleName().isEmpty()) continue;
        // Said without the mark of an access letter.
        const QString name = utf8(c.text);
        if (auto* chooser = qobject_cast<QComboBox*>(named)) {
            controls::nameChooser(chooser, name);
        } else {
            named->setAccessibleName(name);
        }
    }
    // Stable, so controls with equal tab numbers are visited in table order; those numbered zero
    // or less were left out.
    std::stable_sort(tabs.begin(), tabs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < tabs.size(); ++i) {
        // A period's own edits come between it and what follows.
        QWidget* from = tabs[i - 1].second;
        if (auto* period = qobject_cast<PeriodChooser*>(from)) from = period->ToDate;
        QWidget::setTabOrder(from, tabs[i].second);
    }
    if (!tabs.empty()) built.first_ = tabs.front().second;
    return built;
}

// The table must be the one built was made from, since controls are found again by role. Stretches
// are all registered before the layout is started.
void growWith(GrowingLayout& layout, const Built& built, std::span<const Control> table) {
    for (const Control& c : table) {
        if (c.place.grows) layout.stretch(built.get<QWidget>(c.role), c.place.grows);
    }
    layout.start();
}

}  // namespace declared

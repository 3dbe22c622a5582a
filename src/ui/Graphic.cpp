/*
 * Turns one chosen species or one chosen bait into a list of count lines. A query reads the two
 * choosers' current rows, lets the bait tally code judge the combination, and ends either in a
 * notice or in lines built afresh from the catch store. The store is only referenced, so it has to
 * outlive the window. Opening the window and pressing the clear button share one reset, which
 * leaves the list empty and both choosers without a row.
 */
#include "Graphic.h"

#include "application.h"
#include "bait_tally.h"
#include "catch_store.h"
#include "controls.h"
#include "dialogs.h"
#include "fonts.h"
#include "log_document.h"
#include "reference_lists.h"
#include "text.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShowEvent>

TGraph::TGraph(QWidget* owner, const kl::CatchStore& catches) : QDialog(owner), catches_(catches) {
    setObjectName(QStringLiteral("Graph"));
    setWindowTitle(QStringLiteral("Улов рыбы  на разные наживки"));
    setFixedSize(393, 456);
    setFont(fonts::windowFont());

    const QFont captionFont = fonts::arial(13);
    auto label = [&](const char* name, const QString& text, QRect geometry) {
        return controls::label(this, name, text, captionFont, geometry);
    };
    auto button = [&](const char* name, const QString& text, QRect geometry) {
        return controls::button(this, name, text, captionFont, geometry);
    };

    Label3 = label("Label3", QStringLiteral("Выбрать рыбу"), QRect(48, 16, 96, 16));
    Label4 = label("Label4", QStringLiteral("Выбрать наживку"), QRect(237, 16, 118, 16));
    ComboBox1 = controls::chooser(this, "ComboBox1", kl::speciesList(), {16, 40, 161, 21});
    ComboBox2 = controls::chooser(this, "ComboBox2", kl::baitList(), {224, 40, 145, 21});
    Label1 = label("Label1", QStringLiteral("Количество выловленной рыбы"), QRect(88, 88, 214, 16));
    ListBox2 = new QListWidget(this);
    ListBox2->setObjectName(QStringLiteral("ListBox2"));
    ListBox2->setGeometry(16, 112, 353, 209);
    controls::nameChooser(ComboBox1, QStringLiteral("Выбрать рыбу"));
    controls::nameChooser(ComboBox2, QStringLiteral("Выбрать наживку"));
    ListBox2->setAccessibleName(Label1->text());
    Label3->setBuddy(ComboBox1);
    Label4->setBuddy(ComboBox2);
    Label1->setBuddy(ListBox2);
    Button1 = button("Button1", QStringLiteral("&Очистить статистику"), QRect(16, 344, 153, 33));
    Button2 = button("Button2", QStringLiteral("&Вывести статистику"), QRect(216, 344, 153, 33));
    CloseGraph = button("CloseGraph", QStringLiteral("Вы&ход"), QRect(152, 392, 81, 25));

    // The focus starts on the exit button, which is also first in the Tab order, so Enter or Space
    // pressed at once closes the window and does not clear or query anything.
    controls::setTabOrder({CloseGraph, Button2, ComboBox1, ComboBox2, ListBox2, Button1});
    CloseGraph->setFocus();

    connect(Button1, &QPushButton::clicked, this, guardedSlot(this, &TGraph::Button1Click));
    connect(Button2, &QPushButton::clicked, this, guardedSlot(this, &TGraph::Button2Click));
    connect(CloseGraph, &QPushButton::clicked, this, guardedSlot(this, &TGraph::CloseGraphClick));
}

// Passes on a reference into the document's log, not a copy, so the document too must stay alive
// as long as the window.
TGraph::TGraph(QWidget* owner, const LogDocument& document) : TGraph(owner, document.log().catches()) {}

// The window is modal and its only other windows are its own notices, so it
// becomes the program's active window just once: when it opens. Clearing on
// every toolkit activation would also wipe the list after a notice closes or
// when the user comes back from another program.
void TGraph::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) guarded([this] { FormActivate(); });
}

void TGraph::FormActivate() { Button1Click(); }

// Row -1 means "nothing chosen" to a combo box, and Button2Click tests for it. Row 0 is a real
// species or bait, so resetting to 0 would count as a choice.
void TGraph::Button1Click() {
    ListBox2->clear();
    ComboBox1->setCurrentIndex(-1);
    ComboBox2->setCurrentIndex(-1);
}

// The old lines go first, so a refused query leaves an empty list, not the result of an earlier
// choice.
void TGraph::Button2Click() {
    ListBox2->clear();
    const int species = ComboBox1->currentIndex();
    const int bait = ComboBox2->currentIndex();
    const kl::BaitChoice choice = kl::baitChoice(species >= 0, bait >= 0);
    if (const std::string_view notice = kl::baitChoiceNotice(choice); !notice.empty()) {
        // With both chosen, the choosers are emptied before the notice opens, so the user returns
        // to a fresh start.
        if (choice == kl::BaitChoice::Both) Button1Click();
        Dialogs::notice(this, kl::qt::toQ(notice));
        return;
    }
    // The row number serves directly as the position in the reference list, so the choosers must
    // keep the lists' order. The second branch relies on the notice check having stopped the case
    // where neither is chosen: a bait of -1 would become a huge index.
    const std::vector<std::string> lines =
        species >= 0 ? kl::baitLinesForSpecies(catches_, kl::speciesList()[static_cast<std::size_t>(species)])
                     : kl::speciesLinesForBait(catches_, kl::baitList()[static_cast<std::size_t>(bait)]);
    ListBox2->addItems(kl::qt::toQ(lines));
}

void TGraph::CloseGraphClick() { close(); }

#include "FishNoteForm.h"

#include "application.h"
#include "controls.h"
#include "dialogs.h"
#include "fonts.h"
#include "note_editor.h"
#include "notes_store.h"
#include "reference_lists.h"
#include "text.h"
#include "text_codec.h"

#include <QCloseEvent>
#include <QEvent>
#include <QFont>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

// The designed width was measured with another font renderer; a centred
// caption that needs a pixel or two more grows evenly about its centre
// rather than losing its last letter.
void keepCentredTextWhole(QLabel* label) {
    const int needed = label->fontMetrics().size(0, label->text()).width();
    if (needed <= label->width()) return;
    const QRect place = label->geometry();
    const int extra = needed - place.width();
    label->setGeometry(place.left() - extra / 2, place.top(), needed, place.height());
}

// The characters named in the question, each in quotes; a long list is cut,
// since the point is that there are some, not an inventory.
QString namedCharacters(const std::u32string& characters) {
    constexpr std::size_t kShown = 20;
    QStringList names;
    for (std::size_t i = 0; i < characters.size() && i < kShown; ++i) {
        std::string utf8;
        kl::appendUtf8(utf8, characters[i]);
        names.append(QStringLiteral("«") + kl::qt::toQ(utf8) + QStringLiteral("»"));
    }
    QString text = names.join(QStringLiteral(", "));
    if (characters.size() > kShown) text += QStringLiteral(" и другие");
    return text;
}

}  // namespace

TFishNote::TFishNote(QWidget* owner, const std::filesystem::path& startFolder)
    : QDialog(owner), startFolder_(startFolder) {
    setWindowTitle(QStringLiteral("Заметки по ловле рыб"));
    setFixedSize(737, 474);
    setFont(fonts::windowFont());

    Label1 = controls::label(this, "Label1", QStringLiteral("Выбрать рыбу"), fonts::arial(13), {40, 8, 96, 16});
    Label2 = controls::label(this, "Label2", QStringLiteral("Рыба"), fonts::arial(13), {200, 8, 513, 16});
    for (QLabel* caption : {Label1, Label2}) {
        caption->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
        keepCentredTextWhole(caption);
    }

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setGeometry(16, 40, 161, 227);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    for (const auto species : kl::speciesList()) ListBox1->addItem(kl::qt::toQ(species));

    Memo1 = new NoteEditor(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(192, 32, 529, 393);
    controls::pasteGuard(Memo1);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setTabChangesFocus(true);
    // Until a species is chosen the note is nobody's.
    Memo1->setAccessibleName(QStringLiteral("Заметка"));
    ListBox1->setAccessibleName(Label1->text());
    Label1->setBuddy(ListBox1);
    Label2->setBuddy(Memo1);

    SaveNote = controls::button(this, "SaveNote", QStringLiteral("&Сохранить"), fonts::arial(12), {24, 304, 145, 25});
    FishNoteClose =
        controls::button(this, "FishNoteClose", QStringLiteral("&Выход"), fonts::arial(12), {32, 368, 129, 25});

    // The work goes from the species to its note, then to saving it.
    controls::setTabOrder({ListBox1, Memo1, SaveNote, FishNoteClose});
    // The list opens with the focus, framed on the first species, which is
    // not chosen by it: the arrow keys start there. Styles frame the focused
    // row only once the keyboard has moved the focus; here the window gives
    // it, so the window says the keyboard did.
    ListBox1->setCurrentRow(0, QItemSelectionModel::NoUpdate);
    ListBox1->setFocus();
    setAttribute(Qt::WA_KeyboardFocusChange);

    // A species counts as chosen when it is selected: focusing the list alone
    // makes its first row current without choosing it. A Ctrl+click on the
    // chosen species would leave no species chosen while the editor holds its
    // note, so the choice is put back.
    connect(ListBox1, &QListWidget::itemSelectionChanged, this, [this] {
        guarded([this] {
            if (chosenRow() >= 0) {
                ListBox1Click();
            } else if (shownRow_ >= 0) {
                showChosenRow(shownRow_);
            }
        });
    });
    // Clicking the species already chosen reloads its note as well; a click
    // that changes the choice was handled by the selection change.
    ListBox1->viewport()->installEventFilter(this);
    connect(ListBox1, &QListWidget::clicked, this, [this](const QModelIndex& index) {
        if (index.row() == chosenAtPress_ && index.row() == chosenRow()) guarded([this] { ListBox1Click(); });
    });
    connect(SaveNote, &QPushButton::clicked, this, guardedSlot(this, &TFishNote::SaveNoteClick));
    connect(FishNoteClose, &QPushButton::clicked, this, guardedSlot(this, &TFishNote::FishNoteCloseClick));
}

int TFishNote::chosenRow() const {
    const auto rows = ListBox1->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

bool TFishNote::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListBox1->viewport() && event->type() == QEvent::MouseButtonPress) {
        chosenAtPress_ = chosenRow();
    }
    return QDialog::eventFilter(watched, event);
}

// Escape closes the window as its close box does, asking first about an
// unsaved note; a dialog's own Escape would drop the note unasked.
void TFishNote::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        close();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TFishNote::showChosenRow(int row) {
    const QSignalBlocker quiet(ListBox1);
    ListBox1->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
}

void TFishNote::closeEvent(QCloseEvent* event) {
    if (!mayLeaveNote()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TFishNote::ListBox1Click() {
    const int row = chosenRow();
    if (row < 0) return;
    if (!mayLeaveNote()) {
        showChosenRow(shownRow_);
        return;
    }
    Memo1->clear();
    NotePath = kl::notePath(startFolder_, kl::speciesList()[static_cast<std::size_t>(row)]);
    shownRow_ = row;
    Memo1->setAccessibleName(
        QStringLiteral("Заметка: %1").arg(kl::qt::toQ(kl::speciesList()[static_cast<std::size_t>(row)])));
    // The editor shows the note as it was read: that text is what counts as
    // saved, without making it again from the editor.
    savedText_.clear();
    try {
        savedText_ = QString::fromStdU16String(kl::loadNoteForEditing(NotePath));
        Memo1->setNoteText(savedText_);
    } catch (...) {
        reportCurrentException();
        savedText_ = Memo1->noteText();
    }
}

bool TFishNote::mayLeaveNote() {
    // Text typed before any species was chosen belongs to no note and
    // cannot be saved; only a species' note is asked about.
    if (shownRow_ < 0 || Memo1->noteText() == savedText_) return true;
    const QString species = kl::qt::toQ(kl::speciesList()[static_cast<std::size_t>(shownRow_)]);
    const auto answer = Dialogs::question(
        this, QStringLiteral("Заметка о рыбе «%1» изменена. Сохранить изменения?").arg(species),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (answer == QMessageBox::Yes) return saveShownNote();
    return answer == QMessageBox::No;
}

bool TFishNote::saveShownNote() {
    const QString text = Memo1->noteText();
    const std::string utf8 = kl::qt::toUtf8(text);
    const std::u32string lacking = kl::charactersCp1251Lacks(utf8);
    if (!lacking.empty()) {
        const auto answer = Dialogs::question(
            this,
            QStringLiteral("В заметке есть знаки, которых нет в кодировке Windows-1251: %1.\n"
                           "Сохранить заметку, заменив эти знаки на «?»?")
                .arg(namedCharacters(lacking)),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes) return false;
    }
    try {
        kl::saveNote(NotePath, utf8);
    } catch (...) {
        reportCurrentException();
        return false;
    }
    savedText_ = text;
    return true;
}

void TFishNote::SaveNoteClick() {
    if (chosenRow() < 0) {
        Dialogs::notice(this, QStringLiteral("Выберите рыбу из списка."));
        return;
    }
    saveShownNote();
}

void TFishNote::FishNoteCloseClick() { close(); }

#include "controls.h"

#include "read_only_text.h"
#include "text.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QStringList>

#include <utility>

namespace controls {
namespace {

// Enter on a focused button presses it, as Space does, in every window: a
// button outside a dialog, or one that is not the dialog's default, would
// otherwise let the key fall through to nothing.
class EnterPresses : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        const bool plain = (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        auto* button = qobject_cast<QPushButton*>(watched);
        if (!enter || !plain || !button) return QObject::eventFilter(watched, event);
        if (!key->isAutoRepeat() && button->isEnabled()) button->click();
        return true;
    }
};

bool usableText(const QMimeData* source) { return source && source->hasText() && !source->text().isEmpty(); }

class PasteGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->matches(QKeySequence::Paste) &&
            !clipboardHasText()) {
            event->accept();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// As tall as the designed program's lists: eight entries and a scroll bar.
// Styles that open the list around the chosen entry (Fusion among them)
// ignore the height unless told to drop the list down like a plain list.
constexpr int kVisibleEntries = 8;
const QString kListPopupSheet = QStringLiteral("QComboBox { combobox-popup: 0; }");

// A drop-down list as assistive technology sees it. On Unix the toolkit
// names a drop-down by its current entry and leaves the name to a label
// beside it; one with no entry chosen would then be nameless, and one
// without a caption beside it would be called by its entry. Here a
// drop-down given an accessible name is called by it, as on the other
// platforms. Its chosen entry is its text, which the accessibility bus
// carries as such (the toolkit's value of a drop-down never reaches it),
// and a new entry is told as changed text. The interface is made once,
// often before the name is given, so it reads the name when asked.
class NamedChooserAccessible : public QAccessibleWidget, public ReadOnlyAccessibleText {
public:
    using ReadOnlyAccessibleText::text;
    explicit NamedChooserAccessible(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {
        shown_ = combo->currentText();
        // Made only while assistive technology listens, so these cost
        // nothing otherwise; they end with the drop-down, as the interface does.
        QObject::connect(combo, &QComboBox::currentIndexChanged, combo, [combo] { entryChanged(combo); });
        followListSelection(combo);
        showChosenInList(combo);
    }

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value) return combo()->currentText();
        if (t == QAccessible::Name) {
            const QString name = combo()->accessibleName();
            return name.isEmpty() ? combo()->currentText() : name;
        }
        return QAccessibleWidget::text(t);
    }
    // Its only child is the list it drops down.
    int childCount() const override { return 1; }
    QAccessibleInterface* child(int index) const override {
        return index == 0 ? QAccessible::queryAccessibleInterface(combo()->view()) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return child && child->object() == combo()->view() ? 0 : -1;
    }
    QStringList actionNames() const override {
        return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == showMenuAction()) {
            combo()->showPopup();
        } else {
            QAccessibleWidget::doAction(action);
        }
    }

    // The chosen entry is its text.
    QString readText() const override { return combo()->currentText(); }

private:
    QComboBox* combo() const { return static_cast<QComboBox*>(object()); }

    static NamedChooserAccessible* of(QComboBox* combo) {
        return dynamic_cast<NamedChooserAccessible*>(QAccessible::queryAccessibleInterface(combo));
    }

    // The toolkit tells of a new entry as a new value, which the bus turns
    // into a renaming; the entry itself reaches a screen reader as text.
    static void entryChanged(QComboBox* combo) {
        showChosenInList(combo);
        NamedChooserAccessible* accessible = of(combo);
        if (!accessible) return;
        const QString before = std::exchange(accessible->shown_, combo->currentText());
        if (before == accessible->shown_) return;
        QAccessibleTextUpdateEvent changed(accessible, 0, before, accessible->shown_);
        QAccessible::updateAccessibility(&changed);
    }

    // The list a screen reader sees as the drop-down's child marks the
    // chosen entry as selected, and selecting an entry there (the bus's way
    // of choosing one) chooses it. While the list is dropped down it is the
    // user's to browse; only a click or Enter chooses then, as always.
    static void showChosenInList(QComboBox* combo, bool folding = false) {
        QAbstractItemView* list = combo->view();
        if (!list || !list->selectionModel() || (list->isVisible() && !folding)) return;
        const QModelIndex chosen =
            combo->model()->index(combo->currentIndex(), combo->modelColumn(), combo->rootModelIndex());
        if (chosen.isValid()) {
            list->selectionModel()->select(chosen, QItemSelectionModel::ClearAndSelect);
        } else {
            list->selectionModel()->clearSelection();
        }
    }
    static void followListSelection(QComboBox* combo) {
        QAbstractItemView* list = combo->view();
        if (!list || !list->selectionModel()) return;
        // Folded after browsing with nothing chosen, the list shows the
        // chosen entry again rather than the one browsed to last.
        list->installEventFilter(new ListFolding(combo));
        QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, combo, [combo] {
            QAbstractItemView* view = combo->view();
            if (view->isVisible()) return;
            const QModelIndexList rows = view->selectionModel()->selectedIndexes();
            // Choosing is done by selecting; emptying the selection, which
            // comes first when another entry is selected, chooses nothing.
            if (rows.isEmpty() || rows.constFirst().parent() != combo->rootModelIndex()) return;
            const int row = rows.constFirst().row();
            if (row != combo->currentIndex()) combo->setCurrentIndex(row);
        });
    }

    class ListFolding : public QObject {
    public:
        explicit ListFolding(QComboBox* combo) : QObject(combo), combo_(combo) {}

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override {
            if (event->type() == QEvent::Hide) showChosenInList(combo_, true);
            return QObject::eventFilter(watched, event);
        }

    private:
        QComboBox* combo_;
    };

    QString shown_;
};

QAccessibleInterface* namedChooserFactory(const QString& className, QObject* object) {
    // An editable drop-down's text is its edit's; the toolkit's own
    // interface shows that.
    auto* combo = qobject_cast<QComboBox*>(object);
    if (className != QLatin1String("QComboBox") || !combo || combo->isEditable()) return nullptr;
    return new NamedChooserAccessible(combo);
}

}  // namespace

void installChooserAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(namedChooserFactory);
        return true;
    }();
    (void)installed;
}

namespace {

QLabel* plainLabel(QWidget* parent, const char* name, const QString& text, const QFont& font) {
    installLineAccessibility();
    auto* made = new QLabel(text, parent);
    made->setObjectName(QString::fromLatin1(name));
    made->setTextFormat(Qt::PlainText);  // a label never turns text into markup
    made->setFont(font);
    return made;
}

}  // namespace

QLabel* label(QWidget* parent, const char* name, const QString& text, const QFont& font, const QRect& place) {
    QLabel* made = plainLabel(parent, name, text, font);
    made->setGeometry(place);
    return made;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, const QFont& font, const QPoint& at) {
    QLabel* made = plainLabel(parent, name, text, font);
    made->move(at);
    made->adjustSize();
    return made;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QFont& font,
                    const QRect& place) {
    auto* made = new QPushButton(caption, parent);
    made->setObjectName(QString::fromLatin1(name));
    made->setFont(font);
    made->setGeometry(place);
    made->setAutoDefault(false);
    made->setDefault(false);
    made->installEventFilter(new EnterPresses(made));
    return made;
}

QLineEdit* lineEdit(QWidget* parent, const char* name, const QString& text, const QRect& place) {
    auto* made = new QLineEdit(text, parent);
    made->setObjectName(QString::fromLatin1(name));
    made->setGeometry(place);
    pasteGuard(made);
    return made;
}

bool PlainTextEdit::canInsertFromMimeData(const QMimeData* source) const {
    return !isReadOnly() && usableText(source);
}

void PlainTextEdit::insertFromMimeData(const QMimeData* source) {
    if (canInsertFromMimeData(source)) insertPlainText(source->text());
}

QPlainTextEdit* textEditor(QWidget* parent, const char* name, const QRect& place) {
    auto* made = new PlainTextEdit(parent);
    made->setObjectName(QString::fromLatin1(name));
    made->setGeometry(place);
    pasteGuard(made);
    return made;
}

bool clipboardHasText() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard && usableText(clipboard->mimeData());
}

void pasteGuard(QWidget* edit) { edit->installEventFilter(new PasteGuard(edit)); }

QComboBox* chooser(QWidget* parent, const char* name, std::span<const std::string_view> entries,
                   const QRect& place) {
    installChooserAccessibility();
    auto* made = new QComboBox(parent);
    made->setObjectName(QString::fromLatin1(name));
    made->setGeometry(place);
    made->setEditable(false);  // only a chosen entry counts, typed text never would
    made->setMaxVisibleItems(kVisibleEntries);
    made->setStyleSheet(kListPopupSheet);
    QStringList items;
    items.reserve(static_cast<qsizetype>(entries.size()));
    for (std::string_view entry : entries) items.append(kl::qt::toQ(entry));
    made->addItems(items);
    made->setCurrentIndex(-1);
    return made;
}

void nameChooser(QComboBox* combo, const QString& name) {
    combo->setAccessibleName(name);
    combo->view()->setAccessibleName(name);
}

void nameMenus(QWidget* bar) {
    for (QMenu* menu : bar->findChildren<QMenu*>()) {
        // A lone "&" marks the access letter; "&&" stands for one "&".
        const QString title = menu->title();
        QString spoken;
        spoken.reserve(title.size());
        for (qsizetype i = 0; i < title.size(); ++i) {
            if (title[i] == u'&' && i + 1 < title.size()) ++i;
            spoken += title[i];
        }
        menu->setAccessibleName(spoken);
    }
}

void setTabOrder(std::initializer_list<QWidget*> order) {
    QWidget* previous = nullptr;
    for (QWidget* next : order) {
        if (previous) QWidget::setTabOrder(previous, next);
        previous = next;
    }
}

bool offerSelection(QAbstractButton* selection, QAbstractButton* wholeLog, bool selectionEmpty) {
    selection->setEnabled(!selectionEmpty);
    selection->setAccessibleDescription(selectionEmpty ? QStringLiteral("Недоступно: таблица выборки пуста")
                                                       : QStringLiteral("Уловы из таблицы выборки"));
    if (!selection->isChecked() || !selectionEmpty) return true;
    wholeLog->setChecked(true);
    return false;
}

}  // namespace controls

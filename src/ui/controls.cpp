#include "controls.h"

#include "text.h"

#include <QAccessible>
#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QStringList>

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
// drop-down given an accessible name is called by it, with the entry as
// its value, as on the other platforms. The interface is made once, often
// before the name is given, so it reads the name when asked.
class NamedChooserAccessible : public QAccessibleWidget {
public:
    explicit NamedChooserAccessible(QComboBox* combo) : QAccessibleWidget(combo, QAccessible::ComboBox) {}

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

private:
    QComboBox* combo() const { return static_cast<QComboBox*>(object()); }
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

void setTabOrder(std::initializer_list<QWidget*> order) {
    QWidget* previous = nullptr;
    for (QWidget* next : order) {
        if (previous) QWidget::setTabOrder(previous, next);
        previous = next;
    }
}

}  // namespace controls

#include "controls.h"
#include "read_only_text.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QLabel>
#include <QList>
#include <QPair>

// A label as assistive technology on Unix sees it. The toolkit's own offers
// its text as a name only, which a screen reader neither reads as text nor
// hears change; this one is also its text, so that a changed result or
// status line can be told to the reader as changed text.
namespace controls {
namespace {

// A caption's access letter is marked by "&", which is no part of what it says.
QString spokenText(const QLabel* label) {
    QString text = label->text();
    if (!label->buddy()) return text;
    QString spoken;
    spoken.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) ++i;
        spoken += text[i];
    }
    return spoken;
}

class LineAccessible : public QAccessibleWidget, public ReadOnlyAccessibleText {
public:
    using ReadOnlyAccessibleText::text;
    explicit LineAccessible(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            const QString name = label()->accessibleName();
            return name.isEmpty() ? spokenText(label()) : name;
        }
        return QAccessibleWidget::text(t);
    }

    // The caption names the control it belongs to.
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override {
        auto found = QAccessibleWidget::relations(match);
        if ((match & QAccessible::Labelled) && label()->buddy()) {
            if (QAccessibleInterface* buddy = QAccessible::queryAccessibleInterface(label()->buddy())) {
                found.append({buddy, QAccessible::Labelled});
            }
        }
        return found;
    }

    QString readText() const override { return spokenText(label()); }

private:
    QLabel* label() const { return static_cast<QLabel*>(object()); }
};

QAccessibleInterface* lineFactory(const QString& className, QObject* object) {
    // Only plain-text labels: a label showing markup or a picture keeps the
    // toolkit's own, which reads those.
    auto* label = qobject_cast<QLabel*>(object);
    if (className != QLatin1String("QLabel") || !label || label->textFormat() != Qt::PlainText) return nullptr;
    return new LineAccessible(label);
}

}  // namespace

void installLineAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(lineFactory);
        return true;
    }();
    (void)installed;
}

void setLineText(QLabel* line, const QString& text) {
    const QString before = line->text();
    line->setText(text);
    if (before == text || !QAccessible::isActive()) return;
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(line);
    if (!accessible) return;
    // What a screen reader is told of: the name it shows and the text that
    // went and came. A line with its own fixed name changes its text only.
    if (line->accessibleName().isEmpty()) {
        QAccessibleEvent renamed(accessible, QAccessible::NameChanged);
        QAccessible::updateAccessibility(&renamed);
    }
    if (accessible->textInterface()) {
        QAccessibleTextUpdateEvent changed(accessible, 0, before, text);
        QAccessible::updateAccessibility(&changed);
    }
}

}  // namespace controls

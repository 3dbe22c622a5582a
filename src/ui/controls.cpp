#include "controls.h"

#include "text.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QStringList>

namespace controls {

QLabel* label(QWidget* parent, const char* name, const QString& text, const QFont& font, const QRect& place) {
    auto* made = new QLabel(text, parent);
    made->setObjectName(QString::fromLatin1(name));
    made->setTextFormat(Qt::PlainText);  // a label never turns text into markup
    made->setFont(font);
    made->setGeometry(place);
    return made;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QFont& font,
                    const QRect& place) {
    auto* made = new QPushButton(caption, parent);
    made->setObjectName(QString::fromLatin1(name));
    made->setFont(font);
    made->setGeometry(place);
    return made;
}

QComboBox* chooser(QWidget* parent, const char* name, std::span<const std::string_view> entries,
                   const QRect& place) {
    auto* made = new QComboBox(parent);
    made->setObjectName(QString::fromLatin1(name));
    made->setGeometry(place);
    made->setEditable(false);  // only a chosen entry counts, typed text never would
    made->setMaxVisibleItems(20);
    QStringList items;
    items.reserve(static_cast<qsizetype>(entries.size()));
    for (std::string_view entry : entries) items.append(kl::qt::toQ(entry));
    made->addItems(items);
    made->setCurrentIndex(-1);
    return made;
}

void setTabOrder(std::initializer_list<QWidget*> order) {
    QWidget* previous = nullptr;
    for (QWidget* next : order) {
        if (previous) QWidget::setTabOrder(previous, next);
        previous = next;
    }
}

}  // namespace controls

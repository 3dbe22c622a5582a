#pragma once

#include <QFont>
#include <QRect>
#include <QString>

#include <initializer_list>
#include <span>
#include <string_view>

class QComboBox;
class QLabel;
class QPushButton;
class QWidget;

// The windows are laid out by hand at designed places; these make their
// controls under the names the windows give them.
namespace controls {

QLabel* label(QWidget* parent, const char* name, const QString& text, const QFont& font, const QRect& place);
QPushButton* button(QWidget* parent, const char* name, const QString& caption, const QFont& font,
                    const QRect& place);
// A drop-down list of the entries that allows choosing only, with no entry chosen.
QComboBox* chooser(QWidget* parent, const char* name, std::span<const std::string_view> entries,
                   const QRect& place);

// Tab visits the controls in the order given.
void setTabOrder(std::initializer_list<QWidget*> order);

}  // namespace controls

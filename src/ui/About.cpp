/*
 * Builds a fixed-size dialog from three text labels and an OK button, each placed by pixel
 * coordinates.
 */
#include "About.h"

#include "controls.h"
#include "fonts.h"

#include <QFont>
#include <QLabel>
#include <QPushButton>

namespace {

QLabel* fixedLabel(QWidget* parent, const char* name, const QString& text, const QRect& place, const QFont& font) {
    QLabel* label = controls::label(parent, name, text, font, place);
    // QLabel centres text vertically by default; top alignment starts it at the rectangle's upper
    // edge.
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

}  // namespace

TAboutBox::TAboutBox(QWidget* owner) : QDialog(owner) {
    setWindowTitle(QStringLiteral("О программе"));
    setFixedSize(481, 307);
    // Must precede the button, which takes its font from font(); the labels are given their own.
    setFont(fonts::windowFont());

    Label1 = fixedLabel(this, "Label1", QStringLiteral("Статистика в \"Klevora 3.0\""), QRect(8, 16, 291, 19),
                        fonts::arial(16, true));

    // Five lines, blanks included, share 80 pixels, 16 each. The rectangle ends at 128 and Label5
    // starts at 152, so one more such line still fits.
    Label2 = fixedLabel(this, "Label2",
                        QStringLiteral("Версия 3.0\n"
                                       "\n"
                                       "Автор: участники проекта Klevora Statistics\n"
                                       "\n"
                                       "Разработка: участники проекта Klevora Statistics, 2026"),
                        QRect(8, 48, 359, 80), fonts::arial(13, false));

    // Matches the LICENSE file at the root of the source tree.
    Label5 = fixedLabel(this, "Label5",
                        QStringLiteral("Эта программа - свободное программное обеспечение: её можно\n"
                                       "копировать, изменять и распространять на условиях лицензии MIT.\n"
                                       "Программа предоставляется \"как есть\", без каких-либо гарантий.\n"
                                       "Полный текст лицензии находится в файле LICENSE."),
                        QRect(8, 152, 460, 60), fonts::arial(12, false));

    Button1 = controls::button(this, "Button1", QStringLiteral("&OK"), font(), {192, 240, 75, 25});
    // accept() hides the dialog and ends a modal exec() with Accepted; the child controls live
    // until the dialog is destroyed.
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

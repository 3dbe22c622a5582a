/*
 * Shows one catch record in a dialog as a heading and seven captioned lines. The constructor
 * copies the record and builds the labels with bare captions; the values are joined to them only
 * when the dialog is shown. Both steps take their captions from the same constants, so the two
 * cannot drift apart.
 */
#include "Fish10_MaxFish.h"

#include "application.h"
#include "controls.h"
#include "fonts.h"

#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStringList>

namespace {

const QString kCaption2 = QStringLiteral("Вы поймали рыбу  --  ");
const QString kCaption3 = QStringLiteral("Вес рыбы  --  ");
const QString kCaption4 = QStringLiteral("Наживка  --  ");
const QString kCaption5 = QStringLiteral("База  --  ");
const QString kCaption6 = QStringLiteral("Локация  --  ");
const QString kCaption7 = QStringLiteral("Время вылова  --  ");
const QString kCaption8 = QStringLiteral("Глубина  --  ");

}  // namespace

TForm2::TForm2(QWidget* owner, const RecordView* view) : QDialog(owner) {
    // With a null view the optional stays empty, which FormShow later takes as nothing to fill in.
    if (view) view_ = *view;
    setWindowTitle(QStringLiteral("Ваша рекордная рыба"));
    setFont(fonts::windowFont());
    setGeometry(145, 232, 734, 317);

    // The button comes first so that it holds the focus when the window opens.
    Button1 = controls::button(this, "Button1", QStringLiteral("&Выход"), fonts::arial(13), {312, 256, 81, 25});
    connect(Button1, &QPushButton::clicked, this, guardedSlot(this, &TForm2::Button1Click));

    auto makeLabel = [this](const char* name, const QString& caption, int left, int top, int pixelHeight) {
        return controls::label(this, name, caption, fonts::arial(pixelHeight), QPoint(left, top));
    };
    Label1 = makeLabel("Label1", QStringLiteral("Рекордная рыба"), 288, 16, 16);
    Label2 = makeLabel("Label2", kCaption2, 24, 56, 12);
    Label3 = makeLabel("Label3", kCaption3, 24, 80, 12);
    Label4 = makeLabel("Label4", kCaption4, 24, 104, 12);
    Label5 = makeLabel("Label5", kCaption5, 24, 128, 12);
    Label6 = makeLabel("Label6", kCaption6, 24, 152, 12);
    Label7 = makeLabel("Label7", kCaption7, 24, 176, 12);
    Label8 = makeLabel("Label8", kCaption8, 24, 200, 12);
    Button1->setFocus();
}

void TForm2::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimised window is restored;
    // the texts are already in place then.
    if (!event->spontaneous()) FormShow();
}

void TForm2::FormShow() {
    if (!view_) return;
    // Always from the designed caption, so showing twice never doubles a value.
    const struct {
        // The references bind to the constants above and to the fields of view_, which outlive
        // this table, so no text is copied.
        QLabel* label;
        const QString& caption;
        const QString& value;
    } lines[] = {
        {Label2, kCaption2, view_->name},     {Label3, kCaption3, view_->weight}, {Label4, kCaption4, view_->bait},
        {Label5, kCaption5, view_->base},     {Label6, kCaption6, view_->location},
        {Label7, kCaption7, view_->time},     {Label8, kCaption8, view_->depth},
    };
    for (const auto& line : lines) {
        line.label->setText(line.caption + line.value);
        // No layout manages these labels, so each must be resized to its longer text or the value
        // would be cut off at the bare caption's width.
        line.label->adjustSize();
    }
}

// Ends the dialog with the Rejected result, just as Escape does.
void TForm2::Button1Click() { reject(); }

// Qt's own texts (standard buttons, the file dialog, a line edit's menu)
// speak Russian wherever the program runs: from the system's translations on
// Linux, from those built into the program on Windows.

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>

#include <memory>

#include <gtest/gtest.h>

namespace {

TEST(QtTexts, StandardButtonsAreRussian) {
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Yes |
                         QDialogButtonBox::No | QDialogButtonBox::Save);
    const std::pair<QDialogButtonBox::StandardButton, QString> expected[] = {
        {QDialogButtonBox::Cancel, QStringLiteral("Отмена")},
        {QDialogButtonBox::Yes, QStringLiteral("Да")},
        {QDialogButtonBox::No, QStringLiteral("Нет")},
        {QDialogButtonBox::Save, QStringLiteral("Сохранить")},
    };
    for (const auto& [button, text] : expected) {
        // The access letter's ampersand is the only difference allowed.
        EXPECT_EQ(box.button(button)->text().remove(QLatin1Char('&')), text);
    }
}

TEST(QtTexts, TheFileDialogIsRussian) {
    QFileDialog dialog;
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    const auto labels = dialog.findChildren<QLabel*>();
    QStringList texts;
    for (const QLabel* label : labels) texts << label->text().remove(QLatin1Char('&'));
    EXPECT_TRUE(texts.contains(QStringLiteral("Имя файла:"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(dialog.labelText(QFileDialog::Reject).remove(QLatin1Char('&')), QStringLiteral("Отмена"));
}

TEST(QtTexts, ALineEditsMenuIsRussian) {
    QLineEdit edit(QStringLiteral("текст"));
    std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions()) texts << action->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
    EXPECT_TRUE(texts.contains(QStringLiteral("Копировать"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Вставить"))) << texts.join(QLatin1Char('|')).toStdString();
}

}  // namespace

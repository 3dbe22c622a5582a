#include "FindFishlogFile.h"

#include "app_state.h"
#include "application.h"
#include "busy_cursor.h"
#include "controls.h"
#include "file_search.h"
#include "fonts.h"
#include "platform_folders.h"
#include "text.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextBlock>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

const QString TFindFishlog::kPromptText = QStringLiteral("       Введите путь и имя файла!!!      ");
const QString TFindFishlog::kSearchingText =
    QStringLiteral("Идет поиск. Ждите!\nЭто может занять несколько минут!");
const QString TFindFishlog::kFinishedText = QStringLiteral("\tПоиск завершен\t   ");

namespace {

// A relative folder text ("./", "Games") means a folder under the program's
// working folder, the one the open and save dialogs move, not the folder the
// process happened to start in. The found paths then read in full, and
// with the system's own separators however the folder was typed.
QString searchedFolder(const QString& text) {
    if (!QDir::isRelativePath(text)) return QDir::toNativeSeparators(text);
    const QString joined = QDir::cleanPath(QDir(appState().workingFolder).filePath(text));
    const bool endsInSeparator = text.endsWith(u'/') || text.endsWith(QDir::separator());
    return QDir::toNativeSeparators(endsInSeparator && !joined.endsWith(u'/') ? joined + u'/' : joined);
}

const QColor kRed(255, 0, 0);
const QColor kLime(0, 255, 0);

}  // namespace

QString TFindFishlog::hintText() {
    return QStringLiteral("Например, ") + QString::fromUtf8(kl::exampleSearchFolder());
}

TFindFishlog::TFindFishlog(QWidget* owner, QString* chosenLog) : QDialog(owner), chosenLog_(chosenLog) {
    setObjectName(QStringLiteral("FindFishlog"));
    setWindowTitle(QStringLiteral("Поиск файла"));
    setFixedSize(432, 412);
    setFont(fonts::windowFont());

    auto label = [&](const char* name, const QString& text, int pixels, QRect geometry) {
        return controls::label(this, name, text, fonts::arial(pixels), geometry);
    };
    auto button = [&](const char* name, const QString& text, QRect geometry) {
        return controls::button(this, name, text, fonts::arial(12), geometry);
    };

    Label1 = label("Label1", QStringLiteral("Введите путь  для поиска"), 13, QRect(16, 16, 170, 16));
    Label2 = label("Label2", hintText(), 11, QRect(16, 48, 156, 14));
    Label2->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    Label4 = label("Label4", QStringLiteral("Введите имя файла"), 13, QRect(240, 16, 132, 16));

    Edit1 = controls::lineEdit(this, "Edit1", QString(), QRect(32, 72, 121, 21));
    Edit2 = controls::lineEdit(this, "Edit2", QStringLiteral("Fishlog.txt"), QRect(240, 72, 129, 21));
    Edit1->setAccessibleName(QStringLiteral("Путь для поиска"));
    Edit2->setAccessibleName(QStringLiteral("Имя файла"));
    Label1->setBuddy(Edit1);
    Label4->setBuddy(Edit2);

    Memo1 = controls::textEditor(this, "Memo1", QRect(24, 104, 377, 145));
    Memo1->setReadOnly(true);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setAccessibleName(QStringLiteral("Найденные файлы"));
    Memo1->setAccessibleDescription(QStringLiteral("Двойной щелчок или Enter открывает найденный журнал"));
    Memo1->installEventFilter(this);
    Memo1->viewport()->installEventFilter(this);

    // Sized to its text from the left edge it keeps; opaque once coloured.
    Label3 = label("Label3", QString(), 12, QRect(104, 264, 0, 15));
    Label3->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

    Button1 = button("Button1", QStringLiteral("Искать"), QRect(120, 304, 169, 25));
    Button2 = button("Button2", QStringLiteral("Выход"), QRect(168, 345, 75, 25));

    controls::setTabOrder({Button1, Button2, Memo1, Edit1, Edit2});
    Button1->setFocus();

    connect(Button1, &QPushButton::clicked, this, guardedSlot(this, &TFindFishlog::Button1Click));
    connect(Button2, &QPushButton::clicked, this, guardedSlot(this, &TFindFishlog::Button2Click));
    // Enter in either edit searches, as "Искать" does; no button is the
    // dialog's default, so the key closes nothing.
    for (QLineEdit* edit : {Edit1, Edit2}) {
        connect(edit, &QLineEdit::returnPressed, this, guardedSlot(this, &TFindFishlog::Button1Click));
    }
}

void TFindFishlog::setStatus(const QString& text, const QColor& background) {
    QPalette palette = Label3->palette();
    palette.setColor(QPalette::Window, background);
    Label3->setPalette(palette);
    Label3->setAutoFillBackground(true);
    // Qt expands tabs only in left-aligned text. The label is sized to its
    // text, so a one-line text sits the same either way, and the finished
    // notice keeps its tab-wide margins.
    Label3->setAlignment((text.contains(QLatin1Char('\t')) ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter);
    controls::setLineText(Label3, text);
    Label3->adjustSize();
    Label3->move(104, 264);
}

void TFindFishlog::Button1Click() {
    // The window handles its events during a search, so this click can come
    // in the middle of one. A second search would mix its paths into the
    // running one's list; the click is refused instead.
    if (searching_) return;
    if (Edit1->text().isEmpty() || Edit2->text().isEmpty()) {
        setStatus(kPromptText, kRed);
        return;
    }
    Memo1->clear();
    setStatus(kSearchingText, kRed);
    WantedName = Edit2->text();
    searching_ = true;
    bool finished = false;
    try {
        BusyCursor busy;
        kl::SearchFolder(
            kl::qt::toUtf8(searchedFolder(Edit1->text())), kl::qt::toUtf8(WantedName),
            [this](const std::string& path) { Memo1->appendPlainText(kl::qt::toQ(path)); },
            [](const std::string&) { QApplication::processEvents(); });
        finished = true;
    } catch (...) {
        // The report is modal; a further click during it starts afresh.
        searching_ = false;
        reportCurrentException();
    }
    searching_ = false;
    if (finished) setStatus(kFinishedText, kLime);
    if (closeRequested_) {
        closeRequested_ = false;
        QDialog::done(closeResult_);
    }
}

void TFindFishlog::Button2Click() { close(); }

bool TFindFishlog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Memo1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        const auto* click = static_cast<QMouseEvent*>(event);
        if (click->button() == Qt::LeftButton) {
            takeFoundLog(Memo1->cursorForPosition(click->position().toPoint()).block().text());
            return true;
        }
    }
    if (watched == Memo1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            takeFoundLog(Memo1->textCursor().block().text());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The list holds one found path a line; a blank line is no log.
void TFindFishlog::takeFoundLog(const QString& line) {
    if (line.isEmpty() || !chosenLog_) return;
    *chosenLog_ = line;
    done(Accepted);
}

void TFindFishlog::done(int result) {
    if (searching_) {
        closeRequested_ = true;
        closeResult_ = result;
        return;
    }
    QDialog::done(result);
}

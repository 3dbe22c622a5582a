#include "FindFishlogFile.h"

#include "app_state.h"
#include "application.h"
#include "busy_cursor.h"
#include "controls.h"
#include "dialogs.h"
#include "file_search.h"
#include "fonts.h"
#include "platform_folders.h"
#include "text.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTextBlock>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include <exception>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

const QString TFindFishlog::kPromptText = QStringLiteral("       Введите путь и имя файла!!!      ");
const QString TFindFishlog::kSearchingText =
    QStringLiteral("Идет поиск. Ждите!\nЭто может занять несколько минут!");
const QString TFindFishlog::kFinishedText = QStringLiteral("\tПоиск завершен\t   ");
const QString TFindFishlog::kFolderMissingText = QStringLiteral("\tПапка не найдена\t   ");
const QString TFindFishlog::kNothingFoundText = QStringLiteral("\tФайлы не найдены\t   ");
const QString TFindFishlog::kStoppedText = QStringLiteral("\tПоиск остановлен\t   ");

// The search walks the tree on a thread of its own, so that no folder, however
// large or slow to list, keeps the window from repainting or from taking the
// stop. It hands over its found paths through a list that the window empties
// whenever it gets to it: one wake-up and one repaint for all the paths found
// meanwhile, however many, while the search goes on.
struct TFindFishlog::Search {
    std::mutex mutex;
    std::vector<std::string> found;  // handed over, not yet taken by the window
    bool ended = false;
    bool folderMissing = false;
    kl::SearchEnd end = kl::SearchEnd::Finished;
    std::exception_ptr failure;
    // Last, so that it is joined before the rest goes.
    std::jthread thread;
};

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
const QColor kYellow(255, 255, 0);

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
    // Beside the folder edit, in the gap before the name's column.
    Button4 = button("Button4", QStringLiteral("О&бзор…"), QRect(160, 71, 73, 23));
    Button4->setAccessibleDescription(QStringLiteral("Выбрать папку для поиска"));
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

    Button1 = button("Button1", QStringLiteral("&Искать"), QRect(120, 304, 169, 25));
    Button2 = button("Button2", QStringLiteral("&Выход"), QRect(168, 345, 75, 25));
    // Beside "Искать", up to the list's right edge; usable only while a search runs.
    Button3 = button("Button3", QStringLiteral("&Остановить"), QRect(297, 304, 104, 25));
    Button3->setAccessibleDescription(QStringLiteral("Остановить поиск, сохранив найденное"));
    Button3->setEnabled(false);

    controls::setTabOrder({Button1, Button3, Button2, Memo1, Edit1, Button4, Edit2});
    Button1->setFocus();

    connect(Button1, &QPushButton::clicked, this, guardedSlot(this, &TFindFishlog::Button1Click));
    connect(Button2, &QPushButton::clicked, this, guardedSlot(this, &TFindFishlog::Button2Click));
    connect(Button3, &QPushButton::clicked, this, guardedSlot(this, &TFindFishlog::Button3Click));
    connect(Button4, &QPushButton::clicked, this, guardedSlot(this, &TFindFishlog::Button4Click));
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
    if (search_) return;
    if (Edit1->text().isEmpty() || Edit2->text().isEmpty()) {
        setStatus(kPromptText, kRed);
        return;
    }
    Memo1->clear();
    foundCount_ = 0;
    cutShort_ = false;
    setStatus(kSearchingText, kRed);
    WantedName = Edit2->text();
    const std::string folder = kl::qt::toUtf8(searchedFolder(Edit1->text()));
    const std::string wanted = kl::qt::toUtf8(WantedName);

    search_ = std::make_unique<Search>();
    Search& search = *search_;
    {
        BusyCursor working(Qt::BusyCursor);
        QEventLoop loop;
        searchLoop_ = &loop;
        // Every wake-up of the window goes through its event queue; a late
        // one, after the search, finds nothing to do.
        auto wake = [this] { QMetaObject::invokeMethod(this, &TFindFishlog::showFound, Qt::QueuedConnection); };
        auto walk = [&search, folder, wanted, wake](std::stop_token stop) {
            try {
                // Asked here, not in the window: a folder on a slow share may take long to answer.
                if (!kl::isFolder(kl::folderPrefix(folder))) {
                    search.folderMissing = true;
                } else {
                    search.end = kl::SearchFolder(
                        folder, wanted,
                        [&](const std::string& path) {
                            std::lock_guard lock(search.mutex);
                            search.found.push_back(path);
                            // The first path since the window last looked wakes it.
                            if (search.found.size() == 1) wake();
                        },
                        {}, stop);
                }
            } catch (...) {
                search.failure = std::current_exception();
            }
            std::lock_guard lock(search.mutex);
            search.ended = true;
            wake();
        };
        try {
            search.thread = std::jthread(walk);
        } catch (...) {
            // No thread, no search: the window must not wait for one.
            searchLoop_ = nullptr;
            search_.reset();
            throw;
        }
        Button3->setEnabled(true);
        loop.exec();
        searchLoop_ = nullptr;
        search.thread.join();
        Button3->setEnabled(false);
    }
    // What was handed over between the last wake-up and the end.
    showFound();
    const std::unique_ptr<Search> ended = std::move(search_);
    if (ended->failure) {
        try {
            std::rethrow_exception(ended->failure);
        } catch (...) {
            reportCurrentException();
        }
    } else if (ended->folderMissing) {
        setStatus(kFolderMissingText, kRed);
    } else if (ended->end == kl::SearchEnd::Stopped || cutShort_) {
        setStatus(kStoppedText, kYellow);
    } else {
        setStatus(foundCount_ == 0 ? kNothingFoundText : kFinishedText, kLime);
    }
    if (closeRequested_) {
        closeRequested_ = false;
        QDialog::done(closeResult_);
    }
}

// Runs on the window's thread whenever the search has handed paths over or ended.
void TFindFishlog::showFound() {
    // A handler of the list's own signals may handle events in turn; the
    // paths are then shown by the call already under way, in their order.
    if (!search_ || showingFound_) return;
    showingFound_ = true;
    Search& search = *search_;
    const std::stop_token stop = search.thread.get_stop_token();
    std::vector<std::string> paths;
    bool ended = false;
    for (;;) {
        {
            std::lock_guard lock(search.mutex);
            paths.clear();
            paths.swap(search.found);
            ended = search.ended;
        }
        if (paths.empty()) break;
        for (const std::string& path : paths) {
            // Once stopped, the list stays as the user saw it: a path the
            // search had found but the window not yet shown is let go, and
            // the search counts as stopped even when its thread had already
            // walked the whole tree.
            if (stop.stop_requested()) {
                cutShort_ = true;
                break;
            }
            ++foundCount_;
            Memo1->appendPlainText(kl::qt::toQ(path));
        }
    }
    showingFound_ = false;
    if (ended && searchLoop_) searchLoop_->quit();
}

void TFindFishlog::Button3Click() {
    if (search_) search_->thread.request_stop();
}

void TFindFishlog::Button4Click() {
    // The dialog opens where the edit points, when it names a folder.
    const QString typed = Edit1->text().isEmpty() ? QString() : searchedFolder(Edit1->text());
    const QString start = !typed.isEmpty() && QDir(typed).exists() ? typed : appState().workingFolder;
    QString chosen = Dialogs::getExistingFolder(this, QStringLiteral("Папка для поиска"), start);
    if (chosen.isEmpty()) return;
    chosen = QDir::toNativeSeparators(chosen);
    if (!chosen.endsWith(QDir::separator())) chosen += QDir::separator();
    Edit1->setText(chosen);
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
    if (search_) {
        closeRequested_ = true;
        closeResult_ = result;
        search_->thread.request_stop();
        return;
    }
    QDialog::done(result);
}

TFindFishlog::~TFindFishlog() {
    // The search's handler holds the window while the thread runs, so this
    // is a safeguard: the thread is stopped, and joined with search_, before
    // the controls it reports to go.
    if (search_) search_->thread.request_stop();
}

/*
 * Puts up the program's message boxes and file dialogs, or in test mode plays them from memory.
 * Each call that asks or tells the user something first looks at the shared test state: with test
 * mode on it records the request and answers from the queues, otherwise it runs a real Qt dialog
 * and waits until the user closes it. Boxes that offer only OK go through showBox, the open and
 * save dialogs through runFileDialog. A test loads its answers before it runs the code that asks,
 * then reads the record.
 */
#include "dialogs.h"

#include "errors.h"
#include "text.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QScreen>

#include <algorithm>
#include <deque>
#include <optional>

namespace Dialogs {
namespace {

// File answers and buttons wait in separate queues, so their order relative to each other does not
// matter; failure holds one message at most, and a second failNext replaces the first.
struct TestState {
    bool on = false;
    std::deque<QString> files;
    std::deque<QMessageBox::StandardButton> buttons;
    std::optional<QString> failure;
    std::vector<Shown> shown;
};

TestState& test() {
    static TestState state;
    return state;
}

// Called before the request is recorded or an answer taken, so a call that throws leaves both the
// record and the queues as they were.
void failIfAsked() {
    if (!test().failure) return;
    // Copied before the reset destroys it; the reset comes before the throw so that a failure
    // strikes only once.
    const QString message = *test().failure;
    test().failure.reset();
    throw kl::Error(kl::qt::toUtf8(message));
}

QString nextFile() {
    if (test().files.empty()) return {};
    QString file = test().files.front();
    test().files.pop_front();
    return file;
}

// Message boxes stand in the middle of the screen, as the program's notices always have.
void showBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text) {
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    // A log's text is data: markup in it is shown as typed, never obeyed.
    box.setTextFormat(Qt::PlainText);
    // Before adjustSize, which must already count the spacer's width.
    keepTitleWhole(box);
    const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        box.adjustSize();
        // Both centres count from a top-left corner: a 400x200 box on a free area of 1920x1080 at
        // 0,0 goes to 959-199 = 760, 539-99 = 440.
        box.move(screen->availableGeometry().center() - box.rect().center());
    }
    box.exec();
}

QString runFileDialog(QWidget* parent, const FileRequest& request, bool save) {
    QFileDialog dialog(parent);
    dialog.setNameFilter(request.filter);
    dialog.setNameFilters(request.filter.split(QStringLiteral(";;")));
    dialog.setDirectory(request.directory);
    if (!request.selectedFile.isEmpty()) dialog.selectFile(request.selectedFile);
    if (save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setDefaultSuffix(request.defaultSuffix);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !request.confirmOverwrite);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

}  // namespace

void keepTitleWhole(QMessageBox& box) {
    // The box sizes itself to its text and buttons, and sets that size as
    // fixed when shown; only its layout's minimum width widens it. The title
    // bar also holds the window manager's buttons and icon.
    const int titleWidth = box.fontMetrics().horizontalAdvance(box.windowTitle()) + kTitleBarExtra;
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    if (!grid) return;
    // A spacer of no height in a new last row across all columns: a title 100 pixels wide gives
    // 260, raised to 320, one of 200 gives 360. The grid takes ownership of it.
    grid->addItem(new QSpacerItem(std::max(kMinimumBoxWidth, titleWidth), 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

QString getOpenFileName(QWidget* parent, const FileRequest& request) {
    if (test().on) {
        failIfAsked();
        test().shown.push_back({Kind::OpenFile, {}, request.filter, request});
        return nextFile();
    }
    return runFileDialog(parent, request, false);
}

QString getSaveFileName(QWidget* parent, const FileRequest& request) {
    if (test().on) {
        failIfAsked();
        test().shown.push_back({Kind::SaveFile, {}, request.filter, request});
        return nextFile();
    }
    return runFileDialog(parent, request, true);
}

QString getExistingFolder(QWidget* parent, const QString& caption, const QString& directory) {
    if (test().on) {
        failIfAsked();
        FileRequest request;
        request.directory = directory;
        test().shown.push_back({Kind::Folder, caption, {}, request});
        return nextFile();
    }
    return QFileDialog::getExistingDirectory(parent, caption, directory);
}

void notice(QWidget* parent, const QString& text) {
    if (test().on) {
        failIfAsked();
        test().shown.push_back({Kind::Notice, kAppTitle, text, {}});
        return;
    }
    showBox(parent, QMessageBox::NoIcon, kAppTitle, text);
}

// Unlike notice, leaves a pending failure alone: reporting one error does not throw another, and
// the failure waits for the next call that checks it.
void errorReport(QWidget* parent, const QString& message) {
    const QString text = kl::qt::toQ(kl::withFullStop(kl::qt::toUtf8(message)));
    if (test().on) {
        test().shown.push_back({Kind::ErrorReport, kAppTitle, text, {}});
        return;
    }
    showBox(parent, QMessageBox::Critical, kAppTitle, text);
}

void errorBox(QWidget* parent, const QString& caption, const QString& text) {
    if (test().on) {
        test().shown.push_back({Kind::ErrorBox, caption, text, {}});
        return;
    }
    showBox(parent, QMessageBox::Critical, caption, text);
}

QMessageBox::StandardButton question(QWidget* parent, const QString& text, QMessageBox::StandardButtons buttons,
                                     QMessageBox::StandardButton defaultButton) {
    if (test().on) {
        failIfAsked();
        test().shown.push_back({Kind::Question, kAppTitle, text, {}});
        if (test().buttons.empty()) return defaultButton;
        // Returned as queued, without being matched to buttons, so a test must queue one that the
        // question offers.
        auto button = test().buttons.front();
        test().buttons.pop_front();
        return button;
    }
    QMessageBox box(QMessageBox::Question, kAppTitle, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    keepTitleWhole(box);
    box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void beep() {
    if (test().on) {
        test().shown.push_back({Kind::Beep, {}, {}, {}});
        return;
    }
    QApplication::beep();
}

void setTestMode(bool on) { test().on = on; }
void queueFile(const QString& path) { test().files.push_back(path); }
void queueButton(QMessageBox::StandardButton button) { test().buttons.push_back(button); }
void failNext(const QString& message) { test().failure = message; }
// A reference to the live record: later calls add to it and clearShown empties it, so copy what
// must outlast them.
const std::vector<Shown>& shown() { return test().shown; }
void clearShown() { test().shown.clear(); }
void clearQueues() {
    test().files.clear();
    test().buttons.clear();
    test().failure.reset();
}

}  // namespace Dialogs

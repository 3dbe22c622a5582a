#include "load_progress.h"

#include "declared_controls.h"
#include "dialogs.h"

#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <utility>

namespace {

using declared::inRow;
using declared::Kind;

// Top to bottom; «Отмена» keeps to the right.
const declared::Control kBarControls[] = {
    {.kind = Kind::Label, .role = "LoadText", .place = inRow(0), .text = "Чтение журнала…"},
    {.kind = Kind::Progress, .role = "LoadShare", .place = inRow(1), .accessibleName = "Прочитано"},
    {.kind = Kind::SpaceButton, .role = "LoadCancel", .place = inRow(2, Qt::AlignRight),
     .text = "Отмена", .letter = u'О'},
};

std::function<void(QDialog&)>& testAnswer() {
    static std::function<void(QDialog&)> answer;
    return answer;
}

}  // namespace

void LoadProgress::setTestAnswer(std::function<void(QDialog&)> answer) { testAnswer() = std::move(answer); }

LoadProgress::LoadProgress(QWidget* parent) : parent_(parent) {
    started_.start();
    ++active_;
}

LoadProgress::~LoadProgress() {
    --active_;
    if (!dialog_) return;
    dialog_->hide();
    dialog_.reset();
    QApplication::restoreOverrideCursor();
}

bool LoadProgress::step(std::uint64_t taken, std::uint64_t size) {
    if (cancelled_) return false;
    const qint64 now = started_.elapsed();
    if (!dialog_ && (testAnswer() || now >= kShowAfterMs)) showBar();
    if (dialog_) showShare(taken, size);
    // The first step comes before anything is parsed: a window shown just
    // before the load is painted with nothing in it rather than left blank.
    if (lastEvents_ >= 0 && now - lastEvents_ < kEventsEveryMs) return true;
    lastEvents_ = now;
    if (dialog_) {
        // The bar is modal: only it takes the user's input.
        QApplication::processEvents();
    } else {
        // Painting only: what the user does waits until the log is in.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    return !cancelled_;
}

void LoadProgress::showShare(std::uint64_t taken, std::uint64_t size) {
    if (size == 0) {
        // A file that gave no size: the bar only says it is working.
        bar_->setRange(0, 0);
        return;
    }
    // A file that grows while it is read may give more than its size.
    const double share = static_cast<double>(std::min(taken, size)) / static_cast<double>(size);
    bar_->setRange(0, kShares);
    bar_->setValue(static_cast<int>(share * kShares));
}

void LoadProgress::showBar() {
    dialog_ = std::make_unique<QDialog>(parent_);
    dialog_->setObjectName(QStringLiteral("LoadProgress"));
    dialog_->setWindowTitle(Dialogs::kAppTitle);
    // Every window: none may look at the catches while they are half read.
    dialog_->setWindowModality(Qt::ApplicationModal);
    const declared::Built built = declared::build(dialog_.get(), kBarControls);
    bar_ = built.get<QProgressBar>("LoadShare");
    bar_->setRange(0, kShares);
    bar_->setValue(0);
    dialog_->setMinimumWidth(360);
    // Escape, the button and the title bar's close all reject.
    QObject::connect(built.get<QPushButton>("LoadCancel"), &QPushButton::clicked, dialog_.get(), &QDialog::reject);
    QObject::connect(dialog_.get(), &QDialog::rejected, dialog_.get(), [this] { cancelled_ = true; });
    // The button is to be pressed, which the busy cursor would not suggest.
    QApplication::setOverrideCursor(QCursor(Qt::ArrowCursor));
    dialog_->show();
    if (const auto& answer = testAnswer()) answer(*dialog_);
}

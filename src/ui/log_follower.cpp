#include "log_follower.h"

#include "catch_log.h"
#include "load_progress.h"

#include <QApplication>
#include <QFileInfo>
#include <QWidget>

LogFollower::LogFollower(QObject* parent) : QObject(parent) {
    timer_.setInterval(kFallbackMs);
    connect(&timer_, &QTimer::timeout, this, &LogFollower::checkNow);
    // A look that comes the moment the game writes finds the file's stamp
    // too fresh to vouch for it, and the look after has to read the whole
    // log again to be sure of it; a moment's wait lets one look do.
    settle_.setSingleShot(true);
    settle_.setInterval(kl::kStampSettleMs);
    connect(&settle_, &QTimer::timeout, this, &LogFollower::checkNow);
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] {
        if (active_) settle_.start();
    });
}

void LogFollower::setLoaded(const QString& file) {
    stop();
    file_ = file;
}

void LogFollower::forget() {
    stop();
    file_.clear();
}

void LogFollower::start() {
    if (file_.isEmpty() || active_) return;
    active_ = true;
    watchFile();
    timer_.start();
    checkNow();
}

void LogFollower::stop() {
    active_ = false;
    timer_.stop();
    settle_.stop();
    if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
}

// A file replaced by a rename, or removed and made again, drops out of the
// watch; it is taken up again on the next look.
void LogFollower::watchFile() {
    if (watcher_.files().isEmpty() && QFileInfo::exists(file_)) watcher_.addPath(file_);
}

void LogFollower::checkNow() {
    // A receiver may show a modal box, whose event loop runs the timer.
    if (!active_ || file_.isEmpty() || checking_) return;
    // Nor under a load or a count that shows its progress: the next look does.
    if (LoadProgress::anyActive()) return;
    // The tables never change under a secondary window or a message box,
    // unless it follows them itself; the next look after it closes brings
    // everything in.
    const QWidget* modal = QApplication::activeModalWidget();
    if (modal && !modal->property(kFollowingWindow).toBool()) return;
    checking_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{checking_};
    emit lookAtFile();
    if (active_) watchFile();
}

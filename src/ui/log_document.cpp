#include "log_document.h"

#include "application.h"
#include "errors.h"
#include "log_follower.h"
#include "text.h"

#include <algorithm>

LogDocument::LogDocument(QObject* parent) : QObject(parent), follower_(new LogFollower(this)) {
    connect(follower_, &LogFollower::lookAtFile, this, [this] { guarded([this] { look(); }); });
}

LogDocument::~LogDocument() = default;

void LogDocument::announceReset() {
    emit reset();
    emit selectionChanged();
    emit countsChanged();
}

void LogDocument::clear() {
    log_.clear();
    shownLog_.clear();
    counted_ = false;
    announceReset();
}

void LogDocument::load(const std::filesystem::path& path, kl::UnendedLine lastLine,
                       const kl::LoadProgress& progress) {
    counted_ = false;
    shownLog_ = path;
    // What the lines before a bad one gave is shown, without counts, and
    // their file stays the log shown; a file that could not be read, a line
    // too long or a cancelled load leaves no log at all.
    const auto failed = [this](bool rowsShown) {
        if (!rowsShown) shownLog_.clear();
        announceReset();
    };
    try {
        log_.load(path, lastLine, progress);
    } catch (const kl::CannotOpenFile&) {
        failed(false);
        throw;
    } catch (const kl::LineTooLong&) {
        failed(false);
        throw;
    } catch (const kl::LoadCancelled&) {
        failed(false);
        throw;
    } catch (...) {
        failed(true);
        throw;
    }
    counted_ = true;
    announceReset();
}

kl::SelectionSummary LogDocument::select(const kl::SelectionCriteria& criteria) {
    kl::SelectionSummary result;
    try {
        result = log_.select(criteria);
    } catch (...) {
        // The rows chosen before the one that failed are the selection.
        emit selectionChanged();
        throw;
    }
    emit selectionChanged();
    return result;
}

void LogDocument::clearSelection() {
    log_.clearSelection();
    emit selectionChanged();
}

void LogDocument::startFollowing() {
    if (following_ || !follower_->hasLog()) return;
    following_ = true;
    follower_->start();
    // Its first look may have stopped it again (a bad line, a file gone).
    if (following_) emit followingStarted(rereading_);
}

void LogDocument::announceStopped() {
    if (rereading_) return;
    if (holdingStop_) {
        stopHeld_ = true;
        return;
    }
    emit followingStopped();
}

void LogDocument::stopFollowing() {
    follower_->stop();
    if (!following_) return;
    following_ = false;
    announceStopped();
}

void LogDocument::forgetFollowing() {
    follower_->forget();
    if (!following_) return;
    following_ = false;
    announceStopped();
}

void LogDocument::look() {
    const std::size_t rowsBefore = log_.catches().rowCount();
    kl::AppendResult result = kl::AppendResult::Unchanged;
    emit rowsAboutToBeAppended();
    try {
        result = log_.append(kl::qt::toPath(follower_->file()));
    } catch (const kl::CannotOpenFile&) {
        emit fileVanished();
        return;
    } catch (const kl::Error&) {
        // The lines after the bad one were never added, so following cannot
        // go on from here; the next open starts afresh. That following
        // stopped is said once the rows before the bad line are announced,
        // so that what counts them as the session's catches has them.
        holdingStop_ = true;
        emit followingLost();
        // The row of a line loaded without its end went with it, from the
        // selection too: no view may show it any more.
        if (log_.catches().rowCount() < rowsBefore) {
            emit reset();
            emit selectionChanged();
        }
        emit rowsAppended(static_cast<int>(std::min(rowsBefore, log_.catches().rowCount())));
        emit countsChanged();
        emit catchesChanged();
        holdingStop_ = false;
        if (stopHeld_) {
            stopHeld_ = false;
            emit followingStopped();
        }
        throw;
    }
    switch (result) {
        case kl::AppendResult::Unchanged:
            return;
        case kl::AppendResult::Appended:
            emit rowsAppended(static_cast<int>(rowsBefore));
            emit countsChanged();
            emit catchesChanged();
            return;
        case kl::AppendResult::Rewritten: {
            rereading_ = true;
            const struct Reread {
                LogDocument& document;
                bool wasFollowing;
                ~Reread() {
                    document.rereading_ = false;
                    // A reload that failed leaves following off: that is said now.
                    if (wasFollowing && !document.following_) emit document.followingStopped();
                }
            } reread{*this, following_};
            try {
                if (reload_) reload_();
            } catch (...) {
                // What was counted before is gone, whatever the reload met.
                emit catchesChanged();
                throw;
            }
            emit catchesChanged();
            return;
        }
    }
}

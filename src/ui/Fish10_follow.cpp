// The main window's side of following the loaded log: what the follower
// finds becomes rows, counts and records on screen.

#include "Fish10.h"

#include "app_state.h"
#include "catch_log.h"
#include "dialogs.h"
#include "errors.h"
#include "log_follower.h"
#include "text.h"

#include <QAction>

#include <array>
#include <vector>

using kl::qt::toQ;

void TForm1::wireFollowing() {
    connect(follower_, &LogFollower::lookAtFile, this, [this] { guarded([this] { followLook(); }); });
}

void TForm1::FollowClick() {
    if (followItem_->isChecked()) {
        follower_->start();
    } else {
        follower_->stop();
    }
}

void TForm1::stopFollowing(bool forgetLog) {
    if (forgetLog) {
        follower_->forget();
        followItem_->setEnabled(false);
    } else {
        follower_->stop();
    }
    followItem_->setChecked(false);
    showTitle();
}

void TForm1::followLook() {
    const std::size_t rowsBefore = log_.catches().rowCount();
    const bool hadRows = rowsBefore > 0;
    kl::AppendResult result = kl::AppendResult::Unchanged;
    try {
        result = log_.append(kl::qt::toPath(follower_->file()));
    } catch (const kl::CannotOpenFile&) {
        followVanished();
        return;
    } catch (const kl::Error&) {
        // The lines after the bad one were never added, so following cannot
        // go on from here; the next open starts afresh.
        stopFollowing(true);
        if (log_.catches().rowCount() < rowsBefore) {
            // The row of a line loaded without its end went with it, from
            // the selection too: no list may show it any more.
            showSelectionRows();
            loadTable_->refresh();
        }
        showAppendedRows(false);
        throw;
    }
    switch (result) {
        case kl::AppendResult::Unchanged:
            return;
        case kl::AppendResult::Appended:
            showAppendedRows(!hadRows);
            return;
        case kl::AppendResult::Rewritten:
            followReload();
            return;
    }
}

void TForm1::showAppendedRows(bool selectFirst) {
    // A column scrolled to its end keeps showing its end as catches come,
    // as a terminal does; one scrolled back to read stays where it is.
    std::array<bool, kl::kFieldCount> atEnd{};
    for (std::size_t i = 0; i < loadLists_.size(); ++i) atEnd[i] = loadLists_[i]->atBottom();
    loadTable_->showAddedRows();
    for (std::size_t i = 0; i < loadLists_.size(); ++i) {
        if (atEnd[i]) loadLists_[i]->scrollToBottom();
    }
    if (selectFirst && log_.catches().rowCount() > 0) {
        // The first rows of an empty log: as a load of them would show them.
        loadSelection_->selectRowEverywhere(0);
        for (ColumnView* list : loadLists_) list->scrollToRow(0);
        appState().loadRow = 0;
    }
    // A row loaded from a line without its end may have become the whole
    // line's, with the same number of rows.
    for (ColumnView* list : loadLists_) list->viewport()->update();
    for (ColumnView* list : selectLists_) list->viewport()->update();
    showSummaryLists();
    emit catchesChanged();
}

void TForm1::followReload() {
    const QString file = follower_->file();
    resetForOpen();
    OpenWay way;
    // The game may be halfway through its last line: that line waits for its end.
    way.lastLine = kl::UnendedLine::Wait;
    way.follow = true;
    try {
        loadChosenFile(file, way);
    } catch (...) {
        // What was counted before is gone, whatever the reload met.
        emit catchesChanged();
        throw;
    }
    emit catchesChanged();
}

void TForm1::followVanished() {
    stopFollowing(false);
    fileNotice(toQ(kl::CannotOpenFile().what()), follower_->file(),
               QStringLiteral("Слежение за журналом остановлено."));
}

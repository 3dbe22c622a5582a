// The main window's side of following the loaded log: the document appends
// what the follower finds and announces it; here it is shown in the way a
// reader of the tables expects, and what only the window can do is done.

#include "Fish10.h"

#include "app_state.h"
#include "catch_log.h"
#include "dialogs.h"
#include "errors.h"
#include "log_follower.h"
#include "session_line.h"
#include "text.h"

#include <QAction>

#include <array>
#include <vector>

using kl::qt::toQ;

void TForm1::wireFollowing() {
    // A column scrolled to its end keeps showing its end as catches come,
    // as a terminal does; one scrolled back to read stays where it is.
    connect(&document_, &LogDocument::rowsAboutToBeAppended, this, [this] {
        for (std::size_t i = 0; i < loadLists_.size(); ++i) loadAtEnd_[i] = loadLists_[i]->atBottom();
    });
    connect(&document_, &LogDocument::rowsAppended, this, &TForm1::showAppendedRows);
    connect(&document_, &LogDocument::countsChanged, this, &TForm1::showSummaryLists);
    connect(&document_, &LogDocument::followingLost, this, [this] { stopFollowing(true); });
    connect(&document_, &LogDocument::fileVanished, this, &TForm1::followVanished);
    document_.setReload([this] { followReload(); });
    setStatusBar(new SessionLine(document_, this));
}

void TForm1::FollowClick() {
    if (followItem_->isChecked()) {
        document_.startFollowing();
    } else {
        document_.stopFollowing();
    }
}

void TForm1::stopFollowing(bool forgetLog) {
    if (forgetLog) {
        document_.forgetFollowing();
        followItem_->setEnabled(false);
    } else {
        document_.stopFollowing();
    }
    followItem_->setChecked(false);
    showTitle();
}

// After the table has taken in the rows.
void TForm1::showAppendedRows(int firstRow) {
    for (std::size_t i = 0; i < loadLists_.size(); ++i) {
        if (loadAtEnd_[i]) loadLists_[i]->scrollToBottom();
    }
    if (firstRow == 0 && document_.log().catches().rowCount() > 0) {
        // The first rows of an empty log: as a load of them would show them.
        loadSelection_->selectRowEverywhere(0);
        for (ColumnView* list : loadLists_) list->scrollToRow(0);
        appState().loadRow = 0;
    }
    // A row loaded from a line without its end may have become the whole
    // line's, with the same number of rows.
    for (ColumnView* list : loadLists_) list->viewport()->update();
    for (ColumnView* list : selectLists_) list->viewport()->update();
}

void TForm1::followReload() {
    const QString file = document_.follower().file();
    resetForOpen();
    OpenWay way;
    // The game may be halfway through its last line: that line waits for its end.
    way.lastLine = kl::UnendedLine::Wait;
    way.follow = true;
    loadChosenFile(file, way);
}

void TForm1::followVanished() {
    stopFollowing(false);
    fileNotice(toQ(kl::CannotOpenFile().what()), document_.follower().file(),
               QStringLiteral("Слежение за журналом остановлено."));
}

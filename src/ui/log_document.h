#pragma once

#include "loaded_log.h"

#include <QObject>
#include <QString>

#include <filesystem>
#include <functional>

class LogFollower;

// The loaded log as the windows share it: every change to its rows, its
// counts or its selection goes through here and is announced, so that the
// tables, the lists and the open secondary windows follow it on their own
// instead of being refreshed one by one by whoever made the change.
//
// Following the file while the game writes it lives here too: the follower
// is the document's, and what it finds is appended and announced. Only what
// needs the main window (reading a rewritten file again, telling the player
// that the file went) is handed back to it.
class LogDocument : public QObject {
    Q_OBJECT
public:
    explicit LogDocument(QObject* parent = nullptr);
    ~LogDocument() override;

    // The references it hands out stay valid for the document's life.
    const kl::LoadedLog& log() const { return log_; }
    LogFollower& follower() { return *follower_; }
    const LogFollower& follower() const { return *follower_; }
    // Whether the counts and the records stand for a log read to its end
    // (and what was appended to it since); not after a clear or a load
    // that stopped early, which show no counts at all.
    bool hasCounts() const { return counted_; }
    // The file the rows shown were read from, empty when none are: a save
    // must never replace it.
    const std::filesystem::path& shownLog() const { return shownLog_; }

    // Each announces reset(), whatever it meets.
    void clear();
    void load(const std::filesystem::path& path, kl::UnendedLine lastLine = kl::UnendedLine::Load,
              const kl::LoadProgress& progress = {});

    // Each announces selectionChanged(), also when the query throws.
    kl::SelectionSummary select(const kl::SelectionCriteria& criteria);
    void clearSelection();
    void saveSelection(const std::filesystem::path& path) const { log_.saveSelection(path); }

    // How a followed file that was rewritten is read again: the main
    // window's open command, with its progress and its notices. Its errors
    // go on to the error report.
    void setReload(std::function<void()> reload) { reload_ = std::move(reload); }

    // Following the loaded log on and off, through the follower, each
    // announced: followingStarted once the look that turning on makes has
    // brought in what came meanwhile (and only if following is still on
    // after it), followingStopped as it stops. Stopping for a reload of a
    // rewritten log says nothing; the reload that starts again says why.
    void startFollowing();
    void stopFollowing();
    // No log to follow any more.
    void forgetFollowing();
    bool isFollowing() const { return following_; }

signals:
    // The rows were replaced (a clear, a load, a reload, rows that went);
    // selectionChanged always follows.
    void reset();
    // Following is about to add rows at the end, and has added them: the
    // first new one is firstRow. Rows before it may have changed as well (a
    // line without its end that got it).
    void rowsAboutToBeAppended();
    void rowsAppended(int firstRow);
    void selectionChanged();
    // The counts and the records changed; see hasCounts.
    void countsChanged();
    // While the log is followed: rows were appended or the log was read
    // again. A window that counts the catches counts again.
    void catchesChanged();
    // Following was turned on, or goes on after the log was read again
    // because the game rewrote it (rewritten).
    void followingStarted(bool rewritten);
    void followingStopped();
    // Following cannot go on: the rows stand at no known place in the file.
    void followingLost();
    // The followed file cannot be opened any more; following may go on
    // once it is back.
    void fileVanished();

private:
    void look();
    void announceReset();
    void announceStopped();

    kl::LoadedLog log_;
    std::filesystem::path shownLog_;
    LogFollower* follower_ = nullptr;
    std::function<void()> reload_;
    bool counted_ = false;
    bool following_ = false;
    // While a rewritten log is read again.
    bool rereading_ = false;
    // While a look that met a bad line announces what it added.
    bool holdingStop_ = false;
    bool stopHeld_ = false;
};

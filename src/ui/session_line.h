#pragma once

#include "play_session.h"

#include <QStatusBar>
#include <QTimer>

#include <functional>

class LogDocument;
class QLabel;

// The main window's status bar while the log is followed: one line with
// the catches since following began, their rate and the heaviest of them,
// which tells of a record the moment one falls. Nothing is asked of the
// player, so it says it in the line, to a screen reader too, and no box
// stands in the way of the game. Hidden until following is first turned
// on: a window that never follows looks as it always did.
class SessionLine : public QStatusBar {
    Q_OBJECT
public:
    using Clock = std::function<kl::PlaySession::Clock::time_point()>;

    SessionLine(const LogDocument& document, QWidget* parent);

    // The time of play; the steady clock unless a test sets its own.
    void setClock(Clock clock) { clock_ = std::move(clock); }
    const kl::PlaySession& session() const { return session_; }
    QLabel* line() const { return line_; }

private:
    void begin(bool rewritten);
    void takeRows(int firstRow);
    void end();
    // The rate as time goes on, without telling a screen reader of it each minute.
    void refreshQuietly();

    const LogDocument& document_;
    kl::PlaySession session_;
    QLabel* line_ = nullptr;
    Clock clock_;
    QTimer* minute_ = nullptr;
    QString prefix_;
};

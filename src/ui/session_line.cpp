/*
 * Turns the document's following signals into one status line. Starting to follow opens a session
 * and shows the bar, appended rows feed the session, and stopping leaves a closing line on view.
 * In between, a minute timer redraws the text so the rate keeps up with the clock. The session and
 * the prefix carry the state between these steps.
 */
#include "session_line.h"

#include "controls.h"
#include "fonts.h"
#include "log_document.h"
#include "text.h"

#include <QLabel>

using kl::qt::toQ;

SessionLine::SessionLine(const LogDocument& document, QWidget* parent)
    : QStatusBar(parent), document_(document), clock_([] { return kl::PlaySession::Clock::now(); }) {
    setObjectName(QStringLiteral("SessionBar"));
    setAccessibleName(QStringLiteral("Слежение за журналом"));
    setSizeGripEnabled(false);
    line_ = controls::label(this, "SessionLine", {}, fonts::windowFont(), QRect());
    addWidget(line_, 1);
    hide();
    minute_ = new QTimer(this);
    minute_->setObjectName(QStringLiteral("SessionMinute"));
    minute_->setInterval(std::chrono::minutes(1));
    connect(minute_, &QTimer::timeout, this, &SessionLine::refreshQuietly);
    connect(&document, &LogDocument::followingStarted, this, &SessionLine::begin);
    connect(&document, &LogDocument::followingStopped, this, &SessionLine::end);
    connect(&document, &LogDocument::rowsAppended, this, &SessionLine::takeRows);
}

void SessionLine::begin(bool rewritten) {
    const kl::LoadedLog& log = document_.log();
    session_.begin(log.catches().rowCount(), log.records(), clock_());
    // The count went back to nothing without the player asking: why is said.
    prefix_ = rewritten ? QStringLiteral("Журнал переписан заново, счёт начат сначала. ") : QString();
    show();
    controls::setLineText(line_, prefix_ + toQ(kl::sessionLine(session_, clock_())));
    minute_->start();
}

void SessionLine::takeRows(int firstRow) {
    if (!session_.active()) return;
    const std::size_t before = session_.catches();
    session_.take(document_.log().catches(), static_cast<std::size_t>(firstRow));
    // Rows that add no catch to the session leave the line alone, so a notice of a rewritten log
    // stays until the first counted catch.
    if (session_.catches() == before) return;
    prefix_.clear();
    controls::setLineText(line_, toQ(kl::sessionLine(session_, clock_())));
}

void SessionLine::end() {
    // A stop with no session running must not overwrite the line.
    if (!session_.active()) return;
    session_.end();
    minute_->stop();
    prefix_.clear();
    controls::setLineText(line_, toQ(kl::stoppedSessionLine(session_)));
}

void SessionLine::refreshQuietly() {
    // Keeps the prefix, so the rewrite notice outlasts the minute ticks; plain setText is what
    // makes this update quiet, unlike setLineText elsewhere.
    if (session_.active()) line_->setText(prefix_ + toQ(kl::sessionLine(session_, clock_())));
}

#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// What the program keeps between runs: the logs opened last and where the
// windows stood. A stored value that is damaged or points nowhere is passed
// over as if it had never been stored; nothing here reports an error.
namespace remembered {

constexpr int kRecentLogCount = 8;

// The logs opened most recently, newest first, at most kRecentLogCount,
// their paths written with the system's own separators.
QStringList recentLogs();
// Puts file at the head of the recent logs.
void addRecentLog(const QString& file);
void removeRecentLog(const QString& file);

// Where window stood, by its object name, or its class when it has none.
void saveWindowPlace(const QWidget& window);
// Moves window to its remembered place when that place is on a screen now.
void restoreWindowPlace(QWidget& window);

// Keeps all of it in folder from now on, apart from the user's own: for runs
// that open logs in the real window (tests, benchmarks) and must neither
// read nor change what the user's program remembers.
void keepIn(const QString& folder);

}  // namespace remembered

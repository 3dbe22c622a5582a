#pragma once

#include "log_follow.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>
#include <string>
#include <string_view>

// Watches a loaded log while the game writes it: the file system's change
// notices, and a look every second for file systems that send none. What it
// finds goes out as signals; the window decides what to show.
class LogFollower : public QObject {
    Q_OBJECT
public:
    static constexpr int kFallbackMs = 1000;

    explicit LogFollower(QObject* parent = nullptr);

    // A log was loaded from file with exactly these bytes; following starts
    // from there once it is turned on. Stops following.
    void setLoaded(const QString& file, std::string_view loaded);
    // No log to follow any more. Stops following.
    void forget();
    bool hasLog() const { return follow_.has_value(); }
    const QString& file() const { return file_; }

    // Turning on looks at the file at once, so what was appended while
    // following was off shows without waiting.
    void start();
    void stop();
    bool active() const { return active_; }

    void checkNow();

signals:
    // Whole lines appended since the last look, ending with a line end.
    void linesAppended(const std::string& lines);
    // The file got shorter or the part already read changed.
    void reloadNeeded();
    // The file is gone or cannot be read.
    void vanished();

private:
    void watchFile();

    QString file_;
    std::optional<kl::LogFollow> follow_;
    QFileSystemWatcher watcher_;
    QTimer timer_;
    bool active_ = false;
    bool checking_ = false;
};

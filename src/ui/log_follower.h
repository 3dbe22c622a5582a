#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

// Watches a loaded log while the game writes it: the file system's change
// notices, and a look every second for file systems that send none. Each
// look goes out as a signal; the window reads what was appended and decides
// what to show.
class LogFollower : public QObject {
    Q_OBJECT
public:
    static constexpr int kFallbackMs = 1000;
    // A secondary window with this property set to true recounts whatever
    // the main window shows, so the log is followed while it is open too.
    static constexpr const char* kFollowingWindow = "followsLog";

    explicit LogFollower(QObject* parent = nullptr);

    // A log was loaded from file; following starts from there once it is
    // turned on. Stops following.
    void setLoaded(const QString& file);
    // No log to follow any more. Stops following.
    void forget();
    bool hasLog() const { return !file_.isEmpty(); }
    const QString& file() const { return file_; }

    // Turning on looks at the file at once, so what was appended while
    // following was off shows without waiting.
    void start();
    void stop();

    void checkNow();

signals:
    // Time to look at the file: it may have grown, changed or gone.
    void lookAtFile();

private:
    void watchFile();

    QString file_;
    QFileSystemWatcher watcher_;
    QTimer timer_;
    QTimer settle_;  // from a change notice to the look it asks for
    bool active_ = false;
    bool checking_ = false;
};

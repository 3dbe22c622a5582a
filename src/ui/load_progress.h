#pragma once

#include <QElapsedTimer>
#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <memory>

class QDialog;
class QProgressBar;
class QWidget;

// Keeps the window alive while a log is read on its thread. Between the
// pieces the loader reads, pending events are handled now and then, so the
// window is painted; a load that lasts shows a modal bar with the share
// read and «Отмена», which Escape and closing the bar press too.
class LoadProgress {
public:
    static constexpr int kShowAfterMs = 500;
    static constexpr int kEventsEveryMs = 50;

    explicit LoadProgress(QWidget* parent);
    ~LoadProgress();
    LoadProgress(const LoadProgress&) = delete;
    LoadProgress& operator=(const LoadProgress&) = delete;

    // The loader's progress report: bytes taken so far, and the file's size
    // when it is known (0 otherwise). False once the load is to stop.
    // Events are handled at the first report and then every kEventsEveryMs.
    bool step(std::uint64_t taken, std::uint64_t size);
    // Stops the load at its next step, as «Отмена» does.
    void cancel() { cancelled_ = true; }
    // Whether a load or a count is under way somewhere: the rows it reads
    // must not change under it, though its steps let timers run.
    static bool anyActive() { return active_ > 0; }

    // For tests, which wait for events and never for time: the bar shows at
    // a load's first step, and answer then runs on it (it may press Escape
    // or «Отмена», or leave it be). An empty answer restores the timing.
    static void setTestAnswer(std::function<void(QDialog&)> answer);
    static constexpr int kShares = 1000;  // the bar's whole

private:
    void showBar();
    void showShare(std::uint64_t taken, std::uint64_t size);

    QWidget* parent_;
    QElapsedTimer started_;
    qint64 lastEvents_ = -1;  // none handled yet
    std::unique_ptr<QDialog> dialog_;
    QProgressBar* bar_ = nullptr;
    bool cancelled_ = false;
    static inline int active_ = 0;
};

#pragma once

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>
#include <utility>

class QScrollArea;
class QWidget;

// The designed size of a window is its outer size, frame included. The
// window manager tells the frame only after it has framed the window, often
// after the window was first shown, and may change it later (another theme):
// each time the frame turns out new, the window takes the client size that
// gives the designed outer size. In between, a size the user chose stays.
// On a screen whose free area is smaller than the window, the window fits
// that area and its controls scroll.
class OuterSize : public QObject {
    Q_OBJECT
public:
    // Keeps window's outer size at outer from now on. A window that lays out
    // its controls by hand gets a scroll area around them once it has to
    // shrink below its designed client size.
    static OuterSize* keep(QWidget* window, QSize outer);

    // The client size that gives outer once framed, within the available area.
    static QSize clientSize(QSize outer, QMargins frame, QSize available);
    // A window's frame as it stands: the margins between its outer and client rectangles.
    static QMargins frameOf(const QWidget* window);

    // A scroll area showing page, which keeps the size its controls need:
    // where the window is smaller, the page scrolls.
    static QScrollArea* scrollingPage(QWidget* page);

    // The window learns its frame and the free area of its screen; the
    // window's events call this, a test feeds it.
    void frameKnown(QMargins frame, QRect available);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    OuterSize(QWidget* window, QSize outer);
    void fitToFrame();
    void placeOnce(QMargins frame);
    void scrollContent();

    QWidget* window_;
    QSize outer_;
    QSize designedClient_;
    bool fixed_;
    bool scrolls_ = false;
    std::optional<QPoint> designedPlace_;
    static constexpr int kPlaceAttempts = 4;
    int placeAttempts_ = 0;
    QSize placedClient_;
    // Placing ends once the window is active where it belongs: from then on
    // its place is the user's.
    bool settled_ = false;
    // The frame and free area last fitted to: only a change of either
    // resizes the window again.
    std::optional<std::pair<QMargins, QRect>> applied_;
};

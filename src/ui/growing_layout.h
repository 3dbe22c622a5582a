#pragma once

#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>
#include <utility>
#include <vector>

class QWidget;

// Hand-placed controls that take the room of a window made larger than its
// designed size. At the designed size, and below it, every control stands
// exactly where it was put. Beyond it the extra width goes to chosen spans
// of columns and the extra height to chosen bands of rows, each taking a
// share as long as it is: a control that stretches grows by the spans it
// covers and moves by those before it; any other control keeps its size
// and moves with the room gained up to its middle, so a caption stays over
// the middle of its list.
class GrowingLayout : public QObject {
    Q_OBJECT
public:
    // designedSize tells the page's size at the window's designed size; it
    // is asked at each resize, since the window's frame, which it may
    // depend on, is known only once the window is shown.
    GrowingLayout(QWidget* page, std::function<QSize()> designedSize);

    // The spans, in the page's designed coordinates, [from, to).
    void growColumns(int from, int to);
    void growRows(int from, int to);
    void stretch(QWidget* control, Qt::Orientations directions);
    // Takes the page's controls where they stand now as their designed
    // places, and from now on places them at each resize of the page.
    void start();

    // Where a designed coordinate stands once extra pixels are shared out
    // among the spans.
    static int mapped(const std::vector<std::pair<int, int>>& spans, int extra, int at);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    struct Control {
        QWidget* widget;
        QRect designed;
        Qt::Orientations stretches;
    };
    QWidget* page_;
    std::function<QSize()> designedSize_;
    std::vector<std::pair<int, int>> columns_;
    std::vector<std::pair<int, int>> rows_;
    std::vector<std::pair<QWidget*, Qt::Orientations>> stretching_;
    std::vector<Control> controls_;
};

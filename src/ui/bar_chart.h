#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

// Counts drawn as bars, one per key, each with its count beside its end:
// vertical bars read left to right, horizontal ones top to bottom. A long
// list of horizontal bars asks for a line each (neededHeight) and is
// scrolled by the scroll area holding the chart; only the bars a paint
// event reaches are drawn, so a chart of thousands of days costs no more to
// show than one of a dozen baits.
class BarChart : public QWidget {
    Q_OBJECT
public:
    struct Bar {
        QString key;
        std::int64_t count = 0;
    };
    struct Content {
        QString title;       // above the bars
        QString keyTitle;    // the axis of the keys
        QString countTitle;  // the axis of the counts
        Qt::Orientation orientation = Qt::Vertical;
        std::vector<Bar> bars;  // in reading order
        // What keys made by QString::fromRawData show, kept as long as they are.
        std::shared_ptr<const void> keyTexts;
    };

    explicit BarChart(QWidget* parent = nullptr);

    void setContent(Content content);
    const Content& content() const { return content_; }

    // The far end of the count axis: a whole number of ticks, no more than
    // eight, with room past the longest bar for its count.
    std::int64_t countMax() const { return countMax_; }

    // The height at which every horizontal bar has a line of its own.
    int neededHeight() const;

    // Where a bar and its count are drawn, in this widget's coordinates.
    QRect barRect(std::size_t index) const;
    QRect countRect(std::size_t index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // The scroll area scrolls by moving the chart; the focus frame follows
    // what is in sight, so it is drawn afresh.
    void moveEvent(QMoveEvent* event) override;

private:
    void measureKeys();
    // The rectangle the bars fill; the rest holds titles, labels and ticks.
    QRect plotArea() const;
    double slot() const;  // the room of one bar along the key axis
    int lengthOf(std::int64_t count) const;  // a bar's length in pixels

    Content content_;
    std::int64_t countMax_ = 1;
    std::int64_t countStep_ = 1;
    int keyLabelWidth_ = 0;  // the widest key label, measured once per content
};

// Teaches the accessibility layer that a BarChart is a chart; once per run is
// enough, more calls do nothing.
void installBarChartAccessibility();
